// The rewarded-video callback: which keys it writes, when, and on which thread.
#include <atomic>
#include <thread>

#include "app/admob_helper.h"
#include "app_fixture.h"

namespace app_test {
namespace {

// Checks the path of a reward from the callback to the settings file. A test raises per-category
// flags in the game globals, then either posts the reward, which queues work that the next frame
// runs on the main thread, or applies it directly on its own thread. The recorder shows which keys
// were written, in which order and from which thread, and this log line counts how many rewards
// were applied. The flags must be up by the time the work runs, not when it is posted.
constexpr const char* kRewardLog = "get_free_item_video callRewardedVideo";

class RewardTest : public AppTest {
protected:
    // The store is opened after the base set-up, because the process reset there puts the engine
    // services back to their start.
    void SetUp() override {
        AppTest::SetUp();
        openStore();
    }

    // The game launched (first run done), with nothing recorded yet.
    void launchQuietly() {
        launch();
        // Launching leaves its own writes and log lines; dropping them lets a test compare the
        // whole record with its own expectation.
        recorder.clear();
        clearLogs();
    }

    // The writes of one reward that unlocks `keys`, in order.
    static std::vector<StoreOp> unlockWrites(const std::vector<std::string>& keys) {
        // Each key gets its own flush, so one key makes two operations and three keys make six.
        std::vector<StoreOp> ops;
        for (const std::string& key : keys) {
            ops.push_back(boolOp(key, true));
            ops.push_back(flushOp());
        }
        return ops;
    }
};

TEST_F(RewardTest, OneRewardUnlocksEveryCategoryTappedSinceStartUp) {
    gs::get_free_lens_video = 1;
    gs::get_free_tail_video = 1;
    gs::get_free_Braclate_video = 1;
    post_rewarded_unlocks();
    EXPECT_TRUE(recorder.store().empty()) << "the work waits for the main thread's next frame";
    frames(1);
    // The order is that of the unlock table, not that in which the flags were raised: tail was
    // raised before braclate but is written after it.
    EXPECT_EQ(recorder.store(), unlockWrites({"makeuplens", "braclate", "tail"}));
    EXPECT_EQ(logTexts(), std::vector<std::string>{kRewardLog});
    // Flags stay raised.
    EXPECT_EQ(gs::get_free_lens_video, 1);
    EXPECT_EQ(gs::get_free_tail_video, 1);
    auto* store = engine::SettingsStore::getInstance();
    EXPECT_TRUE(store->getBoolForKey("makeuplens", false));
    EXPECT_TRUE(store->getBoolForKey("tail", false));
    EXPECT_FALSE(store->getBoolForKey("dress", false));
}

TEST_F(RewardTest, AllSixteenFlagsAreTakenInTheirTableOrder) {
    for (const gs::Unlock& unlock : gs::kUnlocks) {
        *unlock.flag = 1;
    }
    // This direct call needs no frame, so the record can be checked at once.
    apply_rewarded_unlocks();
    EXPECT_EQ(
        recorder.store(),
        unlockWrites({"makeuplens", "makeuplash", "makeupeyebrow", "makeupshadow", "makeuphair",
                      "makeuplips", "makeupblush", "makeupearing", "makeupneckless", "dress",
                      "hair", "braclate", "prop", "earing", "neckless", "tail"}));
}

TEST_F(RewardTest, NoFlagWritesNoKeyOnlyTheLogLine) {
    post_rewarded_unlocks();
    frames(1);
    EXPECT_TRUE(recorder.store().empty());
    EXPECT_EQ(logTexts(), std::vector<std::string>{kRewardLog});
}

TEST_F(RewardTest, OnlyAFlagOfExactlyOneCounts) {
    gs::get_free_dress_video = 2;
    gs::get_free_hair_video = -1;
    gs::get_free_prop_video = 1;
    apply_rewarded_unlocks();
    EXPECT_EQ(recorder.store(), unlockWrites({"prop"}));
}

TEST_F(RewardTest, ASecondRewardWritesTheSameKeysAgain) {
    gs::get_free_lips_video = 1;
    post_rewarded_unlocks();
    frames(1);
    post_rewarded_unlocks();
    frames(1);
    // The flag is not lowered by the first reward, so the second finds it still at 1 and repeats
    // the write and flush.
    EXPECT_EQ(recorder.store(), unlockWrites({"makeuplips", "makeuplips"}));
    EXPECT_EQ(countLog(kRewardLog), 2u);
}

TEST_F(RewardTest, UnlocksSurviveARestart) {
    launchQuietly();
    gs::get_free_neckless_video = 1;
    post_rewarded_unlocks();
    frames(1);
    relaunch();
    // The relaunch clears the record before it opens the store, so this also shows that a second
    // launch on the same file writes nothing.
    EXPECT_TRUE(recorder.store().empty());
    EXPECT_TRUE(engine::SettingsStore::getInstance()->getBoolForKey("neckless", false));
    EXPECT_EQ(gs::get_free_neckless_video, 0) << "flags belong to one process";
}

TEST_F(RewardTest, RewardFromHostThreadsIsAppliedOnTheMainThreadAtTheNextFrame) {
    gs::get_free_shadow_video = 1;
    gs::get_free_earing_video = 1;
    constexpr int kThreads = 4;
    std::vector<std::thread> hosts;
    for (int i = 0; i < kThreads; ++i) {
        hosts.emplace_back([] { post_rewarded_unlocks(); });
    }
    for (std::thread& t : hosts) {
        t.join();
    }
    // Every callback has returned; nothing is written yet.
    EXPECT_TRUE(recorder.store().empty());
    EXPECT_EQ(countLog(kRewardLog), 0u);

    frames(1);
    const auto ops = recorder.store();
    std::vector<std::string> keys;
    for (int i = 0; i < kThreads; ++i) {
        keys.push_back("makeupshadow");
        keys.push_back("earing");
    }
    // The four posts are kept as separate jobs and not merged: 4 rewards of 2 keys with 2
    // operations each give 16 operations.
    EXPECT_EQ(ops, unlockWrites(keys));
    for (const StoreOp& op : ops) {
        EXPECT_EQ(op.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(countLog(kRewardLog), static_cast<size_t>(kThreads));
}

TEST_F(RewardTest, RewardsPostedWhileFramesRunAreAllAppliedOnTheMainThread) {
    constexpr int kRewards = 50;
    // Raised before the host starts: it may post every reward before the loop below runs once.
    gs::get_free_hair_video = 1;
    std::atomic<bool> done{false};
    std::thread host([&done] {
        for (int i = 0; i < kRewards; ++i) {
            post_rewarded_unlocks();
            std::this_thread::yield();
        }
        done = true;
    });
    // Meanwhile the main thread raises flags, as taps on locked items do.
    int frame = 0;
    while (!done) {
        gs::get_free_hair_video = 1;
        // The dress flag flips between 0 and 1 per frame, so the number of dress writes depends on
        // timing. That is why the size check below is a lower bound: hair alone gives 50 writes
        // and 50 flushes.
        gs::get_free_dress_video = frame++ % 2;
        frames(1);
    }
    host.join();
    // The host may post its last rewards after the loop's final frame has run, so one more frame
    // is needed to drain the queue.
    frames(1);
    EXPECT_EQ(countLog(kRewardLog), static_cast<size_t>(kRewards));
    const auto ops = recorder.store();
    EXPECT_GE(ops.size(), 2u * kRewards);
    for (const StoreOp& op : ops) {
        EXPECT_EQ(op.thread, std::this_thread::get_id());
    }
}

TEST_F(RewardTest, RewardDeliveredInTheBackgroundWaitsForTheFirstFrameBack) {
    launchQuietly();
    gs::get_free_blush_video = 1;
    engine::Application::getInstance()->applicationDidEnterBackground();
    std::thread host([] { post_rewarded_unlocks(); });
    host.join();
    // Frames stepped in the background do not run the queued work; it is kept, not dropped, until
    // the return to the foreground.
    frames(10);
    EXPECT_TRUE(recorder.store().empty());
    engine::Application::getInstance()->applicationWillEnterForeground();
    frames(1);
    EXPECT_EQ(recorder.store(), unlockWrites({"makeupblush"}));
}

}  // namespace
}  // namespace app_test
