// The Markdown visual view: stand-in until the conversion is shown.
#include "shell/visual_view.h"

namespace tamsor::shell {

void VisualView::toggle() {}

}  // namespace tamsor::shell
