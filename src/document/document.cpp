// Reading a file into a Document (encoding and line-break detection) and writing it back
// through a temporary file and an atomic replace.
#include "document/document.h"

#include <cstring>

#include "document/delimited.h"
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

Result<Document> Open(const std::string& path, const Decoder& decoder) {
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
    if (StartsWith(in, kBomUtf8)) {
        doc.Encoding = Encoding::UTF8BOM;
        doc.Text = ShownUtf8(in.substr(kBomUtf8.size()));
    } else if (StartsWith(in, kBomUtf16LE)) {
        doc.Encoding = Encoding::UTF16LE;
        doc.Text = decodeUTF16(in.substr(2), false);
    } else if (StartsWith(in, kBomUtf16BE)) {
        doc.Encoding = Encoding::UTF16BE;
        doc.Text = decodeUTF16(in.substr(2), true);
    } else if (text::IsValidUtf8(in)) {
        doc.Text = file.str();
        ownText = true;
    } else {
        if (!decoder) return Error("unknown encoding: Shift-JIS conversion unavailable");
        Result<std::string> decoded = decoder(in);
        if (!decoded) return decoded.error();
        doc.Text = std::move(decoded).value();
        doc.Encoding = Encoding::ShiftJIS;
    }

    doc.Newline = DetectNewline(doc.Text);
    doc.Source.Known = true;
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

Result<std::string> Document::Encode(const Encoder& encoder) const {
    if (std::optional<Result<std::string>> kept =
            EncodeKeeping(Source, Text, Encoding, Newline, RewriteBreaks, encoder)) {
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
            if (std::optional<Error> e = SurrogateError(text, Encoding)) return *e;
    }
    switch (Encoding) {
        case document::Encoding::UTF8BOM: {
            std::string out;
            out.reserve(kBomUtf8.size() + text.size());
            out += kBomUtf8;
            out += text;
            return out;
        }
        case document::Encoding::UTF16LE:
            return std::string(kBomUtf16LE) + EncodeUtf16Units(text, false);
        case document::Encoding::UTF16BE:
            return std::string(kBomUtf16BE) + EncodeUtf16Units(text, true);
        case document::Encoding::ShiftJIS:
            return encoder(text);
        default:
            if (Newline.empty()) return Text;
            return converted;
    }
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
