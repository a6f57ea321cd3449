// Choosing items in the dress-up scene: free items go on with a sound, a pulse and the
// celebration; locked items ask for a rewarded video and raise only their category's flag; a
// reward unlocks the category on the next frame; the celebration's pick and its particle.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/celebration.h"
#include "app/game_state.h"
#include "app/panel_items.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "tests/dressup/dressup_fixture.h"

namespace dressup_test {
namespace {

class DressupItemsTest : public DressupFixture {
protected:
    bool inputOn() const {
        return engine::Director::getInstance()->getEventDispatcher()->isEnabled();
    }
    static int32_t flagOf(Category c) { return *dressup::row(c).unlockFlag; }
};

class FreeItemTest : public DressupItemsTest, public ::testing::WithParamInterface<int> {};

// Every category: item 3 of page 1 and, once unlocked, item 8 of page 2.
TEST_P(FreeItemTest, PutsTheItemOnWithSoundPulseAndCelebration) {
    const Category c = categoryAt(GetParam());
    const dressup::CategoryRow& row = dressup::row(c);
    engine::Sprite* use = dp()->useSprite(c);
    const engine::Size size = use->getContentSize();
    openCategory(c);

    const size_t from = mark();
    d().touchDown(0, centreOf(*item(c, 3)));
    EXPECT_EQ(use->getImage(), panel_items::itemImage(row.usePattern, 3));
    EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
    EXPECT_EQ(countLog("Main sidepanel_hair", from), c == Category::Hair ? 1 : 0);
    EXPECT_FALSE(inputOn());  // the celebration's pause
    d().touchUp(0, centreOf(*item(c, 3)));
    // Position, scale and size stay; only the image changed.
    expectAt(use, row.usePosition, nameOf(c));
    expectScale(use, 1, nameOf(c));
    EXPECT_EQ(use->getContentSize(), size);
    EXPECT_TRUE(use->isVisible());

    // The celebration at the use sprite's position cut to whole numbers, at draw order 25.
    const engine::ParticleSystem* particle = dp()->celebration().lastParticle();
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getPosition(),
              engine::Vec2(static_cast<float>(static_cast<int>(row.usePosition.x)),
                           static_cast<float>(static_cast<int>(row.usePosition.y))));
    EXPECT_EQ(dp()->celebration_point(), particle->getPosition());
    EXPECT_EQ(particle->getLocalZOrder(), 25);
    EXPECT_EQ(particle->getParent(), dp());

    // The pulse ends at the final scale times m, the neighbours keep their page scale.
    d().wait(0.45);
    expectScale(item(c, 3), row.pulse.final, "tapped item");
    expectScale(item(c, 2), row.pageScaleOnOpen, "neighbour");
    d().wait(0.6);
    EXPECT_TRUE(inputOn());

    // Page 2 once the category is unlocked.
    engine::SettingsStore::getInstance()->setBoolForKey(row.savedKey, true);
    nextPage();
    putOn(c, 8);
    EXPECT_EQ(use->getImage(), panel_items::itemImage(row.usePattern, 8));
    EXPECT_EQ(use->getContentSize(), size);
}

INSTANTIATE_TEST_SUITE_P(Dressup, FreeItemTest, ::testing::Range(0, dressup::kCategoryCount),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(nameOf(categoryAt(p.param)));
                         });

TEST_F(DressupItemsTest, PulseEndsAtSixTenthsOfMWhileNeighboursShowSevenTenths) {
    openCategory(Category::Necklace);
    putOn(Category::Necklace, 1);
    putOn(Category::Necklace, 4);
    for (int n : {1, 4}) {
        expectScale(item(Category::Necklace, n), 0.6f, "tapped " + std::to_string(n));
    }
    for (int n : {2, 3, 5}) {
        expectScale(item(Category::Necklace, n), 0.7f, "untouched " + std::to_string(n));
    }
}

TEST_F(DressupItemsTest, ASecondTapWithinTheCelebrationIsIgnored) {
    openCategory(Category::Dress);
    const size_t from = mark();
    tapNode(item(Category::Dress, 2));
    d().wait(0.5);
    tapNode(item(Category::Dress, 4));
    EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
    EXPECT_EQ(dp()->useSprite(Category::Dress)->getImage(), "Top 2_Use.png");
    d().wait(0.6);
    tapNode(item(Category::Dress, 2));  // the same item again goes on again
    EXPECT_EQ(countEffect("texture_change.mp3", from), 2);
}

