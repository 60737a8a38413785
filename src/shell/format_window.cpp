// The format window: stand-in until the formatting library's results are shown.
#include "shell/format_window.h"

namespace tamsor::shell {

void FormatWindow::formatCurrent() {}

}  // namespace tamsor::shell
