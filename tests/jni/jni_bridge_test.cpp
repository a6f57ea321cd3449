// The JNI bridge on a real VM with -Xcheck:jni: every bridge function reaches its Java method,
// missing and throwing methods leave nothing pending, foreign threads are attached and detached,
// and the host's reward callback from a Java thread is applied on the main thread.
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/admob_helper.h"
#include "app/game_state.h"
#include "engine/director.h"
#include "engine/jni/jni_bridge.h"
#include "engine/log.h"
#include "engine/observer.h"
#include "engine/settings_store.h"
#include "jvm.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_observer.h"

namespace jni_test {
namespace {

// One report of the bridge's call observer: what was asked of the host, and whether the bridge
// says it was reached.
struct HostCall {
    std::string method, signature;
    bool found;
};

// Ties each test to the one VM of the process. Java-side state outlives a test, so SetUp resets
// the Java counters and the native globals, records every host call, log line and store write, and
// TearDown checks that the test left no exception and no checked-JNI warning behind.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first test to get here starts the VM; later ones receive the same object, including
        // a failed start.
        Jvm& j = jvm();
        // A fatal failure in SetUp skips the test body but not TearDown, which is why TearDown has
        // to cope with a null env.
        ASSERT_NE(j.vm, nullptr) << "no Java VM: " << j.error;
        ASSERT_TRUE(j.error.empty()) << j.error;
        // The bridge is installed while the host class loads the native library, so a null cast
        // means that this step did not happen or that another kind of bridge is in place.
        ASSERT_NE(dynamic_cast<engine::JniBridge*>(engine::JavaBridge::get()), nullptr)
            << "JNI_OnLoad did not install the JNI bridge";
        ASSERT_EQ(engine::javaVM(), j.vm);
        engine::Director::reset();
        engine::SettingsStore::reset();
        gs::resetGlobals();
        store_.clear();
        // Registered after the resets above, so that nothing those do is recorded as a write of
        // the test.
        engine::setObserver(&store_);
        // The callback holds `this` and may run on a worker thread. The lock covers the second
        // point; the first is why TearDown must remove it before the fixture is destroyed.
        engine::JavaBridge::setCallObserver(
            [this](const std::string& method, const std::string& signature, bool found) {
                std::lock_guard<std::mutex> lock(mutex_);
                calls_.push_back({method, signature, found});
            });
        // These come last, so that neither Java calls nor VM warnings from the set-up count
        // against the test.
        resetCalls();
        clearVmOutput();
    }

    void TearDown() override {
        // Both observers refer to members of this fixture and must be gone before it is.
        engine::setObserver(nullptr);
        engine::JavaBridge::setCallObserver(nullptr);
        if (jvm().env == nullptr) {
            return;
        }
        EXPECT_FALSE(jvm().env->ExceptionCheck()) << "a Java exception was left pending";
        // Clearing after the check keeps one test's leftover exception from spoiling the next
        // test, which uses the same env.
        jvm().env->ExceptionClear();
        // Checked JNI reports misuse as warnings; any of them is a fault of the native side.
        const std::string out = vmOutput();
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << "checked JNI:\n" << out;
    }

    // Returns a copy taken under the lock, so the caller can go through it while other threads
    // still report calls.
    std::vector<HostCall> calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<std::string> logs() const { return log_.texts(); }
    // Empties the calls and the log lines only; store_ keeps its writes.
    void clearRecords() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
        log_.clear();
    }
    static engine::JniBridge* bridge() {
        return dynamic_cast<engine::JniBridge*>(engine::JavaBridge::get());
    }

    test_support::RecordingObserver store_{false};

private:
    std::mutex mutex_;
    std::vector<HostCall> calls_;
    test_support::LogCapture log_;
};

// One expectation per bridge function. javaCalls and found are separate because they can disagree:
// game_desc runs once in Java but throws, so it counts 1 and is still reported as not found.
struct BridgeRow {
    const char* function;
    std::function<void()> call;
    // The Java name asked for, which often differs from the function's own: viewBoard asks for
    // showLeaderBoard, and LeaderBoard asks for viewBoard.
    const char* method;
    const char* signature;
    int javaCalls;    // times the Java method ran
    bool found;       // what the bridge reports
    const char* log;  // the function's line, or null
};

