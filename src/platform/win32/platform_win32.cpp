// The platform layer on Windows: files through kernel32 handles with wide paths, SHA-256 and
// random numbers from BCrypt, the executable's folder from GetModuleFileNameW.
#include <windows.h>

// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <cstdlib>
#include <vector>

#include "platform/common.h"
#include "platform/platform.h"
#include "text/utf.h"

namespace tamsor::platform {

namespace {

std::wstring Wide(std::string_view utf8) {
    const std::u16string u = text::Utf8ToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string Narrow(const wchar_t* w, std::size_t n) {
    std::u16string u(w, w + n);
    return text::Utf16ToUtf8(u);
}

// The system's text for an error code, without the trailing line break and full stop.
std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer != nullptr) text = Narrow(buffer, n);
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    if (text.empty()) text = "Windows error " + std::to_string(code);
    return text;
}

Error SysError(std::string_view op, std::string_view path, DWORD code) {
    std::string text(op);
    text += ' ';
    text += path;
    text += ": ";
    text += SystemMessage(code);
    return Error(std::move(text));
}

HANDLE H(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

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
    if (!CloseHandle(h) && status.ok()) status = SysError("close", path, GetLastError());
    return status;
}

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Result<std::string> ReadFile(const std::string& path, std::size_t limit) {
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", path, GetLastError());
    std::string data;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0) {
        const auto n = static_cast<unsigned long long>(size.QuadPart);
        data.reserve(n <= limit ? static_cast<std::size_t>(n) : limit + 1);
    }
    std::vector<char> buffer(1 << 16);
    while (data.size() <= limit) {
        // One byte past the limit is enough to tell an oversized file.
        const std::size_t room = limit - data.size();
        const DWORD want = static_cast<DWORD>(room < buffer.size() ? room + 1 : buffer.size());
        DWORD got = 0;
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

Status replaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    const DWORD err = GetLastError();
    if (err == 0) return Error("MoveFileExW failed");
    return SysError("MoveFileExW", from + " " + to, err);
}

std::string ExecutableDir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return ".";
        if (n < buffer.size()) return DirName(Narrow(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::array<std::uint8_t, 32> Sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok =
        BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    ok = ok && BCRYPT_SUCCESS(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0));
    while (ok && !bytes.empty()) {
        const ULONG chunk =
            bytes.size() > (1u << 30) ? (1u << 30) : static_cast<ULONG>(bytes.size());
        ok = BCRYPT_SUCCESS(BCryptHashData(
            hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), chunk, 0));
        bytes.remove_prefix(chunk);
    }
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), digest.size(), 0));
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (alg != nullptr) BCryptCloseAlgorithmProvider(alg, 0);
    // The system's SHA-256 provider does not fail; a broken system is not worth limping on.
    if (!ok) std::abort();
    return digest;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = kClosed;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (open()) CloseHandle(H(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kClosed;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (open()) CloseHandle(H(handle_));
}

Status OutputFile::Write(std::string_view bytes) {
    if (!open()) return SysError("write", path_, ERROR_INVALID_HANDLE);
    return WriteAllHandle(H(handle_), bytes, path_);
}

Status OutputFile::Flush() {
    if (!open()) return SysError("flush", path_, ERROR_INVALID_HANDLE);
    if (!FlushFileBuffers(H(handle_))) return SysError("flush", path_, GetLastError());
    return {};
}

Status OutputFile::Close() {
    if (!open()) return SysError("close", path_, ERROR_INVALID_HANDLE);
    const HANDLE h = H(handle_);
    handle_ = kClosed;
    if (!CloseHandle(h)) return SysError("close", path_, GetLastError());
    return {};
}

Result<OutputFile> CreateTempFile(const std::string& dir, std::string_view prefix,
                                  std::string_view suffix) {
    std::string path;
    for (int attempt = 0; attempt < detail::kTempAttempts; ++attempt) {
        std::uint32_t number = 0;
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&number),
                                            sizeof number, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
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

Status CreateFolders(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
    DWORD err = GetLastError();
    if (err == ERROR_PATH_NOT_FOUND) {
        const std::string parent = DirName(path);
        if (parent != path) {
            if (Status s = CreateFolders(parent); !s) return s;
            if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
            err = GetLastError();
        }
    }
    if (err == ERROR_ALREADY_EXISTS && IsDirectory(wide)) return {};
    return SysError("mkdir", path, err);
}

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", path, GetLastError());
    return WriteAndClose(h, bytes, path);
}

Status AppendToFile(const std::string& path, std::string_view bytes) {
    const HANDLE h =
        CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SysError("open", path, GetLastError());
    return WriteAndClose(h, bytes, path);
}

}  // namespace tamsor::platform
