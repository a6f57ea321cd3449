"""The pytest plugin: a ``game`` fixture that starts a fresh game session for each test.

Loaded by the ``pytest11`` entry point when the package is installed, or with
``pytest -p vellumire.pytest_plugin`` when it is only on the path.

- ``--vellumire PATH`` names the player program (else the ``vellumire`` ini value, else
  $VELLUMIRE, else ``vellumire`` on the PATH).
- Each test gets its own output folder and a fresh settings file in its ``tmp_path``; the
  ``vellumire`` fixture starts more sessions on the same settings file (a game restarted
  by the device).
- ``@pytest.mark.vellumire_seed(7)`` seeds the game; with several seeds
  (``vellumire_seed(1, 2, 3)``) the test runs once per seed.
- When a test fails, every session it started takes a last shot and dump, is closed, and its
  folder (trace, shots, dumps) is kept under ``--vellumire-keep DIR`` (default
  ``vellumire-failed``); the failure's report names the files.
"""

from __future__ import annotations

import os
import re
import shutil
from pathlib import Path
from typing import Any, Dict, Iterator, List, Optional

import pytest

from .errors import VellumireError
from .game import DEFAULT_TIMEOUT, Game, find_program

_REPORTS = pytest.StashKey[Dict[str, Any]]()


def pytest_addoption(parser: Any) -> None:
    group = parser.getgroup("vellumire", "the Vellumire game")
    group.addoption("--vellumire", metavar="PATH", default=None,
                    help="the vellumire player program")
    group.addoption("--vellumire-keep", metavar="DIR", default=None,
                    help="where the outputs of failed tests are kept (default: vellumire-failed)")
    group.addoption("--vellumire-timeout", metavar="SECONDS", type=float, default=DEFAULT_TIMEOUT,
                    help="how long one request may take before the player is killed")
    parser.addini("vellumire", "the vellumire player program", default=None)


def pytest_configure(config: Any) -> None:
    config.addinivalue_line(
        "markers",
        "vellumire_seed(*seeds): the game's random seed; several seeds run the test once each",
    )


def pytest_generate_tests(metafunc: Any) -> None:
    marker = metafunc.definition.get_closest_marker("vellumire_seed")
    if marker is None or "vellumire_seed" not in metafunc.fixturenames:
        return
    seeds = list(marker.args)
    if not seeds or not all(isinstance(s, int) and 0 <= s <= 0xFFFFFFFF for s in seeds):
        raise pytest.UsageError(
            f"{metafunc.definition.nodeid}: vellumire_seed takes seeds from 0 to 4294967295"
        )
    if len(seeds) > 1:
        metafunc.parametrize("vellumire_seed", seeds, indirect=True,
                             ids=[f"seed={s}" for s in seeds])


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_runtest_makereport(item: Any, call: Any) -> Iterator[None]:
    outcome = yield
    report = outcome.get_result()
    item.stash.setdefault(_REPORTS, {})[report.when] = report
    if report.when != "call" or not report.failed:
        return
    launcher = getattr(item, "funcargs", {}).get("vellumire")
    if isinstance(launcher, Launcher):
        text = launcher.keep()
        if text:
            report.sections.append(("vellumire", text))


def _program(config: Any) -> str:
    given = config.getoption("vellumire") or config.getini("vellumire") or None
    if given is not None and os.sep in given and not os.path.isabs(given):
        # Relative to where pytest was started, whatever the tests do with the working folder.
        given = os.path.join(str(config.invocation_params.dir), given)
    try:
        return find_program(given)
    except FileNotFoundError as e:
        problem = str(e)
    pytest.fail(f"{problem} (pass --vellumire PATH)", pytrace=False)
    raise AssertionError("not reached")


def _safe_name(nodeid: str) -> str:
    return re.sub(r"[^A-Za-z0-9_.=-]+", "_", nodeid).strip("_")[:150] or "test"


class Launcher:
    """Starts the game sessions of one test, all on the test's settings file unless told
    otherwise, and keeps their outputs when the test fails."""

    def __init__(self, program: str, folder: Path, seed: int, keep_root: Path, name: str,
                 timeout: float) -> None:
        self.program = program
        self.folder = folder
        self.seed = seed
        self.store = folder / "settings.txt"
        self.keep_root = keep_root
        self.name = name
        self.timeout = timeout
        self.games: List[Game] = []

    def start(self, *, store: Optional[os.PathLike] = None, seed: Optional[int] = None,
              **options: Any) -> Game:
        """A new session (``vellumire serve``) in a folder of its own; ``options`` go to
        :class:`Game`."""
        out = self.folder / f"session-{len(self.games) + 1}"
        options.setdefault("timeout", self.timeout)
        game = Game(self.program, out=out, store=store if store is not None else self.store,
                    seed=seed if seed is not None else self.seed, **options)
        self.games.append(game)
        game.start()
        return game

    def keep(self) -> str:
        """Takes a last shot and dump of each running session, closes it and copies its
        folder under the keep folder. Returns what was kept, for the failure's report."""
        target = self.keep_root / self.name
        if target.exists():
            shutil.rmtree(target, ignore_errors=True)
        lines = []
        for game in self.games:
            if game.running:
                for take in (lambda: game.shot("failure.png"), lambda: game.dump("failure.json")):
                    try:
                        take()
                    except (VellumireError, AssertionError):
                        pass
            game.close(timeout=min(self.timeout, 30.0), quiet=True)
            game.kill()
            if not game.out.exists():
                continue
            kept = target / game.out.name
            shutil.copytree(game.out, kept, dirs_exist_ok=True)
            lines.append(f"trace: {kept / 'trace.jsonl'}")
            shots = sorted(str(p.relative_to(kept)) for p in kept.rglob("*.png"))
            if shots:
                lines.append(f"shots in {kept}: {', '.join(shots)}")
            dumps = sorted(str(p.relative_to(kept)) for p in kept.rglob("*.json"))
            if dumps:
                lines.append(f"dumps in {kept}: {', '.join(dumps)}")
        return "\n".join(lines)

    def close(self) -> None:
        for game in self.games:
            try:
                game.close(timeout=min(self.timeout, 30.0), quiet=True)
            finally:
                game.kill()


@pytest.fixture
def vellumire_program(request: Any) -> str:
    """The path of the player program the session uses."""
    return _program(request.config)


@pytest.fixture
def vellumire_seed(request: Any) -> int:
    """The test's seed: its vellumire_seed marker's (each in turn), else 1."""
    if hasattr(request, "param"):
        return int(request.param)
    marker = request.node.get_closest_marker("vellumire_seed")
    return int(marker.args[0]) if marker is not None and marker.args else 1


@pytest.fixture
def vellumire(request: Any, tmp_path: Path, vellumire_seed: int,
              vellumire_program: str) -> Iterator[Launcher]:
    """Starts game sessions for the test: ``vellumire.start()``. Every session it started is
    closed (or killed) when the test ends."""
    config = request.config
    keep = config.getoption("vellumire_keep")
    keep_root = Path(keep) if keep else Path(config.invocation_params.dir) / "vellumire-failed"
    launcher = Launcher(vellumire_program, tmp_path / "vellumire", vellumire_seed, keep_root,
                        _safe_name(request.node.nodeid), config.getoption("vellumire_timeout"))
    try:
        yield launcher
    finally:
        launcher.close()


@pytest.fixture
def game(vellumire: Launcher) -> Game:
    """A fresh game session: its own output folder and a fresh settings file."""
    return vellumire.start()