TEST_F(DressupItemsTest, LockedItemAsksForAVideoAndRaisesOnlyItsFlag) {
    openCategory(Category::Bracelet);
    nextPage();
    const size_t from = mark();
    tapNode(item(Category::Bracelet, 6));
    EXPECT_EQ(countLog("videos6", from), 1);
    EXPECT_EQ(countHost("callRewardedVideo", from), 1);
    EXPECT_EQ(countEffect("texture_change.mp3", from), 0);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(dp()->useSprite(Category::Bracelet)->getImage(), "Braclate 1_Use.png");
    for (int i = 0; i < dressup::kCategoryCount; ++i) {
        EXPECT_EQ(flagOf(categoryAt(i)), categoryAt(i) == Category::Bracelet ? 1 : 0)
            << nameOf(categoryAt(i));
    }
    EXPECT_EQ(gs::get_free_lens_video, 0);
    // The celebration point was set all the same: the bracelet's use sprite.
    EXPECT_EQ(dp()->celebration_point(), engine::Vec2(272, 526));
    // Again: another video.
    tapNode(item(Category::Bracelet, 9));
    EXPECT_EQ(countLog("videos9", from), 1);
    EXPECT_EQ(countHost("callRewardedVideo", from), 2);
    // Items 1 to 5 of a locked category go on as usual.
    previousPage();
    putOn(Category::Bracelet, 5);
    EXPECT_EQ(dp()->useSprite(Category::Bracelet)->getImage(), "Braclate 5_Use.png");
}

// The reward arrives from the host's thread while the panel slides; the saved key is written,
// on the next frame the markers leave and item 6 goes on.
TEST_F(DressupItemsTest, RewardWritesTheKeyAndTheNextFrameUnlocksThePage) {
    openCategory(Category::Tail);
    nextPage();
    tapNode(item(Category::Tail, 6));
    ASSERT_EQ(gs::get_free_tail_video, 1);
    tapNode(dp()->sidePanel().previousArrow());  // sliding while the reward comes
    d().reward(true);
    EXPECT_FALSE(engine::SettingsStore::getInstance()->getBoolForKey("tail"));  // posted
    d().frames(1);
    EXPECT_TRUE(engine::SettingsStore::getInstance()->getBoolForKey("tail"));
    EXPECT_FALSE(engine::SettingsStore::getInstance()->getBoolForKey("prop"));
    d().frames(1);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(marker(Category::Tail, k)->getPosition(), panel_items::kUnlockedMarkerPoint);
        EXPECT_NE(marker(Category::Bracelet, k)->getPosition(), panel_items::kUnlockedMarkerPoint);
    }
    d().wait(1.1);
    nextPage();
    putOn(Category::Tail, 6);
    EXPECT_EQ(dp()->useSprite(Category::Tail)->getImage(), "Tail 6_Use.png");
    // The celebration of a tail shows at (438, 310).
    EXPECT_EQ(dp()->celebration_point(), engine::Vec2(438, 310));
    // The flag stays raised, and the markers stay away on every frame.
    EXPECT_EQ(gs::get_free_tail_video, 1);
    marker(Category::Tail, 2)->setPosition(715, 650);
    d().frames(1);
    EXPECT_EQ(marker(Category::Tail, 2)->getPosition(), panel_items::kUnlockedMarkerPoint);
}

// A reward with no flag raised unlocks nothing.
TEST_F(DressupItemsTest, RewardWithNoFlagRaisedUnlocksNothing) {
    openCategory(Category::Hair);
    nextPage();
    d().reward(false);
    d().frames(2);
    for (const dressup::CategoryRow& row : dressup::kCatalogue) {
        EXPECT_FALSE(engine::SettingsStore::getInstance()->getBoolForKey(row.savedKey));
    }
    const size_t from = mark();
    tapNode(item(Category::Hair, 7));
    EXPECT_EQ(countLog("videos7", from), 1);
    EXPECT_EQ(dp()->useSprite(Category::Hair)->getImage(), "DressupHair 1_Use.png");
}

// The pick follows r mod 3 for a known sequence of random numbers.
TEST_F(DressupItemsTest, CelebrationPickFollowsRandomModThree) {
    openCategory(Category::Earring);
    constexpr uint32_t kSeed = 4242;
    engine::seedRandom(kSeed);
    std::vector<uint32_t> numbers;
    for (int i = 0; i < 6; ++i) {
        numbers.push_back(engine::random32());
    }
    engine::seedRandom(kSeed);
    const size_t from = mark();
    std::array<int, 3> seen{};
    for (uint32_t r : numbers) {
        dp()->finel_particle(0.1f);  // between frames: no bubble draws a number meanwhile
        const int k = static_cast<int>(r % 3u);
        EXPECT_EQ(dp()->celebration().lastPick(), k) << r;
        const CelebrationPair& pair = kCelebrationPairs[static_cast<size_t>(k)];
        ASSERT_NE(dp()->celebration().lastParticle(), nullptr);
        EXPECT_EQ(dp()->celebration().lastParticle()->getDefinitionFile(), pair.particle);
        ++seen[static_cast<size_t>(k)];
    }
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(countLog(kCelebrationPairs[k].log, from), seen[k]);
        EXPECT_EQ(countEffect(kCelebrationPairs[k].sound, from), seen[k]);
    }
}

