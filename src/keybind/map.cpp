// Building the binding map from the command table and the overrides, and loading and saving
// the overrides file.
#include "keybind/map.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "keybind/emacs_bindings.h"
#include "keybind/notation.h"
#include "keybind/overrides_file.h"
#include "keybind/vim_bindings.h"

namespace tamsor::keybind {
namespace {

// Combines the command table with the user's overrides into a map, and reads and writes the file
// that holds them. `Load` reads the bytes, has them parsed and hands the result to `Map::New`,
// which checks rows, notation and conflicts; `With` goes through `New` again, so an edit meets the
// same checks as a file. `New` fills the key, prefix and removed sets that `Lookup`, `IsPrefix`
// and `Removed` consult, and keeps for `Save` only the overrides that differ from their defaults.
// `LoadOrDefaults` falls back to the bare table when the file is refused.
std::string firstStroke(std::string_view sequence) {
    return std::string(sequence.substr(0, sequence.find(' ')));
}

std::string conflictMessage(std::string_view sequence, std::string_view holder,
                            std::string_view label) {
    return "「" + std::string(sequence) + "」は「" + std::string(holder) + "」と「" +
           std::string(label) + "」で重複しています。";
}

std::string prefixMessage(std::string_view sequence, std::string_view label) {
    return "「" + std::string(sequence) + "」は「" + std::string(label) +
           "」と、別の連続キーの先頭で重複しています。";
}

/// The whole file, or nothing when it does not exist.
Result<std::optional<std::string>> readIfExists(const std::string& path) {
    // Paths are UTF-8; going through u8string keeps non-ASCII folders intact on Windows too.
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(p, ec);
    // Tested before `ec`, since a missing path can set the error code as well; here it is no error
    // and lets `Load` use the defaults.
    if (st.type() == std::filesystem::file_type::not_found) return std::optional<std::string>();
    if (ec) return Error(path + " を開けません: " + ec.message());
    if (std::filesystem::is_directory(st)) return Error(path + " はフォルダーのため読み込めません");
    // Read no further than a binding file can be: every row of the table rebound is far less.
    if (const auto size = std::filesystem::file_size(p, ec); !ec && size > kMaxBindingFileBytes)
        return Error(path + " は大きすぎるため読み込みません");
    std::ifstream in(p, std::ios::binary);
    if (!in) return Error(path + " を開けません");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Error(path + " を読み込めません");
    return std::optional<std::string>(std::move(bytes));
}

}  // namespace

Result<Map> Map::New(std::shared_ptr<const Commands> commands, const Overrides& overrides) {
    Map m;
    m.commands_ = std::move(commands);
    static const Commands kNoCommands;
    const Commands& rows = m.commands_ ? *m.commands_ : kNoCommands;

    // Identity: (scope, identifier) names one row.
    std::map<std::pair<std::string_view, std::string_view>, std::string_view> labels;
    for (const Command& row : rows) {
        if (row.ID.empty() ||
            !labels
                 .emplace(std::pair{std::string_view(row.Scope), std::string_view(row.ID)},
                          row.Label)
                 .second) {
            return Error("操作が重複しています: " + row.ID);
        }
    }

    for (const auto& [scope, ids] : overrides) {
        for (const auto& [id, written] : ids) {
            if (!labels.count({scope, id})) return Error("未対応のキー操作: " + scope + "/" + id);
        }
    }

    // The sequences the user's overrides give, per scope: a row added later gives its default
    // way to them (and to the sequences they begin or that begin them).
    std::map<std::string, std::vector<std::string>, std::less<>> chosen;
    for (const auto& [scope, ids] : overrides) {
        for (const auto& [id, written] : ids) {
            Result<std::string> parsed = Sequence(written);
            // A text that does not parse is passed over here, because the loop over the rows
            // parses it again and returns the error. An empty text claims no key.
            if (parsed && !parsed.value().empty()) chosen[scope].push_back(parsed.value());
        }
    }
    const auto taken = [&chosen](const std::string& scope, const std::string& sequence) {
        const auto it = chosen.find(scope);
        if (it == chosen.end()) return false;
        for (const std::string& c : it->second) {
            const std::string& shorter = c.size() < sequence.size() ? c : sequence;
            const std::string& longer = c.size() < sequence.size() ? sequence : c;
            // The added blank makes the match end at a whole stroke: `Alt+G` claims `Alt+G G`, but
            // `F1` does not claim `F12`.
            if (c == sequence || longer.starts_with(shorter + " ")) return true;
        }
        return false;
    };

    std::vector<std::string> active;
    active.reserve(rows.size());
    for (const Command& row : rows) {
        Result<std::string> def = Sequence(row.Default);
        if (!def) return Error::Wrap(row.ID + ": ", def.error());

        ScopeBindings& bindings = m.scopes_[row.Scope];
        std::map<std::string, std::string>& stored = m.overrides_[row.Scope];

        std::string sequence = def.value();
        const auto scopeIt = overrides.find(row.Scope);
        bool overridden = false;
        if (scopeIt != overrides.end()) {
            const auto idIt = scopeIt->second.find(row.ID);
            if (idIt != scopeIt->second.end()) {
                overridden = true;
                Result<std::string> parsed = Sequence(idIt->second);
                if (!parsed) return parsed.error();
                sequence = std::move(parsed).value();
                // An override equal to its default is not stored, so writing the default back
                // drops the row from the next saved file. An empty text is stored when the default
                // has a key, since it means unbound.
                if (sequence != def.value()) {
                    stored[row.ID] = sequence;
                    // Recorded even when other sequences still begin with that stroke: moving
                    // `undo-buffer` off `Ctrl+X U` marks `Ctrl+X`.
                    if (!def.value().empty()) bindings.removed.insert(firstStroke(def.value()));
                }
            }
        }

        // An explicit override does not give way, even on a late row. With `Alt+U` given to
        // `forward-word`, `upcase-word` loses its default here; with `Ctrl+E` given to it instead,
        // `end-of-line` keeps its key and the clash is an error below.
        if (!overridden && !sequence.empty() &&
            (row.Yields || YieldsToOverrides(row.Scope, row.ID)) && taken(row.Scope, sequence)) {
            m.yielded_.emplace(row.Scope, row.ID);
            sequence.clear();
        }
        if (!sequence.empty()) {
            const auto [it, inserted] = bindings.keys.emplace(sequence, row.ID);
            if (!inserted) {
                return Error(
                    conflictMessage(sequence, labels.at({row.Scope, it->second}), row.Label));
            }
            // Each blank ends a proper prefix: `Ctrl+X R Y` adds `Ctrl+X` and `Ctrl+X R`. The full
            // sequence is left out, or the last loop would see it clash with itself.
            for (std::size_t blank = sequence.find(' '); blank != std::string::npos;
                 blank = sequence.find(' ', blank + 1)) {
                bindings.prefixes.insert(sequence.substr(0, blank));
            }
        }
        // Pushed for unbound rows too, so that an index into `active` is also the index of its
        // row.
        active.push_back(std::move(sequence));
    }

    // Needs a pass of its own, because a later row can turn an earlier row's whole sequence into a
    // prefix. Unbound rows pass, as no prefix is empty.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (m.scopes_.at(rows[i].Scope).prefixes.count(active[i])) {
            return Error(prefixMessage(active[i], rows[i].Label));
        }
    }
    return m;
}

