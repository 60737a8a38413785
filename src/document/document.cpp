// Reading a file into a Document (encoding and line-break detection) and writing it back
// through a temporary file and an atomic replace.
#include "document/document.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "document/delimited.h"
#include "document/jis.h"
#include "document/keep.h"
#include "document/language.h"
#include "platform/platform.h"
#include "text/utf.h"

namespace tamsor::document {

namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16LE = "\xFF\xFE";
constexpr std::string_view kBomUtf16BE = "\xFE\xFF";

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Every CR LF, lone CR and lone LF becomes `newline`, in one pass.
std::string ConvertNewlines(std::string_view text, std::string_view newline) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* run = p;  // start of the text not yet copied
    while (p < end) {
        const char c = *p;
        if (c != '\r' && c != '\n') {
            ++p;
            continue;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        out += newline;
        p += (c == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
        run = p;
    }
    out.append(run, static_cast<std::size_t>(end - run));
    return out;
}

}  // namespace

std::string EncodingString(Encoding e) {
    switch (e) {
        case Encoding::UTF8BOM:
            return "UTF-8 BOM";
        case Encoding::UTF16LE:
            return "UTF-16 LE";
        case Encoding::UTF16BE:
            return "UTF-16 BE";
        case Encoding::ShiftJIS:
            return "Shift-JIS";
        case Encoding::EucJP:
            return "EUC-JP";
        case Encoding::ISO2022JP:
            return "JIS";
        default:
            return "UTF-8";
    }
}

std::string NewlineLabel(std::string_view newline) {
    if (newline == "\r\n") return "CRLF";
    if (newline == "\r") return "CR";
    return "LF";
}

std::string DetectNewline(std::string_view text) {
    // One pass from CR to CR: the first one followed by LF decides.
    bool cr = false;
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1)) {
        if (i + 1 < text.size() && text[i + 1] == '\n') return "\r\n";
        cr = true;
    }
    return cr ? "\r" : "\n";
}

