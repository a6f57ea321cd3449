"""A game session: the player program started as ``vellumire serve`` in a child process,
spoken to one JSON line at a time (docs/protocol.md)."""

from __future__ import annotations

import json
import os
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import weakref
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Dict, List, Mapping, Optional, Sequence, Tuple, Union

from .errors import CheckFailed, PlayerExited, PlayerTimeout, ProtocolError, RequestError
from .nodes import HostCall, LogLine, Node, Sound

# A failed check is told at the test's line: pytest leaves this module's frames out.
__tracebackhide__ = True

#: The protocol version this module speaks.
PROTOCOL = 1

#: Seconds a request may take before the player is taken for hung and killed.
DEFAULT_TIMEOUT = 120.0

PathLike = Union[str, "os.PathLike[str]"]
Word = Union[str, int, float, bool]


@dataclass(frozen=True)
class Result:
    """What a command's answer says: ``verdict`` is "passed" or "failed" for checks (and for
    commands that failed), None for commands that check nothing."""

    command: str
    ok: bool
    verdict: Optional[str]
    expected: Optional[str]
    found: Optional[str]
    t: float
    frame: int
    answer: Mapping[str, Any]


def find_program(program: Optional[PathLike] = None) -> str:
    """The player program: ``program``, else $VELLUMIRE, else ``vellumire`` on the PATH."""
    candidate = program if program is not None else os.environ.get("VELLUMIRE")
    if candidate is None:
        found = shutil.which("vellumire")
        if found is None:
            raise FileNotFoundError(
                "no vellumire program: give its path (or set VELLUMIRE, or put it on the PATH)"
            )
        return found
    path = os.fspath(candidate)
    if os.sep not in path:
        found = shutil.which(path)
        if found is not None:
            return found
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        raise FileNotFoundError(f"no vellumire program at {path}")
    return os.path.abspath(path)


def _word(value: Any) -> Word:
    """A value as an argument of a command: booleans and numbers as they are, a box (four
    numbers) as its one word, anything else as its text."""
    if isinstance(value, (bool, int, float, str)):
        return value
    if hasattr(value, "word"):
        return value.word()
    if isinstance(value, (tuple, list)) and len(value) == 4:
        return " ".join(str(v) for v in value)
    return str(value)


def _die_with_parent(parent: int) -> Any:
    """A preexec function: the child gets SIGKILL when this process dies (Linux). The kernel
    ties the signal to the thread that started the child, so a session is started from a
    thread that outlives it (the main thread, in a test)."""

    def prepare() -> None:
        try:
            import ctypes

            libc = ctypes.CDLL(None, use_errno=True)
            pr_set_pdeathsig = 1
            libc.prctl(pr_set_pdeathsig, signal.SIGKILL, 0, 0, 0)
        except Exception:  # pragma: no cover - not Linux, or no prctl
            return
        if os.getppid() != parent:  # the parent died before the call
            os._exit(1)

    return prepare


def _kill_group(process: "subprocess.Popen[bytes]") -> None:
    """Kills the child's whole process group (the player and what it started, the movie's
    encoder) and reaps the child. The group is killed before the child is reaped, so its id
    cannot have been taken by another group."""
    if process.returncode is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            process.kill()
        except ProcessLookupError:
            pass
    while True:
        try:
            process.wait()
            break
        except KeyboardInterrupt:  # reaping it still has to happen
            continue
    for stream in (process.stdin, process.stdout):
        try:
            if stream is not None:
                stream.close()
        except OSError:
            pass


