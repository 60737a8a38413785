// Temporary folders, whole-file helpers and row lookup for the key-binding tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <string_view>

#include "base/error.h"
#include "keybind/map.h"

namespace tamsor::keybind::testing {

inline std::string utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

inline std::filesystem::path fromUtf8(const std::string& s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("tamsor-keybind-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return utf8(path_ / fromUtf8(name)); }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(fromUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(fromUtf8(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// Stands in for the document layer's atomic save: a temporary file, then a rename.
inline Status writeThroughTemporary(const std::string& path, const std::string& bytes) {
    const std::filesystem::path target = fromUtf8(path);
    const std::filesystem::path tmp = target.parent_path() / ".tamsor-test.tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) return Error("write " + utf8(tmp) + ": failed");
    }
    std::error_code ec;
    // Some runtimes' rename refuses to replace an existing file; the real save does not.
    std::filesystem::remove(target, ec);
    std::filesystem::rename(tmp, target, ec);
    if (ec) return Error("replace " + path + ": " + ec.message());
    return {};
}

inline std::string dataFile(const std::string& name) {
    return std::string(TAMSOR_TEST_DATA_DIR) + "/keybind/" + name;
}

/// The command table's row of that scope and id; a test failure when there is none.
inline const Command& row(std::string_view scope, std::string_view id) {
    for (const Command& c : *ApplicationCommands()) {
        if (c.Scope == scope && c.ID == id) return c;
    }
    ADD_FAILURE() << "no row " << scope << "/" << id;
    static const Command none;
    return none;
}

}  // namespace tamsor::keybind::testing
