// Every bridge function against the in-process host: method, signature, log line, and what a
// missing method changes.
#include <cmath>
#include <functional>
#include <limits>

#include "app/admob_helper.h"
#include "app_fixture.h"

namespace app_test {
namespace {

// One expected bridge call. The function text only labels failures; method, signature and log are
// compared exactly, so a changed spelling on either side fails the test.
struct BridgeRow {
    const char* function;
    std::function<void()> call;
    const char* method;
    const char* signature;
    const char* log;  // null: the function writes no line
};

// Built once, on the first call, and shared by both parameter runs. Host method names need not
// follow the function names: signIn reaches gameServicesSignIn. The signatures are JNI
// descriptors, where "()V" takes nothing and returns nothing and the J in "(J)V" is a 64-bit long.
// The isSignedIn row checks its result inside the lambda, so false is expected whether or not the
// method is there.
const std::vector<BridgeRow>& bridgeRows() {
    static const std::vector<BridgeRow> rows = {
        {"hint_rewarded", [] { AdmobHelper::hint_rewarded(); }, "callRewardedVideo", "()V",
         "Android callRewardedVideo"},
        {"showAdFullScreen", [] { AdmobHelper::showAdFullScreen(); }, "showFullAd", "()V",
         "Android full screen called"},
        {"showVideo", [] { AdmobHelper::showVideo(); }, "displayVideoAds", "()V", "showVideo"},
        {"moreGames", [] { AdmobHelper::moreGames(); }, "moreGames", "()V", nullptr},
        {"shareApp", [] { AdmobHelper::shareApp(); }, "shareApp", "()V", nullptr},
        {"rateUs", [] { AdmobHelper::rateUs(); }, "rateUs", "()V", nullptr},
        {"exitDialog", [] { AdmobHelper::exitDialog(); }, "extiDialog", "()V", nullptr},
        {"AppLovin_FullAd", [] { AdmobHelper::AppLovin_FullAd(); }, "AppLovin_FullAd", "()V",
         "AppLovin_FullAd CALLED"},
        {"showAd", [] { AdmobHelper::showAd(); }, "showAd", "()V", nullptr},
        {"hideAd", [] { AdmobHelper::hideAd(); }, "hideAd", "()V", nullptr},
        {"Prealod_fullad", [] { AdmobHelper::Prealod_fullad(); }, "Prealod_fullad", "()V", nullptr},
        {"game_desc", [] { AdmobHelper::game_desc(); }, "game_desc", "()V", nullptr},
        {"playphone_showLederBoard", [] { AdmobHelper::playphone_showLederBoard(); },
         "playphone_showLederBoard", "()V", nullptr},
        {"playphone_submitscore", [] { AdmobHelper::playphone_submitscore(); },
         "playphone_submitscore", "()V", nullptr},
        {"SHOW_CHARTBOOST_FULLSCREEN", [] { AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN(); },
         "showChartboost_FULLAD", "()V", "CHARTBOOST FULLAD CALLED"},
        {"SHOW_SHARTBOOST_MOREAPP", [] { AdmobHelper::SHOW_SHARTBOOST_MOREAPP(); },
         "showChartboost_MOREAPP", "()V", "CHARTBOOST MOREAPP CALLED"},
        {"SHOW_SHARTBOOST_VIDEO_ADD", [] { AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD(); },
         "showChartboost_MOREAPP", "()V", "CHARTBOOST VIDEO_ADD CALLED"},
        {"SHOW_SHARTBOOST_REWARDED_VIDEO", [] { AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO(); },
         "showChartboost_VIDEOADD", "()V", "CHARTBOOST REWARDED_VIDEO CALLED"},
        {"SHOW_ADCOLONY_REWARDED_VIDEO", [] { AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO(); },
         "Adcolony_V4V_Video", "()V", "ADCOLONY REWARDED_VIDEO CALLED"},
        {"APPNEXT_VIDEO_AD", [] { AdmobHelper::APPNEXT_VIDEO_AD(); }, "APPNEXT_VIDEO_AD", "()V",
         "APPNEXT_VIDEO_AD CALLED"},
        {"LeaderBoard", [] { AdmobHelper::LeaderBoard(); }, "viewBoard", "()V",
         "LeaderBoard CALLED"},
        {"viewBoard", [] { AdmobHelper::viewBoard(); }, "showLeaderBoard", "()V",
         "showLeaderBoard"},
        {"shareTwitter", [] { AdmobHelper::shareTwitter(); }, "shareTwitter", "()V",
         "shareTwitter"},
        {"ShareFb", [] { AdmobHelper::ShareFb(); }, "shareFb", "()V", "ShareFb"},
        {"isSignedIn", [] { EXPECT_FALSE(AdmobHelper::isSignedIn()); }, "isSignedIn", "()V",
         "isSignedIn"},
        {"signIn", [] { AdmobHelper::signIn(); }, "gameServicesSignIn", "()V",
         "signIn leaderboard"},
        {"signOut", [] { AdmobHelper::signOut(); }, "gameServicesSignOut", "()V",
         "gameServicesSignOut leaderboard"},
        {"submitScore", [] { AdmobHelper::submitScore(5000000000LL); }, "Submit_Score", "(J)V",
         "Submit_Score leaderboard"},
        {"unlockAchievement", [] { AdmobHelper::unlockAchievement("first_spa"); },
         "unlockAchievement", "()V", "unlockAchievement leaderboard"},
        {"incrementAchievement", [] { AdmobHelper::incrementAchievement("spa_visits", 3); },
         "incrementAchievement", "()V", "incrementAchievement leaderboard"},
        {"showAchievements", [] { AdmobHelper::showAchievements(); }, "showAchievements", "()V",
         "showAchievements leaderboard"},
        {"showLeaderboards", [] { AdmobHelper::showLeaderboards(); }, "showLeaderBoard", "()V",
         "showLeaderBoard leaderboard"},
        {"showLeaderboard", [] { AdmobHelper::showLeaderboard("weekly"); }, "showLeaderboard",
         "()V", "showLeaderboard leaderboard"},
    };
    return rows;
}

// The parameter says whether the host has the method, so the whole table is run twice, once each
// way.
class BridgeFunctionTest : public AppTest, public ::testing::WithParamInterface<bool> {};

// Present or absent, each function makes exactly its one call and writes its line after it.
TEST_P(BridgeFunctionTest, CallsItsHostMethodAndWritesItsLogLine) {
    const bool present = GetParam();
    for (const BridgeRow& row : bridgeRows()) {
        // All rows share the same assertion lines, so a failure needs the function's name to show
        // which row it came from.
        SCOPED_TRACE(row.function);
        // The checks below expect exactly one call and at most one line, which holds only if
        // nothing is left over from the row before.
        resetProcess();
        clearLogs();
        host_->setPresent(row.method, row.signature, present);
        row.call();

        const auto calls = host_->calls();
        // ASSERT rather than EXPECT, because calls[0] must not be read from an empty list. A
        // failure here leaves the test body, so the rows after it are not run.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].classPath, AdmobHelper::kHostClassPath);
        EXPECT_EQ(calls[0].method, row.method);
        EXPECT_EQ(calls[0].signature, row.signature);
        // A lookup that fails is still recorded as a call, with found set to false.
        EXPECT_EQ(calls[0].found, present);

        const auto lines = logs();
        // The expected text does not depend on present: a function that has a log line writes it
        // even when the host lacks the method, and one without a line stays silent both ways.
        if (row.log == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, row.log);
            EXPECT_EQ(lines[0].tag, "vellumire");
        }
    }
}

// The lambda replaces the numeric suffix in the test names, so a report shows which of the two
// runs failed. GoogleTest needs such names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Host, BridgeFunctionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "MethodPresent" : "MethodAbsent";
                         });

