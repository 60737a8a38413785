"""The editor's command ids, read from src/commands/command_ids.h, so that a test names a
command as the code does (`kCmdSave`) and a renumbered id cannot leave a test behind."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "commands",
                       "command_ids.h")


def _read():
    with open(_HEADER, encoding="utf-8") as f:
        text = f.read()
    ids = {name: int(value) for name, value in
           re.findall(r"constexpr\s+CommandId\s+(kCmd\w+)\s*=\s*(\d+)\s*;", text)}
    if "kCmdSave" not in ids:
        raise RuntimeError(f"no command ids found in {_HEADER}")
    return ids


globals().update(_read())
