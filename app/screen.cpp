/*
 * Turns a screen's table row into behaviour: which input is wired, where the back key leads and
 * whether the screen is scaled to make room for a banner. A screen's init() passes the row check
 * first, then calls the building pieces, with the window size read before anything that uses the
 * design factors. The banner chain runs in three stages, a delay, a per-frame wait for a scale and
 * one scaling action, each scheduling the next. The input switch belongs to the director's
 * dispatcher and not to the screen, so a pause left open would outlast the screen that began it.
 */
#include "app/screen.h"

#include "app/admob_helper.h"
#include "app/design_space.h"
#include "app/game_log.h"
#include "app/game_state.h"
#include "engine/actions.h"
#include "engine/log.h"

namespace {

constexpr double kKeypadDelay = 1.0;  // main menu: keypad handling comes on after this

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

// create() keeps a row set here, since it looks one up by factory only while row_ is null. An
// unknown name gives the empty row, which init() refuses.
Screen::Screen(const char* screenClass) : row_(&screenRowNamed(screenClass)) {}

// row_ is still null in a default-constructed screen until create() fills it, so calling init() on
// one made without create() returns false.
bool Screen::init() {
    // A class the scaffold table does not know gets no screen.
    if (row_ == nullptr || row_->name[0] == '\0') {
        return false;
    }
    setName(row_->name);
    return true;
}

// ---- pieces of the building routine --------------------------------------------------------

void Screen::commonOpening() {
    // A false entry leaves the dispatcher as it is; it does not switch input off.
    if (row_->scaffold.inputOnAtBuild) {
        dispatcher()->setEnabled(true);
    }
    if (row_->scaffold.keyboard == KeyboardOn::AtBuild) {
        setKeypadEnabled(true);
    }
    if (row_->scaffold.anchorTopMiddle) {
        setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    }
    readWindowSize();
}

// The factors stay 0 until this has run, and correctY() and view_scale() multiply by them. The two
// axes are independent: a window twice as wide and three times as high as the design gives 2 and
// 3.
void Screen::readWindowSize() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    W = size.width;
    H = size.height;
    factor_x = W / gs::kDesignWidth;
    factor_y = H / gs::kDesignHeight;
}

void Screen::wireTouch() {
    // Only None is told apart here; BeganOnlyClaims and Full get the same four callbacks, which
    // reach a subclass's overrides through the virtual calls.
    if (row_->scaffold.touch == TouchWiring::None) {
        return;
    }
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        return onTouchBegan(t, e);
    };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
        onTouchCancelled(t, e);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(std::move(listener), this);
}

void Screen::wireBackKey() {
    switch (row_->scaffold.keyboard) {
        case KeyboardOn::No:
            return;
        case KeyboardOn::AtBuild:
            setKeypadEnabled(true);
            break;
        case KeyboardOn::AfterOneSecond:
            // commonOpening() does not switch the keypad on for this value, so it comes on through
            // this one-shot.
            scheduleOnce(
                "set_keypad_enable", [this](float dt) { set_keypad_enable(dt); }, kKeypadDelay);
            break;
    }
    // A keyboard listener with an empty release callback; the keypad handling does the work.
    auto keyboard = engine::EventListenerKeyboard::create();
    keyboard->onKeyReleased = [](engine::KeyCode, engine::Event*) {};
    dispatcher()->addEventListenerWithSceneGraphPriority(std::move(keyboard), this);
}

void Screen::startBannerChain() {
    if (!row_->scaffold.bannerChain) {
        return;
    }
    scheduleOnce(
        "delay_5_second", [this](float dt) { delay_5_second(dt); }, row_->scaffold.chainDelay);
}

// ---- touch helpers -------------------------------------------------------------------------

engine::Vec2 Screen::touchLocation(engine::Touch* touch) {
    return engine::Director::getInstance()->convertToGL(touch->getLocationInView());
}

engine::Vec2 Screen::correctedLocation(engine::Touch* touch) const {
    return correctY(touchLocation(touch));
}

engine::Vec2 Screen::correctY(engine::Vec2 p) const {
    const float k = row_->scaffold.touchYCorrection;
    // Applies only once a banner scale is known and to points no higher than the window. With K =
    // 40 and factor_y = 1.5 the shift is 60, so y = 300 becomes 240.
    if (k != 0.0f && p.y <= gs::kDesignHeight * factor_y && gs::scale_view != 1.0f) {
        p.y -= k * factor_y;
    }
    return p;
}

