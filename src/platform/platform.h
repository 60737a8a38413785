// What differs by operating system, behind one interface (win32/ and posix/ implement it).
// Paths are UTF-8 in both worlds. Error texts name the operation and the path and end with
// the system's own description of the failure, e.g. "open C:\x\a.txt: The system cannot find
// the file specified" or "rename /d/.tamsor-1.tmp /d/a.txt: Is a directory".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace tamsor::platform {

/// Reads a whole file. Reading stops once more than `limit` bytes have been read, so a caller
/// can refuse an oversized file (the result then holds limit + 1 bytes) without reading it all.
Result<std::string> ReadFile(const std::string& path,
                             std::size_t limit = std::numeric_limits<std::size_t>::max());

/// Puts the bytes of the finished file `from` in place of `to`, where `to` is a final path (see
/// FinalPath) and `from` a file beside it. Whatever belonged to the old file stays with it:
/// - A missing `to` is created by renaming `from` (MoveFileExW with REPLACE_EXISTING |
///   WRITE_THROUGH on Windows, rename plus fsync of the folder on POSIX).
/// - An existing file is replaced in one step that keeps its attributes, creation time and
///   security: on Windows `from` first takes the old file's hidden, system and not-indexed
///   attributes, creation time and access control list, then one MoveFileExW (REPLACE_EXISTING |
///   WRITE_THROUGH, an atomic rename) puts it in place; on POSIX rename after giving `from` the
///   old file's mode and, where permitted, its owner. A process killed at any moment leaves the
///   old file or the new one under the name, never no file.
/// - A file with more than one hard link is written in place instead, so that every name keeps
///   seeing the same file: `to` is first grown to the new length (a full disk fails here, before
///   any old byte is overwritten), then written from the start, cut to length and flushed;
///   `from` is removed only after all that succeeded. A crash in the middle leaves the complete
///   new text in `from`; a write error is returned and the caller still holds the text.
/// A read-only file (no write permission on POSIX) is refused and left untouched, as is a folder.
/// On Windows a failure without a system error code is "MoveFileExW failed".
Status replaceFile(const std::string& from, const std::string& to);

/// The path of the file that `path` finally names, with every symbolic link and junction on the
/// way followed (a Windows path comes back in its ordinary form, "C:\..." or "\\server\...",
/// not the "\\?\" one, and in the letter case stored on disk). A path that does not exist yet
/// comes back as given, as does, on Windows, a file the system cannot name (some network
/// shares); on POSIX a dangling symbolic link leads to the path it points at.
Result<std::string> FinalPath(const std::string& path);

/// Which file a path names, as the system tells files apart: the volume and the file's number on
/// it. Two paths name the same file exactly when their identities are equal, whatever their
/// spelling (letter case, short 8.3 names, links).
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// The identity of an existing file or folder (links followed); a missing one is an error.
Result<FileIdentity> IdentifyFile(const std::string& path);

/// Shift-JIS (code page 932) to UTF-8. Never fails on bad input: invalid sequences become the
/// code page's replacement characters (U+30FB for a broken double-byte sequence). U+0000 is
/// kept. Fails only with "Shift-JIS decode error" when the conversion itself breaks down.
Result<std::string> decodeSJIS(std::string_view bytes);
/// UTF-8 to Shift-JIS. A character with no exact Shift-JIS form (no best-fit substitutes)
/// fails with "Shift-JISに変換できない文字が含まれています".
Result<std::string> encodeSJIS(std::string_view text);

/// The folder holding the running executable, without a trailing separator ("." if unknown).
std::string ExecutableDir();

/// The SHA-256 digest of the bytes.
std::array<std::uint8_t, 32> Sha256(std::string_view bytes);

/// The last element of a path ("/" and, on Windows, "\" separate elements).
std::string BaseName(std::string_view path);
/// Everything but the last element: "." for a bare name, the root for an element in the root.
std::string DirName(std::string_view path);
/// dir and name joined by the platform's separator.
std::string JoinPath(std::string_view dir, std::string_view name);

/// A file this process created and is writing. Closing is explicit so that its error can be
/// reported; the destructor closes a file still open and ignores the result.
class OutputFile {
public:
    OutputFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    const std::string& path() const { return path_; }
    bool open() const { return handle_ != kClosed; }

    /// Writes all the bytes (a short write is retried until everything is written).
    Status Write(std::string_view bytes);
    /// Flushes the file's data to the disk.
    Status Flush();
    Status Close();

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_;  // file descriptor or HANDLE
    std::string path_;
};

/// Creates a new file prefix + random decimal number + suffix in dir, exclusively (a taken
/// name is never reused; another number is tried) and readable and writable by the owner only.
Result<OutputFile> CreateTempFile(const std::string& dir, std::string_view prefix,
                                  std::string_view suffix);

Status RemoveFile(const std::string& path);

/// Creates a folder and any missing parents, owner-only (mode 0700). An existing folder is fine.
Status CreateFolders(const std::string& path);

/// Writes a whole file in place: created owner-only (mode 0600) or truncated.
Status WriteWholeFile(const std::string& path, std::string_view bytes);

/// Appends bytes to a file, created owner-only (mode 0600) when missing.
Status AppendToFile(const std::string& path, std::string_view bytes);

/// Writes a whole file through a new temporary file beside it, flushed, and an atomic replace
/// (see replaceFile): the file holds its old bytes or the new ones, never a mix, and the
/// temporary file is gone afterwards whether the write succeeded or not. Created owner-only.
Status WriteFileAtomically(const std::string& path, std::string_view bytes);

/// What a file looked like when it was looked at: its size, its last write time and which file
/// it is. A program that writes the file changes at least one of them, except within the
/// resolution of the time stamp (see app/disk_change.h).
struct FileStamp {
    std::uint64_t size = 0;
    /// Last write time in nanoseconds since 1970-01-01 UTC (100 ns steps on Windows).
    std::int64_t modified = 0;
    FileIdentity identity;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The stamp of the file a path names (links followed); std::nullopt when nothing is there.
Result<std::optional<FileStamp>> StampFile(const std::string& path);

/// A plain file in a folder.
struct FolderEntry {
    std::string name;
    std::uint64_t size = 0;
};

/// The plain files of a folder (no folders), in no particular order. A missing folder has none.
Result<std::vector<FolderEntry>> ListFiles(const std::string& dir);

/// A lock file that says "this process is running": held from Acquire until the object is
/// destroyed or the process ends in any way (a crash or a kill included), when the system lets
/// go of it. Another process asks with IsLockHeld.
class FileLock {
public:
    /// Creates (or takes over an abandoned) lock file and holds it; fails when another process
    /// holds it.
    static Result<FileLock> Acquire(const std::string& path);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    FileLock(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void Release();
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;
    std::string path_;
};

/// Whether a live FileLock holds the lock file at path (a missing file is not held).
bool IsLockHeld(const std::string& path);

}  // namespace tamsor::platform
