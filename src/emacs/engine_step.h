// What one command of the Emacs engine sees; shared by the files of the engine.
#pragma once

#include "emacs/engine.h"

namespace tamsor::emacs {

struct State::Step {
    Command command;
    const Text* text;
    Pos16 point;
    Pos16 start;  // selection
    Pos16 end;
    std::int64_t n;     // count
    bool hadArgument;   // an argument was pending
    bool rawArgument;   // it was Ctrl+U alone (once or more), without digits or "-"
    Command prevLast;   // `last` before this command
    bool prevVertical;  // `vertical` before this command
    Effect effect;
};

}  // namespace tamsor::emacs
