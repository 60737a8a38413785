// Shift-JIS through iconv's "CP932", shaped to give what Windows code page 932 gives: the same
// replacement characters for bad input, the few single bytes Windows maps that iconv refuses,
// and no one-way (best-fit) mappings on output.
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/common.h"
#include "platform/platform.h"
#include "text/utf.h"

namespace tamsor::platform {

namespace {

constexpr char32_t kCp932Default = 0x30FB;  // code page 932's replacement character

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Single bytes code page 932 maps to private-use or C1 characters and iconv rejects.
char32_t SingleByteExtra(unsigned char b) {
    switch (b) {
        case 0x80: return 0x0080;
        case 0xA0: return 0xF8F0;
        case 0xFD: return 0xF8F1;
        case 0xFE: return 0xF8F2;
        case 0xFF: return 0xF8F3;
        default: return 0;
    }
}

int ExtraByteFor(char32_t cp) {
    for (unsigned b : {0x80u, 0xA0u, 0xFDu, 0xFEu, 0xFFu}) {
        if (SingleByteExtra(static_cast<unsigned char>(b)) == cp) return static_cast<int>(b);
    }
    return -1;
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Runs iconv over all of `in` into `out`. At each sequence iconv cannot convert, calls
// onBad(rest of input, substitute), which sets the substitute and returns the bytes it
// consumed, or 0 to give up. Returns false when the conversion failed.
template <class OnBad>
bool Convert(iconv_t cd, std::string_view in, std::string& out, std::size_t initial,
             OnBad onBad) {
    out.resize(initial + 16);
    std::size_t used = 0;  // out only grows (doubling) so bad input cannot make this quadratic
    std::string substitute;
    while (!in.empty()) {
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        used = static_cast<std::size_t>(outPtr - out.data());
        in.remove_prefix(in.size() - inLeft);
        if (r != static_cast<std::size_t>(-1)) break;
        if (err == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (err != EILSEQ && err != EINVAL) return false;
        substitute.clear();
        const std::size_t consumed = onBad(in, substitute);
        if (consumed == 0) return false;
        in.remove_prefix(consumed);
        if (out.size() - used < substitute.size()) out.resize(out.size() * 2 + substitute.size());
        std::copy(substitute.begin(), substitute.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
        used += substitute.size();
    }
    out.resize(used);
    return true;
}

}  // namespace

Result<std::string> decodeSJIS(std::string_view bytes) {
    if (bytes.empty()) return std::string();
    Converter cd("UTF-8", "CP932");
    if (!cd.ok()) return Error(std::string(detail::kSjisDecodeError));
    std::string out;
    const bool ok = Convert(cd.get(), bytes, out, bytes.size() + bytes.size() / 2,
                            [](std::string_view rest, std::string& o) -> std::size_t {
                                const auto b = static_cast<unsigned char>(rest[0]);
                                if (const char32_t extra = SingleByteExtra(b)) {
                                    text::AppendUtf8(o, extra);
                                    return 1;
                                }
                                // A broken double-byte sequence is replaced whole, as
                                // code page 932 does, even when its second byte is ASCII.
                                text::AppendUtf8(o, kCp932Default);
                                return IsLeadByte(b) && rest.size() >= 2 ? 2 : 1;
                            });
    if (!ok) return Error(std::string(detail::kSjisDecodeError));
    return out;
}

Result<std::string> encodeSJIS(std::string_view text) {
    if (text.empty()) return std::string();
    const Error unmappable{std::string(detail::kSjisUnmappable)};
    // Malformed UTF-8 stands for U+FFFD, which has no Shift-JIS form.
    if (!text::IsValidUtf8(text)) return unmappable;
    Converter cd("CP932", "UTF-8");
    if (!cd.ok()) return Error(std::string(detail::kSjisSizeError));
    std::string out;
    const bool ok = Convert(cd.get(), text, out, text.size(),
                            [](std::string_view rest, std::string& o) -> std::size_t {
                                const text::Decoded d = text::DecodeUtf8(rest, 0);
                                const int b = ExtraByteFor(d.cp);
                                if (b < 0) return 0;
                                o.push_back(static_cast<char>(b));
                                return d.len;
                            });
    if (!ok) return unmappable;
    // iconv also writes one-way substitutes (U+00A5 as "\", U+2014 as U+2015's code);
    // code page 932 without best fit refuses those, so only an exact round trip is accepted.
    Result<std::string> back = decodeSJIS(out);
    if (!back.ok() || back.value() != text) return unmappable;
    return out;
}

}  // namespace tamsor::platform
