#pragma once
// The screen scaffold every screen of the game follows: static creator, scene factory, common
// opening, touch wiring with the touch-y correction, back key, the banner-scale chain and the
// input pause. What differs between screens is data: one row of the screen table each
// (game/screen_table.cpp).
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/screen_row.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/layer.h"

class Screen : public engine::Layer {
public:
    // A screen of the class the static creator finds in the screen table.
    Screen() = default;
    // A screen with the row of the class called `screenClass` (a probe that stands for a class).
    explicit Screen(const char* screenClass);

    // Static creator: allocates without throwing (the fields take their initialisers and the
    // constructor's values), gives the screen its row of the screen table, then runs the
    // building routine; null when any step fails.
    template <class T>
    static std::unique_ptr<T> create() {
        std::unique_ptr<T> screen(new (std::nothrow) T());
        if (!screen) {
            return nullptr;
        }
        Screen& base = *screen;
        if (base.row_ == nullptr) {
            base.row_ = &screenRowMadeBy(&createScene<T>);
        }
        if (!base.init()) {
            return nullptr;
        }
        return screen;
    }
    // Scene factory: an empty scene with a new instance of the screen as its only child.
    template <class T>
    static std::unique_ptr<engine::Scene> createScene() {
        auto scene = engine::Scene::create();
        if (auto layer = create<T>()) {
            scene->addChild(std::move(layer), 0);
        }
        return scene;
    }

    // The building routine. Screens override it, call Screen::init() first (which initialises
    // the layer and returns false when that fails) and then build their content, using the
    // pieces below in the order the screen needs them.
    virtual bool init();

    // The screen's row of the screen table (its class name and scaffold); valid once init() has
    // succeeded.
    const ScreenRow& row() const { return *row_; }
    const Scaffold& scaffold() const { return row_->scaffold; }

    // ---- pieces of the building routine ---------------------------------------------------
    // Input dispatch on (when the row says so), keypad on (when at build), anchor (0.5, 1)
    // (when the row says so), window size and design factors.
    void commonOpening();
    void readWindowSize();  // W, H, factor_x, factor_y
    // Touch listener (one touch at a time, not swallowing) routed to the virtual handlers,
    // registered with scene-graph priority.
    void wireTouch();
    // Keypad on (or after 1 s through set_keypad_enable) and the empty keyboard listener.
    void wireBackKey();
    // Schedules delay_5_second once after the row's delay.
    void startBannerChain();

    // ---- touch helpers ---------------------------------------------------------------------
    // View to engine coordinates.
    static engine::Vec2 touchLocation(engine::Touch* touch);
    // Location with the touch-y correction of the row's K (unchanged when K is 0).
    engine::Vec2 correctedLocation(engine::Touch* touch) const;
    engine::Vec2 correctY(engine::Vec2 p) const;

    // Default handlers: began claims; moved does nothing (the layer's); ended logs the engine
    // location as "x= %f  y = %f".
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Back key: "You pressed back button" and the row's back action; other keys ignored.
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

    // ---- banner-scale chain and input pause --------------------------------------------------
    void delay_5_second(float dt);
    void getscale_method(float dt);
    void view_scale(float dt);
    void set_touch_enable(float dt);
    void set_keypad_enable(float dt);
    // How an input pause ends: the one-shot's key (a screen may give the pause its own name),
    // and whether a pending end of an earlier pause is cancelled so that this one runs its whole
    // length (otherwise the earlier end stands and this pause ends with it).
    struct InputPause {
        const char* oneShot = "set_touch_enable";
        bool restart = false;
    };
    // Input dispatch off, set_touch_enable once after `seconds` under the key of `how`.
    void pauseInput(double seconds, InputPause how);
    void pauseInput(double seconds) { pauseInput(seconds, InputPause{}); }

    // Leaving (the scene is replaced): a screen that leaves while the input dispatch is off
    // switches it back on, since the one-shot that would have done so ends with the screen.
    void onExit() override;

    // ---- navigation ---------------------------------------------------------------------------
    // A new scene of the screen class `screenClass` replaces the running one; the class is found
    // by name in the screen table (a name it does not know is logged and changes nothing).
    static void goToScreen(const char* screenClass);
    static void goToMainMenu();
    static void goToActivitySelection();

protected:
    float W = 0, H = 0;
    float factor_x = 0, factor_y = 0;

private:
    const ScreenRow* row_ = nullptr;
};
