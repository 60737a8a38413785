// Whether two paths name one file: the system's file identity decides, not the spelling.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/platform.h"

namespace tamsor::app {

using Identify = std::function<Result<platform::FileIdentity>(const std::string& path)>;

/// The index of the first of `paths` that names the same file as `path` (letter case, short
/// names and links do not matter), or -1. Empty paths (unsaved documents) never match. Where a
/// file cannot be identified (it is gone, say), only the identical spelling matches.
int SameFileIndex(const std::vector<std::string>& paths, const std::string& path,
                  const Identify& identify = platform::IdentifyFile);

}  // namespace tamsor::app
