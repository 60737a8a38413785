// The AI panel: stand-in until the tool runs.
#include "shell/ai_panel.h"

namespace tamsor::shell {

void AIPanel::show() {}
void AIPanel::setEditorFont(HFONT) {}
void AIPanel::refreshTheme() {}

}  // namespace tamsor::shell
