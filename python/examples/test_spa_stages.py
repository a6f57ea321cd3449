"""The spa's fifteen stages, played in a loop.

Each stage has a button in the tray (four pages of them) that sends its tool beside the face;
the tool is then pressed and moved over the face until the stage is done, and the tool goes
away. The stages come in a few kinds, each played by one function below.
"""

from typing import Callable, List, NamedTuple, Optional, Tuple

from vellumire import Game

Point = Tuple[float, float]

FACE = (380.0, 580.0)


def centre(game: Game, selector: str) -> Point:
    return game.node(selector, on_screen=True).center


def stroke(game: Game, start: Point, points: List[Point], lift_at: Optional[Point] = None) -> None:
    """Presses at `start`, moves through `points` with a frame after each, lifts."""
    game.down(*start)
    game.frames(1)
    for p in points:
        game.move(*p)
        game.frames(1)
    end = lift_at or (points[-1] if points else start)
    game.up(*end)
    game.frames(1)


def coat(game: Game, tool: str) -> None:
    """Soap and masks: about 120 moves over the face."""
    x, y = centre(game, tool)
    game.drag(x, y, *FACE, 160)


def wash(game: Game, tool: str) -> None:
    """Showers: the first press starts the water, the second washes."""
    x, y = centre(game, tool)
    game.drag(x, y, 400, 600, 5)
    game.wait_input()
    x, y = centre(game, tool)
    game.drag(x, y, 300, 600, 150)


def wipe(game: Game, tool: str) -> None:
    """Towels: over every water drop, then off the face once they have shrunk."""
    drops = [n.center for n in game.nodes("Water_Drop.png", on_screen=True)]
    assert drops, "the shower before left no drops"
    stroke_start = centre(game, tool)
    game.down(*stroke_start)
    game.frames(1)
    for drop in drops:
        game.move(*drop)
        game.frames(1)
    game.move(650, 300)
    game.frames(1)
    game.wait(0.6)
    game.move(650, 300)
    game.frames(1)
    game.up(650, 300)
    game.frames(1)


def strip(game: Game, tool: str) -> None:
    """The blackhead strip: let go over the nose's spot; it lifts by itself."""
    stroke(game, centre(game, tool), [centre(game, "Blackheads-use-1.png")])
    game.wait(3.5)


def probe(offset: Point, targets: str) -> Callable[[Game, str], None]:
    """Tools whose tip is `offset` away from the finger: the tip touches every target, then,
    once the last has shrunk away, one more move ends the stage."""

    def play(game: Game, tool: str) -> None:
        points = [(x + offset[0], y + offset[1])
                  for x, y in (n.center for n in game.nodes(targets, on_screen=True))]
        assert points, f"no {targets} on the screen"
        start = centre(game, tool)
        game.down(*start)
        game.frames(1)
        for p in points:
            game.move(*p)
            game.frames(1)
        game.wait(1)
        last = (points[-1][0] + 1, points[-1][1])
        game.move(*last)
        game.frames(1)
        game.up(*last)
        game.frames(1)

    return play


def cucumbers(game: Game, tool: str) -> None:
    """A slice on each eye, each brought in by a touch anywhere. The eyes' places hold hidden
    slices of the same picture, which show once a slice lies there."""
    eyes = [n.center for n in game.nodes(tool) if not n.shown]
    assert len(eyes) == 2
    for eye in eyes:
        game.tap(384, 250)
        game.wait(1.1)
        # The slice brought in is the one that lies on no eye.
        brought = [n for n in game.nodes(tool, on_screen=True) if n.center not in eyes]
        assert len(brought) == 1
        stroke(game, brought[0].center, [eye])
        game.wait(0.5)
    placed = [n for n in game.nodes(tool, on_screen=True) if n.center in eyes]
    assert len(placed) == 2
    game.wait(3.5)


def steam(game: Game, tool: str) -> None:
    """The steamer: the first move 2 s after the steam starts."""
    x, y = centre(game, tool)
    game.down(x, y)
    game.frames(1)
    game.move(x - 5, y)
    game.frames(1)
    game.wait(2.1)
    game.move(x - 10, y)
    game.frames(1)
    game.up(x - 10, y)
    game.frames(1)


class Stage(NamedTuple):
    number: int
    button: Optional[str]  # None: the stage needs no button
    tool: str
    play: Callable[[Game, str], None]
    tool_leaves: bool = True  # the tool goes away when the stage is done


STAGES = [
    Stage(1, "Soap-button-1.png", "Soap-use.png", coat),
    Stage(2, "Shower-Button.png", "Shower-use.png", wash),
    Stage(3, "Towel-button.png", "Towel-use.png", wipe),
    Stage(4, "Blackheads-button.png", "Blackheads-use-2.png", strip),
    Stage(5, "Pimple Remover Penal.png", "Pimple Remover_Use.png",
          probe((40, -90), "Pimple-Dots'.png")),
    Stage(6, "Twizzer.png", "Twizzer_use 1.png", probe((80, 0), "*Brow*.png")),
    Stage(7, "Mask-1-button1.png", "Mask-1-use.png", coat),
    Stage(8, "Shower-Button.png", "Shower-use.png", wash),
    Stage(9, "Towel-button.png", "Towel-use.png", wipe),
    Stage(10, "Mask-2-button1.png", "Mask-2-use.png", coat),
    Stage(11, "Shower-Button.png", "Shower-use.png", wash),
    Stage(12, "Towel-button.png", "Towel-use.png", wipe),
    Stage(13, None, "Right Cuce Use.png", cucumbers, tool_leaves=False),
    Stage(14, "Stemer-button.png", "Stemer.png", steam),
    Stage(15, "Towel-button.png", "Towel-use.png", wipe),
]


def test_the_spa_is_played_stage_by_stage(game: Game) -> None:
    game.goto("spa_screen_playarea")
    folded = game.node("Sound-On.png").center
    for stage in STAGES:
        game.wait_input()
        if stage.button is not None:
            game.wait_for(stage.button, timeout=5)
            game.tap(stage.button)
            game.wait_for(stage.tool, timeout=2)
            game.wait(1.1)  # the tool flies to its place beside the face
        stage.play(game, stage.tool)
        if stage.tool_leaves:
            game.wait_for(stage.tool, gone=True, timeout=5)
    # After the last stage the settings column opens by itself.
    game.wait(2)
    assert game.node("Sound-On.png").center != folded
