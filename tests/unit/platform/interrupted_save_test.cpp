// Saving killed at random moments: a child process saves two contents in turn as fast as it
// can and is killed with SIGKILL at a random time, over and over. After every kill the target
// holds the old bytes or the new ones, never a mix (a file with other hard links, written in
// place, may be cut, and then the temporary file beside it holds the whole new text); once the
// saves complete, no temporary file is left. The same for the recovery copies' writer, whose
// previous copy must survive a rewrite that dies halfway.
//
// TAMSOR_SAVE_INTERRUPTIONS sets the kills per case (the long run: scripts/crash-save).
#include <gtest/gtest.h>

#ifndef _WIN32

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "document/document.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace tamsor {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

/// What the child tells the parent through a shared page.
struct Progress {
    std::atomic<int> saving{0};  // 1 while a save is under way
    std::atomic<long> saves{0};  // saves completed
    std::atomic<int> failed{0};  // a save returned an error
};

using Write = std::function<bool(const std::string& path, const std::string& bytes)>;

bool saveDocument(const std::string& path, const std::string& bytes) {
    document::Document doc;
    doc.Text = bytes;  // no line breaks: the bytes are the text
    return static_cast<bool>(doc.Save(path, nullptr));
}

bool writeRecoveryCopy(const std::string& path, const std::string& bytes) {
    return static_cast<bool>(platform::WriteFileAtomically(path, bytes));
}

bool isTemp(const std::string& name) {
    return name.starts_with(".tamsor-") && name.ends_with(".tmp");
}

int interruptions() {
    if (const char* n = std::getenv("TAMSOR_SAVE_INTERRUPTIONS")) return std::max(1, std::atoi(n));
    return 20;
}

struct Case {
    const char* name;
    Write write;
    bool hardLinked;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedSave : public ::testing::TestWithParam<Case> {};

TEST_P(InterruptedSave, LeavesTheOldOrTheNewBytesAndNoTemporaryFile) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string target = dir / "file.txt";
    // Large enough that a save takes a while, different in every block so that a mix shows.
    std::string a(1 << 17, 'a'), b(1 << 17, 'b');
    for (std::size_t i = 0; i < a.size(); i += 4096) a[i] = b[i] = static_cast<char>('0' + i % 10);
    b.resize(b.size() - 777);  // the two lengths differ too
    WriteBytes(target, a);
    if (c.hardLinked)
        std::filesystem::create_hard_link(dir.path() / "file.txt", dir.path() / "other.txt");
    const auto whole = [&](const std::string& bytes) { return bytes == a || bytes == b; };

    // How long one save takes here: the kills are spread over a few saves.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.write(target, b));
    ASSERT_TRUE(c.write(target, a));
    const auto perSave = (std::chrono::steady_clock::now() - t0) / 2;
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(perSave * 4).count() + 200;

    auto* progress = static_cast<Progress*>(::mmap(
        nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    new (progress) Progress();

    std::mt19937 random(20261216);
    int midSave = 0, cutInPlace = 0;
    const int kills = interruptions();
    for (int k = 0; k < kills; ++k) {
        progress->saving = 0;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (long i = 0;; ++i) {
                progress->saving = 1;
                if (!c.write(target, i % 2 == 0 ? b : a)) {
                    progress->failed = 1;
                    ::_exit(1);
                }
                progress->saving = 0;
                ++progress->saves;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(span))(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(progress->failed.load(), 0) << "a save failed in the child";
        if (progress->saving == 1) {
            ++midSave;
        }

        const std::string now = ReadBytes(target);
        std::vector<std::string> temps;
        for (const std::string& name : dir.List()) {
            if (isTemp(name)) temps.push_back(dir / name);
        }
        if (!whole(now)) {
            // Only the in-place write of a hard-linked file may be cut, and then the whole new
            // text waits in the temporary file.
            ASSERT_TRUE(c.hardLinked) << c.name << ": kill " << k << " left a mix";
            bool kept = false;
            for (const std::string& t : temps) kept = kept || whole(ReadBytes(t));
            ASSERT_TRUE(kept) << c.name << ": kill " << k << " lost the new text";
            ++cutInPlace;
            WriteBytes(target, a);  // in place: the link stays
        }
        if (c.hardLinked) {
            ASSERT_EQ(ReadBytes(dir / "other.txt"), ReadBytes(target));
        }
        for (const std::string& t : temps) std::filesystem::remove(testing::FsPath(t));
    }
    std::printf("%s: %d kills, %d during a save, %d in-place writes cut, %ld saves completed\n",
                c.name, kills, midSave, cutInPlace, progress->saves.load());
    // Most kills must land in the middle of a save, or the test proves nothing.
    EXPECT_GE(midSave * 2, kills);

    // Saves that complete leave nothing behind.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(c.write(target, i % 2 == 0 ? b : a));
    const std::vector<std::string> want = c.hardLinked
                                              ? std::vector<std::string>{"file.txt", "other.txt"}
                                              : std::vector<std::string>{"file.txt"};
    EXPECT_EQ(dir.List(), want);
    EXPECT_EQ(ReadBytes(target), a);
    ::munmap(progress, sizeof(Progress));
}

INSTANTIATE_TEST_SUITE_P(Writers, InterruptedSave,
                         ::testing::Values(Case{"document save", saveDocument, false},
                                           Case{"document save, hard-linked file", saveDocument,
                                                true},
                                           Case{"recovery copy", writeRecoveryCopy, false}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tamsor

#endif