// Every bridge function; the host class lacks three methods, has one under another signature
// and one that throws.
const std::vector<BridgeRow>& rows() {
    // Lambdas wrap the functions that take arguments or whose result is checked. Of these rows
    // only submitScore has a signature with a parameter, "(J)V"; the strings and the step count
    // given to the achievement and leaderboard functions do not reach Java.
    static const std::vector<BridgeRow> all = {
        {"hint_rewarded", &AdmobHelper::hint_rewarded, "callRewardedVideo", "()V", 1, true,
         "Android callRewardedVideo"},
        {"getScale_View", &AdmobHelper::getScale_View, "getScaleLevel", "()F", 1, true,
         "Get Scale Height 1.000000"},
        {"showAdFullScreen", &AdmobHelper::showAdFullScreen, "showFullAd", "()V", 1, true,
         "Android full screen called"},
        {"showVideo", &AdmobHelper::showVideo, "displayVideoAds", "()V", 1, true, "showVideo"},
        {"moreGames", &AdmobHelper::moreGames, "moreGames", "()V", 1, true, nullptr},
        {"shareApp", &AdmobHelper::shareApp, "shareApp", "()V", 1, true, nullptr},
        {"rateUs", &AdmobHelper::rateUs, "rateUs", "()V", 0, false, nullptr},
        {"exitDialog", &AdmobHelper::exitDialog, "extiDialog", "()V", 1, true, nullptr},
        {"AppLovin_FullAd", &AdmobHelper::AppLovin_FullAd, "AppLovin_FullAd", "()V", 0, false,
         "AppLovin_FullAd CALLED"},
        {"showAd", &AdmobHelper::showAd, "showAd", "()V", 1, true, nullptr},
        {"hideAd", &AdmobHelper::hideAd, "hideAd", "()V", 0, false, nullptr},
        {"Prealod_fullad", &AdmobHelper::Prealod_fullad, "Prealod_fullad", "()V", 1, true, nullptr},
        {"game_desc", &AdmobHelper::game_desc, "game_desc", "()V", 1, false, nullptr},
        {"playphone_showLederBoard", &AdmobHelper::playphone_showLederBoard,
         "playphone_showLederBoard", "()V", 1, true, nullptr},
        {"playphone_submitscore", &AdmobHelper::playphone_submitscore, "playphone_submitscore",
         "()V", 1, true, nullptr},
        {"SHOW_CHARTBOOST_FULLSCREEN", &AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN,
         "showChartboost_FULLAD", "()V", 1, true, "CHARTBOOST FULLAD CALLED"},
        {"SHOW_SHARTBOOST_MOREAPP", &AdmobHelper::SHOW_SHARTBOOST_MOREAPP, "showChartboost_MOREAPP",
         "()V", 1, true, "CHARTBOOST MOREAPP CALLED"},
        {"SHOW_SHARTBOOST_VIDEO_ADD", &AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD,
         "showChartboost_MOREAPP", "()V", 1, true, "CHARTBOOST VIDEO_ADD CALLED"},
        {"SHOW_SHARTBOOST_REWARDED_VIDEO", &AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO,
         "showChartboost_VIDEOADD", "()V", 1, true, "CHARTBOOST REWARDED_VIDEO CALLED"},
        {"SHOW_ADCOLONY_REWARDED_VIDEO", &AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO,
         "Adcolony_V4V_Video", "()V", 1, true, "ADCOLONY REWARDED_VIDEO CALLED"},
        {"APPNEXT_VIDEO_AD", &AdmobHelper::APPNEXT_VIDEO_AD, "APPNEXT_VIDEO_AD", "()V", 1, true,
         "APPNEXT_VIDEO_AD CALLED"},
        {"LeaderBoard", &AdmobHelper::LeaderBoard, "viewBoard", "()V", 1, true,
         "LeaderBoard CALLED"},
        {"viewBoard", &AdmobHelper::viewBoard, "showLeaderBoard", "()V", 1, true,
         "showLeaderBoard"},
        {"shareTwitter", &AdmobHelper::shareTwitter, "shareTwitter", "()V", 0, false,
         "shareTwitter"},
        {"ShareFb", &AdmobHelper::ShareFb, "shareFb", "()V", 1, true, "ShareFb"},
        {"isSignedIn", [] { EXPECT_FALSE(AdmobHelper::isSignedIn()); }, "isSignedIn", "()V", 1,
         true, "isSignedIn"},
        {"signIn", &AdmobHelper::signIn, "gameServicesSignIn", "()V", 1, true,
         "signIn leaderboard"},
        {"signOut", &AdmobHelper::signOut, "gameServicesSignOut", "()V", 1, true,
         "gameServicesSignOut leaderboard"},
        {"submitScore", [] { AdmobHelper::submitScore(5000000000LL); }, "Submit_Score", "(J)V", 1,
         true, "Submit_Score leaderboard"},
        {"unlockAchievement", [] { AdmobHelper::unlockAchievement("spa"); }, "unlockAchievement",
         "()V", 1, true, "unlockAchievement leaderboard"},
        {"incrementAchievement", [] { AdmobHelper::incrementAchievement("spa", 2); },
         "incrementAchievement", "()V", 1, true, "incrementAchievement leaderboard"},
        {"showAchievements", &AdmobHelper::showAchievements, "showAchievements", "()V", 1, true,
         "showAchievements leaderboard"},
        {"showLeaderboards", &AdmobHelper::showLeaderboards, "showLeaderBoard", "()V", 1, true,
         "showLeaderBoard leaderboard"},
        {"showLeaderboard", [] { AdmobHelper::showLeaderboard("weekly"); }, "showLeaderboard",
         "()V", 1, true, "showLeaderboard leaderboard"},
    };
    return all;
}

