"""The live processes of this machine, read from /proc, for the tests that check no player
outlives what started it."""

from pathlib import Path
from typing import Iterator, List, Optional, Tuple

# The state letters of a process that has ended: a zombie, a dead one.
_ENDED = ("Z", "X")


def stat_fields(pid: int) -> Optional[List[str]]:
    """The fields of /proc/PID/stat after the command name (state first, then the parent, the
    process group, ...); None when there is no such process."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    return stat[stat.rindex(")") + 2:].split()


def alive(pid: int) -> bool:
    """Whether the process exists and is neither a zombie nor dead."""
    fields = stat_fields(pid)
    return fields is not None and fields[0] not in _ENDED


def live_processes() -> Iterator[Tuple[int, List[str]]]:
    """Every live process: its id and its stat fields (as stat_fields gives them)."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        fields = stat_fields(int(entry.name))
        if fields is not None and fields[0] not in _ENDED:
            yield int(entry.name), fields


def command_line(pid: int) -> str:
    """The process's arguments joined by spaces; "" when it has gone."""
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode()
    except OSError:
        return ""
