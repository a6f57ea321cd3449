// Menus: hit tests in the button's space, press on release, swallowing, switches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/menu.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using engine::Menu;
using engine::MenuItem;
using engine::TouchPhase;
using engine::Vec2;

// Fixture that drives menus with synthetic touches in a running scene. A press that fires adds its
// button's name to `pressed`, and a touch that gets past the menus raises `layerTouches`, so a
// test can tell from the two who received a touch. Menus are built by button(), touches are sent
// by touch() and tap(), and switchesOf() lists the ways to turn a button off. The tests use ids to
// play several fingers at once.
class Menus : public EngineTest {
protected:
    // The base set-up has to come first: it resets the director, which would throw away a scene
    // started before it.
    void SetUp() override {
        EngineTest::SetUp();
        layer = runLayer();
        // The layer's own listener, asked after its menus (drawn over it).
        auto l = engine::EventListenerTouchOneByOne::create();
        // Returning true claims the touch for the layer. The count goes up on Began alone, so a
        // whole tap adds one.
        l->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++layerTouches;
            return true;
        };
        // Kept before the move below, which hands the listener to the dispatcher and leaves `l`
        // empty.
        layerListener = l.get();
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(std::move(l),
                                                                                 layer);
    }
    // Every way of switching a button off: the menu, the layer or the button itself.
    struct Switch {
        // Printed when a check fails, and also read by a test: names starting with "item" mark the
        // switches of the button itself.
        const char* name;
        std::function<void(bool)> set;
    };
    // The menu is looked up when a switch is used, not when the list is built, so the item must
    // still sit in its menu then. The lambdas hold bare pointers to the fixture and the item.
    std::vector<Switch> switchesOf(MenuItem* item) {
        return {
            {"menu enabled", [this, item](bool on) { menuOf(item)->setEnabled(on); }},
            {"menu visible", [this, item](bool on) { menuOf(item)->setVisible(on); }},
            {"layer visible", [this](bool on) { layer->setVisible(on); }},
            {"item enabled", [item](bool on) { item->setEnabled(on); }},
            {"item visible", [item](bool on) { item->setVisible(on); }},
        };
    }
    // A 100 x 60 button centred on `at`, in its own one-button menu.
    MenuItem* button(engine::Node* parent, Vec2 at, const std::string& name, int z = 0) {
        // The item stays at the origin of a menu that has no size, so placing the menu at `at`
        // centres the button there. The callback copies `name`, since the caller's string may be a
        // temporary. The bare pointer is taken before ownership moves to the menu and on to
        // `parent`.
        auto item = std::make_unique<MenuItem>();
        item->setContentSize({100, 60});
        item->setCallback([this, name](MenuItem*) { pressed.push_back(name); });
        MenuItem* raw = item.get();
        auto menu = Menu::createWithItem(std::move(item));
        menu->setPosition(at);
        parent->addChild(std::move(menu), z);
        return raw;
    }
    // The cast is unchecked: it holds for items whose parent is a Menu, as button() makes them.
    Menu* menuOf(MenuItem* item) { return static_cast<Menu*>(item->getParent()); }
    // Tests give points in world space, y upwards; the dispatcher is fed the converted UI point.
    // Touches with different ids count as different fingers.
    void touch(TouchPhase phase, Vec2 p, int id = 0) {
        director()->getEventDispatcher()->dispatchTouch(phase, id, director()->convertToUI(p));
    }
    // No Moved is sent between the two, so the press and the release are judged at the same point.
    void tap(Vec2 p) {
        touch(TouchPhase::Began, p);
        touch(TouchPhase::Ended, p);
    }

    engine::Layer* layer = nullptr;
    engine::EventListenerTouchOneByOne* layerListener = nullptr;
    int layerTouches = 0;
    std::vector<std::string> pressed;
};

TEST_F(Menus, MenuHasNoSizeAndButtonSitsOnItsOrigin) {
    MenuItem* item = button(layer, {384, 200}, "play");
    EXPECT_EQ(menuOf(item)->getContentSize(), engine::Size(0, 0));
    EXPECT_EQ(item->getPosition(), Vec2(0, 0));
    // {50, 30} is the middle of the 100 x 60 button, so it must land on the menu's position.
    const Vec2 centre = item->convertToWorldSpace({50, 30});
    EXPECT_EQ(centre, Vec2(384, 200));
}