std::string Map::Active(const Command& row) const {
    if (yielded_.count({row.Scope, row.ID})) return {};
    const auto scopeIt = overrides_.find(row.Scope);
    if (scopeIt != overrides_.end()) {
        const auto idIt = scopeIt->second.find(row.ID);
        if (idIt != scopeIt->second.end()) return idIt->second;
    }
    if (yielded_.count({row.Scope, row.ID})) return {};
    Result<std::string> def = Sequence(row.Default);
    return def ? std::move(def).value() : std::string();
}

// Starts from the stored overrides, not from the resolved keys, so a row that gave way is judged
// anew and gets its default back once the claiming override is gone. A `row` that is not in the
// table is refused as unknown.
Result<Map> Map::With(const Command& row, std::string_view written) const {
    Overrides next = overrides_;
    next[row.Scope][row.ID] = std::string(written);
    return New(commands_, next);
}

Status Map::Save(const std::string& path, const FileWriter& writer) const {
    return writer(path, FormatOverrides(overrides_));
}

const Map::ScopeBindings* Map::scope(std::string_view name) const {
    const auto it = scopes_.find(name);
    return it == scopes_.end() ? nullptr : &it->second;
}

std::string Map::Lookup(std::string_view scopeName, std::string_view sequence) const {
    const ScopeBindings* s = scope(scopeName);
    if (!s) return {};
    // Only a complete canonical sequence matches; for the mere start of a longer one the answer is
    // empty, and `IsPrefix` tells the two cases apart.
    const auto it = s->keys.find(std::string(sequence));
    return it == s->keys.end() ? std::string() : it->second;
}

bool Map::Removed(std::string_view scopeName, std::string_view stroke) const {
    const ScopeBindings* s = scope(scopeName);
    return s && s->removed.count(std::string(stroke)) > 0;
}

bool Map::IsPrefix(std::string_view scopeName, std::string_view sequence) const {
    const ScopeBindings* s = scope(scopeName);
    return s && s->prefixes.count(std::string(sequence)) > 0;
}

Result<Map> Load(const std::string& path, std::shared_ptr<const Commands> commands) {
    Result<std::optional<std::string>> bytes = readIfExists(path);
    if (!bytes) return bytes.error();
    if (!bytes.value()) return Map::New(std::move(commands));
    Result<Overrides> overrides = ParseOverrides(*bytes.value());
    if (!overrides) return overrides.error();
    return Map::New(std::move(commands), overrides.value());
}

LoadedBindings LoadOrDefaults(const std::string& path, std::shared_ptr<const Commands> commands) {
    LoadedBindings out;
    // `commands` is copied here because the fallback below still needs it.
    Result<Map> loaded = Load(path, commands);
    if (loaded) {
        out.map = std::move(loaded).value();
        return out;
    }
    out.status = loaded.error();
    Result<Map> defaults = Map::New(std::move(commands));
    // If the table itself does not build, `map` stays empty and `status` still holds the error
    // from the file.
    if (defaults) out.map = std::move(defaults).value();
    return out;
}

std::shared_ptr<const Commands> ApplicationCommands() {
    // Initialised once even when several threads call together; maps built from it share the same
    // rows.
    static const std::shared_ptr<const Commands> table = [] {
        Commands rows = vimBindingDefaults();
        const Commands emacsRows = DefaultBindings();
        rows.insert(rows.end(), emacsRows.begin(), emacsRows.end());
        return std::make_shared<const Commands>(std::move(rows));
    }();
    return table;
}

}  // namespace tamsor::keybind