class Game:
    """One session of the game in a child process (``vellumire serve``).

    Use it as a context manager: the child is killed and reaped on the way out of the block,
    whatever ends it (an exception, a timeout, KeyboardInterrupt)::

        with Game("build/default/player/vellumire", out="out") as game:
            game.goto("level_screen")
            game.wait_for("Level-3.png")
            game.tap("Level-3.png")
            game.expect("text=Rate This Game", "visible", True)

    Commands run as script lines do (docs/player.md). A check that does not hold, and a command
    that cannot do its work, raise :class:`CheckFailed` (``check=False`` returns the
    :class:`Result` instead); a request the player refuses raises :class:`RequestError`.

    ``out`` is the output folder (traces, shots, dumps; a new temporary folder when not given),
    ``store`` the settings file (default: a fresh one in ``out``), ``seed`` the random seed;
    ``report``, ``junit`` and ``movie`` ask for those outputs; ``args`` are more options of the
    command line; ``timeout`` is how long one request may take in seconds of real time.

    The player runs in a process group of its own (killed as a whole) and, on Linux, gets
    SIGKILL when the thread that started it ends: start a session from a thread that outlives
    it. A session is used from one thread at a time.
    """

    def __init__(
        self,
        program: Optional[PathLike] = None,
        *,
        out: Optional[PathLike] = None,
        store: Optional[PathLike] = None,
        seed: Optional[int] = None,
        assets: Optional[PathLike] = None,
        scale: Optional[float] = None,
        report: bool = False,
        junit: Optional[PathLike] = None,
        movie: Optional[PathLike] = None,
        args: Sequence[str] = (),
        timeout: float = DEFAULT_TIMEOUT,
        check: bool = True,
    ) -> None:
        self.program = find_program(program)
        self.out = Path(out) if out is not None else Path(tempfile.mkdtemp(prefix="vellumire-"))
        self.timeout = timeout
        self.check = check
        command = [self.program, "serve", "--out", os.fspath(self.out)]
        for option, value in (("--store", store), ("--assets", assets), ("--junit", junit),
                              ("--movie", movie)):
            if value is not None:
                command += [option, os.fspath(value)]
        if seed is not None:
            command += ["--seed", str(seed)]
        if scale is not None:
            command += ["--scale", repr(float(scale))]
        if report:
            command.append("--report")
        command += list(args)
        self.command_line: List[str] = command
        self.trace: Optional[str] = None
        self.store_path: Optional[str] = None
        self.closing: Optional[Dict[str, Any]] = None
        self._process: Optional["subprocess.Popen[bytes]"] = None
        self._stderr: Optional[Any] = None
        self._buffer = b""
        self._next_id = 0
        self._broken = False
        self._finalizer: Optional[weakref.finalize] = None

    def __repr__(self) -> str:
        state = "running" if self.running else "not running"
        return f"<Game {state} pid={self.pid} out={os.fspath(self.out)!r}>"

    # -- lifetime -----------------------------------------------------------------------------

    def start(self) -> "Game":
        """Starts the player and checks that it speaks this module's protocol."""
        if self._process is not None:
            raise RuntimeError("the session has started already")
        self.out.mkdir(parents=True, exist_ok=True)
        self._stderr = tempfile.TemporaryFile()
        preexec = _die_with_parent(os.getpid()) if sys.platform.startswith("linux") else None
        self._process = subprocess.Popen(
            self.command_line,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=self._stderr,
            start_new_session=True,  # its own process group, and no SIGINT from the terminal
            preexec_fn=preexec,
        )
        # Whatever happens to this object, the child does not outlive it.
        self._finalizer = weakref.finalize(self, _kill_group, self._process)
        try:
            hello = self.request({"query": "hello"})
        except BaseException:
            self.kill()
            raise
        if hello.get("protocol") != PROTOCOL:
            self.kill()
            raise ProtocolError(
                f"the player speaks protocol {hello.get('protocol')}, this module {PROTOCOL}"
            )
        self.hello = hello
        self.trace = hello.get("trace")
        self.store_path = hello.get("store")
        return self

    def __enter__(self) -> "Game":
        return self.start() if self._process is None else self

    def __exit__(self, kind: Any, error: Any, tb: Any) -> None:
        if kind is None or not issubclass(kind, (KeyboardInterrupt, PlayerTimeout)):
            # The outputs are finished when the player can still do it quickly.
            self.close(timeout=min(self.timeout, 30.0), quiet=kind is not None)
        self.kill()

    @property
    def pid(self) -> Optional[int]:
        """The child's process id (None before start)."""
        return self._process.pid if self._process is not None else None

    @property
    def running(self) -> bool:
        return self._process is not None and self._process.poll() is None

    def close(self, timeout: Optional[float] = None, quiet: bool = False) -> Optional[int]:
        """Ends the session: the player finishes the trace, movie, report and JUnit result and
        exits. Returns its exit status (0 when every check held, 1 when one failed); the
        answer to the closing request is kept in ``closing``. With ``quiet`` a player that
        cannot close cleanly is killed without an exception."""
        process = self._process
        if process is None:
            return None
        if process.returncode is not None:
            return process.returncode
        if self._broken:
            # A request was cut short: the player cannot be asked for anything any more.
            self.kill()
            return process.returncode
        try:
            self.closing = self.request({"query": "close"}, timeout=timeout)
            try:
                process.wait(timeout=timeout if timeout is not None else self.timeout)
            except subprocess.TimeoutExpired:
                raise PlayerTimeout("the player did not exit after closing") from None
        except (PlayerExited, PlayerTimeout, ProtocolError, OSError, RequestError):
            if not quiet:
                self.kill()
                raise
        finally:
            if process.returncode is None:
                self.kill()
        return process.returncode

    def kill(self) -> None:
        """Kills the player (and anything it started) at once and reaps it."""
        if self._process is not None:
            _kill_group(self._process)
        if self._finalizer is not None:
            self._finalizer.detach()

    def stderr(self) -> str:
        """What the player wrote on its standard error so far."""
        if self._stderr is None:
            return ""
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    # -- the wire -----------------------------------------------------------------------------

    def request(self, request: Mapping[str, Any], timeout: Optional[float] = None) -> Dict[str, Any]:
        """Sends one request (a dict of the protocol without its id) and returns its answer.
        Raises PlayerTimeout (after killing the player) when no answer comes in time."""
        process = self._process
        if process is None:
            raise RuntimeError("the session has not started (use it in a with block, or start())")
        if self._broken or process.poll() is not None:
            raise self._exited("the player is not running")
        self._next_id += 1
        ident = self._next_id
        line = json.dumps({"id": ident, **request}, separators=(",", ":")) + "\n"
        deadline = time.monotonic() + (timeout if timeout is not None else self.timeout)
        try:
            self._write(line.encode("utf-8"), deadline)
            text = self._read_line(deadline)
        except BaseException:
            # An answer may be on its way: the two sides no longer agree on what comes next.
            self._broken = True
            raise
        try:
            answer = json.loads(text)
        except ValueError as e:
            self._broken = True
            raise ProtocolError(f"the player answered no JSON: {text[:200]!r}") from e
        if answer.get("id") != ident:
            self._broken = True
            raise ProtocolError(f"the answer's id {answer.get('id')!r} is not {ident}")
        return answer

    def _exited(self, what: str) -> PlayerExited:
        code = self._process.poll() if self._process is not None else None
        err = self.stderr().strip()
        message = f"{what} (exit status {code})" + (f": {err}" if err else "")
        return PlayerExited(message, code, err)

    def _timed_out(self, seconds: float) -> PlayerTimeout:
        self.kill()
        return PlayerTimeout(f"no answer from the player within {seconds:g} s; it was killed")

    def _write(self, data: bytes, deadline: float) -> None:
        assert self._process is not None and self._process.stdin is not None
        fd = self._process.stdin.fileno()
        os.set_blocking(fd, False)
        with selectors.DefaultSelector() as sel:
            sel.register(fd, selectors.EVENT_WRITE)
            while data:
                left = deadline - time.monotonic()
                if left <= 0 or not sel.select(left):
                    raise self._timed_out(self.timeout)
                try:
                    n = os.write(fd, data)
                except BlockingIOError:
                    continue
                except BrokenPipeError:
                    self._process.wait()
                    raise self._exited("the player ended before it read the request") from None
                data = data[n:]

    def _read_line(self, deadline: float) -> str:
        assert self._process is not None and self._process.stdout is not None
        fd = self._process.stdout.fileno()
        with selectors.DefaultSelector() as sel:
            sel.register(fd, selectors.EVENT_READ)
            while b"\n" not in self._buffer:
                left = deadline - time.monotonic()
                if left <= 0 or not sel.select(left):
                    raise self._timed_out(self.timeout)
                chunk = os.read(fd, 1 << 16)
                if not chunk:
                    self._process.wait()
                    raise self._exited("the player ended before it answered")
                self._buffer += chunk
        line, _, self._buffer = self._buffer.partition(b"\n")
        return line.decode("utf-8", "replace")

    # -- commands -----------------------------------------------------------------------------

    def _ran(self, answer: Mapping[str, Any], check: Optional[bool]) -> Result:
        error = answer.get("error")
        if error is not None and error != "failed":
            raise RequestError(error, answer.get("reason", ""), answer)
        result = Result(
            command=answer.get("command", ""),
            ok=bool(answer.get("ok")),
            verdict=answer.get("verdict"),
            expected=answer.get("expected"),
            found=answer.get("found"),
            t=answer.get("t", 0.0),
            frame=answer.get("frame", 0),
            answer=answer,
        )
        if error == "failed" and (self.check if check is None else check):
            raise CheckFailed(
                result.command,
                result.expected or "",
                result.found or "",
                self.trace,
                self._next_id,
            )
        return result

    def line(self, text: str, *, check: Optional[bool] = None) -> Result:
        """Runs one script line (docs/player.md), e.g. ``game.line("wait-for Level-3.png")``."""
        return self._ran(self.request({"line": text}), check)

    def script(self, text: str, *, check: Optional[bool] = None) -> List[Result]:
        """Runs every line of a script text in turn (blank lines and comments skipped)."""
        results = []
        for raw in text.splitlines():
            stripped = raw.strip()
            if stripped and not stripped.startswith("#"):
                results.append(self.line(stripped, check=check))
        return results

    def command(self, word: str, *args: Any, check: Optional[bool] = None) -> Result:
        """Runs a script command given as its word and arguments:
        ``game.command("drag", 100, 200, 300, 200, 10)``."""
        return self._ran(
            self.request({"command": word, "args": [_word(a) for a in args]}), check
        )

    # Before the launch.
    def seed(self, n: int) -> Result:
        """The random source's seed (before the launch; also for a later restart)."""
        return self.command("seed", n)

    def store_int(self, key: str, value: int) -> Result:
        return self.command("store-int", key, value)

    def store_bool(self, key: str, value: bool) -> Result:
        return self.command("store-bool", key, value)

    def host(self, method: str, sig: str, mode: Union[str, float] = "present") -> Result:
        """Whether the host has a static method: ``"present"``, ``"absent"``, or a number
        it answers."""
        if isinstance(mode, str):
            return self.command("host", method, sig, mode)
        return self.command("host", method, sig, "answer", mode)

    # The game's life.
    def launch(self) -> Result:
        return self.command("launch")

    def restart(self) -> Result:
        """The game's process ends and a new one starts on the same settings file."""
        return self.command("restart")

    def goto(self, screen_class: str) -> Result:
        return self.command("goto", screen_class)

    def background(self) -> Result:
        return self.command("background")

    def foreground(self) -> Result:
        return self.command("foreground")

    def reward(self, thread: bool = False) -> Result:
        return self.command("reward", "thread") if thread else self.command("reward")

    def back(self) -> Result:
        return self.command("back")

    # Time.
    def wait(self, seconds: float) -> Result:
        return self.command("wait", seconds)

    def frames(self, n: int) -> Result:
        return self.command("frames", n)

    # Touches.
    def tap(self, target: Union[str, Node, float], y: Optional[float] = None, *,
            force: bool = False, check: Optional[bool] = None) -> Result:
        """Taps a node by selector (``game.tap("Play_Button_*")``), a :class:`Node`, or a
        point (``game.tap(384, 512)``)."""
        if isinstance(target, Node):
            return target.tap(force=force)
        if y is not None:
            return self.command("tap", target, y, check=check)
        args: List[Any] = [target] + (["--force"] if force else [])
        return self.command("tap", *args, check=check)

    def down(self, x: float, y: float, id: int = 0) -> Result:  # noqa: A002
        return self.command("down", id, x, y)

    def move(self, x: float, y: float, id: int = 0) -> Result:  # noqa: A002
        return self.command("move", id, x, y)

    def up(self, x: float, y: float, id: int = 0) -> Result:  # noqa: A002
        return self.command("up", id, x, y)

    def drag(self, start: Union[str, float], *args: float, force: bool = False,
             check: Optional[bool] = None) -> Result:
        """``drag(x1, y1, x2, y2, steps)`` between two points, or ``drag(selector, x, y[,
        steps])`` from the centre of a node on the screen."""
        words: List[Any] = [start, *args] + (["--force"] if force else [])
        return self.command("drag", *words, check=check)

    def rub(self, selector: str, moves: Optional[int] = None, *, force: bool = False,
            check: Optional[bool] = None) -> Result:
        """Presses a node, makes small moves over it and lifts."""
        words: List[Any] = [selector] + ([moves] if moves is not None else [])
        return self.command("rub", *words + (["--force"] if force else []), check=check)

    # Outputs.
    def shot(self, file: str) -> Result:
        """Draws the current frame to ``out/FILE`` (a .png name inside the output folder)."""
        return self.command("shot", file)

    def dump(self, file: str) -> Result:
        return self.command("dump", file)

    # Waits.
    def wait_for(self, selector: str, *, gone: bool = False, timeout: Optional[float] = None,
                 check: Optional[bool] = None) -> Result:
        """Steps frames until a match of ``selector`` is on the screen (``gone``: until none
        is); ``timeout`` in seconds of game time (10 when not given)."""
        args: List[Any] = [selector, "gone" if gone else "visible"]
        if timeout is not None:
            args.append(timeout)
        return self.command("wait-for", *args, check=check)

    def wait_scene(self, screen_class: str, timeout: Optional[float] = None,
                   check: Optional[bool] = None) -> Result:
        args: List[Any] = [screen_class] + ([timeout] if timeout is not None else [])
        return self.command("wait-scene", *args, check=check)

    def wait_log(self, text: str, *, pattern: bool = False, timeout: Optional[float] = None,
                 check: Optional[bool] = None) -> Result:
        args: List[Any] = (["~"] if pattern else []) + [text]
        if timeout is not None:
            args.append(timeout)
        return self.command("wait-log", *args, check=check)

    # Checks.
    def expect(self, selector: str, prop: str, op: Any, value: Any = None, *,
               check: Optional[bool] = None) -> Result:
        """Checks a property of the first (or N-th) match: ``expect(sel, "x", ">", 100)``,
        or with the value alone for ``==``: ``expect(sel, "visible", True)``."""
        if value is None:
            op, value = "==", op
        return self.command("expect", selector, prop, op, _word(value), check=check)

    def expect_count(self, selector: str, n: int, *, check: Optional[bool] = None) -> Result:
        return self.command("expect-count", selector, n, check=check)

    def expect_scene(self, name: str, *, check: Optional[bool] = None) -> Result:
        return self.command("expect-scene", name, check=check)

    def expect_key(self, key: str, value: Union[int, bool], *,
                   check: Optional[bool] = None) -> Result:
        return self.command("expect-key", key, value, check=check)

    def expect_host(self, method: str, n: Optional[int] = None, *,
                    check: Optional[bool] = None) -> Result:
        args: List[Any] = [method] + ([n] if n is not None else [])
        return self.command("expect-host", *args, check=check)

    def expect_sound(self, file: str, *, check: Optional[bool] = None) -> Result:
        return self.command("expect-sound", file, check=check)

    def expect_volume(self, channel: str, value: float, *,
                      check: Optional[bool] = None) -> Result:
        return self.command("expect-volume", channel, value, check=check)

    def expect_log(self, text: str, *, pattern: bool = False,
                   check: Optional[bool] = None) -> Result:
        args: List[Any] = (["~"] if pattern else []) + [text]
        return self.command("expect-log", *args, check=check)

    # -- queries ------------------------------------------------------------------------------

    def query(self, name: str, **fields: Any) -> Dict[str, Any]:
        """A query by name with its fields; raises RequestError when it is refused."""
        answer = self.request({"query": name, **fields})
        if not answer.get("ok"):
            raise RequestError(answer.get("error", "?"), answer.get("reason", ""), answer)
        return answer

    def nodes(self, selector: str, on_screen: bool = False) -> List[Node]:
        """The nodes matching ``selector`` in draw order, with their properties and boxes;
        only those on the screen with ``on_screen``."""
        answer = self.query("nodes", selector=selector, on_screen=on_screen)
        return [Node.from_answer(selector, n, self) for n in answer["nodes"]]

    def node(self, selector: str, on_screen: bool = False) -> Node:
        """The first (or N-th) match; CheckFailed when there is none."""
        found = self.nodes(selector, on_screen=on_screen)
        if not found:
            where = " on the screen" if on_screen else ""
            raise CheckFailed(f"node {selector}", f"a node matching {selector}{where}",
                              f"none (scene {self.scene()!r})", self.trace)
        return found[0]

    def scene(self) -> str:
        """The running scene's screen class ("" before the launch)."""
        return self.query("scene")["scene"]

    def input_on(self) -> bool:
        """Whether the game takes touches and keys now (it switches input off while something
        moves in or out)."""
        return bool(self.query("scene")["input"])

    def wait_input(self, timeout: float = 10.0) -> int:
        """Steps frames until the game takes input again; returns how many it stepped.
        CheckFailed when it is still off after ``timeout`` seconds of game time."""
        limit = int(round(timeout * 60))
        for stepped in range(limit + 1):
            if self.input_on():
                return stepped
            if stepped < limit:
                self.frames(1)
        raise CheckFailed("wait-input", f"input on within {timeout:g} s",
                          f"still off after {limit} frames (scene {self.scene()!r})", self.trace)

    def status(self) -> Dict[str, Any]:
        return self.query("status")

    def mark(self) -> int:
        """A mark of now, for ``log``, ``sounds`` and ``host_calls``."""
        return self.query("mark")["mark"]

    def log(self, since: int = 0) -> List[LogLine]:
        """The log lines after the mark ``since`` (every line kept, by default)."""
        answer = self.query("log", since=since)
        return [LogLine(l["seq"], l["t"], l["frame"], l["tag"], l["text"]) for l in answer["lines"]]

    def log_texts(self, since: int = 0) -> List[str]:
        return [line.text for line in self.log(since)]

    def sounds(self, since: int = 0) -> List[Sound]:
        answer = self.query("sounds", since=since)
        return [Sound(s["seq"], s["t"], s["frame"], s["kind"], s["file"], s["loop"])
                for s in answer["sounds"]]

    def host_calls(self, since: int = 0) -> Tuple[List[HostCall], Dict[str, int]]:
        """The host calls after the mark, and every method's count since the session began."""
        answer = self.query("host", since=since)
        calls = [HostCall(c["seq"], c["t"], c["frame"], c["method"], c["sig"], c["found"])
                 for c in answer["calls"]]
        return calls, dict(answer["counts"])

    def store(self) -> Dict[str, Union[int, bool]]:
        """Every value of the settings store."""
        return dict(self.query("store")["store"])

    def store_value(self, key: str) -> Optional[Union[int, bool]]:
        """One value of the settings store; None when it has none."""
        return self.query("store", key=key)["value"]
