// File operations built on the platform primitives, the same on every system.
#include "platform/platform.h"

namespace tamsor::platform {

Status WriteFileAtomically(const std::string& path, std::string_view bytes) {
    // The temporary file goes into the target's own folder because a rename cannot cross file
    // systems.
    Result<OutputFile> temp = CreateTempFile(DirName(path), ".tamsor-", ".tmp");
    if (!temp) return temp.error();
    OutputFile& out = temp.value();
    const std::string tempPath = out.path();
    Status status = out.Write(bytes);
    if (status) status = out.Flush();
    // Close runs even after a failed write or flush, but its error counts only when nothing failed
    // earlier, so the first cause is reported.
    if (Status closed = out.Close(); status && !closed) status = closed;
    if (status) status = replaceFile(tempPath, path);
    if (!status) (void)RemoveFile(tempPath);
    return status;
}

}  // namespace tamsor::platform

namespace tamsor::platform {

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = kClosed;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far must be let go before its handle is overwritten, or nothing could
        // release it later.
        Release();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kClosed;
    }
    return *this;
}

FileLock::~FileLock() {
    Release();
}

}  // namespace tamsor::platform