std::string decodeUTF16(std::string_view bytes, bool bigEndian) {
    const std::size_t count = bytes.size() / 2;  // an odd last byte is ignored
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    auto unit = [&](std::size_t k) -> char16_t {
        const unsigned a = p[2 * k];
        const unsigned b = p[2 * k + 1];
        return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    auto paired = [&](std::size_t k) {
        const char16_t u = unit(k);
        if (u < 0xD800 || u > 0xDBFF || k + 1 >= count) return false;
        const char16_t v = unit(k + 1);
        return v >= 0xDC00 && v <= 0xDFFF;
    };
    // First the exact UTF-8 size, so that the text is written once into memory touched once:
    // a pair takes four bytes, any other unit one, two or three (an unpaired surrogate three).
    std::size_t size = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char16_t u = unit(k);
        if (u < 0x80) {
            size += 1;
        } else if (u < 0x800) {
            size += 2;
        } else if (paired(k)) {
            size += 4;
            ++k;
        } else {
            size += 3;
        }
    }
    std::string out(size, '\0');
    auto* w = reinterpret_cast<unsigned char*>(out.data());
    for (std::size_t k = 0; k < count; ++k) {
        const char16_t u = unit(k);
        if (u < 0x80) {
            *w++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *w++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *w++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else if (paired(k)) {
            const char32_t cp = 0x10000 + (char32_t(u - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            *w++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *w++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *w++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            ++k;
        } else {
            // Any other unit, an unpaired surrogate included, in its three-byte form.
            *w++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *w++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *w++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

namespace {

// The mark a file in `e` starts with, empty for none.
std::string_view MarkOf(Encoding e) {
    switch (e) {
        case Encoding::UTF8BOM:
            return kBomUtf8;
        case Encoding::UTF16LE:
            return kBomUtf16LE;
        case Encoding::UTF16BE:
            return kBomUtf16BE;
        default:
            return {};
    }
}

// Detection after the marks (see Open).
Encoding DetectUnmarked(std::string_view in, std::string* eucText) {
    if (LooksIso2022Jp(in)) return Encoding::ISO2022JP;
    if (text::IsValidUtf8(in)) return Encoding::UTF8;
    const std::optional<std::size_t> sjisRare = ShiftJisRare(in);
    JisText euc = DecodeEucJp(in);
    if (euc.errors == 0 && (!sjisRare || euc.rare < *sjisRare)) {
        *eucText = std::move(euc.text);
        return Encoding::EucJP;
    }
    return Encoding::ShiftJIS;
}

Result<Document> OpenFile(const std::string& path, const Decoder& decoder,
                          std::optional<Encoding> forced) {
    // Reading stops one byte past the limit, so a huge file is refused without reading it all.
    Result<std::string> read = platform::ReadFile(path, kMaxFileSize);
    if (!read) return read.error();
    std::string bytes = std::move(read).value();
    if (bytes.size() > kMaxFileSize) return Error("ファイルが大きすぎます（上限32 MiB）");

    Document doc;
    doc.Path = path;
    doc.Title = platform::BaseName(path);
    doc.Language = LanguageForPath(path);
    doc.Encoding = Encoding::UTF8;

    // The bytes are kept as read, never copied again: Source.Bytes, and when the file is its
    // own text (valid UTF-8 without a mark) Source.Shown and Original too, share this buffer.
    // Text, which the shell edits, is then the one copy; a decoded file has a second one, the
    // decoded text as shown.
    const SharedText file(std::move(bytes));
    const std::string_view in = file;
    bool ownText = false;
    bool markMissing = false;
    std::string detected;  // EUC-JP text decoded while detecting
    Encoding encoding;
    if (forced) {
        encoding = *forced;
        markMissing = !MarkOf(encoding).empty() && !StartsWith(in, MarkOf(encoding));
    } else if (StartsWith(in, kBomUtf8)) {
        encoding = Encoding::UTF8BOM;
    } else if (StartsWith(in, kBomUtf16LE)) {
        encoding = Encoding::UTF16LE;
    } else if (StartsWith(in, kBomUtf16BE)) {
        encoding = Encoding::UTF16BE;
    } else {
        encoding = DetectUnmarked(in, &detected);
    }
    doc.Encoding = encoding;
    const std::string_view body = markMissing ? in : in.substr(MarkOf(encoding).size());
    if (encoding == Encoding::UTF8 && text::IsValidUtf8(in)) {
        doc.Text = file.str();
        ownText = true;
    } else if (encoding == Encoding::EucJP && !detected.empty()) {
        doc.Text = std::move(detected);
    } else {
        Result<std::string> decoded = DecodeAs(body, encoding, decoder);
        if (!decoded) return decoded.error();
        doc.Text = std::move(decoded).value();
    }

    doc.Newline = DetectNewline(doc.Text);
    // A file read without the mark its encoding writes is new to the next save as a whole.
    doc.Source.Known = !markMissing;
    doc.Source.Encoding = doc.Encoding;
    doc.Source.Bytes = file;
    doc.Source.Shown = ownText ? file : SharedText(doc.Text);
    doc.Original = doc.Source.Shown;
    doc.Source.Decode = decoder;
    if (doc.Language == "CSV" || doc.Language == "TSV") {
        doc.Table = true;
        // A table too long to read is still opened, as text with no table data.
        Result<Rows> rows = ParseDelimited(doc.Text, doc.Language == "TSV");
        if (rows) doc.Data = std::move(rows).value();
    }
    return doc;
}

// "U+XXXX" for a character that cannot be shown between quotes, else its UTF-8.
std::string Showable(std::string_view text, std::size_t at, char32_t cp, std::size_t len) {
    if (cp >= 0x20 && cp != 0x7F && (cp < 0xD800 || cp > 0xDFFF)) {
        return std::string(text.substr(at, len));
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
    return hex;
}

}  // namespace

Result<Document> Open(const std::string& path, const Decoder& decoder) {
    return OpenFile(path, decoder, std::nullopt);
}

Result<Document> OpenAs(const std::string& path, Encoding encoding, const Decoder& decoder) {
    const int v = static_cast<int>(encoding);
    if (v < 0 || v > 6) encoding = Encoding::UTF8;
    return OpenFile(path, decoder, encoding);
}

Result<std::string> DecodeAs(std::string_view bytes, Encoding encoding, const Decoder& decoder) {
    switch (encoding) {
        case Encoding::UTF16LE:
        case Encoding::UTF16BE:
            return decodeUTF16(bytes, encoding == Encoding::UTF16BE);
        case Encoding::ShiftJIS:
            if (!decoder) return Error("unknown encoding: Shift-JIS conversion unavailable");
            return decoder(bytes);
        case Encoding::EucJP:
            return DecodeEucJp(bytes).text;
        case Encoding::ISO2022JP:
            return DecodeIso2022Jp(bytes).text;
        default:
            return ShownUtf8(bytes);
    }
}

std::optional<Error> Unrepresentable(std::string_view text, Encoding encoding,
                                     const Encoder& encoder, std::string_view kept) {
    if (encoding == Encoding::UTF16LE || encoding == Encoding::UTF16BE) return std::nullopt;
    if (encoding == Encoding::ShiftJIS && !encoder) return std::nullopt;
    std::unordered_map<char32_t, bool> sjis;  // the encoder's answer for each character asked
    auto has = [&](char32_t cp, std::string_view utf8) {
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        switch (encoding) {
            case Encoding::ShiftJIS: {
                if (cp < 0x80) return true;
                auto [it, added] = sjis.try_emplace(cp, false);
                if (added) it->second = encoder(utf8).ok();
                return it->second;
            }
            case Encoding::EucJP:
                return EucJpHas(cp);
            case Encoding::ISO2022JP:
                return Iso2022JpHas(cp);
            default:
                return true;
        }
    };
    std::unordered_set<std::string_view> keptLines;
    auto lines = [](std::string_view s, auto onLine) {
        std::size_t begin = 0;
        for (std::size_t i = 0; i <= s.size(); ++i) {
            if (i < s.size() && s[i] != '\r' && s[i] != '\n') continue;
            onLine(begin, i);
            if (i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n') ++i;
            begin = i + 1;
        }
    };
    if (!kept.empty()) {
        lines(kept, [&](std::size_t a, std::size_t b) { keptLines.insert(kept.substr(a, b - a)); });
    }
    std::size_t count = 0;
    std::string first;
    std::size_t firstLine = 0, firstColumn = 0;
    std::size_t lineNo = 0;
    lines(text, [&](std::size_t a, std::size_t b) {
        ++lineNo;
        const std::string_view line = text.substr(a, b - a);
        if (!keptLines.empty() && keptLines.contains(line)) return;
        std::size_t column = 0;
        for (std::size_t i = 0; i < line.size();) {
            ++column;
            const auto c = static_cast<unsigned char>(line[i]);
            if (c < 0x80 && encoding != Encoding::ISO2022JP) {
                ++i;
                continue;
            }
            const text::Decoded d = text::DecodeWtf8(line, i);
            const bool invalid = d.cp == text::kReplacement && d.len == 1;
            if (invalid || !has(d.cp, line.substr(i, d.len))) {
                if (count++ == 0) {
                    first = Showable(line, i, d.cp, d.len);
                    firstLine = lineNo;
                    firstColumn = column;
                }
            }
            i += d.len;
        }
    });
    if (count == 0) return std::nullopt;
    std::string message = "この文字は " + EncodingString(encoding) + " で保存できません: 「" +
                          first + "」 " + std::to_string(firstLine) + "行 " +
                          std::to_string(firstColumn) + "列";
    if (count > 1) message += " (ほか " + std::to_string(count - 1) + " 文字)";
    return Error(message);
}

Result<std::string> Document::Encode(const Encoder& encoder) const {
    // A refusal names the characters the encoding lacks; lines whose bytes are kept are not
    // written anew and so are not asked about.
    const bool sameSource = Source.Known && Source.Encoding == Encoding;
    auto refuse = [&](const Error& error) -> Error {
        if (std::optional<Error> e =
                Unrepresentable(Text, Encoding, encoder, sameSource ? Source.Shown.str() : "")) {
            return *e;
        }
        return error;
    };
    if (std::optional<Result<std::string>> kept =
            EncodeKeeping(Source, Text, Encoding, Newline, RewriteBreaks, encoder)) {
        if (!*kept) return refuse(kept->error());
        return std::move(*kept);
    }
    std::string converted;
    if (!Newline.empty()) converted = ConvertNewlines(Text, Newline);
    const std::string& text = Newline.empty() ? Text : converted;
    switch (Encoding) {
        case document::Encoding::UTF16LE:
        case document::Encoding::UTF16BE:
            break;
        case document::Encoding::ShiftJIS:
            if (!encoder) return Error("Shift-JIS encoder unavailable");
            [[fallthrough]];
        default:
            if (std::optional<Error> e = SurrogateError(text, Encoding)) return refuse(*e);
    }
    Result<std::string> out = std::string();
    switch (Encoding) {
        case document::Encoding::UTF8BOM: {
            std::string bytes;
            bytes.reserve(kBomUtf8.size() + text.size());
            bytes += kBomUtf8;
            bytes += text;
            return bytes;
        }
        case document::Encoding::UTF16LE:
            return std::string(kBomUtf16LE) + EncodeUtf16Units(text, false);
        case document::Encoding::UTF16BE:
            return std::string(kBomUtf16BE) + EncodeUtf16Units(text, true);
        case document::Encoding::ShiftJIS:
            out = encoder(text);
            break;
        case document::Encoding::EucJP:
            out = EncodeEucJp(text);
            break;
        case document::Encoding::ISO2022JP:
            out = EncodeIso2022Jp(text);
            break;
        default:
            if (Newline.empty()) return Text;
            return converted;
    }
    if (!out) return refuse(out.error());
    return out;
}

Status Document::Save(const std::string& path, const Encoder& encoder) {
    Result<std::string> bytes = Encode(encoder);
    if (!bytes) return bytes.error();

    // Through a link the save reaches the file the link names; the link itself stays.
    Result<std::string> target = platform::FinalPath(path);
    if (!target) return target.error();
    Result<platform::OutputFile> created =
        platform::CreateTempFile(platform::DirName(target.value()), ".tamsor-", ".tmp");
    if (!created) return created.error();
    platform::OutputFile file = std::move(created).value();
    const std::string temp = file.path();

    // Every way out removes the temporary name; after a successful replace it is already gone.
    auto fail = [&](const Error& error) -> Status {
        if (file.open()) (void)file.Close();
        (void)platform::RemoveFile(temp);
        return error;
    };
    if (Status s = file.Write(bytes.value()); !s) return fail(s.error());
    if (Status s = file.Flush(); !s) return fail(s.error());
    if (Status s = file.Close(); !s) return fail(s.error());
    const Status replaced = platform::replaceFile(temp, target.value());
    (void)platform::RemoveFile(temp);
    if (!replaced) return Error::Wrap("atomic save failed: ", replaced.error());

    Path = path;
    Title = platform::BaseName(path);
    Dirty = false;
    RewriteBreaks = false;
    // The next save is again measured against the file as it now is on disk. A file written
    // as its own text keeps one buffer for the bytes, the text shown for them and Original.
    Source.Known = true;
    Source.Encoding = Encoding;
    Source.Bytes = SharedText(std::move(bytes).value());
    Source.Shown = Source.Bytes == Text ? Source.Bytes : SharedText(Text);
    Original = Source.Shown;
    return {};
}

}  // namespace tamsor::document
