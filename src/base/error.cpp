// Error values.
#include "base/error.h"

namespace tamsor {

Error Error::Wrap(std::string_view prefix, Error inner) {
    Error e(std::string(prefix) + inner.message());
    // The message is read above because this move may empty inner.
    e.inner_ = std::make_shared<const Error>(std::move(inner));
    return e;
}

bool Error::Is(std::string_view message) const {
    for (const Error* e = this; e != nullptr; e = e->inner()) {
        // Whole messages are compared, so part of a joined text does not match.
        if (e->message() == message) return true;
    }
    return false;
}

}  // namespace tamsor