TEST_F(JniBridgeTest, EveryBridgeFunctionReachesItsJavaMethodOrIsSkippedQuietly) {
    for (const BridgeRow& row : rows()) {
        SCOPED_TRACE(row.function);
        // Both sides are cleared for each row: the Java counters here and the native records next.
        // Several rows share a Java method, such as showChartboost_MOREAPP, and would otherwise
        // add up.
        resetCalls();
        clearRecords();
        row.call();
        EXPECT_FALSE(jvm().env->ExceptionCheck()) << "exception left pending";
        EXPECT_EQ(callCount(row.method), row.javaCalls);

        const auto made = calls();
        // Exactly one report is due even when the Java method is missing. The check is fatal
        // because made[0] is read next.
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].method, row.method);
        EXPECT_EQ(made[0].signature, row.signature);
        EXPECT_EQ(made[0].found, row.found);

        const auto lines = logs();
        if (row.log == nullptr) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            // The whole list is compared, so an additional line, for instance one about a missing
            // method, fails the row.
            EXPECT_EQ(lines, std::vector<std::string>{row.log});
        }
    }
}

TEST_F(JniBridgeTest, BannerStateChangesOnlyWhenTheHostWasReached) {
    AdmobHelper::hideAd();  // the host class has no hideAd
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    // Set by hand because hideAd cannot clear the flag with this host; showAd, which the host does
    // have, must then set it again.
    AdmobHelper::isAdShowing = false;
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

TEST_F(JniBridgeTest, ScaleLevelAnswerEndsUpInTheGame) {
    setScaleLevel(0.9f);
    AdmobHelper::getScale_View();
    // Exact equality holds because the value stays a 32-bit float all the way through Java and
    // back.
    EXPECT_EQ(gs::scale_view, 0.9f);
    EXPECT_EQ(logs(), std::vector<std::string>{"Get Scale Height 0.900000"});
    // The VM outlives this test, and the getScale_View row expects the answer 1.000000.
    setScaleLevel(1.0f);
}

TEST_F(JniBridgeTest, SubmitScorePassesItsLong) {
    // 5000000000 does not fit in 32 bits and would arrive as 705032704 if cut down to them. -7
    // checks the sign, and INT64_MAX would not survive a detour through a double.
    for (const int64_t score : {int64_t{5000000000LL}, int64_t{-7}, INT64_MAX}) {
        AdmobHelper::submitScore(score);
        EXPECT_EQ(lastScore(), score);
    }
}

// Most JNI calls are not allowed while an exception is pending, so the bridge has to clear the one
// game_desc throws before anything else can run. The second call shows that it did.
TEST_F(JniBridgeTest, AThrowingMethodIsDescribedAndClearedAndTheNextCallWorks) {
    AdmobHelper::game_desc();
    EXPECT_FALSE(jvm().env->ExceptionCheck());
    EXPECT_EQ(callCount("game_desc"), 1);
    AdmobHelper::showVideo();
    EXPECT_EQ(callCount("displayVideoAds"), 1);
}

TEST_F(JniBridgeTest, CallsThatCannotBeMadeSafelyAreRefused) {
    engine::JniBridge* b = bridge();
    ASSERT_NE(b, nullptr);
    const std::string host = AdmobHelper::kHostClassPath;
    // A marker no refused call may overwrite: a call that returns false must leave the output
    // argument alone.
    float answer = -1.0f;
    struct Refused {
        const char* what;
        std::function<bool()> call;
    };
    // Each case fails for its own reason: no such class, no such method, a return type that does
    // not fit the kind of call, or an unusable name. The name with a NUL is built with its length
    // of 8, because without it the string would end at the NUL and be the valid "showAd".
    const Refused cases[] = {
        {"unknown class", [&] { return b->callStatic("org/vellumire/NoSuchClass", "x", "()V"); }},
        {"method of another class",
         [&] { return b->callStaticFloat("java/lang/Object", "getScaleLevel", "()F", &answer); }},
        // Calling a float method as a void one (or the other way) would corrupt the call.
        {"float method as void", [&] { return b->callStatic(host, "getScaleLevel", "()F"); }},
        {"void method as float",
         [&] { return b->callStaticFloat(host, "showFullAd", "()V", &answer); }},
        {"long signature elsewhere", [&] { return b->callStaticLong(host, "showAd", "()V", 1); }},
        {"name with a NUL",
         [&] { return b->callStatic(host, std::string("showAd\0x", 8), "()V"); }},
        {"empty class path", [&] { return b->callStatic("", "showAd", "()V"); }},
    };
    for (const Refused& r : cases) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(r.call());
        EXPECT_FALSE(jvm().env->ExceptionCheck());
    }
    EXPECT_EQ(answer, -1.0f);
    // The false result alone does not prove that Java was left alone, since a method that runs and
    // throws is reported in the same way. The zero counters do.
    EXPECT_EQ(callCount("getScaleLevel"), 0);
    EXPECT_EQ(callCount("showFullAd"), 0);
    EXPECT_EQ(callCount("showAd"), 0);
}