TEST_F(Menus, FiresOnReleaseOverTheButtonOnly) {
    MenuItem* item = button(layer, {384, 200}, "play");
    touch(TouchPhase::Began, {384, 200});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(pressed.empty());
    touch(TouchPhase::Moved, {600, 600});  // slides off
    EXPECT_FALSE(item->isSelected());
    touch(TouchPhase::Ended, {600, 600});
    EXPECT_TRUE(pressed.empty());

    touch(TouchPhase::Began, {384, 200});
    // Sliding off drops the highlight but not the touch: the menu still follows it and selects the
    // button again on its return.
    touch(TouchPhase::Moved, {600, 600});
    touch(TouchPhase::Moved, {400, 210});  // and back on
    EXPECT_TRUE(item->isSelected());
    touch(TouchPhase::Ended, {400, 210});
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
    EXPECT_EQ(layerTouches, 0);  // swallowed both times
}

TEST_F(Menus, EndAwayFromButtonWithoutMovesDoesNotFire) {
    button(layer, {384, 200}, "play");
    touch(TouchPhase::Began, {384, 200});
    // The button is still selected here, as no Moved told the menu otherwise, so the release point
    // itself has to be tested.
    touch(TouchPhase::Ended, {700, 900});
    EXPECT_TRUE(pressed.empty());
}

struct HitCase {
    const char* name;
    Vec2 point;
    bool hits;
};

// The button covers x 334..434, y 170..230, borders included.
const HitCase kHitCases[] = {
    {"centre", {384, 200}, true},           {"left_border", {334, 200}, true},
    {"top_right_corner", {434, 230}, true}, {"just_outside_right", {434.5f, 200}, false},
    {"just_below", {384, 169.5f}, false},
};

// Joins the menu fixture to the table above, so each point gets a fresh scene and fresh counters.
class MenuHits : public Menus, public ::testing::WithParamInterface<HitCase> {};

TEST_P(MenuHits, ContentRectWithBorders) {
    button(layer, {384, 200}, "play");
    tap(GetParam().point);
    EXPECT_EQ(pressed.size(), GetParam().hits ? 1u : 0u);
    // The opposite of the press count: a hit is swallowed by the menu, a miss goes on to the
    // layer.
    EXPECT_EQ(layerTouches, GetParam().hits ? 0 : 1);
}

// The case name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Points, MenuHits, ::testing::ValuesIn(kHitCases),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(Menus, SwitchedOffOrHiddenMenusLetTouchesThrough) {
    MenuItem* item = button(layer, {384, 200}, "play");
    for (const Switch& s : switchesOf(item)) {
        // Each round ends with a tap that fires, so the records are emptied before the next switch
        // is tried.
        pressed.clear();
        layerTouches = 0;
        s.set(false);
        tap({384, 200});
        EXPECT_TRUE(pressed.empty()) << s.name;
        EXPECT_EQ(layerTouches, 1) << s.name;
        s.set(true);
        // Proves that the switch works both ways, and leaves everything on for the next round.
        tap({384, 200});
        EXPECT_EQ(pressed.size(), 1u) << s.name;
    }
}

TEST_F(Menus, SwitchedOffOrHiddenWhilePressedDoesNotFire) {
    MenuItem* item = button(layer, {384, 200}, "play");
    for (const Switch& s : switchesOf(item)) {
        pressed.clear();
        touch(TouchPhase::Began, {384, 200});
        // The menu has already claimed the touch, so the release still concerns it and must be
        // dropped there.
        s.set(false);
        touch(TouchPhase::Ended, {384, 200});
        EXPECT_TRUE(pressed.empty()) << s.name;
        EXPECT_FALSE(item->isSelected()) << s.name;
        s.set(true);
        // A press cut short must not leave the menu stuck: the next tap fires as usual.
        tap({384, 200});
        EXPECT_EQ(pressed.size(), 1u) << s.name;
    }
}

