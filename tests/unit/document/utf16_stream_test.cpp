/*
 * Checks the piecewise conversion of UTF-16 bytes to text against decodeUTF16, which converts the
 * whole input in one call. Random input in both byte orders is joined from its pieces and
 * compared, then one short input is checked against bytes written out by hand. The last test makes
 * the writer refuse a piece and expects the conversion to stop.
 */
#include "document/utf16_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/document.h"

namespace tamsor::document {
namespace {

// UTF-16 bytes of random units: ASCII runs (the four-unit step), two- and three-byte units,
// pairs, and lone or reversed surrogates, some at the very end.
std::string randomUnits(std::mt19937& rnd, std::size_t units, bool bigEndian) {
    std::string out;
    auto put = [&](unsigned u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    auto pick = [&](unsigned a, unsigned b) {
        return std::uniform_int_distribution<unsigned>(a, b)(rnd);
    };
    // The count is a minimum: a run of up to nine units or a pair may pass it, and zero gives an
    // empty string.
    while (out.size() < 2 * units) {
        switch (pick(0, 6)) {
            case 0:
            case 1:
                for (unsigned n = pick(1, 9); n > 0; --n) put(pick(0, 0x7F));
                break;
            case 2:
                put(pick(0x80, 0x7FF));
                break;
            case 3:
                put(pick(0x800, 0xD7FF));
                break;
            case 4:
                put(pick(0xD800, 0xDBFF));
                put(pick(0xDC00, 0xDFFF));
                break;
            case 5:
                // One surrogate of either kind; it can still form a pair with a neighbour if the
                // next or previous pick happens to fit.
                put(pick(0xD800, 0xDFFF));  // alone
                break;
            default:
                put(pick(0xE000, 0xFFFF));
        }
    }
    return out;
}

TEST(DecodeUTF16To, GivesDecodeUTF16sTextInBoundedPieces) {
    std::mt19937 rnd(16);
    for (const bool bigEndian : {false, true}) {
        // Small texts for the edge cases, one large enough for many pieces.
        for (const std::size_t units : {0u, 1u, 3u, 4u, 5u, 17u, 1000u, 300000u}) {
            for (const bool oddByte : {false, true}) {
                std::string bytes = randomUnits(rnd, units, bigEndian);
                // Leaves half a unit at the end, which both conversions must treat alike.
                if (oddByte) bytes += '\x41';
                std::string joined;
                const Status done = DecodeUTF16To(bytes, bigEndian, [&](std::string_view piece) {
                    EXPECT_FALSE(piece.empty());
                    EXPECT_LE(piece.size(), 64u * 1024);
                    joined.append(piece);
                    return true;
                });
                ASSERT_TRUE(done.ok());
                ASSERT_EQ(joined, decodeUTF16(bytes, bigEndian))
                    << units << " units, big endian " << bigEndian;
            }
        }
    }
    // A pair and a lone surrogate spelled out.
    std::string joined;
    // Little endian units 0061, D83D, DE00, D83D: the middle two join into U+1F600, four bytes,
    // and the last one has no partner and becomes the three bytes ED A0 BD. The length 8 is needed
    // because the literal contains NULs.
    ASSERT_TRUE(DecodeUTF16To(std::string("a\0\x3D\xD8\x00\xDE\x3D\xD8", 8), false,
                              [&](std::string_view piece) {
                                  joined.append(piece);
                                  return true;
                              })
                    .ok());
    EXPECT_EQ(joined, "a\xF0\x9F\x98\x80\xED\xA0\xBD");
}

TEST(DecodeUTF16To, StopsWithAnErrorWhenTheWriterFails) {
    // Two 'a' bytes make the unit 6161, which takes three bytes of UTF-8. The result is 600000
    // bytes, at least ten pieces of 64 KiB, so much is left when the second call fails.
    const std::string bytes(400000, 'a');
    int calls = 0;
    const Status failed =
        DecodeUTF16To(bytes, false, [&](std::string_view) { return ++calls < 2; });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "cannot write the converted text");
    // Exactly two calls: the writer is not called again after it returns false.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tamsor::document
