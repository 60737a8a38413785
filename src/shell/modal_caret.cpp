// The modal caret: stand-in until the Vim engine has modes.
#include "shell/modal_caret.h"

namespace tamsor::shell {

void ModalCaret::install(HWND) {}

}  // namespace tamsor::shell
