// The platform layer on Linux and other POSIX systems: files through descriptors, SHA-256 from
// OpenSSL's libcrypto, the executable's folder from /proc/self/exe.
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/common.h"
#include "platform/platform.h"

namespace tamsor::platform {

namespace {

// Takes the error number as an argument instead of reading errno, because building the text can
// change errno. Callers with work to do first, such as closing a descriptor, save the number
// beforehand.
Error SysError(std::string_view op, std::string_view path, int err) {
    std::string text = detail::OperationFailed(op, path);
    text += ": ";
    text += std::generic_category().message(err);
    return Error(std::move(text));
}

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Loops because write may accept only part of the data: if 4096 of 10000 bytes go out, the view
// shrinks to the remaining 5904 and the next round continues there. Empty input makes no system
// call and succeeds.
Status WriteAllFd(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return SysError("write", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Opens with the given flags, retrying when a signal interrupts the call.
int OpenRetry(const std::string& path, int flags, mode_t mode) {
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited lock
        // descriptor would otherwise keep a FileLock held after its owner ended. The mode matters
        // only with O_CREAT, so other callers pass 0.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes the finished file `from` into the existing file `to` (see replaceFile).
Status OverwriteInPlace(const std::string& from, const std::string& to) {
    Result<std::string> bytes = ReadFile(from);
    if (!bytes) return bytes.error();
    const std::string& data = bytes.value();
    const int fd = OpenRetry(to, O_WRONLY, 0);
    if (fd < 0) return SysError("open", to, errno);
    // The error number is passed by value, so the close in here cannot change what gets reported.
    auto fail = [&](std::string_view op, int err) -> Status {
        ::close(fd);
        return SysError(op, to, err);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("stat", errno);
    const auto length = static_cast<off_t>(data.size());
    if (length > st.st_size) {
        // Claim the room before overwriting anything, so a full disk leaves the old text whole.
        if (const int err = ::posix_fallocate(fd, 0, length); err != 0) {
            (void)::ftruncate(fd, st.st_size);
            return fail("write", err);
        }
    }
    std::string_view rest(data);
    off_t offset = 0;
    while (!rest.empty()) {
        // pwrite takes an explicit offset, which advances by what was really written, so a short
        // write resumes at the right byte.
        const ssize_t n = ::pwrite(fd, rest.data(), rest.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write", errno);
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    // Cuts off the old tail when the new text is shorter: 80 bytes written over 100 would
    // otherwise leave the last 20 old ones. It comes after the writing, so nothing is cut before
    // the new bytes are in place.
    if (::ftruncate(fd, length) != 0) return fail("write", errno);
    if (::fsync(fd) != 0) return fail("flush", errno);
    if (::close(fd) != 0 && errno != EINTR) return SysError("close", to, errno);
    return {};
}

}  // namespace

Result<std::string> ReadFile(const std::string& path, std::size_t limit) {
    const int fd = OpenRetry(path, O_RDONLY, 0);
    if (fd < 0) return SysError("open", path, errno);
    std::string data;
    struct stat st {};
    // The size is only a hint for reserving memory; the loop below decides how much is read, so a
    // file that reports 0 or grows meanwhile is still read to its end or to the limit. With the
    // default limit, size <= limit always holds and limit + 1 is never computed.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        data.reserve(size <= limit ? size : limit + 1);
    }
    char buffer[1 << 16];
    while (data.size() <= limit) {
        // One byte past the limit is enough to tell an oversized file.
        const std::size_t room = limit - data.size();
        // With a limit of 10 and 4 bytes read, room is 6 and up to 7 bytes are asked for. Reaching
        // 11 bytes ends the loop and tells the caller that the file is too large.
        const std::size_t want = room < sizeof buffer ? room + 1 : sizeof buffer;
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return SysError("read", path, err);
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

Status replaceFile(const std::string& from, const std::string& to) {
    struct stat old {};
    // A missing target, or one that is not a regular file, skips this block and goes straight to
    // rename, which itself refuses to put a file over a folder.
    if (::stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // The counterpart of the read-only attribute: no write bit at all, or none for us.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(to.c_str(), W_OK) != 0) {
            // The write bits are tested apart from access() because root passes access() even on a
            // file with mode 0444. No call has failed with a usable errno here, so EACCES is
            // supplied.
            return SysError("rename", from + " " + to, EACCES);
        }
        // A rename would give only this name the new file, while the other hard links kept showing
        // the old text. On failure `from` is left for the caller to deal with.
        if (old.st_nlink > 1) {
            if (Status s = OverwriteInPlace(from, to); !s) return s;
            (void)::unlink(from.c_str());
            return {};
        }
        // Owner first: a change of owner may clear the set-id bits the mode then restores. A file
        // system without owners or modes must not turn the save into a failure.
        if (::chown(from.c_str(), old.st_uid, old.st_gid) != 0) {
            (void)::chown(from.c_str(), static_cast<uid_t>(-1), old.st_gid);
        }
        (void)::chmod(from.c_str(), old.st_mode & 07777);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // Saved first, because joining the two paths allocates memory and may change errno.
        const int err = errno;
        return SysError("rename", from + " " + to, err);
    }
    // Make the new directory entry durable. The replace has already happened, so a folder
    // that cannot be synced (some file systems refuse) must not turn it into a failed save.
    const int dir = OpenRetry(DirName(to), O_RDONLY | O_DIRECTORY, 0);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

// realpath resolves everything that exists. When it reports a missing part, the loop follows a
// dangling link by one step and tries again, so a chain of links is walked until a name that
// exists or is not a link.
Result<std::string> FinalPath(const std::string& path) {
    std::string current = path;
    // As many links as the kernel follows in one lookup (its ELOOP limit).
    for (int hop = 0; hop < 40; ++hop) {
        if (char* resolved = ::realpath(current.c_str(), nullptr)) {
            std::string out(resolved);
            std::free(resolved);
            return out;
        }
        const int err = errno;
        if (err != ENOENT && err != ENOTDIR) return SysError("resolve", path, err);
        struct stat st {};
        // Nothing is there, or the last element is no link, so there is nothing more to follow and
        // the path reached so far is the answer.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // A link to a file not made yet: saving creates the file it points at.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        // readlink adds no terminator and returns the length, so the buffer is cut to that count
        // afterwards.
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) return SysError("resolve", path, errno);
        target.resize(static_cast<std::size_t>(n));
        // A relative target counts from the folder holding the link, not from the working
        // directory: for /d/a pointing to ../e/b the next round looks at /d/../e/b.
        current = target.front() == '/' ? target : JoinPath(DirName(current), target);
    }
    return SysError("resolve", path, ELOOP);
}

Result<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return SysError("stat", path, errno);
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

std::string ExecutableDir() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        // readlink silently cuts a path that does not fit. A completely full buffer may therefore
        // be a cut path, so it is doubled, from 256 to 512 and so on, until at least one byte
        // stays unused.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return DirName(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::array<std::uint8_t, 32> Sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        // libcrypto's built-in SHA-256 does not fail; a broken library is not worth limping on.
        std::abort();
    }
    return digest;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
    // Marks the source as closed, so that only one of the two objects closes the descriptor.
    other.handle_ = kClosed;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed first, or its descriptor would leak. An error from that
        // close is lost, as it is in the destructor; call Close beforehand when it matters.
        if (open()) ::close(Fd(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kClosed;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (open()) ::close(Fd(handle_));
}

Status OutputFile::Write(std::string_view bytes) {
    if (!open()) return SysError("write", path_, EBADF);
    return WriteAllFd(Fd(handle_), bytes, path_);
}

Status OutputFile::Flush() {
    if (!open()) return SysError("flush", path_, EBADF);
    // Write only hands the bytes to the kernel. fsync waits for them to reach the disk, which is
    // why WriteFileAtomically calls this before the replace.
    if (::fsync(Fd(handle_)) != 0) return SysError("flush", path_, errno);
    return {};
}

Status OutputFile::Close() {
    if (!open()) return SysError("close", path_, EBADF);
    const int fd = Fd(handle_);
    // Cleared before the close, so the destructor cannot close the same number again after another
    // open has been given it. A second Close reports EBADF.
    handle_ = kClosed;
    // The descriptor is released even when close reports an error; never retry it.
    if (::close(fd) != 0 && errno != EINTR) return SysError("close", path_, errno);
    return {};
}

Result<OutputFile> CreateTempFile(const std::string& dir, std::string_view prefix,
                                  std::string_view suffix) {
    // One generator per thread, seeded on that thread's first call, so concurrent callers share no
    // state and need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> number;
    std::string path;
    for (int attempt = 0; attempt < detail::kTempAttempts; ++attempt) {
        std::string name(prefix);
        name += std::to_string(number(generator));
        name += suffix;
        path = JoinPath(dir, name);
        // O_EXCL makes the existence check and the creation one step, so two processes that draw
        // the same number cannot both get the file.
        const int fd = OpenRetry(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) return OutputFile(fd, path);
        // Only a taken name is worth another number; a missing folder or a lack of permission
        // would fail the same way on each attempt.
        if (errno != EEXIST) return SysError("create", path, errno);
    }
    return SysError("create", path, EEXIST);
}

Status RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return SysError("remove", path, errno);
    return {};
}

// Tries the folder itself first and climbs only on ENOENT. For a/b/c with only a present, the
// first mkdir fails, the recursive call makes a/b, and the second mkdir makes a/b/c.
Status CreateFolders(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return {};
    int err = errno;
    if (err == ENOENT) {
        const std::string parent = DirName(path);
        // DirName returns "/" for "/" and "." for ".", so this comparison ends the recursion at
        // the top.
        if (parent != path) {
            if (Status s = CreateFolders(parent); !s) return s;
            if (::mkdir(path.c_str(), 0700) == 0) return {};
            err = errno;
        }
    }
    // Also covers a folder that another process created in the meantime. A plain file under that
    // name remains an error.
    if (err == EEXIST) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    }
    return SysError("mkdir", path, err);
}

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = OpenRetry(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return SysError("open", path, errno);
    Status status = WriteAllFd(fd, bytes, path);
    // The descriptor is closed whatever happened, but a close error never replaces an earlier
    // write error.
    if (::close(fd) != 0 && status.ok() && errno != EINTR) status = SysError("close", path, errno);
    return status;
}

Status AppendToFile(const std::string& path, std::string_view bytes) {
    // With O_APPEND each write lands at the file's current end, even if another process has added
    // to it since the open.
    const int fd = OpenRetry(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return SysError("open", path, errno);
    Status status = WriteAllFd(fd, bytes, path);
    if (::close(fd) != 0 && status.ok() && errno != EINTR) status = SysError("close", path, errno);
    return status;
}

Result<std::optional<FileStamp>> StampFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A missing parent folder and a dangling link also count as nothing there; other failures,
        // such as a denied permission, stay errors.
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileStamp>();
        return SysError("stat", path, errno);
    }
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    // Widened to 64 bits before multiplying: 2 s and 5 ns become 2000000005.
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return std::optional<FileStamp>(stamp);
}

Result<std::vector<FolderEntry>> ListFiles(const std::string& dir) {
    std::vector<FolderEntry> files;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        if (errno == ENOENT) return files;
        return SysError("list", dir, errno);
    }
    while (const dirent* e = ::readdir(d)) {
        struct stat st {};
        const std::string name = e->d_name;
        // Looks the name up relative to the open folder and follows links, so a link to a plain
        // file is listed with its target's size. Entries that vanished or lead nowhere are
        // skipped, as are "." and "..".
        if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            files.push_back({name, static_cast<std::uint64_t>(st.st_size)});
        }
    }
    ::closedir(d);
    return files;
}

Result<FileLock> FileLock::Acquire(const std::string& path) {
    const int fd = OpenRetry(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return SysError("open", path, errno);
    // LOCK_NB fails at once instead of waiting for the holder. A leftover file is no obstacle: the
    // lock belongs to an open descriptor, not to the file's existence, and the kernel drops it
    // when the owner ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return SysError("lock", path, err);
    }
    return FileLock(fd, path);
}

void FileLock::Release() {
    // A moved-from or already released lock must not remove the file, which may now belong to
    // another holder.
    if (handle_ == kClosed) return;
    (void)::unlink(path_.c_str());
    ::close(Fd(handle_));
    handle_ = kClosed;
}

bool IsLockHeld(const std::string& path) {
    const int fd = OpenRetry(path, O_RDONLY, 0);
    if (fd < 0) return false;
    // A shared request conflicts with the exclusive lock from Acquire, and EWOULDBLOCK tells that
    // conflict from other failures. If the request succeeds, closing the descriptor drops the
    // probe's own lock again.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace tamsor::platform
