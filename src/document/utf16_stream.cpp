// UTF-16 to UTF-8 through one reused buffer: no memory grows with the input.
#include "document/utf16_stream.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace tamsor::document {

// Converts UTF-16 bytes of either byte order to UTF-8 in one fixed buffer, handing it to the
// writer whenever it is nearly full and once more at the end. Runs of ASCII go four units at a
// time; other units go one by one, with a surrogate pair joined into one code point. A refused
// write ends the work with an error, and pieces written before it stay with the writer.
Status DecodeUTF16To(std::string_view bytes, bool bigEndian, const ChunkWriter& write) {
    constexpr std::size_t kBufferSize = 64 * 1024;
    const auto buffer = std::make_unique<unsigned char[]>(kBufferSize);
    unsigned char* const limit = buffer.get() + kBufferSize - 16;  // room for any one step
    unsigned char* w = buffer.get();
    // An empty buffer counts as success without calling the writer, so empty input writes nothing.
    const auto flush = [&] {
        const auto n = static_cast<std::size_t>(w - buffer.get());
        w = buffer.get();
        return n == 0 || write(std::string_view(reinterpret_cast<const char*>(buffer.get()), n));
    };

    const std::size_t count = bytes.size() / 2;  // an odd last byte is ignored
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto unit = [&](std::size_t k) -> char16_t {
        const unsigned a = p[2 * k];
        const unsigned b = p[2 * k + 1];
        return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    // Four units at a time while all are ASCII: the high byte zero and the low below 0x80.
    const std::uint64_t notAscii = bigEndian ? 0x80FF80FF80FF80FFULL : 0xFF80FF80FF80FF80ULL;
    const int low = bigEndian ? 1 : 0;

    std::size_t k = 0;
    while (k < count) {
        // One check per round is enough, since a round adds at most four bytes and the limit
        // leaves sixteen.
        if (w >= limit && !flush()) return Error("cannot write the converted text");
        if (k + 4 <= count) {
            std::uint64_t x;
            // Copied with memcpy because the bytes need not be aligned for a 64-bit read.
            std::memcpy(&x, p + 2 * k, 8);
            if ((x & notAscii) == 0) {
                const unsigned char* q = p + 2 * k + low;
                w[0] = q[0];
                w[1] = q[2];
                w[2] = q[4];
                w[3] = q[6];
                w += 4;
                k += 4;
                continue;
            }
        }
        const char16_t u = unit(k);
        if (u < 0x80) {
            *w++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *w++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *w++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDBFF && k + 1 < count && unit(k + 1) >= 0xDC00 &&
                   unit(k + 1) <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + (char32_t(u - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            *w++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *w++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *w++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            // Steps over the low surrogate; the step below counts the high one.
            ++k;
        } else {
            // Any other unit, an unpaired surrogate included, in its three-byte form.
            *w++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *w++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *w++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
        ++k;
    }
    if (!flush()) return Error("cannot write the converted text");
    return {};
}

}  // namespace tamsor::document
