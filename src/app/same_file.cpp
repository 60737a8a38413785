// Finding the open document that holds a file.
#include "app/same_file.h"

namespace tamsor::app {

// Walks the list once in order and returns the first entry spelled the same or having an equal
// identity; the wanted file is identified up front, so that happens once per call.
int SameFileIndex(const std::vector<std::string>& paths, const std::string& path,
                  const Identify& identify) {
    const Result<platform::FileIdentity> wanted = identify(path);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty()) continue;
        if (paths[i] == path) return static_cast<int>(i);
        // Keeps scanning, since a later entry may still be spelled identically.
        if (!wanted) continue;
        const Result<platform::FileIdentity> other = identify(paths[i]);
        if (other && other.value() == wanted.value()) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tamsor::app