// Real art whose particle definitions cannot be read: no particle, but the sound, the log line
// and the input pause all the same.
// Celebration particles are short bursts: each ends and leaves the scene, so put-ons without end
// leave no pile of particle nodes; the scene keeps the latest one.
TEST_F(DressupItemsTest, CelebrationParticlesEndAndLeaveButTheLatestStays) {
    const auto celebrationParticles = [this] {
        int n = 0;
        for (const CelebrationPair& pair : kCelebrationPairs) {
            n += particlesOf(dp(), pair.particle);
        }
        return n;
    };
    openCategory(Category::Necklace);
    for (int i = 0; i < 12; ++i) {
        putOn(Category::Necklace, 1 + i % 5);
        ASSERT_NE(dp()->celebration().lastParticle(), nullptr);
        // Each burst lasts at most 2 s and celebrations come at most once a second.
        ASSERT_LE(celebrationParticles(), 3) << "put-on " << i + 1;
    }
    d().wait(3);
    EXPECT_EQ(celebrationParticles(), 1);
    const engine::ParticleSystem* last = dp()->celebration().lastParticle();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getParent(), dp());
    EXPECT_TRUE(last->isFinished());
}

TEST_F(DressupItemsTest, UnloadableParticleDefinitionAddsNoParticle) {
    const std::filesystem::path art = std::filesystem::path(storePath()).parent_path() / "art";
    std::filesystem::create_directories(art);
    for (const CelebrationPair& pair : kCelebrationPairs) {
        std::ofstream(art / pair.particle) << "<plist><dict><key>duration";
    }
    std::string error;
    ASSERT_TRUE(engine::AssetPack::getInstance()->setOverrideFolder(art.string(), &error)) << error;
    openCategory(Category::Prop);
    const int particles = countChildren<engine::ParticleSystem>(dp());
    const size_t from = mark();
    tapNode(item(Category::Prop, 2));
    EXPECT_EQ(dp()->celebration().lastParticle(), nullptr);
    EXPECT_EQ(countChildren<engine::ParticleSystem>(dp()), particles);
    const int k = dp()->celebration().lastPick();
    ASSERT_GE(k, 0);
    EXPECT_EQ(countLog(kCelebrationPairs[static_cast<size_t>(k)].log, from), 1);
    EXPECT_EQ(countEffect(kCelebrationPairs[static_cast<size_t>(k)].sound, from), 1);
    EXPECT_FALSE(inputOn());
    d().wait(1.05);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(dp()->useSprite(Category::Prop)->getImage(), "Prop 2_Use.png");
}

// A tap that pops a bubble over a panel item also puts the item on.
TEST_F(DressupItemsTest, ABubbleOverAnItemPopsAndTheItemGoesOn) {
    openCategory(Category::Dress);
    const engine::Vec2 at = centreOf(*item(Category::Dress, 4));
    const int n = dp()->bubbles().count();
    dp()->bubbles().bubble(n)->setPosition(at);
    const size_t from = mark();
    d().tap(at);
    EXPECT_GE(countEffect("Bubble_pop.mp3", from), 1);
    EXPECT_EQ(countEffect("texture_change.mp3", from), 1);
    EXPECT_EQ(dp()->useSprite(Category::Dress)->getImage(), "Top 4_Use.png");
}

// During the celebration's pause a tap reaches nothing, bubbles included.
TEST_F(DressupItemsTest, DuringTheCelebrationTapsPopNoBubble) {
    openCategory(Category::Hair);
    tapNode(item(Category::Hair, 2));
    const int n = dp()->bubbles().count();
    const engine::Vec2 at(300, 500);
    dp()->bubbles().bubble(n)->setPosition(at);
    const size_t from = mark();
    d().tap(at);
    EXPECT_EQ(countEffect("Bubble_pop.mp3", from), 0);
    EXPECT_EQ(countLog("bubble fuitu", from), 0);
    d().wait(1);
    dp()->bubbles().bubble(n)->setPosition(at);
    d().tap(at);
    EXPECT_GE(countLog("bubble fuitu", from), 1);
}

}  // namespace
}  // namespace dressup_test