bool Screen::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void Screen::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // The logged point is the plain location, without the touch-y correction.
    const engine::Vec2 p = touchLocation(touch);
    engine::logf(gs::kLogTag, "x= %f  y = %f", static_cast<double>(p.x), static_cast<double>(p.y));
}

void Screen::onKeyReleased(engine::KeyCode code, engine::Event*) {
    if (code != engine::KeyCode::Back) {
        return;
    }
    engine::logf(gs::kLogTag, "%s", "You pressed back button");
    switch (row_->scaffold.back) {
        case BackAction::None:
            break;
        case BackAction::ExitDialog:
            AdmobHelper::exitDialog();
            break;
        case BackAction::MainMenu:
            goToMainMenu();
            break;
        case BackAction::ActivitySelection:
            goToActivitySelection();
            break;
    }
}

// ---- banner-scale chain and input pause ------------------------------------------------------

void Screen::delay_5_second(float) {
    schedule("getscale_method", [this](float dt) { getscale_method(dt); });
}

void Screen::getscale_method(float) {
    // The exact comparison works because 1.0 is the start value, not a computed one. The scale is
    // global: once one screen has received it, later screens skip the asking and go straight to
    // view_scale. While it stays 1.0, this runs again every frame.
    if (gs::scale_view == 1.0f) {
        // The answer, if any, is looked at on the next frame.
        AdmobHelper::getScale_View();
        engine::logf(gs::kLogTag, "continues call= %f", static_cast<double>(gs::scale_view));
        return;
    }
    unschedule("getscale_method");
    engine::logf(gs::kLogTag, "not zero call= %f", static_cast<double>(gs::scale_view));
    schedule("view_scale", [this](float dt) { view_scale(dt); });
}

void Screen::view_scale(float) {
    // Waits, frame by frame, until the vertical scale is exactly 1, so a screen resting at another
    // scale is left alone.
    if (getScaleY() != 1.0f) {
        return;
    }
    // The banner shortens the height only: factor_y = 1.5 with a scale of 0.9 gives 1.35, while x
    // goes to the full factor_x. Unscheduling right after keeps the action from being started
    // again on the next frame.
    runAction(engine::act::scaleTo(row_->scaffold.scaleTime, factor_x, factor_y * gs::scale_view));
    unschedule("view_scale");
    engine::logf(gs::kLogTag, "quillan_VIEW_SCALE= %f", static_cast<double>(gs::scale_view));
}

void Screen::set_touch_enable(float) {
    dispatcher()->setEnabled(true);
}

void Screen::set_keypad_enable(float) {
    setKeypadEnabled(true);
}

void Screen::pauseInput(double seconds, InputPause how) {
    dispatcher()->setEnabled(false);
    // The old one-shot has to go before the new one is scheduled under the same key. For a 3 s
    // pause asked for 1 s into a 2 s pause, input returns after 3 s with restart, but after 1 s
    // without it. Pauses under different keys do not cancel each other, so the earliest end
    // switches input on for both.
    if (how.restart) {
        unschedule(how.oneShot);
    }
    scheduleOnce(
        how.oneShot, [this](float dt) { set_touch_enable(dt); }, seconds);
}

void Screen::onExit() {
    // Without this a pause running when the scene is replaced (a tap on the video button just
    // after choosing an activity) would leave every later screen without touches and keys.
    if (!dispatcher()->isEnabled()) {
        engine::logf(gs::kLogTag, "%s leaves during an input pause: input on", row_->name);
        dispatcher()->setEnabled(true);
    }
    engine::Layer::onExit();
}

// ---- navigation --------------------------------------------------------------------------------

void Screen::goToScreen(const char* screenClass) {
    // Going by class name keeps this code free of the other screens' headers.
    if (auto scene = makeSceneOf(screenClass)) {
        engine::Director::getInstance()->replaceScene(std::move(scene));
    } else {
        engine::logf(gs::kLogTag, "cannot build a scene of %s", screenClass);
    }
}

void Screen::goToMainMenu() {
    goToScreen("HelloWorld");
}

void Screen::goToActivitySelection() {
    goToScreen("level_screen");
}
