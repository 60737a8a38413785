// The platform layer on Windows: files through kernel32 handles with wide paths, SHA-256 and
// random numbers from BCrypt (loaded on first use), the executable's folder from
// GetModuleFileNameW.
#include <windows.h>

// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>
// aclapi.h needs the types of windows.h first.
#include <aclapi.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common.h"
#include "platform/platform.h"
#include "platform/win32/system_dll.h"
#include "platform/win32/win32_text.h"
#include "text/utf.h"

namespace tamsor::platform {

namespace {

// Carries out file, hash and lock operations with Windows calls, taking UTF-8 paths that are
// widened at each call and turning failures into errors that name the operation and the path. A
// save runs through CreateTempFile, OutputFile's Write, Flush and Close, and then replaceFile,
// which either overwrites the target in place or copies its attributes and access list to the new
// file and renames it. The temporary file must be closed before replaceFile, because it is opened
// without sharing. OutputFile and FileLock each own one handle, with kClosed marking that there is
// none.
std::wstring Wide(std::string_view utf8) {
    const std::u16string u = text::Utf8ToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string Narrow(const wchar_t* w, std::size_t n) {
    std::u16string u(w, w + n);
    return text::Utf16ToUtf8(u);
}

// BCrypt's functions, looked up once.
struct Bcrypt {
    decltype(&BCryptOpenAlgorithmProvider) openAlgorithm = nullptr;
    decltype(&BCryptCloseAlgorithmProvider) closeAlgorithm = nullptr;
    decltype(&BCryptCreateHash) createHash = nullptr;
    decltype(&BCryptHashData) hashData = nullptr;
    decltype(&BCryptFinishHash) finishHash = nullptr;
    decltype(&BCryptDestroyHash) destroyHash = nullptr;
    decltype(&BCryptGenRandom) genRandom = nullptr;

    // The static local is filled on the first call, and C++ makes concurrent first calls wait for
    // it. The pointers are tested for null before use.
    static const Bcrypt& get() {
        static const Bcrypt b = [] {
            constexpr const wchar_t* kDll = L"bcrypt.dll";
            Bcrypt f;
            f.openAlgorithm =
                SystemFunction<decltype(f.openAlgorithm)>(kDll, "BCryptOpenAlgorithmProvider");
            f.closeAlgorithm =
                SystemFunction<decltype(f.closeAlgorithm)>(kDll, "BCryptCloseAlgorithmProvider");
            f.createHash = SystemFunction<decltype(f.createHash)>(kDll, "BCryptCreateHash");
            f.hashData = SystemFunction<decltype(f.hashData)>(kDll, "BCryptHashData");
            f.finishHash = SystemFunction<decltype(f.finishHash)>(kDll, "BCryptFinishHash");
            f.destroyHash = SystemFunction<decltype(f.destroyHash)>(kDll, "BCryptDestroyHash");
            f.genRandom = SystemFunction<decltype(f.genRandom)>(kDll, "BCryptGenRandom");
            return f;
        }();
        return b;
    }
    // genRandom is left out because CreateTempFile tests it separately and has a fallback, while
    // Sha256 cannot work without the others.
    bool hashes() const {
        return openAlgorithm && closeAlgorithm && createHash && hashData && finishHash &&
               destroyHash;
    }
};

// The code is a parameter and not fetched here, so a caller can save it before cleanup calls
// overwrite the thread's last error.
Error SysError(std::string_view op, std::string_view path, DWORD code) {
    std::string text = detail::OperationFailed(op, path);
    text += ": ";
    text += detail::SystemMessage(code);
    return Error(std::move(text));
}

HANDLE H(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// WriteFile counts in a DWORD, so large data goes out in pieces of at most 1 GiB; 2.5 GiB takes at
// least three calls. Advancing by `written` and not by `chunk` continues correctly after a short
// write. Empty input succeeds without a call.
Status WriteAllHandle(HANDLE h, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const DWORD chunk =
            bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr)) {
            return SysError("write", path, GetLastError());
        }
        bytes.remove_prefix(written);
    }
    return {};
}

Status WriteAndClose(HANDLE h, std::string_view bytes, const std::string& path) {
    Status status = WriteAllHandle(h, bytes, path);
    // The handle is closed even after a failed write, and the write's error wins over one from
    // closing.
    if (!CloseHandle(h) && status.ok()) status = SysError("close", path, GetLastError());
    return status;
}

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it has to be ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A handle that reads nothing but the file's identity and name; folders open too.
HANDLE OpenForQuery(const std::wstring& path) {
    // Asking for no access rights lets this succeed on files whose contents are not readable or
    // are in use. FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened.
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

Result<BY_HANDLE_FILE_INFORMATION> Information(const std::wstring& wide, const std::string& path) {
    const HANDLE h = OpenForQuery(wide);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", path, GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info);
    // Saved before CloseHandle, which may change the last error.
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (!ok) return SysError("open", path, err);
    return info;
}

Status MoveOver(const std::wstring& wideFrom, const std::wstring& wideTo, const std::string& from,
                const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED the move fails across volumes instead of becoming a copy, so
    // both paths must be on one volume. Write-through makes the call wait until the move has
    // reached the disk.
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    const DWORD err = GetLastError();
    // Code 0 would be worded as a success message, so it gets a text of its own.
    if (err == 0) return Error("MoveFileExW failed");
    return SysError("MoveFileExW", from + " " + to, err);
}

// Moving the pointer past the end does not grow the file; that takes a write or SetEndOfFile.
Status SeekTo(HANDLE h, std::int64_t offset, const std::string& path) {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
        return SysError("write", path, GetLastError());
    return {};
}

// Writes the finished file `from` into the existing file `to` (see replaceFile).
Status OverwriteInPlace(const std::string& from, const std::wstring& wideTo,
                        const std::string& to) {
    // The new content is read completely before the target is opened, so a failed read leaves the
    // target untouched. The target stays the same file, which keeps its other hard links, its
    // access list and its creation time.
    Result<std::string> bytes = ReadFile(from);
    if (!bytes) return bytes.error();
    const std::string& data = bytes.value();
    const HANDLE h = CreateFileW(wideTo.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", to, GetLastError());
    // The Status argument is built, GetLastError included, before CloseHandle runs in here.
    auto fail = [&](Status s) {
        CloseHandle(h);
        return s;
    };
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) return fail(SysError("open", to, GetLastError()));
    const auto length = static_cast<std::int64_t>(data.size());
    // Growing from 100 to 150 bytes moves the pointer to 150 and sets the end there, then writing
    // starts again at 0. If the room is not granted, the end goes back to 100.
    if (length > size.QuadPart) {
        // Claim the room before overwriting anything, so a full disk leaves the old text whole.
        if (Status s = SeekTo(h, length, to); !s) return fail(s);
        if (!SetEndOfFile(h)) {
            // Kept because the attempt to restore the old length makes further calls; the caller
            // gets the original cause.
            const DWORD err = GetLastError();
            if (SeekTo(h, size.QuadPart, to)) (void)SetEndOfFile(h);
            return fail(SysError("write", to, err));
        }
    }
    if (Status s = SeekTo(h, 0, to); !s) return fail(s);
    if (Status s = WriteAllHandle(h, data, to); !s) return fail(s);
    // Shrinking from 150 to 100 bytes would otherwise leave the last 50 old bytes behind the new
    // text. After growing, the end is already here.
    if (Status s = SeekTo(h, length, to); !s) return fail(s);
    if (!SetEndOfFile(h)) return fail(SysError("write", to, GetLastError()));
    // replaceFile deletes the source after success, so the data has to be on disk before this
    // returns.
    if (!FlushFileBuffers(h)) return fail(SysError("flush", to, GetLastError()));
    if (!CloseHandle(h)) return SysError("close", to, GetLastError());
    return {};
}

// Whether the file's access control list already is `dacl` with the same protection (the
// common case: both inherit from the folder), so that nothing needs setting.
bool SameDacl(HANDLE h, PACL dacl, SECURITY_DESCRIPTOR_CONTROL control) {
    // `own` points into the memory of `descriptor`, so only the descriptor is freed, and only
    // after the comparison.
    PACL own = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &own,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL ownControl = 0;
    DWORD revision = 0;
    // Equal sizes are established before memcmp, so it reads within both lists. A failed query
    // counts as "not the same", which makes TakeOver set the list.
    const bool same = own && GetSecurityDescriptorControl(descriptor, &ownControl, &revision) &&
                      (ownControl & SE_DACL_PROTECTED) == (control & SE_DACL_PROTECTED) &&
                      own->AclSize == dacl->AclSize && std::memcmp(own, dacl, dacl->AclSize) == 0;
    LocalFree(descriptor);
    return same;
}

// Gives the finished file `from` what the system records about the existing file `to` and a
// rename would lose: the hidden, system and not-indexed attributes, the creation time and the
// access control list (explicit entries and whether inherited ones apply). A list that cannot
// be read is left to the folder's inheritance, as for a new file; one that was read and cannot
// be given to the new file stops the save, so that a save never changes who may read a file.
Status TakeOver(const std::wstring& wideFrom, const std::wstring& wideTo, DWORD attributes,
                const std::string& from, const std::string& to) {
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    // This replaces the whole attribute set, and it is skipped when the target has none of the
    // three, leaving the new file's own attributes alone.
    if ((attributes & kKept) && !SetFileAttributesW(wideFrom.c_str(), attributes & kKept))
        return SysError("set attributes", from, GetLastError());

    // READ_CONTROL is the right needed to read the access list; the file's contents are not
    // requested.
    const HANDLE old = CreateFileW(wideTo.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return SysError("open", to, GetLastError());
    FILETIME created{};
    const bool haveTime = GetFileTime(old, &created, nullptr, nullptr);
    // `dacl` points into `descriptor`, which is separate memory and outlives the handle. It is
    // therefore freed at the very end, after its last use.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool haveDacl = GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS;
    CloseHandle(old);

    Status status;
    // Share mode 0 makes this fail with a sharing violation while another handle with read, write
    // or delete access is open, such as the one from CreateTempFile.
    const HANDLE fresh =
        CreateFileW(wideFrom.c_str(), FILE_WRITE_ATTRIBUTES | READ_CONTROL | WRITE_DAC, 0, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fresh == INVALID_HANDLE_VALUE) {
        status = SysError("open", from, GetLastError());
    } else {
        if (haveTime && !SetFileTime(fresh, &created, nullptr, nullptr))
            status = SysError("set times", from, GetLastError());
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        // `status` is tested first so that a failed SetFileTime is what gets reported and the
        // access list is not attempted after it.
        if (status && haveDacl && dacl &&
            GetSecurityDescriptorControl(descriptor, &control, &revision) &&
            !SameDacl(fresh, dacl, control)) {
            // A protected list stays cut off from the folder's inheritance, and an unprotected one
            // keeps receiving inherited entries. The flag has to go along with the list, since the
            // list alone does not carry it.
            const SECURITY_INFORMATION which =
                DACL_SECURITY_INFORMATION |
                ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                               : UNPROTECTED_DACL_SECURITY_INFORMATION);
            // SetSecurityInfo returns its error code directly, so GetLastError is not consulted.
            if (const DWORD err =
                    SetSecurityInfo(fresh, SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr);
                err != ERROR_SUCCESS) {
                status = SysError("set security", from, err);
            }
        }
        CloseHandle(fresh);
    }
    if (descriptor) LocalFree(descriptor);
    return status;
}

}  // namespace

// Exceeding `limit` is not an error here: the result is then limit + 1 bytes long, and the caller
// must compare the size. Full sharing allows reading a file that others have open for writing or
// deleting.
Result<std::string> ReadFile(const std::string& path, std::size_t limit) {
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", path, GetLastError());
    std::string data;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0) {
        const auto n = static_cast<unsigned long long>(size.QuadPart);
        // This only saves reallocations. The file may change size meanwhile, so the loop reads
        // until the system reports the end.
        data.reserve(n <= limit ? static_cast<std::size_t>(n) : limit + 1);
    }
    std::vector<char> buffer(1 << 16);
    while (data.size() <= limit) {
        // One byte past the limit is enough to tell an oversized file.
        const std::size_t room = limit - data.size();
        // With limit 10 the first read asks for 11 bytes. Getting 11 ends the loop with an
        // oversized result; getting 10 leads to a read of one more byte, which returns 0 at the
        // end of the file.
        const DWORD want = static_cast<DWORD>(room < buffer.size() ? room + 1 : buffer.size());
        DWORD got = 0;
        // The leading :: is needed because this namespace's own ReadFile hides the one from
        // kernel32.
        if (!::ReadFile(h, buffer.data(), want, &got, nullptr)) {
            const DWORD err = GetLastError();
            CloseHandle(h);
            return SysError("read", path, err);
        }
        if (got == 0) break;
        data.append(buffer.data(), got);
    }
    CloseHandle(h);
    return data;
}

