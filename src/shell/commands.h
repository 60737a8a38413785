// Command dispatch: `appCommand` runs the command with an id of the menus, the find-bar buttons
// and the pop-up menus.
#pragma once

#include "commands/command_ids.h"

namespace tamsor::shell {

using commands::kCmdCloseTab;
using commands::kCmdExit;
using commands::kCmdNew;
using commands::kCmdOpen;
using commands::kCmdSave;
using commands::kCmdSaveAs;

/// Runs the command with this id; unknown ids do nothing.
void appCommand(commands::CommandId id);

}  // namespace tamsor::shell
