// Linked into the suites that test the engine on its own: before any test runs, the engine gets
// what the game hands over at start-up, the design size and the placeholder manifest (both kept
// across resets).
#include <gtest/gtest.h>

#include "app/design_space.h"
#include "app/game_assets.h"
#include "engine/director.h"

namespace {

class PlaceholderPack : public ::testing::Environment {
public:
    void SetUp() override {
        engine::Director::getInstance()->setDesignSize(gs::kDesignSize);
        gs::installGameAssets();
    }
};

const ::testing::Environment* const kPack =
    ::testing::AddGlobalTestEnvironment(new PlaceholderPack);

}  // namespace
