"""Drive the Vellumire game from Python: a :class:`Game` runs the desktop player as
``vellumire serve`` in a child process and speaks its line protocol (docs/protocol.md).

The pytest plugin (``vellumire.pytest_plugin``) gives tests a ``game`` fixture.
"""

from .errors import (
    CheckFailed,
    PlayerExited,
    PlayerTimeout,
    ProtocolError,
    RequestError,
    VellumireError,
)
from .game import DEFAULT_TIMEOUT, PROTOCOL, Game, Result, find_program
from .nodes import Box, HostCall, LogLine, Node, Sound

__all__ = [
    "Box",
    "CheckFailed",
    "DEFAULT_TIMEOUT",
    "Game",
    "HostCall",
    "LogLine",
    "Node",
    "PROTOCOL",
    "PlayerExited",
    "PlayerTimeout",
    "ProtocolError",
    "RequestError",
    "Result",
    "Sound",
    "VellumireError",
    "find_program",
]

__version__ = "0.1.0"
