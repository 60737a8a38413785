// Finding in the files of a folder: the walk (file name patterns, subfolders, the files skipped),
// the search of each file decoded as the editor opens it, and the results as text, one line per
// hit, which the results tab shows and reads back when a hit is opened.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "find/matcher.h"

namespace tamsor::find {

/// True when `name` (a file name, no folder) matches one of the ';'-separated wildcard patterns
/// (`*` any run, `?` one character, letter case ignored for ASCII; spaces around a pattern are
/// ignored). An empty list matches every name.
bool NameMatches(std::string_view name, std::string_view patterns);

/// What to search.
struct FolderQuery {
    std::string folder;    ///< UTF-8
    std::string patterns;  ///< e.g. "*.cpp;*.h"; empty: every file
    bool subfolders = true;
};

/// One hit: where it is and its line.
struct Hit {
    std::string path;  ///< UTF-8, as the walk found it
    int line = 1;      ///< 1-based
    int column = 1;    ///< 1-based, in characters (code points)
    std::string text;  ///< the line (UTF-8), at most kHitTextLimit characters
};

inline constexpr int kMaxHits = 10000;
inline constexpr std::size_t kHitTextLimit = 300;
inline constexpr std::uintmax_t kMaxSearchedFile = 32u << 20;

struct FolderResult {
    std::vector<Hit> hits;
    int filesSearched = 0;
    int skippedBinary = 0;  ///< a U+0000 in the decoded text
    int skippedLarge = 0;   ///< over 32 MiB
    int skippedUnreadable = 0;
    bool truncated = false;  ///< stopped at kMaxHits
    bool cancelled = false;
    bool tooComplex = false;  ///< the pattern gave up on some file (its hits so far are kept)
};

/// The files the walk takes, sorted by path (folders before the files below them as the
/// path's order gives), patterns applied to the file name.
std::vector<std::string> ListFiles(const FolderQuery& query);

/// Walks and searches. Each file is read and decoded by document::Open with `decoder` (the
/// editor's own detection); `progress` is told the files done and the total now and then;
/// `cancel` is looked at between files and stops the walk.
FolderResult SearchFolder(const FolderQuery& query, const Matcher& matcher,
                          const document::Decoder& decoder, const std::atomic<bool>& cancel,
                          const std::function<void(int done, int total)>& progress);

/// The results tab's text: a heading with the counts, then one "path:line:column: text" line per
/// hit, a blank line between files, and the notes on truncation, cancelling and skipped files.
std::string FormatResults(const FolderQuery& query, std::string_view searchText,
                          const FolderResult& result);

/// The hit a line of the results names, or none for a heading, blank or note line.
struct HitRef {
    std::string path;
    int line = 1;
    int column = 1;
    friend bool operator==(const HitRef&, const HitRef&) = default;
};
std::optional<HitRef> ParseHitLine(std::string_view line);

}  // namespace tamsor::find
