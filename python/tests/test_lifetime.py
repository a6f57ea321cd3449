"""No player process outlives its Game: not after an exception, a timeout, KeyboardInterrupt, a
dropped object, or the death of the Python process itself."""

import gc
import os
import signal
import subprocess
import sys
import textwrap
import threading
import time
from pathlib import Path
from typing import List

import pytest

from proc_table import alive, live_processes
from vellumire import Game, PlayerTimeout


def group_members(pgid: int) -> List[int]:
    """The live processes of a process group."""
    members = []
    for pid, fields in live_processes():
        if int(fields[2]) == pgid:
            members.append(pid)
    return members


def gone_within(pid: int, seconds: float) -> bool:
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not alive(pid):
            return True
        time.sleep(0.02)
    return not alive(pid)


@pytest.fixture
def hung_player(tmp_path: Path) -> str:
    """A program that never answers and has started a child of its own."""
    path = tmp_path / "hung-player"
    path.write_text("#!/bin/sh\nsleep 1000 &\nexec sleep 1000\n")
    path.chmod(0o755)
    return str(path)


def test_no_child_after_the_block_raises(vellumire_program: str, tmp_path: Path) -> None:
    with pytest.raises(RuntimeError):
        with Game(vellumire_program, out=tmp_path / "o") as game:
            pid = game.pid
            game.goto("level_screen")
            raise RuntimeError("the test went wrong")
    assert not alive(pid)
    # The session was closed, not only killed: its trace has its end.
    assert '"type":"end"' in (tmp_path / "o" / "trace.jsonl").read_text().splitlines()[-1]


def test_no_child_after_a_request_times_out(vellumire_program: str, tmp_path: Path) -> None:
    with pytest.raises(PlayerTimeout):
        with Game(vellumire_program, out=tmp_path / "o", timeout=0.5) as game:
            pid = game.pid
            os.kill(pid, signal.SIGSTOP)  # a player that hangs
            game.frames(1)
    assert not alive(pid)


def test_a_hung_start_kills_the_whole_group(hung_player: str, tmp_path: Path) -> None:
    game = Game(hung_player, out=tmp_path / "o", timeout=0.5)
    started = time.monotonic()
    with pytest.raises(PlayerTimeout):
        game.start()
    assert time.monotonic() - started < 5
    assert group_members(game.pid) == []  # the player and the child it started


def test_no_child_after_keyboard_interrupt(vellumire_program: str, tmp_path: Path) -> None:
    interrupt = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    with pytest.raises(KeyboardInterrupt):
        with Game(vellumire_program, out=tmp_path / "o") as game:
            pid = game.pid
            os.kill(pid, signal.SIGSTOP)  # the request below waits until the interrupt
            interrupt.start()
            game.wait(1)
    interrupt.join()
    assert not alive(pid)


def test_no_child_after_the_game_object_is_dropped(vellumire_program: str,
                                                   tmp_path: Path) -> None:
    game = Game(vellumire_program, out=tmp_path / "o").start()
    pid = game.pid
    del game
    gc.collect()
    assert not alive(pid)


def test_no_child_after_the_python_process_is_killed(vellumire_program: str,
                                                     tmp_path: Path) -> None:
    script = textwrap.dedent(f"""
        import os, signal, sys, time
        sys.path.insert(0, {str(Path(__file__).resolve().parents[1])!r})
        from vellumire import Game
        game = Game({vellumire_program!r}, out={str(tmp_path / "o")!r}).start()
        # Stopped, the player cannot see its input close: only the death signal ends it.
        os.kill(game.pid, signal.SIGSTOP)
        print(game.pid, flush=True)
        time.sleep(1000)
    """)
    parent = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
    try:
        pid = int(parent.stdout.readline())
        assert alive(pid)
    finally:
        parent.kill()
        parent.wait()
        parent.stdout.close()
    assert gone_within(pid, 5)
