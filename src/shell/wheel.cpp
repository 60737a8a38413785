// Wheel handling: stand-in until rows and zoom steps are computed.
#include "shell/wheel.h"

namespace tamsor::shell {

void Wheel::install(HWND, WheelKind, HWND) {}
void Wheel::zoomWheel(const MSG&) {}

}  // namespace tamsor::shell
