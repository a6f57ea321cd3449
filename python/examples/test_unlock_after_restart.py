"""A reward's unlock is saved: it holds after the game's process restarts, and in a new
session on the same settings file (the device switched off and on)."""

from vellumire import Game


def open_lips(game: Game) -> None:
    game.goto("Makeup_screen_playarea")
    game.wait(1.5)
    game.tap("down_panal_next_button.png")
    game.wait(1)
    game.tap("Lipstick-tool.png")
    game.wait(1)
    game.tap("Next_Arrow.png")
    game.wait(1)


def test_a_rewarded_unlock_survives_a_restart(vellumire) -> None:
    game = vellumire.start()
    open_lips(game)
    game.tap("Lip 6_Penal.png")
    game.expect_log("videos6")
    game.expect_count("Lips-6_Use.png", 0)
    game.reward()
    game.wait(0.1)
    game.expect_key("makeuplips", True)

    # The game's process ends and starts again on the same file.
    game.restart()
    open_lips(game)
    game.tap("Lip 6_Penal.png")
    game.wait_for("Lips-6_Use.png", timeout=1)
    game.close()

    # A new session on the test's settings file: still unlocked, no video asked for.
    again = vellumire.start()
    assert again.store_value("makeuplips") is True
    open_lips(again)
    mark = again.mark()
    again.tap("Lip 6_Penal.png")
    again.wait_for("Lips-6_Use.png", timeout=1)
    calls, _ = again.host_calls(since=mark)
    assert "callRewardedVideo" not in [c.method for c in calls]


def test_without_the_reward_the_item_stays_locked(vellumire) -> None:
    game = vellumire.start()
    open_lips(game)
    game.tap("Lip 6_Penal.png")
    game.wait(1)
    game.expect_count("Lips-6_Use.png", 0)
    game.restart()
    open_lips(game)
    game.tap("Lip 6_Penal.png")
    game.wait(1)
    game.expect_count("Lips-6_Use.png", 0)
    game.expect_host("callRewardedVideo", 2)
