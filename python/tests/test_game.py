"""The Game object against the real player: commands, checks, queries and refusals."""

import json
import os
import stat
import sys
from pathlib import Path

import pytest

from vellumire import (
    Box,
    CheckFailed,
    Game,
    Node,
    PlayerExited,
    ProtocolError,
    RequestError,
)


def test_commands_and_queries_meet_in_one_session(game: Game) -> None:
    assert game.scene() == ""
    game.goto("level_screen")
    game.wait_for("Level-3.png")
    levels = game.nodes("Level-?.png")
    assert [n.image for n in levels] == ["Level-1.png", "Level-2.png", "Level-3.png"]
    third = levels[2]
    assert isinstance(third, Node) and isinstance(third.box, Box)
    assert third.box.min_x < third.x < third.box.max_x
    assert third["class"] == "" and third["opacity"] == third.opacity == 180
    third.expect("opacity", "<", 255)
    third.tap()
    game.wait_for("rateus_button.png")
    game.expect("text=Rate This Game", "visible", True)
    assert game.node("text=Rate This Game").text == "Rate This Game"
    assert game.scene() == "level_screen"
    game.tap("rateus_button.png")
    game.expect_host("rateUs", 1)
    assert game.store_value("chack_lock_level") == 2
    assert game.store()["chack_lock_level"] == 2
    assert game.store_value("no such key") is None


@pytest.mark.parametrize(
    "call, line",
    [
        (lambda g: g.expect("text=Rate This Game", "visible", False, check=False),
         'expect "text=Rate This Game" visible == false'),
        (lambda g: g.expect("Level-3.png", "box", "==", Box(1, 2, 3.5, 4), check=False),
         'expect Level-3.png box == "1 2 3.5 4"'),
        (lambda g: g.expect("Level-3.png", "x", ">=", 12.25), "expect Level-3.png x >= 12.25"),
        (lambda g: g.wait_for("Level-3.png", gone=True, timeout=0.5, check=False),
         "wait-for Level-3.png gone 0.5"),
        (lambda g: g.expect_log("a # in it", pattern=True, check=False),
         'expect-log ~ "a # in it"'),
        (lambda g: g.expect_key("temp", 1), "expect-key temp 1"),
        (lambda g: g.tap("Level-9.png", force=True, check=False), "tap Level-9.png --force"),
        (lambda g: g.drag(1, 2, 3, 4, 5), "drag 1 2 3 4 5"),
        (lambda g: g.down(10, 20, id=2), "down 2 10 20"),
    ],
)
def test_arguments_become_the_words_of_a_script_line(game: Game, call, line: str) -> None:
    game.goto("level_screen")
    assert call(game).command == line


def test_a_failed_check_names_command_expected_found_and_trace(game: Game) -> None:
    game.goto("level_screen")
    with pytest.raises(CheckFailed) as failure:
        game.expect("Level-3.png", "opacity", "==", 255)
    e = failure.value
    assert isinstance(e, AssertionError)
    assert e.command == "expect Level-3.png opacity == 255"
    assert e.expected == "Level-3.png opacity == 255"
    assert e.found.startswith("opacity 180 on sprite")
    text = str(e)
    for part in (e.command, "expected: " + e.expected, "found:    " + e.found, str(game.trace)):
        assert part in text
    game.close()
    events = [json.loads(line) for line in Path(game.trace).read_text().splitlines()]
    failed = [ev for ev in events if ev["type"] == "expect" and not ev["ok"]]
    assert [ev["what"] for ev in failed] == [f"line {e.line}: {e.command}"]


def test_check_false_returns_what_a_failure_found(game: Game) -> None:
    game.goto("level_screen")
    result = game.expect_count("Level-?.png", 2, check=False)
    assert (result.ok, result.verdict) == (False, "failed")
    assert "3 on the screen" in result.found
    held = game.expect_count("Level-?.png", 3)
    assert (held.ok, held.verdict) == (True, "passed")


