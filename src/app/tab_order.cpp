/*
 * Maps the shown tab's index across a close.
 */
#include "app/tab_order.h"

#include <algorithm>

namespace tamsor::app {

int ActiveAfterClose(int active, int closed, int remaining) {
    if (remaining <= 0) return -1;
    const int before = remaining + 1;  // tabs before the close
    if (active < 0 || active >= before || active == closed) {
        // Closing shown tab 2 of three leaves two, so the clamp gives 1.
        return std::clamp(closed, 0, remaining - 1);
    }
    return active > closed ? active - 1 : active;
}

}  // namespace tamsor::app
