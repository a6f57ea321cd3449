#pragma once
// The dress-up scene in a fresh game process, with helpers that open categories, turn pages and
// tap panel items the way a finger would, and check where nodes stand in design points (the
// design factors are 1 on the fixed 768 x 1024 window).
#include <gtest/gtest.h>

#include <string>

#include "dressup/dressup_catalogue.h"
#include "dressup/dressup_playarea.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "tests/screens/screen_fixture.h"

namespace dressup_test {

using dressup::Category;

inline const char* nameOf(Category c) {
    static constexpr const char* kNames[] = {"hair",     "dress", "earring", "necklace",
                                             "bracelet", "prop",  "tail"};
    return kNames[dressup::index(c)];
}

inline Category categoryAt(int i) {
    return static_cast<Category>(i);
}

class DressupFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        d().launch();
        goTo("Dressup_playarea");
    }

    Dressup_playarea* dp() { return screen<Dressup_playarea>(); }
    engine::Sprite* item(Category c, int n) { return dp()->panelItems().item(c, n); }
    engine::Sprite* marker(Category c, int k) { return dp()->panelItems().marker(c, k); }

    void tapNode(const engine::Node* node) { d().tap(centreOf(*node)); }

    // Taps c's button once the buttons are in, then waits out the input pause and the growth
    // of the items (1.3 s).
    void openCategory(Category c) {
        settleButtons();
        tapNode(dp()->categoryButton(c));
        ASSERT_TRUE(dp()->isOpen(c)) << nameOf(c);
        d().wait(1.4);
    }
    // The buttons finish sliding in 0.5 s after the build.
    void settleButtons() {
        if (d().time() < 0.6) {
            d().wait(0.6);
        }
    }
    // Taps an arrow that shows and waits out the page change (1 s).
    void tapArrow(const engine::Node* arrow) {
        const engine::Vec2 at = centreOf(*arrow);
        ASSERT_TRUE(at.x > 0 && at.x < 768 && at.y > 0 && at.y < 1024) << "arrow is away";
        d().tap(at);
        d().wait(1.1);
    }
    void nextPage() { tapArrow(dp()->sidePanel().nextArrow()); }
    void previousPage() { tapArrow(dp()->sidePanel().previousArrow()); }
    // Taps item n of c and waits out the celebration's input pause.
    void putOn(Category c, int n) {
        tapNode(item(c, n));
        d().wait(1.05);
    }
};

inline void expectAt(const engine::Node* node, engine::Vec2 design, const std::string& what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getPositionX(), design.x, 0.01f) << what;
    EXPECT_NEAR(node->getPositionY(), design.y, 0.01f) << what;
}

inline void expectScale(const engine::Node* node, float scale, const std::string& what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getScaleX(), scale, 1e-4f) << what;
    EXPECT_NEAR(node->getScaleY(), scale, 1e-4f) << what;
}

}  // namespace dressup_test