using AdmobHelperTest = AppTest;

// 5000000000 does not fit in 32 bits: cut to that size it would arrive as 705032704. The -1 checks
// that the sign survives as well.
TEST_F(AdmobHelperTest, SubmitScorePassesTheWholeLong) {
    AdmobHelper::submitScore(5000000000LL);
    AdmobHelper::submitScore(-1);
    const auto calls = host_->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].longArg, 5000000000LL);
    EXPECT_EQ(calls[1].longArg, -1);
}

// The flag may change only when the host method was found. The steps run in order and each starts
// from the state the last one left, so they cannot be reordered: the failed showAd proves
// something only because the hideAd before it succeeded.
TEST_F(AdmobHelperTest, BannerStateFollowsOnlyCallsThatReachedTheHost) {
    struct Step {
        void (*call)();
        bool present;
        bool expected;
    };
    const Step steps[] = {
        {&AdmobHelper::hideAd, false, true},  // not found: still showing
        {&AdmobHelper::hideAd, true, false},
        {&AdmobHelper::showAd, false, false},  // not found: still hidden
        {&AdmobHelper::showAd, true, true},
    };
    // The first step expects the flag to stay true, which means something only if it starts out
    // true.
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    for (const Step& s : steps) {
        // Both methods get the same presence, so a step need not say which one it calls; the other
        // is not used in that step.
        host_->setPresent("hideAd", "()V", s.present);
        host_->setPresent("showAd", "()V", s.present);
        s.call();
        EXPECT_EQ(AdmobHelper::isAdShowing, s.expected);
    }
}

