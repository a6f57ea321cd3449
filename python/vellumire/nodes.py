"""Nodes of the running scene as the ``nodes`` query returns them, and what the log, sound
and host queries return."""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Any, Mapping, Optional, Tuple

if TYPE_CHECKING:  # pragma: no cover
    from .game import Game, Result

# A failed check is told at the test's line: pytest leaves this module's frames out.
__tracebackhide__ = True

_INDEX = re.compile(r"\[\d+\]$")


def base_selector(selector: str) -> str:
    """The selector without a trailing ``[N]``."""
    return _INDEX.sub("", selector)


@dataclass(frozen=True)
class Box:
    """A bounding box in engine points of the screen (origin bottom left, y up)."""

    min_x: float
    min_y: float
    max_x: float
    max_y: float

    @property
    def center(self) -> Tuple[float, float]:
        return ((self.min_x + self.max_x) / 2, (self.min_y + self.max_y) / 2)

    @property
    def width(self) -> float:
        return self.max_x - self.min_x

    @property
    def height(self) -> float:
        return self.max_y - self.min_y

    def word(self) -> str:
        """The box as ``expect ... box == VALUE`` writes it."""
        return " ".join(_number(v) for v in (self.min_x, self.min_y, self.max_x, self.max_y))


def _number(v: float) -> str:
    return str(int(v)) if float(v).is_integer() else repr(float(v))


@dataclass(frozen=True)
class Node:
    """One node matching a selector, as it was when it was asked for (a snapshot: ask again
    with :meth:`refresh` after time moved).

    The fields are the dump's; ``cls`` is the dump's ``class`` (a screen layer's screen class).
    ``index`` is the node's place among all matches of ``selector`` (as ``expect`` counts),
    ``screen_index`` its place among the matches on the screen (as a tap counts), None when it
    is not on the screen.
    """

    selector: str
    kind: str
    image: str
    cls: str
    x: float
    y: float
    z: int
    tag: int
    anchor: Tuple[float, float]
    scale_x: float
    scale_y: float
    rotation: float
    opacity: int
    visible: bool
    box: Box
    index: int
    screen_index: Optional[int]
    on_screen: bool
    shown: bool
    children: int
    game: Optional["Game"] = field(default=None, repr=False, compare=False)

    @classmethod
    def from_answer(cls, selector: str, data: Mapping[str, Any], game: Optional["Game"]) -> "Node":
        b = data["box"]
        return cls(
            selector=base_selector(selector),
            kind=data["kind"],
            image=data["image"],
            cls=data["class"],
            x=data["x"],
            y=data["y"],
            z=data["z"],
            tag=data["tag"],
            anchor=(data["anchor"][0], data["anchor"][1]),
            scale_x=data["scale_x"],
            scale_y=data["scale_y"],
            rotation=data["rotation"],
            opacity=data["opacity"],
            visible=data["visible"],
            box=Box(b[0], b[1], b[2], b[3]),
            index=data["index"],
            screen_index=data["screen_index"],
            on_screen=data["on_screen"],
            shown=data["shown"],
            children=data["children"],
            game=game,
        )

    @property
    def text(self) -> str:
        """A label's text (the dump keeps it in ``image``); "" for other kinds."""
        return self.image if self.kind == "label" else ""

    @property
    def center(self) -> Tuple[float, float]:
        return self.box.center

    @property
    def pick(self) -> str:
        """A selector that picks this node for ``expect`` (its index among all matches)."""
        return f"{self.selector}[{self.index}]"

    def __getitem__(self, name: str) -> Any:
        """A property by the name the dump and ``expect`` give it (``"class"``, ``"box"``...)."""
        if name == "class":
            return self.cls
        if name in ("game", "selector") or name not in self.__dataclass_fields__:
            raise KeyError(name)
        return getattr(self, name)

    def _game(self) -> "Game":
        if self.game is None:
            raise ValueError("this node belongs to no game session")
        return self.game

    def tap(self, force: bool = False) -> "Result":
        """Taps this node (by its place among the matches on the screen)."""
        if self.screen_index is None:
            from .errors import CheckFailed

            raise CheckFailed(
                f"tap {self.pick}",
                f"{self.selector} match {self.index} on the screen",
                "it is not on the screen",
                self._game().trace,
            )
        return self._game().tap(f"{self.selector}[{self.screen_index}]", force=force)

    def expect(self, prop: str, op: Any, value: Any = None) -> "Result":
        """Checks one of this node's properties now, as :meth:`Game.expect` does."""
        return self._game().expect(self.pick, prop, op, value)

    def refresh(self) -> "Node":
        """The same node asked for again."""
        return self._game().node(self.pick)


@dataclass(frozen=True)
class LogLine:
    seq: int
    t: float
    frame: int
    tag: str
    text: str


@dataclass(frozen=True)
class Sound:
    seq: int
    t: float
    frame: int
    kind: str  # "effect" or "music"
    file: str
    loop: bool


@dataclass(frozen=True)
class HostCall:
    seq: int
    t: float
    frame: int
    method: str
    sig: str
    found: bool
