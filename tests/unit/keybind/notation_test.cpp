/*
 * Pins down the text form of key strokes in both directions. Sequence turns written text into
 * canonical names or an error message, Stroke and StrokeForKey build such names from a key and its
 * modifiers, and Literal tells which text a named stroke types. Error messages are compared whole,
 * so their wording is part of what is checked. The tables carry no state from row to row, so rows
 * may be added or moved freely. The last test joins the two halves: a name that StrokeForKey gives
 * must come back unchanged from Sequence.
 */
#include "keybind/notation.h"

#include <gtest/gtest.h>

namespace tamsor::keybind {
namespace {

// Expected for both "Shift+4" and "Shift+$", while plain "$" is accepted. Which symbol Shift
// produces depends on the keyboard layout, so the symbol alone names the stroke.
const std::string kShiftSymbol =
    "記号は Shift を付けず、入力したい文字で指定してください（例：$ または ?）。";
// The limit counts strokes, not separators: "a b c d\n" still passes, "a b c d e" does not.
const std::string kFourStrokes = "キーは4回まで続けて指定できます。";
// Aliases count as the same modifier, so "Alt+Meta+X" is refused just as "Ctrl+Control+X" is.
const std::string kDuplicate = "同じ修飾キーが重複しています。";

// The part is quoted as written, raw bytes included. For "Ctrl+" nothing follows the separator, so
// the quotes stay empty; "C-x" is quoted whole because "-" separates nothing.
std::string keyMessage(const std::string& part) {
    return "キー「" + part + "」を認識できません。";
}
// Modifier words are judged before the key: "Ctrl+X+" is refused for the word "X", not for its
// missing key.
std::string modifierMessage(const std::string& word) {
    return "修飾キー「" + word + "」を認識できません。";
}

TEST(Sequence, ParsesWrittenTextIntoTheCanonicalFormOrRefusesIt) {
    struct Case {
        std::string written;
        std::string canonical;  // expected when error is empty
        // Decides which branch a row takes. The canonical text could not do so, because blank
        // input is valid and its canonical form is empty as well.
        std::string error;
    } cases[] = {
        {"", "", ""},
        {"   \t ", "", ""},
        {"ctrl+x    CTRL+s", "Ctrl+X Ctrl+S", ""},
        {"alt+ctrl+shift+f5", "Ctrl+Alt+Shift+F5", ""},
        {"meta+<", "Alt+<", ""},
        {"control+/", "Ctrl+/", ""},
        {"Ctrl++", "Ctrl++", ""},
        {"+", "+", ""},
        {"Ctrl+", "", keyMessage("")},
        {"f01", "F1", ""},
        {"F25", "", keyMessage("F25")},
        {"F0", "", keyMessage("F0")},
        {"Fn", "", keyMessage("Fn")},
        {"a", "A", ""},
        {"A", "A", ""},
        {"Shift+a", "Shift+A", ""},
        {"shift+tab", "Shift+Tab", ""},
        {"Shift+4", "", kShiftSymbol},
        {"Shift+$", "", kShiftSymbol},
        {"$", "$", ""},
        {"C-x", "", keyMessage("C-x")},
        {"Hyper+X", "", modifierMessage("Hyper")},
        {"Alt+Meta+X", "", kDuplicate},
        {"Ctrl+Control+X", "", kDuplicate},
        {"a b c d", "A B C D", ""},
        {"a b c d e", "", kFourStrokes},
        // Beyond the documented rows: aliases, keys that need Unicode, white space that is not
        // ASCII, and strings a parser of signed numbers must not take as function keys.
        {"ESCAPE return Back del", "Esc Enter Backspace Delete", ""},
        {"ctrl+pageup Shift+PageDown insert", "Ctrl+PageUp Shift+PageDown Insert", ""},
        {"ä", "Ä", ""},
        {"Shift+ä", "Shift+Ä", ""},
        {"Ctrl+x\u3000Ctrl+s", "Ctrl+X Ctrl+S", ""},  // ideographic space separates
        {"F-1", "", keyMessage("F-1")},
        {"F24", "F24", ""},
        {"f99999999999999999999999", "", keyMessage("f99999999999999999999999")},
        {"\xEF\xBF\xBD", "", keyMessage("\xEF\xBF\xBD")},  // U+FFFD itself
        {"\xFF", "", keyMessage("\xFF")},                  // not UTF-8
        {"\x7F", "", keyMessage("\x7F")},                  // a control character
        {"ab", "", keyMessage("ab")},
        {"Ctrl+X+", "", modifierMessage("X")},
        {"CTRL+Hyper+q", "", modifierMessage("Hyper")},  // the word as written, case kept
        {"Shift+Space Shift+F1", "Shift+Space Shift+F1", ""},
        {"a b c d\n", "A B C D", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("written: \"" + c.written + "\"");
        Result<std::string> got = Sequence(c.written);
        if (c.error.empty()) {
            // ASSERT leaves the test at once, so value() is not read from a failed result. The
            // streamed error message is evaluated only when the assertion fails.
            ASSERT_TRUE(got.ok()) << got.error().message();
            EXPECT_EQ(got.value(), c.canonical);
        } else {
            ASSERT_FALSE(got.ok()) << got.value();
            EXPECT_EQ(got.error().message(), c.error);
        }
    }
}

// The count covers the whole text before a single stroke is parsed; after that, strokes are judged
// from left to right.
TEST(Sequence, CountsStrokesBeforeParsingAny) {
    // Five broken strokes: the count is the complaint, not the first bad key.
    Result<std::string> got = Sequence("C-x C-y C-z C-w C-v");
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), kFourStrokes);
    // Four, the second broken: its message, not the first stroke's.
    got = Sequence("Ctrl+X Hyper+Y C-z F99");
    // Strokes two, three and four are all broken, and the message belongs to the second, so
    // parsing stops at the first fault it meets.
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), modifierMessage("Hyper"));
}

