// Language names, the extension table that picks one for a file, and the Save As extensions.
#include "document/language.h"

#include <utility>

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::document {

// Looks up a language for a path by its last extension and, the other way round, the extension
// that Save As adds for a language. Both lookups scan a small table from the top and compare exact
// strings, so a language name in either table has to be spelled as it is in this array. A name's
// place in the array also fixes its menu command, so a new name in the middle shifts the commands
// of those after it.
const std::array<std::string_view, 25> kLanguageNames = {
    "Plain Text", "Markdown", "CSV",  "TSV",   "JSON",  "JSONL",      "XML",
    "Go",         "Python",   "JavaScript", "TypeScript", "C / C++", "Rust",  "HTML",
    "CSS",        "SQL",      "YAML", "TOML",  "Shell", "PowerShell", "INI",
    "Batch",      "Diff",     "C#",   "Java",
};

namespace {

// LanguageForPath lower-cases the extension before it compares, so a key here has to be in lower
// case and start with its dot; ".MD" is found through ".md".
constexpr std::pair<std::string_view, std::string_view> kExtensions[] = {
    {".c", "C / C++"},      {".h", "C / C++"},      {".cc", "C / C++"},
    {".cpp", "C / C++"},    {".hpp", "C / C++"},    {".cxx", "C / C++"},
    {".cs", "C#"},          {".go", "Go"},          {".js", "JavaScript"},
    {".jsx", "JavaScript"}, {".ts", "TypeScript"},  {".tsx", "TypeScript"},
    {".md", "Markdown"},    {".mdown", "Markdown"}, {".markdown", "Markdown"},
    {".py", "Python"},      {".rs", "Rust"},        {".sh", "Shell"},
    {".bash", "Shell"},     {".ps1", "PowerShell"}, {".bat", "Batch"},
    {".cmd", "Batch"},      {".ini", "INI"},        {".cfg", "INI"},
    {".conf", "INI"},       {".css", "CSS"},        {".scss", "CSS"},
    {".csv", "CSV"},        {".tsv", "TSV"},        {".htm", "HTML"},
    {".html", "HTML"},      {".sql", "SQL"},        {".xml", "XML"},
    {".xsl", "XML"},        {".svg", "XML"},        {".yml", "YAML"},
    {".yaml", "YAML"},      {".toml", "TOML"},      {".java", "Java"},
    {".json", "JSON"},      {".jsonl", "JSONL"},    {".ndjson", "JSONL"},
    {".diff", "Diff"},      {".patch", "Diff"},
};

constexpr std::pair<std::string_view, std::string_view> kSaveAsExtensions[] = {
    {"Go", ".go"},     {"Python", ".py"}, {"JavaScript", ".js"}, {"TypeScript", ".ts"},
    {"Markdown", ".md"}, {"CSV", ".csv"}, {"TSV", ".tsv"},       {"XML", ".xml"},
    {"SQL", ".sql"},   {"JSON", ".json"}, {"JSONL", ".jsonl"},
};

// Lower-cases code point by code point; bytes that are not UTF-8 are copied as they are.
std::string LowerCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf8(s, i);
        // A length of 1 tells a bad byte from a real U+FFFD in the name, which takes three bytes
        // and goes through the branch below.
        if (d.cp == text::kReplacement && d.len == 1 && static_cast<unsigned char>(s[i]) >= 0x80) {
            out.push_back(s[i]);
        } else {
            text::AppendUtf8(out, text::ToLower(d.cp));
        }
        i += d.len;
    }
    return out;
}

}  // namespace

// Walks back from the end to the last dot, so "notes.tar.MD" is looked up as ".md" and gives
// Markdown. A separator met first ends the walk, so "my.dir/readme" is Plain Text.
std::string LanguageForPath(std::string_view path) {
    std::string_view extension;
    // The index stands one past the character looked at, so the unsigned counter can end at 0.
    for (std::size_t i = path.size(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == '/' || c == '\\') break;
        if (c == '.') {
            extension = path.substr(i - 1);
            break;
        }
    }
    if (extension.empty()) return "Plain Text";
    const std::string lower = LowerCase(extension);
    for (const auto& [ext, language] : kExtensions) {
        if (lower == ext) return std::string(language);
    }
    return "Plain Text";
}

std::string_view SaveAsExtension(std::string_view language) {
    for (const auto& [name, ext] : kSaveAsExtensions) {
        if (language == name) return ext;
    }
    return ".txt";
}

}  // namespace tamsor::document
