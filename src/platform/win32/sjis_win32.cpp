// Shift-JIS through Windows code page 932 (MultiByteToWideChar / WideCharToMultiByte).
#include <windows.h>

#include <climits>

#include "platform/common.h"
#include "platform/platform.h"
#include "text/utf.h"

namespace tamsor::platform {

namespace {

constexpr UINT kCodePage = 932;

}  // namespace

Result<std::string> decodeSJIS(std::string_view bytes) {
    if (bytes.empty()) return std::string();
    const Error failed{std::string(detail::kSjisDecodeError)};
    if (bytes.size() > INT_MAX) return failed;
    const int count = static_cast<int>(bytes.size());
    // Flags 0: bytes that are not valid Shift-JIS become the code page's replacement characters.
    const int units = MultiByteToWideChar(kCodePage, 0, bytes.data(), count, nullptr, 0);
    if (units == 0) return failed;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(kCodePage, 0, bytes.data(), count, wide.data(), units) == 0) {
        return failed;
    }
    return text::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

Result<std::string> encodeSJIS(std::string_view text) {
    const std::u16string units16 = text::Utf8ToUtf16(text);
    if (units16.empty()) return std::string();
    if (units16.size() > INT_MAX) return Error(std::string(detail::kSjisSizeError));
    const std::wstring wide(units16.begin(), units16.end());
    const int count = static_cast<int>(wide.size());
    // WC_NO_BEST_FIT_CHARS: a character without an exact Shift-JIS form must count as
    // unconvertible; best fit would silently write "e" for "é" or "\" for "¥".
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    const int size =
        WideCharToMultiByte(kCodePage, flags, wide.data(), count, nullptr, 0, nullptr, &usedDefault);
    if (size == 0) return Error(std::string(detail::kSjisSizeError));
    std::string out(static_cast<std::size_t>(size), '\0');
    usedDefault = FALSE;
    const int written = WideCharToMultiByte(kCodePage, flags, wide.data(), count, out.data(), size,
                                            nullptr, &usedDefault);
    if (written == 0 || usedDefault) return Error(std::string(detail::kSjisUnmappable));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace tamsor::platform