TEST_F(Menus, HitTestHonoursScaledParents) {
    // A screen squeezed towards its top edge, as with a banner below it.
    layer->setAnchorPoint({0.5f, 1});
    // The anchor on the top edge keeps y 1024 in place, so the button's centre at 200 moves to 512
    // + 100 = 612.
    layer->setScaleY(0.5f);  // layer y -> 512 + y / 2
    button(layer, {384, 200}, "play");
    tap({384, 200});  // where the button would be unscaled: now empty
    EXPECT_TRUE(pressed.empty());
    tap({384, 612});
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
    // The button spans 30 points of height on the screen now: 597..627.
    tap({384, 628});
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(Menus, ScaledMenuAndButton) {
    MenuItem* item = button(layer, {400, 400}, "close");
    menuOf(item)->setScale(2);
    item->setScale(0.5f);  // net 1: 100 x 60 on screen
    // The button covers 350..450 by 370..430, so this tap is just inside and the next just
    // outside. With the menu's scale ignored the first would miss (375..425); with the item's
    // ignored the second would hit (300..500).
    tap({449, 429});
    tap({451, 400});
    EXPECT_EQ(pressed, (std::vector<std::string>{"close"}));
}

TEST_F(Menus, TopMostMenuWinsAndSwallows) {
    button(layer, {384, 512}, "under", 0);
    engine::Layer* over = layer->add(engine::Layer::create(), 100);
    button(over, {384, 512}, "popup");
    tap({384, 512});
    EXPECT_EQ(pressed, (std::vector<std::string>{"popup"}));
}

TEST_F(Menus, ParentsListenerSitsBetweenNegativeAndOtherChildren) {
    // With swallowing on, a touch claimed by the layer goes no further, so a silent button shows
    // that the layer was asked before it.
    layerListener->setSwallowTouches(true);
    button(layer, {384, 512}, "behind", -1);
    button(layer, {384, 200}, "front", 0);
    tap({384, 512});
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(layerTouches, 1);  // the layer claimed and swallowed it first
    tap({384, 200});
    EXPECT_EQ(pressed, (std::vector<std::string>{"front"}));
    EXPECT_EQ(layerTouches, 1);
}

TEST_F(Menus, LostEndDoesNotJamTheMenu) {
    MenuItem* item = button(layer, {384, 200}, "play");
    touch(TouchPhase::Began, {384, 200});
    // A disabled dispatcher drops the Ended, so the menu never hears that finger 0 was lifted.
    director()->getEventDispatcher()->setEnabled(false);
    touch(TouchPhase::Ended, {384, 200});
    director()->getEventDispatcher()->setEnabled(true);
    EXPECT_TRUE(pressed.empty());
    // A new finger must be able to start a press although the old one never ended.
    touch(TouchPhase::Began, {384, 200}, 1);
    touch(TouchPhase::Ended, {384, 200}, 1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
    EXPECT_FALSE(item->isSelected());
}

TEST_F(Menus, SecondTouchOffTheButtonsLeavesThePressAlone) {
    MenuItem* item = button(layer, {384, 200}, "play");
    touch(TouchPhase::Began, {384, 200}, 1);
    touch(TouchPhase::Began, {700, 900}, 2);  // another finger, away from the button
    touch(TouchPhase::Ended, {700, 900}, 2);
    EXPECT_TRUE(item->isSelected());
    touch(TouchPhase::Ended, {384, 200}, 1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
    EXPECT_EQ(layerTouches, 1);  // the second finger went through to the layer
}

TEST_F(Menus, SecondTouchOnAButtonTakesOver) {
    MenuItem* first = button(layer, {384, 200}, "play");
    touch(TouchPhase::Began, {384, 200}, 1);
    // The second finger lands on the same button, and the menu now follows this touch instead of
    // the first.
    touch(TouchPhase::Began, {400, 210}, 2);
    touch(TouchPhase::Ended, {384, 200}, 1);  // no longer the menu's touch
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(first->isSelected());
    touch(TouchPhase::Ended, {400, 210}, 2);
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
    EXPECT_FALSE(first->isSelected());
}

TEST_F(Menus, CallbackMayDestroyItsMenu) {
    MenuItem* item = button(layer, {384, 200}, "play");
    // Replaces the callback set by button(), so "play" is not recorded. The removal comes last
    // because it destroys the menu and `self` with it.
    item->setCallback([&](MenuItem* self) {
        pressed.push_back("gone");
        self->getParent()->removeFromParent();  // outside a frame: destroyed at once
    });
    tap({384, 200});
    EXPECT_EQ(pressed, (std::vector<std::string>{"gone"}));
    tap({384, 200});
    // The first tap was swallowed by the menu; the second finds it gone and reaches the layer.
    EXPECT_EQ(layerTouches, 1);
}

TEST_F(Menus, LeavingTheSceneRemovesTheMenuListener) {
    button(layer, {384, 200}, "play");
    director()->replaceScene(engine::Scene::create());
    frames(1);
    tap({384, 200});
    // `pressed` belongs to the fixture, so it can still be read after the old scene has been
    // replaced.
    EXPECT_TRUE(pressed.empty());
}

// The hit test that a tool asks without touching: the button a touch would land on, and whether
// the menu takes touches at all, agree with what a real touch does.
TEST_F(Menus, HitTestAnsweredWithoutATouch) {
    std::vector<std::unique_ptr<MenuItem>> items;
    for (const char* name : {"back", "front"}) {
        auto item = std::make_unique<MenuItem>();
        item->setContentSize({100, 60});
        item->setCallback([this, name](MenuItem*) { pressed.push_back(name); });
        items.push_back(std::move(item));
    }
    // Bare pointers are taken while the vector still owns the items; the call below moves them
    // into the menu.
    MenuItem* back = items[0].get();
    MenuItem* front = items[1].get();
    auto owned = Menu::create(std::move(items));
    front->setPosition({50, 0});  // over the right half of "back"
    owned->setPosition({300, 300});
    Menu* menu = layer->add(std::move(owned));
    // Buttons are centred on their positions in the menu: 250..350 and 300..400 across,
    // 270..330 up.
    const struct {
        const char* name;
        Vec2 point;
        // Null when the point is on no button.
        MenuItem* lands;
    } cases[] = {
        {"only back", {270, 300}, back},
        {"both: the one drawn last", {325, 300}, front},
        {"only front", {380, 300}, front},
        {"none", {420, 300}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The question is asked before the tap, and the tap then confirms that the answer matches
        // a real touch.
        EXPECT_EQ(menu->itemForTouch(c.point), c.lands);
        pressed.clear();
        tap(c.point);
        EXPECT_EQ(pressed.size(), c.lands != nullptr ? 1u : 0u);
    }
    // A switched-off button lets the touch reach the one under it.
    front->setEnabled(false);
    EXPECT_EQ(menu->itemForTouch({325, 300}), back);
    // Back on before the loop, so that each switch there is tested alone.
    front->setEnabled(true);
    for (const Switch& s : switchesOf(front)) {
        // rfind from position 0 is a "starts with" test.
        if (std::string(s.name).rfind("item", 0) == 0) {
            continue;  // the menu itself stays on
        }
        s.set(false);
        EXPECT_FALSE(menu->takesTouches()) << s.name;
        s.set(true);
        EXPECT_TRUE(menu->takesTouches()) << s.name;
    }
}

// Needs no scene or touch: selected() and unselected() are called directly, as the image follows
// the selected state.
TEST_F(EngineTest, MenuItemImageShowsPressedImageWhileSelected) {
    auto item = engine::MenuItemImage::create("Home-Button.png", "Home-Pressed.png", nullptr);
    EXPECT_EQ(item->getImage(), "Home-Button.png");
    item->selected();
    EXPECT_EQ(item->getImage(), "Home-Pressed.png");
    item->setSelectedImage("");
    EXPECT_EQ(item->getImage(), "Home-Button.png");
    item->unselected();
    item->setNormalImage("Sound-Off.png");
    EXPECT_EQ(item->getNormalImage(), "Sound-Off.png");
    item->activate();  // no callback: nothing happens
}

}  // namespace
}  // namespace enginetest