// The bridge may be entered while its caller has an exception in flight. It must then neither call
// Java nor clear an exception it did not cause.
TEST_F(JniBridgeTest, ACallWhileAJavaExceptionIsPendingIsSkippedAndLeavesItPending) {
    JNIEnv* env = jvm().env;
    jclass error = env->FindClass("java/lang/IllegalStateException");
    ASSERT_NE(error, nullptr);
    ASSERT_EQ(env->ThrowNew(error, "pending before the call"), 0);
    AdmobHelper::showVideo();
    EXPECT_TRUE(env->ExceptionCheck()) << "someone else's exception was cleared";
    // The exception has to go before callCount(), which makes JNI calls of its own that are not
    // allowed while it is pending.
    env->ExceptionClear();
    env->DeleteLocalRef(error);
    EXPECT_EQ(callCount("displayVideoAds"), 0);
    const auto made = calls();
    ASSERT_EQ(made.size(), 1u);
    // A skipped call is still reported to the observer, marked as not found.
    EXPECT_FALSE(made[0].found);
}

TEST_F(JniBridgeTest, ANativeThreadIsAttachedForTheCallAndDetachedWhenItEnds) {
    // Two calls on one thread, so the second one also runs after the first has dealt with the
    // attachment.
    std::thread worker([] {
        AdmobHelper::showVideo();
        AdmobHelper::moreGames();
    });
    // The join must come first: detaching is expected when the thread ends, and the counters below
    // are read through the env of the test's own thread.
    worker.join();
    EXPECT_EQ(callCount("displayVideoAds"), 1);
    EXPECT_EQ(callCount("moreGames"), 1);
    EXPECT_EQ(lastCallerName(), "vellumire-native");
    EXPECT_FALSE(lastCallerAlive()) << "the attached thread was not detached";

    // The VM's own threads are used as they are.
    AdmobHelper::moreGames();
    // "main" is the thread that created the VM. A call from it must keep its identity instead of
    // being attached again under the bridge's name.
    EXPECT_EQ(lastCallerName(), "main");
}

TEST_F(JniBridgeTest, RewardFromAJavaThreadIsAppliedOnTheMainThreadAtTheNextFrame) {
    // Both rewards are marked as awaited, so a single callback has to grant two items.
    gs::get_free_lens_video = 1;
    gs::get_free_tail_video = 1;
    EXPECT_TRUE(rewardFromOtherThread()) << "the callback did not run on another Java thread";
    // The callback must only leave work for the main thread. A write or a log line already here
    // would mean that it acted on the Java thread.
    EXPECT_TRUE(store_.store().empty()) << "keys written before the callback returned";
    EXPECT_TRUE(logs().empty());

    // One frame is enough to run the work that was handed over.
    engine::Director::getInstance()->step(1.0 / 60);
    const std::vector<test_support::StoreOp> writes = store_.store();
    // The order is part of the check: the lens key before the tail key, each followed by its own
    // flush.
    EXPECT_EQ(writes, (std::vector<test_support::StoreOp>{
                          test_support::boolOp("makeuplens", true), test_support::flushOp(),
                          test_support::boolOp("tail", true), test_support::flushOp()}));
    for (const test_support::StoreOp& write : writes) {
        // Each write, flushes included, must carry the id of the thread that called step().
        EXPECT_EQ(write.thread, std::this_thread::get_id());
    }
    // The default is false, so true can only come from a stored value.
    EXPECT_TRUE(engine::SettingsStore::getInstance()->getBoolForKey("tail", false));
    EXPECT_EQ(logs(), std::vector<std::string>{"get_free_item_video callRewardedVideo"});
}

}  // namespace
}  // namespace jni_test
