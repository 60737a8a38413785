// Texts and helpers shared by the win32/ and posix/ implementations of the platform layer.
#pragma once

#include <string>
#include <string_view>

namespace tamsor::platform::detail {

inline constexpr std::string_view kSjisDecodeError = "Shift-JIS decode error";
inline constexpr std::string_view kSjisSizeError = "Shift-JIS conversion error";
inline constexpr std::string_view kSjisUnmappable = "Shift-JISに変換できない文字が含まれています";

/// The words a failed system call is reported with, before the system's own message: what
/// could not be done to which file, in the editor's voice ("open" → "PATH を開けません").
/// A name the list does not know (a Windows function) is shown as it is.
inline std::string OperationFailed(std::string_view op, std::string_view path) {
    struct Phrase {
        std::string_view op, before, after;
    };
    static constexpr Phrase kPhrases[] = {
        {"open", "", " を開けません"},
        {"read", "", " を読み込めません"},
        {"write", "", " に書き込めません"},
        {"flush", "", " をディスクに書き出せません"},
        {"close", "", " を閉じられません"},
        {"create", "", " を作成できません"},
        {"remove", "", " を削除できません"},
        {"rename", "名前を変えられません: ", ""},
        {"resolve", "", " のリンク先を調べられません"},
        {"stat", "", " の情報を読めません"},
        {"mkdir", "フォルダー ", " を作成できません"},
        {"list", "フォルダー ", " の中を読めません"},
        {"lock", "", " をロックできません"},
    };
    for (const Phrase& p : kPhrases) {
        if (p.op == op) {
            std::string text(p.before);
            text.append(path).append(p.after);
            return text;
        }
    }
    std::string text(op);
    text.append(" ").append(path);
    return text;
}

/// Tries this many random names before CreateTempFile gives up on finding a free one.
inline constexpr int kTempAttempts = 10000;

}  // namespace tamsor::platform::detail
