// The bound on the size of a formatted JSON or XML text.
#pragma once

#include <cstddef>

namespace tamsor::structured {

/// Indentation grows with nesting depth, so a deeply nested document of a few megabytes could
/// format to many gigabytes; the formatters refuse to produce more than this many bytes.
inline constexpr std::size_t kMaxFormattedSize = std::size_t{1} << 30;

}  // namespace tamsor::structured