// Chooses between three ways: a plain move when there is no file to replace, overwriting in place
// when the target has several hard links, and otherwise TakeOver followed by a move. On failure
// `from` is not deleted here, so the new content remains available.
Status replaceFile(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = Wide(from);
    const std::wstring wideTo = Wide(to);
    const DWORD attributes = GetFileAttributesW(wideTo.c_str());
    // A new file, or a folder in the way (which the move refuses): nothing to keep.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return MoveOver(wideFrom, wideTo, from, to);
    }
    // Refused here rather than left to the system: Wine's MoveFileExW replaces a read-only file,
    // which Windows refuses.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        return SysError("MoveFileExW", from + " " + to, ERROR_ACCESS_DENIED);
    }
    // A rename would give only this name the new content, while the other hard links kept the old
    // text. If the link count cannot be read, the rename path is taken.
    if (Result<BY_HANDLE_FILE_INFORMATION> info = Information(wideTo, to);
        info && info.value().nNumberOfLinks > 1) {
        if (Status s = OverwriteInPlace(from, wideTo, to); !s) return s;
        (void)DeleteFileW(wideFrom.c_str());
        return {};
    }
    if (Status s = TakeOver(wideFrom, wideTo, attributes, from, to); !s) return s;
    // One rename puts the new file in place: there is no moment without a file under the name.
    // (ReplaceFileW is not one step: Wine's moves the old file away before the new one comes,
    // and a process killed between the two left nothing under the name.)
    return MoveOver(wideFrom, wideTo, from, to);
}

