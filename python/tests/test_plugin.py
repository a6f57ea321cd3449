"""The pytest plugin, in pytest sessions of their own: the game fixture, the seed marker, what
a failure keeps and names, and no player left after an interrupted session."""

import json
import os
from pathlib import Path
from typing import List

import pytest

from proc_table import command_line, live_processes

PYTHON_DIR = str(Path(__file__).resolve().parents[1])


@pytest.fixture
def inner(pytester: pytest.Pytester, vellumire_program: str, monkeypatch: pytest.MonkeyPatch):
    """Runs a pytest session of its own, with the plugin from this tree and this program."""
    monkeypatch.setenv("PYTHONPATH", PYTHON_DIR + os.pathsep + os.environ.get("PYTHONPATH", ""))

    def run(*args: str) -> pytest.RunResult:
        return pytester.runpytest_subprocess(
            "-p", "vellumire.pytest_plugin", "--vellumire", vellumire_program,
            "--vellumire-keep", str(pytester.path / "kept"), "-p", "no:cacheprovider", *args)

    return run


def _players_under(folder: Path) -> List[int]:
    """Live player processes whose command line names something under `folder`."""
    found = []
    for pid, _ in live_processes():
        cmdline = command_line(pid)
        if " serve " in cmdline and str(folder) in cmdline:
            found.append(pid)
    return found


def test_a_failed_test_keeps_its_outputs_and_names_them(pytester: pytest.Pytester, inner) -> None:
    pytester.makepyfile(test_rate="""
        def test_popup(game):
            game.goto("level_screen")
            game.shot("before.png")
            game.expect("Level-3.png", "opacity", "==", 255)

        def test_passes(game):
            game.goto("level_screen")
            game.shot("kept-only-on-failure.png")
    """)
    result = inner()
    result.assert_outcomes(passed=1, failed=1)
    kept = pytester.path / "kept" / "test_rate.py_test_popup" / "session-1"
    result.stdout.fnmatch_lines([
        "*game.expect(\"Level-3.png\", \"opacity\", \"==\", 255)",
        "E*CheckFailed: expect Level-3.png opacity == 255",
        "E*expected: Level-3.png opacity == 255",
        "E*found:    opacity 180 on sprite \"Level-3.png\"*",
        "E*trace:*trace.jsonl (line 4)",
        "*- vellumire -*",
        f"trace: {kept / 'trace.jsonl'}",
        f"shots in {kept}: before.png, failure.png",
    ])
    lines = (kept / "trace.jsonl").read_text().splitlines()
    assert json.loads(lines[-1])["type"] == "end"
    assert (kept / "failure.json").is_file()
    assert not (pytester.path / "kept" / "test_rate.py_test_passes").exists()


def test_the_seed_marker_runs_the_test_once_per_seed(pytester: pytest.Pytester, inner) -> None:
    pytester.makepyfile(test_seeds="""
        import pytest

        @pytest.mark.vellumire_seed(1, 2, 3)
        def test_each(game, vellumire_seed):
            assert game.command_line[game.command_line.index("--seed") + 1] == str(vellumire_seed)

        @pytest.mark.vellumire_seed(9)
        def test_one(game):
            assert "9" in game.command_line
    """)
    result = inner("-v")
    result.assert_outcomes(passed=4)
    result.stdout.fnmatch_lines(["*test_each?seed=1?*PASSED*", "*test_each?seed=3?*PASSED*"])


def test_a_bad_seed_is_a_usage_error(pytester: pytest.Pytester, inner) -> None:
    pytester.makepyfile(test_bad="""
        import pytest

        @pytest.mark.vellumire_seed(-1)
        def test_x(game):
            pass
    """)
    result = inner()
    assert result.ret != 0
    result.stdout.fnmatch_lines(["*vellumire_seed takes seeds from 0 to 4294967295*"])


def test_every_test_starts_from_a_fresh_store(pytester: pytest.Pytester, inner) -> None:
    pytester.makepyfile(test_store="""
        def test_first(game):
            game.store_int("chack_lock_level", 2)
            game.launch()
            assert game.store_value("chack_lock_level") == 2

        def test_second(game):
            game.launch()
            assert game.store_value("chack_lock_level") != 2

        def test_sessions_of_one_test_share_it(vellumire):
            first = vellumire.start()
            first.store_int("chack_lock_level", 2)
            first.launch()
            first.close()
            assert vellumire.start().store_value("chack_lock_level") == 2
    """)
    inner().assert_outcomes(passed=3)


def test_an_interrupted_session_leaves_no_player(pytester: pytest.Pytester, inner) -> None:
    pytester.makepyfile(test_interrupted="""
        import os, signal, threading

        def test_interrupted(game):
            game.goto("level_screen")
            os.kill(game.pid, signal.SIGSTOP)  # the wait below hangs until the interrupt
            threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
            game.wait(1)
    """)
    result = inner()
    result.stdout.fnmatch_lines(["*KeyboardInterrupt*"])
    assert _players_under(pytester.path) == []


def test_a_missing_program_fails_the_test_with_a_hint(pytester: pytest.Pytester,
                                                     monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setenv("PYTHONPATH", PYTHON_DIR)
    monkeypatch.delenv("VELLUMIRE", raising=False)
    pytester.makepyfile(test_missing="""
        def test_x(game):
            pass
    """)
    result = pytester.runpytest_subprocess(
        "-p", "vellumire.pytest_plugin", "--vellumire", str(pytester.path / "nothing"))
    result.assert_outcomes(errors=1)
    result.stdout.fnmatch_lines(["*no vellumire program at*(pass --vellumire PATH)*"])
