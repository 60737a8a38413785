// Encoding a document's text so that what the user left alone keeps the bytes it was read from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "document/document.h"

namespace tamsor::document {

/// The bytes of `text` in `encoding`, with no byte-order mark: lines and characters that the
/// source shows unchanged are written as their bytes in source.Bytes, only the rest is encoded.
/// Line breaks: with `newline` empty, as they are in the text; else a line whose end the
/// source shows unchanged (its text before the break edited or not) keeps its own break's
/// bytes, and every other break (typed, or made by an edit) is written as `newline`; with
/// `rewriteBreaks`, every break is written as `newline`.
/// Nothing when the source cannot serve (none known, another encoding, or bytes whose lines do
/// not match the shown text): the caller then encodes the whole text.
std::optional<Result<std::string>> EncodeKeeping(const Source& source, std::string_view text,
                                                 Encoding encoding, std::string_view newline,
                                                 bool rewriteBreaks, const Encoder& encoder);

/// True when every line break of the source's bytes is `newline` (or it has none, or no file
/// stands behind it): then writing all breaks as `newline` changes no break of the file.
bool BreaksAllAre(const Source& source, std::string_view newline);

/// UTF-8 bytes as the edit control shows them: each byte DecodeUtf8 does not accept stands for
/// one U+FFFD (the bytes themselves stay in the document's Source).
std::string ShownUtf8(std::string_view bytes);

/// Text to UTF-16 units as bytes in the given order, no mark; three-byte surrogates are written
/// as lone units, other invalid bytes as U+FFFD.
std::string EncodeUtf16Units(std::string_view text, bool bigEndian);

/// The error for text holding an unpaired surrogate (three-byte form), which UTF-8 and
/// Shift-JIS cannot store, or nothing when the text holds none.
std::optional<Error> SurrogateError(std::string_view text, Encoding encoding);

}  // namespace tamsor::document
