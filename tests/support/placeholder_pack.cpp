// Linked into the suites that test the engine on its own: before any test runs, the asset pack
// gets the game's placeholder manifest, as the game hands it over at start-up. (The pack keeps
// it across resets.)
#include <gtest/gtest.h>

#include "app/game_assets.h"

namespace {

class PlaceholderPack : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(gs::installGameAssets()); }
};

const ::testing::Environment* const kPack =
    ::testing::AddGlobalTestEnvironment(new PlaceholderPack);

}  // namespace
