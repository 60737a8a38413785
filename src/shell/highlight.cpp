// Colouring and occurrence marks: stand-in until the highlighting library drives them.
#include "shell/highlight.h"

namespace tamsor::shell {

void Highlighter::colorActiveTab() {}
void Highlighter::markOccurrences() {}

}  // namespace tamsor::shell
