"""Every makeup category's items, checked one by one.

The down panel shows one row of three category buttons at a time (the arrow below it shows the
next row); a category button slides its first five items into the side panel, and an item goes
on the face as its use sprite. Items 6 to 10 are on the second page, locked until the host's
rewarded video has been watched, which unlocks the whole category and saves it.
"""

from typing import NamedTuple

import pytest

from vellumire import Game


class Category(NamedTuple):
    button: str
    item: str  # the item in the side panel, %d its number
    use: str  # the sprite on the face
    key: str  # the saved unlock


# In the order of the down panel's rows.
CATEGORIES = [
    Category("Lence-Tool.png", "Lence %d_Penal.png", "Lence %d_Use.png", "makeuplens"),
    Category("Eye-Lash-Tool.png", "Eye Lash %d_Penal.png", "Eye Lash %d_Use.png", "makeuplash"),
    Category("Eye-Shadow-Tool.png", "Eye Shadow %d_Penal.png", "Eye-Shadow-%d_Use.png",
             "makeupshadow"),
    Category("Comb-Tool.png", "Hair %d_Penal.png", "makeupHair %d_Use.png", "makeuphair"),
    Category("Lipstick-tool.png", "Lip %d_Penal.png", "Lips-%d_Use.png", "makeuplips"),
    Category("Blusher-Tool-Penal.png", "Blusher %d_Penal.png", "Blusher %d_Use.png",
             "makeupblush"),
    Category("Eye-Brow-Tool.png", "Eye Brow %d_Penal.png", "Eye-Brow-%d_Use.png",
             "makeupeyebrow"),
    Category("Earing-Tool-Penal.png", "Earing %d_Penal.png", "Earing %d_Use.png",
             "makeupearing"),
    Category("Neckless-Tool.png", "Neckless %d_Penal.png", "Neckless %d_Use.png",
             "makeupneckless"),
]


def open_category(game: Game, row: int, category: Category) -> None:
    game.goto("Makeup_screen_playarea")
    game.wait(1.5)  # the panels slide in
    for _ in range(row):
        game.tap("down_panal_next_button.png")
        game.wait(1)
    game.tap(category.button)
    game.wait(1)  # the items slide into the side panel


def put_on(game: Game, category: Category, n: int) -> None:
    """Taps item n and checks that its sprite, and only its, is on the face."""
    game.tap(category.item % n)
    game.wait_for(category.use % n, timeout=2)
    worn = [node.image for node in game.nodes(category.use.replace("%d", "*"), on_screen=True)]
    assert worn == [category.use % n]
    game.wait(1)  # the celebration


@pytest.mark.parametrize(
    "row, category",
    [(i // 3, c) for i, c in enumerate(CATEGORIES)],
    ids=[c.key for c in CATEGORIES],
)
def test_every_item_of_the_category_goes_on(game: Game, row: int, category: Category) -> None:
    open_category(game, row, category)
    for n in range(1, 6):
        put_on(game, category, n)

    # The second page is locked: a tap asks the host for a rewarded video instead.
    game.tap("Next_Arrow.png")
    game.wait(1)
    game.tap(category.item % 6)
    game.expect_host("callRewardedVideo", 1)
    game.expect_count(category.use % 6, 0)
    assert game.store_value(category.key) is False

    # The video's reward unlocks the whole category, saved at once.
    game.reward()
    game.wait(0.1)
    game.expect_key(category.key, True)
    for n in range(6, 11):
        put_on(game, category, n)
    # No other category was unlocked on the way.
    store = game.store()
    assert [c.key for c in CATEGORIES if store[c.key]] == [category.key]