// Canonical text must be a fixed point, or a binding would change its spelling when read again.
// "Ctrl++" needs its last plus read as the key, and "Ctrl+_" must not gain a Shift although many
// layouts need one to type it.
TEST(Sequence, CanonicalTextParsesToItself) {
    for (const char* s : {"Ctrl+X Ctrl+S", ": W Q Enter", "Ctrl+Alt+Shift+F5", "Alt+<", "Ctrl++",
                          "Shift+Ä", "Ctrl+_", "Ctrl+["}) {
        Result<std::string> got = Sequence(s);
        ASSERT_TRUE(got.ok()) << s;
        EXPECT_EQ(got.value(), s);
    }
}

// The flags come in the order ctrl, shift, alt, but the text puts Alt before Shift. The call with
// only the second flag set shows it: (false, true, false) gives "Shift+Tab".
TEST(Stroke, PutsModifiersInTheFixedOrderAndKeepsTheName) {
    EXPECT_EQ(Stroke("K", true, true, true), "Ctrl+Alt+Shift+K");
    EXPECT_EQ(Stroke("F5", false, true, true), "Alt+Shift+F5");
    EXPECT_EQ(Stroke("Tab", false, true, false), "Shift+Tab");
    // The lower-case name stays as it is, where Sequence would turn "x" into "X". A caller has to
    // pass a name that is already canonical.
    EXPECT_EQ(Stroke("x", false, false, false), "x");  // checks nothing
}

