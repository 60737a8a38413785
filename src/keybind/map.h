// The binding map: the command table with the user's overrides, checked for conflicts, and the
// overrides file "tamsor-keybindings.json" that keeps those overrides.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/error.h"

namespace tamsor::keybind {

/// One row of the command table.
struct Command {
    std::string Scope;    ///< "normal", "insert", "visual" or "emacs"
    std::string ID;       ///< the identifier the mode's engine runs; unique within its scope
    std::string Label;    ///< Japanese name shown in the binding editor and in conflict messages
    std::string Default;  ///< default sequence as written; empty for no key
    /// A row added after overrides files were first written: its default gives way (the row
    /// is left without a key) to an override of another row that claims the same sequence or
    /// one that begins with it or that it begins with, so that an older file still loads.
    bool Yields = false;
};

using Commands = std::vector<Command>;

/// Scope to command identifier to sequence text. Ordered, so that the file lists members in
/// ascending byte order without a separate sort.
using Overrides = std::map<std::string, std::map<std::string, std::string>>;

/// Writes a whole file in one atomic step (temporary file in the same folder, then replace).
/// The program passes the document layer's Save with a bare UTF-8 record; tests pass their own.
using FileWriter = std::function<Status(const std::string& path, const std::string& bytes)>;

/// The immutable binding map. A change is a new map, made by With.
class Map {
public:
    /// Builds a map from the table and the overrides as the user wrote them; gives the first
    /// conflict or notation error. The table is shared, not copied.
    static Result<Map> New(std::shared_ptr<const Commands> commands,
                           const Overrides& overrides = {});

    /// The row's active sequence: its override when there is one (even an empty one), else the
    /// canonical form of its default (the empty text when the default does not parse).
    std::string Active(const Command& row) const;

    /// A new map with the row's override set to `written`; this map is not changed.
    Result<Map> With(const Command& row, std::string_view written) const;

    /// Writes the overrides file through `writer`; repeated saves of one map give the same bytes.
    Status Save(const std::string& path, const FileWriter& writer) const;

    /// The command bound to a canonical sequence in a scope, or the empty text.
    std::string Lookup(std::string_view scope, std::string_view sequence) const;

    /// Whether the stroke was the first stroke of a default that an override replaced.
    bool Removed(std::string_view scope, std::string_view stroke) const;

    /// Whether the sequence is a proper prefix of an active sequence in the scope.
    bool IsPrefix(std::string_view scope, std::string_view sequence) const;

    const std::shared_ptr<const Commands>& commands() const { return commands_; }
    /// Only the canonical sequences that differ from their defaults, the empty text included.
    const Overrides& overrides() const { return overrides_; }

private:
    using SequenceSet = std::unordered_set<std::string>;
    struct ScopeBindings {
        std::unordered_map<std::string, std::string> keys;  // sequence to identifier
        SequenceSet prefixes;
        SequenceSet removed;  // strokes
    };

    Map() = default;
    const ScopeBindings* scope(std::string_view name) const;

    std::shared_ptr<const Commands> commands_;
    std::map<std::string, ScopeBindings, std::less<>> scopes_;
    Overrides overrides_;
    /// Rows added later whose default gave way to a key of the user's overrides (unbound).
    std::set<std::pair<std::string, std::string>> yielded_;
};

/// A binding file larger than this is refused unread (every row of the table rebound takes far
/// less).
inline constexpr std::uintmax_t kMaxBindingFileBytes = 4 << 20;

/// Reads the overrides file and builds the map. A missing file gives the defaults and no error;
/// any other read error, a file larger than kMaxBindingFileBytes, a JSON error or an error of
/// New is returned.
Result<Map> Load(const std::string& path, std::shared_ptr<const Commands> commands);

/// A map that is always usable, with the error of the file that could not be used.
struct LoadedBindings {
    std::optional<Map> map;  ///< absent only when even the defaults do not build
    Status status;           ///< the load error, kept for the binding editor to report
};

/// Load, falling back to the defaults alone when the file is refused: a broken file never costs
/// the user the default bindings, and it is left on disk as it is.
LoadedBindings LoadOrDefaults(const std::string& path, std::shared_ptr<const Commands> commands);

/// The application's command table, built once: the Vim rows, then the Emacs rows.
std::shared_ptr<const Commands> ApplicationCommands();

}  // namespace tamsor::keybind
