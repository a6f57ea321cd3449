#pragma once
// The makeup scene in a fresh game process, with helpers that reach a category through the
// down panel's rows and check where nodes stand, in design points.
#include <gtest/gtest.h>

#include <string>

#include "engine/geometry.h"
#include "engine/node.h"
#include "makeup/makeup_catalogue.h"
#include "makeup/makeup_panels.h"
#include "makeup/makeup_screen_playarea.h"
#include "tests/screens/screen_fixture.h"

namespace makeup_test {

using makeup::Category;

inline const char* nameOf(Category c) {
    static constexpr const char* kNames[] = {"lens",    "hair",    "eye lash", "eye shadow", "lips",
                                             "blusher", "eyebrow", "earring",  "necklace"};
    return kNames[makeup::index(c)];
}

inline Category categoryAt(int i) {
    return static_cast<Category>(i);
}

// Row (1 to 3) of the down panel that holds c's button.
inline int rowOf(Category c) {
    // lens, hair, eye lash, eye shadow, lips, blusher, eyebrow, earring, necklace
    static constexpr int kRows[] = {1, 2, 1, 1, 2, 2, 3, 3, 3};
    return kRows[makeup::index(c)];
}

class MakeupFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        d().launch();
        goTo("Makeup_screen_playarea");
    }

    Makeup_screen_playarea* mk() { return screen<Makeup_screen_playarea>(); }

    void tapNode(const engine::Node* node) { d().tap(centreOf(*node)); }

    // Taps the row buttons until c's row shows, then c's button, and waits out the input pause
    // and the slides.
    void openCategory(Category c) {
        showRow(rowOf(c));
        tapNode(mk()->categoryButton(c));
        ASSERT_TRUE(mk()->isOpen(c)) << nameOf(c);
        settle();
    }
    void showRow(int row) {
        for (int guard = 0; mk()->tool_row() != row && guard < 4; ++guard) {
            tapNode(mk()->tool_row() < row ? mk()->rowNextButton() : mk()->rowBackButton());
        }
        ASSERT_EQ(mk()->tool_row(), row);
    }
    // Longer than every slide (0.8 s) and every input pause (0.8 s).
    void settle() { d().wait(0.9); }
    void nextPage() { tapArrow(mk()->nextArrow()); }
    void previousPage() { tapArrow(mk()->previousArrow()); }
    void tapArrow(const engine::Node* arrow) {
        const engine::Vec2 at = centreOf(*arrow);
        ASSERT_TRUE(at.x > 0 && at.x < 768 && at.y > 0 && at.y < 1024) << "arrow is away";
        d().tap(at);
        settle();
    }
    // A new process with a fresh scene.
    void again() {
        restart();
        d().launch();
        goTo("Makeup_screen_playarea");
    }
};

// Position of a node in design points (the design factors are 1 on the fixed window).
inline void expectAt(const engine::Node* node, engine::Vec2 design, const std::string& what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getPositionX(), design.x, 0.01f) << what;
    EXPECT_NEAR(node->getPositionY(), design.y, 0.01f) << what;
}

}  // namespace makeup_test