@pytest.mark.parametrize(
    "call, kind",
    [
        (lambda g: g.line("frobnicate 1"), "unknown_command"),
        (lambda g: g.line("wait 99999"), "bad_command"),
        (lambda g: g.command("frames"), "bad_command"),
        (lambda g: g.store_int("temp", 3), "not_now"),
        (lambda g: g.query("fly"), "unknown_query"),
        (lambda g: g.nodes("tag=x"), "bad_request"),
        (lambda g: g.command("tap", 'a"b'), "bad_request"),
    ],
)
def test_a_refused_request_raises_and_the_session_goes_on(game: Game, call, kind: str) -> None:
    game.frames(1)
    with pytest.raises(RequestError) as refused:
        call(game)
    assert refused.value.kind == kind and refused.value.reason
    assert game.frames(2).frame == 3


def test_log_sounds_and_host_calls_since_a_mark(game: Game) -> None:
    start = game.mark()
    game.goto("level_screen")
    middle = game.mark()
    game.goto("level_screen")
    assert "3_level" in game.log_texts(since=middle)
    assert all(line.seq > middle for line in game.log(since=middle))
    assert len(game.log(since=start)) > len(game.log(since=middle))
    assert game.log(since=game.mark()) == []
    music = [s for s in game.sounds(since=start) if s.kind == "music"]
    assert music and music[0].file == "CoralynSound.mp3" and music[0].loop
    game.frames(3)
    calls, counts = game.host_calls(since=start)
    assert counts["getScaleLevel"] == sum(c.method == "getScaleLevel" for c in calls) > 0


def test_a_script_text_runs_line_by_line(game: Game) -> None:
    results = game.script("""
        # the rate popup
        goto level_screen
        wait-for Level-3.png
        tap Level-3.png
        wait-for rateus_button.png
    """)
    assert [r.command for r in results] == [
        "goto level_screen", "wait-for Level-3.png", "tap Level-3.png",
        "wait-for rateus_button.png"]
    assert results[-1].verdict == "passed"


@pytest.mark.vellumire_seed(3, 4)
def test_the_seed_marker_seeds_each_session(game: Game, vellumire_seed: int) -> None:
    assert vellumire_seed in (3, 4)
    at = game.command_line.index("--seed")
    assert game.command_line[at + 1] == str(vellumire_seed)


def _fake_player(folder: Path, body: str) -> str:
    path = folder / "fake-player"
    path.write_text(f"#!{sys.executable}\n{body}")
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return str(path)


def test_a_program_that_is_no_player_is_told(tmp_path: Path) -> None:
    with pytest.raises(FileNotFoundError):
        Game(tmp_path / "missing")
    quits = _fake_player(tmp_path, "import sys\nsys.stderr.write('no serve here\\n')\nsys.exit(3)\n")
    game = Game(quits, out=tmp_path / "o")
    with pytest.raises(PlayerExited) as exited:
        game.start()
    assert exited.value.returncode == 3 and "no serve here" in str(exited.value)
    assert not game.running


def test_another_protocol_version_is_refused(tmp_path: Path) -> None:
    other = _fake_player(tmp_path, (
        "import json, sys\n"
        "request = json.loads(sys.stdin.readline())\n"
        "print(json.dumps({'id': request['id'], 'ok': True, 'protocol': 99}), flush=True)\n"
        "sys.stdin.read()\n"))
    game = Game(other, out=tmp_path / "o")
    with pytest.raises(ProtocolError, match="protocol 99"):
        game.start()
    assert not game.running
    assert os.path.isdir(tmp_path / "o")


def test_wait_input_steps_until_the_game_takes_touches_again(game: Game) -> None:
    game.goto("spa_screen_playarea")
    assert game.input_on()
    game.wait_for("Soap-button-1.png")
    game.tap("Soap-button-1.png")
    game.wait(1.1)
    x, y = game.node("Soap-use.png", on_screen=True).center
    game.drag(x, y, 380, 580, 160)  # the stage ends: input is off while the soap flies back
    assert not game.input_on()
    assert game.wait_input() > 0
    assert game.input_on()
    assert game.wait_input() == 0


def test_a_drag_from_a_node_and_a_rub_are_script_lines(game: Game) -> None:
    game.goto("spa_screen_playarea")
    game.wait_for("Soap-button-1.png")
    game.tap("Soap-button-1.png")
    game.wait(1.1)
    assert game.drag("Soap-use.png", 380, 580, 160).command == "drag Soap-use.png 380 580 160"
    game.wait_for("Soap-use.png", gone=True)
    refused = game.rub("Soap-use.png", 3, check=False)
    assert refused.command == "rub Soap-use.png 3" and refused.verdict == "failed"
