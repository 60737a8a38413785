// Headless replay of keyboard-mode keys on the in-memory port: one editing case, or a text and
// keys given on the command line, through key routing (the routing decision, the resolver with
// its held keys, the mode's engine) on the in-memory port. Used by the case test and by the
// tamsor-replay tool; a mode is one Runner.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "port/editing_case.h"

namespace tamsor::replay {

/// What one replay came to.
struct Outcome {
    std::string got;                    ///< the text with the selection, in marked form
    std::vector<std::string> failures;  ///< expectations not met (empty: the case passed)
    std::string log;                    ///< what happened besides the text (commands, labels)
    std::u16string text;                ///< the view's units after the keys (CR line breaks)
    port::Selection selection;          ///< the view's selection after the keys
    bool passed() const { return failures.empty(); }
};

/// One keyboard mode's runner.
class Runner {
public:
    virtual ~Runner() = default;
    /// Runs the case's keys on its text and checks its expectations (after.txt and the
    /// "expect-..." lines of setup.txt).
    virtual Outcome Run(const port::EditingCase& c) = 0;
};

/// The runner of a mode ("emacs"); nothing for a mode that has none.
std::unique_ptr<Runner> RunnerFor(std::string_view mode);

/// The modes that have a runner.
std::vector<std::string> Modes();

/// Builds a case from marked text and written keys (no expected text: only the result counts).
Result<port::EditingCase> AdHocCase(std::string_view marked, std::string_view keys);

}  // namespace tamsor::replay
