// UTF-16 to UTF-8 written out in pieces, for converting a large file without holding the result.
#pragma once

#include <functional>
#include <string_view>

#include "base/error.h"

namespace tamsor::document {

/// Takes the converted text piece by piece; returns false to stop (a failed write).
using ChunkWriter = std::function<bool(std::string_view)>;

/// The text decodeUTF16 gives for bytes, handed to write in pieces of at most 64 KiB from one
/// reused buffer. Fails only when write does, with "cannot write the converted text".
Status DecodeUTF16To(std::string_view bytes, bool bigEndian, const ChunkWriter& write);

}  // namespace tamsor::document
