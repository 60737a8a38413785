// Every Vim editing case of tests/data/vim run through the real resolver and engine on the
// in-memory port.
//
// setup.txt of a case understands:
//   visible-lines=N          lines the view shows (page motions)
//   tabs=N                   open tabs (":q" on the last one closes the window)
//   register=TEXT            the register before the keys ("\n" a line break, "\\" a backslash)
//   register-kind=KIND       visual (default), visual-line or visual-block (rows split at "\n")
//   register-repeat=N        the register text repeated N times (large puts)
//   mode=MODE                the mode to start in: insert (typing begins at the caret), or
//                            visual, visual-line, visual-block with the anchor on the
//                            character after "^" and the head on the one after "|"
// and checks, after the keys:
//   expect-mode=MODE         normal, insert, visual, visual-line, visual-block
//   expect-register=TEXT     the register's rows joined by "\n"
//   expect-register-kind=KIND
//   expect-message=TEXT      a message shown to the user
//   expect-commands=IDS      application command ids asked for, comma-separated
//   expect-undo-depth=N      undo steps on the port
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "port/editing_case.h"
#include "port/marked.h"
#include "vim/case_runner.h"

namespace tamsor::vim {
namespace {

using testing::Session;

std::u32string unescape(std::string_view written) {
    std::string out;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size()) {
            ++i;
            out.push_back(written[i] == 'n' ? '\n' : written[i]);
        } else {
            out.push_back(written[i]);
        }
    }
    std::u32string cps;
    for (std::size_t i = 0; i < out.size();) {
        const text::Decoded d = text::DecodeUtf8(out, i);
        cps.push_back(d.cp);
        i += d.len;
    }
    return cps;
}

std::u32string joined(const Register& reg) {
    std::u32string out;
    for (std::size_t i = 0; i < reg.Rows.size(); ++i) {
        if (i > 0) out += U"\n";
        out += reg.Rows[i];
    }
    return out;
}

std::string utf8(std::u32string_view s) {
    std::string out;
    for (const char32_t c : s) text::AppendUtf8(out, c);
    return out;
}

std::string casesDir() {
    return std::string(TAMSOR_TEST_DATA_DIR) + "/vim";
}

class VimCase : public ::testing::TestWithParam<std::string> {};

TEST_P(VimCase, GivesTheExpectedTextCaretAndState) {
    auto loaded = port::LoadCase(GetParam());
    ASSERT_TRUE(loaded) << loaded.error().message();
    const port::EditingCase& c = loaded.value();
    const auto setup = [&](const std::string& key) -> const std::string* {
        const auto it = c.setup.find(key);
        return it == c.setup.end() ? nullptr : &it->second;
    };

    Session s;
    s.port = port::MemoryPort(c.before.text);
    s.port.Select(c.before.selection.anchor, c.before.selection.caret);
    if (const auto* v = setup("visible-lines")) s.port.SetVisibleLines(std::stoi(*v));
    if (const auto* v = setup("tabs")) s.tabs = std::stoi(*v);
    if (const auto* v = setup("register")) {
        std::u32string text = unescape(*v);
        if (const auto* n = setup("register-repeat")) {
            std::u32string big;
            for (int i = 0; i < std::stoi(*n); ++i) big += text;
            text = std::move(big);
        }
        s.reg.Mode = ParseSelectionKind(setup("register-kind") ? *setup("register-kind") : "");
        if (s.reg.Mode == SelectionKind::Block) {
            std::size_t from = 0;
            for (std::size_t at; (at = text.find(U'\n', from)) != std::u32string::npos;
                 from = at + 1) {
                s.reg.Rows.push_back(text.substr(from, at - from));
            }
            s.reg.Rows.push_back(text.substr(from));
        } else {
            s.reg.Rows = {text};
        }
    }
    if (const auto* v = setup("mode")) {
        const Snapshot& t = vimBuffer(s.state, s.port);
        const Cp head = t.Index(c.before.selection.caret);
        const Mode modes[] = {Mode::Insert, Mode::Visual, Mode::VisualLine, Mode::VisualBlock};
        for (const Mode m : modes) {
            if (ModeName(m) == *v) s.state.mode = m;
        }
        ASSERT_EQ(ModeName(s.state.mode), *v) << c.name << ": no such mode";
        if (s.state.mode == Mode::Insert) {
            s.state.insertStart = t.ToUtf16(head);
        } else {
            s.state.anchor = t.Index(c.before.selection.anchor);
        }
        setVimCursor(s.state, s.port, t, head);
    }
    s.port.ClearCalls();

    for (const std::string& key : c.keys) s.Key(key);

    const port::Selection sel = s.port.GetSelection();
    const bool withAnchor = c.after.hasAnchor;
    EXPECT_EQ(
        port::FormatMarked(s.port.units(), withAnchor ? sel : port::Selection{sel.caret, sel.caret},
                           withAnchor),
        port::FormatMarked(c.after.text, c.after.selection, withAnchor))
        << c.name;
    if (!withAnchor) {
        EXPECT_TRUE(sel.empty()) << c.name << ": the selection is not empty";
    }

    if (const auto* v = setup("expect-mode")) {
        EXPECT_EQ(ModeName(s.state.mode), *v) << c.name;
    }
    if (const auto* v = setup("expect-register")) {
        EXPECT_EQ(utf8(joined(s.reg)), utf8(unescape(*v))) << c.name;
    }
    if (const auto* v = setup("expect-register-kind")) {
        EXPECT_EQ(SelectionKindName(s.reg.Mode), *v) << c.name;
    }
    if (const auto* v = setup("expect-message")) {
        EXPECT_EQ(s.services.calls, std::vector<std::string>{"message " + *v}) << c.name;
    } else {
        EXPECT_EQ(s.services.calls, std::vector<std::string>{}) << c.name;
    }
    std::string commands;
    for (const commands::CommandId id : s.commands) {
        if (!commands.empty()) commands += ",";
        commands += std::to_string(id);
    }
    EXPECT_EQ(commands, setup("expect-commands") ? *setup("expect-commands") : "") << c.name;
    if (const auto* v = setup("expect-undo-depth")) {
        EXPECT_EQ(s.port.UndoDepth(), static_cast<std::size_t>(std::stoi(*v))) << c.name;
    }
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(info.param.find_last_of('/') + 1);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Data, VimCase, ::testing::ValuesIn(port::CaseFolders(casesDir())),
                         caseName);

TEST(VimCases, FolderIsNotEmpty) {
    EXPECT_FALSE(port::CaseFolders(casesDir()).empty());
}

}  // namespace
}  // namespace tamsor::vim