// Opening the path follows symbolic links and junctions, and the handle is then asked for its
// name. The result is the place where the file really is, so a save can replace the link's target
// and not the link.
Result<std::string> FinalPath(const std::string& path) {
    const HANDLE h = OpenForQuery(Wide(path));
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // A file that does not exist yet has no links to follow, so its path is returned unchanged
        // and not as an error.
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return path;
        return SysError("resolve", path, err);
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD n = 0;
    for (;;) {
        n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // On success n excludes the terminator and is smaller than the buffer; a failure gives 0
        // and also ends the loop. A larger n means too little room, and the call is repeated.
        if (n < buffer.size()) break;
        buffer.resize(n + 1);  // n is the size needed, terminator included
    }
    CloseHandle(h);
    // Some network redirectors cannot name their files; the path then stays as it is, as it did
    // before links were followed, rather than making such files unsavable.
    if (n == 0) return path;
    std::wstring_view name(buffer.data(), n);
    // "\\?\C:\..." and "\\?\UNC\server\share\..." have ordinary forms; others (a volume
    // without a drive letter) stay as they are.
    std::wstring out;
    // The prefix is 8 characters long, so "\\?\UNC\server\share\a" becomes "\\server\share\a".
    if (name.starts_with(L"\\\\?\\UNC\\")) {
        out = L"\\\\" + std::wstring(name.substr(8));
    } else if (name.starts_with(L"\\\\?\\") && name.size() >= 6 && name[5] == L':') {
        // In "\\?\C:\a" the colon is at index 5, and dropping the first 4 characters leaves
        // "C:\a".
        out = std::wstring(name.substr(4));
    } else {
        out = std::wstring(name);
    }
    return Narrow(out.data(), out.size());
}

