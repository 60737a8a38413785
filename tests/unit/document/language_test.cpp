// Language names, the language of a file name, and the extension Save As proposes.
#include "document/language.h"

#include <gtest/gtest.h>

#include <set>

namespace tamsor::document {
namespace {

// Pins a few positions as well as the total, because the order of the array is what the menu
// shows: a name inserted in the middle shifts the later indexes and fails here.
TEST(LanguageNames, AreTheMenuOrderWithoutDuplicates) {
    EXPECT_EQ(kLanguageNames[0], "Plain Text");
    EXPECT_EQ(kLanguageNames[2], "CSV");
    EXPECT_EQ(kLanguageNames[11], "C / C++");
    EXPECT_EQ(kLanguageNames[19], "PowerShell");
    EXPECT_EQ(kLanguageNames[24], "Java");
    // A set drops repeats, so the two sizes agree only when no name occurs twice.
    EXPECT_EQ(std::set<std::string_view>(kLanguageNames.begin(), kLanguageNames.end()).size(),
              kLanguageNames.size());
}

// Only the text after the last dot counts, compared without regard to case, and both slashes
// separate elements. So "data.csv.bak" is looked up as "bak" and stays Plain Text, while
// "x.tar.csv" is CSV.
TEST(LanguageForPath, TakesTheLastExtensionOfTheLastElement) {
    const struct {
        const char* path;
        const char* language;
    } cases[] = {
        {"C:\\notes\\README", "Plain Text"},
        {"C:\\dir.d\\README", "Plain Text"},  // the dot lies before the last separator
        {"/dir.md/README", "Plain Text"},
        {"report.MD", "Markdown"},
        {"C:\\x\\Report.Markdown", "Markdown"},
        {"archive.tar.gz", "Plain Text"},
        {"data.csv.bak", "Plain Text"},
        {"x.tar.csv", "CSV"},
        {".bashrc", "Plain Text"},
        {"C:\\home\\.md", "Markdown"},  // a leading dot starts the extension
        {"log.ndjson", "JSONL"},
        {"t.xsl", "XML"},
        {"icon.svg", "XML"},
        {"site.scss", "CSS"},
        {"a.h", "C / C++"},
        {"A.CXX", "C / C++"},
        {"Main.cs", "C#"},
        {"run.PS1", "PowerShell"},
        {"x.conf", "INI"},
        {"fix.patch", "Diff"},
        {"t.tsv", "TSV"},
        {"page.htm", "HTML"},
        {"trailing.", "Plain Text"},
        {"", "Plain Text"},
        {"Makefile", "Plain Text"},
        {"c:/mixed\\sep/x.py", "Python"},
        // Unicode lower-casing: U+0130 (İ) lowers to i; full-width letters stay full-width.
        {"legacy.\xC4\xB0NI", "INI"},
        {"wide.\xEF\xBC\xAD\xEF\xBC\xA4", "Plain Text"},
        {"bad.\xFFmd", "Plain Text"},
    };
    // The cases share this one line, so the path is printed to tell which of them failed.
    for (const auto& c : cases) EXPECT_EQ(LanguageForPath(c.path), c.language) << c.path;
}

// Covers extensions that the table above leaves out and checks the spelling of each result against
// the list of names.
TEST(LanguageForPath, EveryResultIsALanguageName) {
    const std::set<std::string_view> names(kLanguageNames.begin(), kLanguageNames.end());
    for (const char* ext :
         {".c",    ".go",   ".js",   ".jsx",   ".ts",   ".tsx",  ".mdown", ".rs",
          ".sh",   ".bash", ".bat",  ".cmd",   ".cfg",  ".sql",  ".yml",   ".yaml",
          ".toml", ".java", ".json", ".jsonl", ".diff", ".html", ".xml"}) {
        const std::string language = LanguageForPath(std::string("f") + ext);
        // Plain Text is itself in the list, so the membership check alone would pass for an
        // extension that is not mapped.
        EXPECT_NE(language, "Plain Text") << ext;
        EXPECT_TRUE(names.count(language)) << ext << " -> " << language;
    }
}

// The name must match exactly: "json" in lower case gets .txt, as do the empty name and languages
// without a proposal of their own, such as Rust.
TEST(SaveAsExtension, FollowsTheLanguageAndDefaultsToTxt) {
    const struct {
        const char* language;
        const char* extension;
    } cases[] = {
        {"Go", ".go"},       {"Python", ".py"}, {"JavaScript", ".js"}, {"TypeScript", ".ts"},
        {"Markdown", ".md"}, {"CSV", ".csv"},   {"TSV", ".tsv"},       {"XML", ".xml"},
        {"SQL", ".sql"},     {"JSON", ".json"}, {"JSONL", ".jsonl"},   {"Plain Text", ".txt"},
        {"C / C++", ".txt"}, {"Rust", ".txt"},  {"json", ".txt"},      {"", ".txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveAsExtension(c.language), c.extension) << c.language;
}

}  // namespace
}  // namespace tamsor::document
