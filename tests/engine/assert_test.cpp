// The engine's asserts stop the program at the caller's likely mistakes (builds with asserts on:
// the default, Debug and sanitizer presets), each with its message.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/action_blocks.h"
#include "engine/action_manager.h"
#include "engine/action_tree.h"
#include "engine/actions.h"
#include "engine/invariant.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

namespace act = engine::act;
using engine::ActionPtr;

// A combinator written with one of its linked things wrong: its tree constructor takes an array
// of four doubles from the block that its bytesFor does not count.
class Overgrown final : public engine::Action {
public:
    explicit Overgrown(engine::ActionTree& out) : extra_(out.array<double>(4)) {}
    static size_t bytesFor() { return engine::action_blocks::roundUp(sizeof(Overgrown)); }
    double duration() const override { return 0; }
    void start(engine::Node* target) override { restart(target); }
    void update(double) override {}
    bool advance(double) override { return true; }
    ActionPtr clone() const override { return engine::layOut<Overgrown>(bytesFor()); }

private:
    size_t treeBytes() const override { return bytesFor(); }
    Action* moveInto(engine::ActionTree& out) override { return out.make<Overgrown>(out); }
    std::span<double> extra_;
};

class AssertTest : public EngineTest {
public:
    // For the cases below.
    void step(int n) { frames(n); }
    using EngineTest::director;

protected:
    void SetUp() override {
        EngineTest::SetUp();
#ifdef NDEBUG
        GTEST_SKIP() << "asserts are compiled out in this build";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

struct DeathCase {
    const char* name;
    // Sets up the mistake in a running engine and makes it.
    std::function<void(AssertTest&, engine::Layer*)> mistake;
    const char* message;
};

const DeathCase kDeathCases[] = {
    // The engine has lent the move's stretch to its list after the first frame: a start by hand
    // would be undone by the list's next steps.
    {"restart_of_a_running_action",
     [](AssertTest& t, engine::Layer* layer) {
         engine::Sprite* s = layer->add(engine::Sprite::create("bubble.png"));
         engine::Action* move = s->runAction(act::moveTo(1, {100, 0}));
         t.step(2);
         move->start(s);
     },
     "started by the engine alone"},
    {"restart_of_a_running_sequence",
     [](AssertTest& t, engine::Layer* layer) {
         engine::Sprite* s = layer->add(engine::Sprite::create("bubble.png"));
         engine::Action* pulse =
             s->runAction(act::repeatForever(act::seq(act::scaleTo(0.5, 2), act::scaleTo(0.5, 1))));
         t.step(3);
         pulse->start(s);
     },
     "started by the engine alone"},
    {"combinator_outgrowing_its_layout",
     [](AssertTest&, engine::Layer*) {
         static_cast<void>(engine::layOut<Overgrown>(Overgrown::bytesFor()));
     },
     "outgrew its own layout"},
    {"action_manager_stepped_back_in_time",
     [](AssertTest& t, engine::Layer* layer) {
         layer->runAction(act::delay(1));
         t.director()->getActionManager()->update(-kFrame, 5);
     },
     "no negative time"},
    {"scheduler_stepped_back_in_time",
     [](AssertTest& t, engine::Layer*) {
         engine::Scheduler* timers = t.director()->getScheduler();
         timers->update(10.0, 1000);
         timers->update(9.0, 1001);
     },
     "never earlier"},
    {"erasing_an_entry_that_is_not_there",
     [](AssertTest&, engine::Layer*) {
         std::vector<int> list{1, 2, 3};
         static_cast<void>(engine::eraseExpected(list, 4));
     },
     "not there"},
};

TEST_F(AssertTest, CallerMistakesStopTheProgram) {
    for (const DeathCase& c : kDeathCases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                engine::Layer* layer = runLayer();
                c.mistake(*this, layer);
            },
            c.message);
    }
}

// The same steps made the engine's way stop nothing: the cases above die of the mistake, not of
// their set-up.
TEST_F(AssertTest, TheSetUpsAloneRunOn) {
    engine::Layer* layer = runLayer();
    engine::Sprite* s = layer->add(engine::Sprite::create("bubble.png"));
    s->runAction(act::moveTo(1, {100, 0}));
    s->runAction(act::repeatForever(act::seq(act::scaleTo(0.5, 2), act::scaleTo(0.5, 1))));
    step(70);
    EXPECT_FLOAT_EQ(s->getPositionX(), 100);
    std::vector<int> list{1, 2, 3};
    EXPECT_TRUE(engine::eraseExpected(list, 2));
    EXPECT_EQ(list, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace enginetest