// Two paths with equal results name the same file, whether through hard links, symbolic links or
// different spelling. The 64-bit index is put together from its two halves.
Result<FileIdentity> IdentifyFile(const std::string& path) {
    Result<BY_HANDLE_FILE_INFORMATION> info = Information(Wide(path), path);
    if (!info) return info.error();
    const BY_HANDLE_FILE_INFORMATION& i = info.value();
    return FileIdentity{i.dwVolumeSerialNumber,
                        (std::uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow};
}

std::string ExecutableDir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return ".";
        // A truncated name is reported as n equal to the buffer size, so only a smaller n is
        // complete; otherwise the buffer doubles. An outright failure falls back to the current
        // folder, ".".
        if (n < buffer.size()) return DirName(Narrow(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::array<std::uint8_t, 32> Sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    const Bcrypt& b = Bcrypt::get();
    // The system's SHA-256 provider does not fail; a broken system is not worth limping on.
    if (!b.hashes()) std::abort();
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Each step runs only if the ones before it succeeded, while the cleanup below runs either way
    // and looks at which handles were created.
    bool ok = BCRYPT_SUCCESS(b.openAlgorithm(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    ok = ok && BCRYPT_SUCCESS(b.createHash(alg, &hash, nullptr, 0, nullptr, 0, 0));
    // hashData takes a ULONG length, hence the pieces; splitting the input does not change the
    // digest. Empty input skips the loop and gives the digest of zero bytes.
    while (ok && !bytes.empty()) {
        const ULONG chunk =
            bytes.size() > (1u << 30) ? (1u << 30) : static_cast<ULONG>(bytes.size());
        ok = BCRYPT_SUCCESS(
            b.hashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), chunk, 0));
        bytes.remove_prefix(chunk);
    }
    ok = ok && BCRYPT_SUCCESS(b.finishHash(hash, digest.data(), digest.size(), 0));
    // The hash object was created from the algorithm handle, so it is destroyed first.
    if (hash != nullptr) b.destroyHash(hash);
    if (alg != nullptr) b.closeAlgorithm(alg, 0);
    if (!ok) std::abort();
    return digest;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
    // The source gives up the handle, so that only one of the two destructors closes it.
    other.handle_ = kClosed;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // The handle held so far is closed before it is overwritten, or it would leak. Without the
        // self-assignment test above, this would close the very handle being kept.
        if (open()) CloseHandle(H(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kClosed;
    }
    return *this;
}

// An error from closing is lost here, so code that must know about it calls Close first.
OutputFile::~OutputFile() {
    if (open()) CloseHandle(H(handle_));
}

Status OutputFile::Write(std::string_view bytes) {
    if (!open()) return SysError("write", path_, ERROR_INVALID_HANDLE);
    return WriteAllHandle(H(handle_), bytes, path_);
}

// Write only hands the data to the system, which may still hold it in its cache; this waits until
// it has been passed to the disk.
Status OutputFile::Flush() {
    if (!open()) return SysError("flush", path_, ERROR_INVALID_HANDLE);
    if (!FlushFileBuffers(H(handle_))) return SysError("flush", path_, GetLastError());
    return {};
}

Status OutputFile::Close() {
    if (!open()) return SysError("close", path_, ERROR_INVALID_HANDLE);
    const HANDLE h = H(handle_);
    // Cleared before CloseHandle, so even after a failed close the destructor does not try the
    // same handle again. A second Close reports an invalid handle.
    handle_ = kClosed;
    if (!CloseHandle(h)) return SysError("close", path_, GetLastError());
    return {};
}

// CREATE_NEW makes the name exclusive, because it fails if the file exists; the random number only
// makes collisions rare. The file is opened without sharing, so others cannot read or write it
// until it is closed.
Result<OutputFile> CreateTempFile(const std::string& dir, std::string_view prefix,
                                  std::string_view suffix) {
    std::string path;
    for (int attempt = 0; attempt < detail::kTempAttempts; ++attempt) {
        std::uint32_t number = 0;
        const auto genRandom = Bcrypt::get().genRandom;
        if (!genRandom ||
            !BCRYPT_SUCCESS(genRandom(nullptr, reinterpret_cast<PUCHAR>(&number), sizeof number,
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            // Without the system generator, vary by time and attempt; exclusivity still holds.
            number = GetTickCount() * 2654435761u + static_cast<std::uint32_t>(attempt);
        }
        std::string name(prefix);
        name += std::to_string(number);
        name += suffix;
        path = JoinPath(dir, name);
        const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return OutputFile(reinterpret_cast<std::intptr_t>(h), path);
        const DWORD err = GetLastError();
        // Only a name already in use is worth another number; a missing folder or denied access
        // would fail the same way again.
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
            return SysError("create", path, err);
        }
    }
    return SysError("create", path, ERROR_FILE_EXISTS);
}

Status RemoveFile(const std::string& path) {
    if (!DeleteFileW(Wide(path).c_str())) return SysError("remove", path, GetLastError());
    return {};
}

// Tries the full path first and goes up only when a parent is missing. For a\b\c with only a
// present, c fails, the recursive call creates b, and c is tried again.
Status CreateFolders(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
    DWORD err = GetLastError();
    if (err == ERROR_PATH_NOT_FOUND) {
        const std::string parent = DirName(path);
        // When DirName can shorten the path no further, the recursion must stop, or it would not
        // end.
        if (parent != path) {
            if (Status s = CreateFolders(parent); !s) return s;
            if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
            err = GetLastError();
        }
    }
    // A folder already there counts as success, including one another process created in the
    // meantime. A file of that name is an error.
    if (err == ERROR_ALREADY_EXISTS && IsDirectory(wide)) return {};
    return SysError("mkdir", path, err);
}

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
    // CREATE_ALWAYS empties an existing file on opening, so its old content is gone before the
    // first byte is written.
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", path, GetLastError());
    return WriteAndClose(h, bytes, path);
}

Status AppendToFile(const std::string& path, std::string_view bytes) {
    // With FILE_APPEND_DATA and no general write right, the system puts each write at the current
    // end of the file, even if another process has appended meanwhile. OPEN_ALWAYS creates a
    // missing file.
    const HANDLE h =
        CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", path, GetLastError());
    return WriteAndClose(h, bytes, path);
}

// A missing file is a successful result holding an empty optional, apart from real errors. Size,
// time and identity come from one query on one handle, so they describe the same file even if the
// name is replaced meanwhile.
Result<std::optional<FileStamp>> StampFile(const std::string& path) {
    const std::wstring wide = Wide(path);
    const HANDLE h = OpenForQuery(wide);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
            return std::optional<FileStamp>();
        }
        return SysError("open", path, err);
    }
    BY_HANDLE_FILE_INFORMATION i{};
    const bool ok = GetFileInformationByHandle(h, &i);
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (!ok) return SysError("open", path, err);
    // FILETIME counts 100 ns steps from 1601-01-01; 1970 is 11644473600 seconds later.
    constexpr std::int64_t kEpochSteps = 116444736000000000;
    const std::int64_t steps = static_cast<std::int64_t>(
        (std::uint64_t{i.ftLastWriteTime.dwHighDateTime} << 32) | i.ftLastWriteTime.dwLowDateTime);
    FileStamp stamp;
    stamp.size = (std::uint64_t{i.nFileSizeHigh} << 32) | i.nFileSizeLow;
    // Steps become nanoseconds: 116444736010000000 is 10000000 steps past 1970, which gives
    // 1000000000, one second. Earlier times come out negative.
    stamp.modified = (steps - kEpochSteps) * 100;
    stamp.identity = {i.dwVolumeSerialNumber,
                      (std::uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow};
    return std::optional<FileStamp>(stamp);
}

// Lists only the folder itself, without descending. A missing folder gives an empty list and not
// an error.
Result<std::vector<FolderEntry>> ListFiles(const std::string& dir) {
    std::vector<FolderEntry> files;
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileW(Wide(JoinPath(dir, "*")).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return files;
        return SysError("list", dir, err);
    }
    do {
        // In a do-while loop `continue` goes to the condition, so FindNextFileW still advances.
        // This also drops "." and "..", which are reported as folders.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        files.push_back({Narrow(found.cFileName, wcslen(found.cFileName)),
                         (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow});
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return files;
}

// The lock is the file opened with no sharing at all: nobody else can open it while the handle
// lives, and the system closes the handle, and deletes the file, when the process ends.
Result<FileLock> FileLock::Acquire(const std::string& path) {
    // OPEN_ALWAYS means that a file left lying around does not block the lock; only an open handle
    // does. When the lock is taken the call fails at once and does not wait.
    const HANDLE h =
        CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("lock", path, GetLastError());
    return FileLock(reinterpret_cast<std::intptr_t>(h), path);
}

// Closing the handle also deletes the file, because it was opened with delete-on-close. Repeated
// calls do nothing.
void FileLock::Release() {
    if (handle_ == kClosed) return;
    CloseHandle(H(handle_));
    handle_ = kClosed;
}

bool IsLockHeld(const std::string& path) {
    // This probe shares everything and creates nothing, so it does not leave a lock file behind.
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    // Only a sharing violation means held. A missing file or any other failure gives false, and
    // the answer may be outdated as soon as it is returned.
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace tamsor::platform

namespace tamsor::platform::detail {

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system takes the address of the pointer in place of a buffer, hence
    // the cast, and the memory must be released with LocalFree. IGNORE_INSERTS is needed because
    // no arguments are given for placeholders such as %1.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer != nullptr) text = Narrow(buffer, n);
    if (buffer != nullptr) LocalFree(buffer);
    // The text is put inside longer messages, so "Access is denied." with its line break becomes
    // "Access is denied".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    // Codes without a system text still give a usable message containing the number.
    if (text.empty()) text = "Windows error " + std::to_string(code);
    return text;
}

}  // namespace tamsor::platform::detail