// One answer from the host and what must follow from it. When present is false the answer is not
// used. The expected value is the scale after the query, lines is the complete log, and name
// becomes the test's suffix.
struct ScaleCase {
    const char* name;
    bool present;
    double answer;
    float expected;
    std::vector<std::string> lines;
};

class ScaleQueryTest : public AppTest, public ::testing::WithParamInterface<ScaleCase> {};

// Absent and refused answers expect 1.0, the value already there before the query. Since an
// accepted 1.0 leaves the same number, the log lines are what tell these cases apart.
TEST_P(ScaleQueryTest, StoresOnlyAnAnswerTheHostGave) {
    const ScaleCase& c = GetParam();
    if (c.present) {
        host_->setAnswer("getScaleLevel", "()F", c.answer);
    } else {
        host_->setPresent("getScaleLevel", "()F", false);
    }
    AdmobHelper::getScale_View();
    // Exact comparison works here because 0.9 narrowed from double to float is the same value as
    // the literal 0.9f.
    EXPECT_EQ(gs::scale_view, c.expected);
    // The whole list is compared, so an empty one demands that nothing was logged, as in the
    // Absent case.
    EXPECT_EQ(logTexts(), c.lines);
    // The host is asked once whether or not it has the method, and the size check guards the index
    // on the next line.
    ASSERT_EQ(host_->calls().size(), 1u);
    EXPECT_EQ(host_->calls()[0].signature, "()F");
}

// NaN compares false with every number, so a check that refuses values <= 0 or > 1 would let it
// through. Its case holds the range test to accepting only what is proven to be inside.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Answers, ScaleQueryTest,
    ::testing::Values(
        ScaleCase{"PointNine", true, 0.9, 0.9f, {"Get Scale Height 0.900000"}},
        ScaleCase{"One", true, 1.0, 1.0f, {"Get Scale Height 1.000000"}},
        ScaleCase{"Absent", false, 0, 1.0f, {}},
        // Outside (0, 1] the screens would be squeezed out of sight: the answer is refused.
        ScaleCase{
            "Zero", true, 0.0, 1.0f, {"getScaleLevel answered 0.000000, not in (0, 1]: ignored"}},
        ScaleCase{"Negative",
                  true,
                  -0.5,
                  1.0f,
                  {"getScaleLevel answered -0.500000, not in (0, 1]: ignored"}},
        ScaleCase{"AboveOne",
                  true,
                  1.5,
                  1.0f,
                  {"getScaleLevel answered 1.500000, not in (0, 1]: ignored"}},
        ScaleCase{"NaN", true, kNaN, 1.0f, {"getScaleLevel answered nan, not in (0, 1]: ignored"}}),
    [](const ::testing::TestParamInfo<ScaleCase>& p) { return p.param.name; });

}  // namespace
}  // namespace app_test
