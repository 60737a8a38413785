// The format window: JSON, JSONL and XML formatted in a window of its own, applied back on
// request. Stand-in: the command does nothing yet.
#pragma once

namespace tamsor::shell {

class FormatWindow {
public:
    /// Formats the active tab's document in the window.
    void formatCurrent();
};

}  // namespace tamsor::shell