// Stroke names write letters in upper case, so case comes from Shift alone: "A" types "a" and
// "Shift+A" types "A". Ctrl or Alt makes a stroke type nothing, even in the non-canonical order
// "Shift+Ctrl+A".
TEST(Literal, TellsWhatAStrokeTypes) {
    struct Case {
        std::string stroke;
        std::string text;
        // True in exactly those rows whose text is not empty.
        bool types;
    } cases[] = {
        {"Space", " ", true},   {"A", "a", true},           {"Shift+A", "A", true},
        {"$", "$", true},       {"+", "+", true},           {"Ä", "ä", true},
        {"Shift+Ä", "Ä", true}, {"Shift+Space", "", false}, {"Tab", "", false},
        {"F1", "", false},      {"Esc", "", false},         {"Ctrl+A", "", false},
        {"Alt+A", "", false},   {"Ctrl+Space", "", false},  {"Shift+Ctrl+A", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const Typed t = Literal(c.stroke);
        EXPECT_EQ(t.types, c.types) << c.stroke;
        EXPECT_EQ(t.text, c.text) << c.stroke;
    }
}

// Shift disappears from the name when the layout gave a symbol ("$") and stays when it gave a
// letter ("Shift+É"). The letter key 0x41 gets its name with no characters supplied.
TEST(StrokeForKey, NamesPressesFromTheKeyAndWhatTheLayoutProduced) {
    struct Case {
        const char* what;
        unsigned vk;
        // AltGr arrives on Windows as Ctrl plus the right Alt. Those rows expect no name, even
        // where the layout gives "@", while the left Alt yields "Ctrl+Alt+Q".
        bool ctrl, shift, alt, rightAlt;
        // UTF-16 units, not characters: U+1D400 takes two units and is one valid key, whereas "ab"
        // is two characters and half a surrogate pair is none.
        std::u16string chars;
        // Empty means that the press names no stroke.
        std::string name;
    } cases[] = {
        {"Shift with 4 on a US layout", 0x34, false, true, false, false, u"$", "$"},
        {"Ctrl+Shift with 4 on a US layout", 0x34, true, true, false, false, u"$", "Ctrl+$"},
        {"Shift on a key that types a letter", 0x32, false, true, false, false, u"\u00C9",
         "Shift+\u00C9"},
        {"unshifted letter from the layout", 0xDE, false, false, false, false, u"\u00E4", "\u00C4"},
        {"Ctrl with the 1 key", 0x31, true, false, false, false, u"1", "Ctrl+1"},
        {"keypad digit named like the top row", 0x61, false, false, false, false, u"1", "1"},
        {"OEM slash", 0xBF, true, false, false, false, u"/", "Ctrl+/"},
        {"Shift with OEM comma", 0xBC, false, true, true, false, u"<", "Alt+<"},
        {"AltGr", 0x51, true, false, true, true, u"", ""},
        {"AltGr on a layout key", 0x32, true, false, true, true, u"@", ""},
        {"Ctrl+Alt with the left Alt", 0x51, true, false, true, false, u"", "Ctrl+Alt+Q"},
        {"dead key or no character", 0xDE, false, false, false, false, u"", ""},
        {"two characters", 0xDE, false, false, false, false, u"ab", ""},
        {"a control character", 0xDC, false, false, false, false, u"\x1C", ""},
        {"a key the layout makes type a blank", 0xE2, false, false, false, false, u" ", ""},
        {"Ctrl with a key that types a blank", 0x31, true, false, false, false, u" ", ""},
        {"a lone surrogate", 0xDE, false, false, false, false, std::u16string(1, char16_t(0xD800)),
         ""},
        {"a character beyond the BMP", 0xDE, false, false, false, false, u"\U0001D400",
         "\U0001D400"},
        {"letter key whatever the layout", 0x41, false, true, false, false, u"", "Shift+A"},
        {"Escape", 27, false, false, false, false, u"", "Esc"},
        {"Shift+Tab", 9, false, true, false, false, u"", "Shift+Tab"},
        {"PageDown", 34, true, false, false, false, u"", "Ctrl+PageDown"},
        {"Ctrl+Space", 32, true, false, false, false, u"", "Ctrl+Space"},
        {"F1", 0x70, false, false, false, false, u"", "F1"},
        {"F24", 0x87, false, true, false, false, u"", "Shift+F24"},
        {"Shift key alone", 0x10, false, true, false, false, u"", ""},
        {"Caps Lock", 0x14, false, false, false, false, u"", ""},
        {"Windows key", 0x5B, false, false, false, false, u"", ""},
        {"context-menu key", 0x5D, false, false, false, false, u"", ""},
        {"media key", 0xB3, false, false, false, false, u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrokeForKey(c.vk, c.ctrl, c.shift, c.alt, c.rightAlt, c.chars), c.name)
            << c.what;
    }
}

TEST(StrokeForKey, AsksTheLayoutOnlyForDigitsKeypadAndPunctuation) {
    for (unsigned vk = 0; vk < 256; ++vk) {
        // Digits, keypad and the punctuation range. Letters such as 0x41 lie outside and do not
        // depend on the layout's characters.
        const bool expected =
            (vk >= 0x30 && vk <= 0x39) || (vk >= 0x60 && vk <= 0x6F) || (vk >= 0xBA && vk <= 0xE2);
        EXPECT_EQ(KeyUsesLayout(vk), expected) << vk;
    }
}

TEST(StrokeForKey, EveryNameParsesBackToItself) {
    // A press the resolver sees must be writable in the binding file.
    for (unsigned vk = 0; vk < 256; ++vk) {
        for (int mods = 0; mods < 8; ++mods) {
            // Bits 1, 2 and 4 of mods stand for ctrl, shift and alt. With rightAlt false, Ctrl+Alt
            // (mods 5 and 7) is not taken for AltGr. The fixed "$" also tests Shift: a name like
            // "Shift+$" would be refused by Sequence below.
            const std::string name = StrokeForKey(vk, mods & 1, mods & 2, mods & 4, false, u"$");
            if (name.empty()) continue;
            Result<std::string> parsed = Sequence(name);
            ASSERT_TRUE(parsed.ok()) << name;
            EXPECT_EQ(parsed.value(), name);
        }
    }
}

}  // namespace
}  // namespace tamsor::keybind
