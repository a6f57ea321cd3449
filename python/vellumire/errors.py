"""The exceptions the module raises."""

from __future__ import annotations

from typing import Any, Mapping, Optional


class VellumireError(Exception):
    """Something went wrong between the module and the player program."""


class ProtocolError(VellumireError):
    """The player's answer was not what the protocol promises (a bug on one side)."""


class PlayerExited(VellumireError):
    """The player program ended before it answered."""

    def __init__(self, message: str, returncode: Optional[int], stderr: str) -> None:
        super().__init__(message)
        self.returncode = returncode
        self.stderr = stderr


class PlayerTimeout(VellumireError):
    """No answer came in time; the player was killed."""


class RequestError(VellumireError):
    """The player refused a request: ``kind`` is the protocol's error word
    (``bad_command``, ``unknown_command``, ``not_now``, ...), ``reason`` its sentence."""

    def __init__(self, kind: str, reason: str, answer: Mapping[str, Any]) -> None:
        super().__init__(f"{kind}: {reason}")
        self.kind = kind
        self.reason = reason
        self.answer = dict(answer)


class CheckFailed(AssertionError):
    """A check did not hold, or a command could not do its work in the game (a tap on a node
    that is not on the screen, say). An AssertionError, so a test fails rather than errors.

    ``command`` is the script line the player ran, ``expected`` and ``found`` what it says
    about it, ``trace`` the session's trace file and ``line`` the command's line number in it.
    """

    def __init__(
        self,
        command: str,
        expected: str,
        found: str,
        trace: Optional[str] = None,
        line: Optional[int] = None,
    ) -> None:
        self.command = command
        self.expected = expected
        self.found = found
        self.trace = trace
        self.line = line
        text = f"{command}\n  expected: {expected}\n  found:    {found}"
        if trace:
            where = f" (line {line})" if line is not None else ""
            text += f"\n  trace:    {trace}{where}"
        super().__init__(text)
