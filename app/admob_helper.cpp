/*
 * Turns each game request into a call of one static host method through the Java bridge. The
 * constants in `calls` pair a method name with a log line; most functions hand theirs to callVoid,
 * which makes the call, writes the line and reports whether the method was found. getScale_View
 * and submitScore talk to the bridge themselves because they carry a float back or a number out.
 * hostMethods lists the same table without duplicates. Two results outlive a call: isAdShowing and
 * gs::scale_view.
 */
#include "app/admob_helper.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/game_log.h"
#include "app/game_state.h"
#include "engine/java_bridge.h"
#include "engine/log.h"

// The build has to define this macro as a string; all calls below look their method up in this one
// class.
const char* const AdmobHelper::kHostClassPath = VELLUMIRE_HOST_CLASS_PATH;
// Starts as true, before showAd has been called even once.
bool AdmobHelper::isAdShowing = true;

namespace {

// One host call: the static method, its signature and the log line written after the call
// (found or not); null for none.
struct HostCall {
    // Looked up by name at run time, so it must match the host's Java method letter for letter.
    // Correcting a spelling such as "extiDialog" here alone compiles, but the method is then no
    // longer found.
    const char* method;
    const char* log;
};

// JNI notation: argument types in parentheses, then the return type. V is void, F is float.
constexpr const char* kVoidSignature = "()V";
constexpr const char* kFloatSignature = "()F";
// J is JNI's 64-bit long, which matches the int64_t that submitScore takes.
constexpr const char* kLongSignature = "(J)V";

namespace calls {
// A new call needs three things: its constant here, a row in kAllCalls so that hostMethods reports
// it, and the AdmobHelper function that uses it. The constants have static storage, which lets the
// constexpr table hold their addresses.
constexpr HostCall hint_rewarded{"callRewardedVideo", "Android callRewardedVideo"};
constexpr HostCall showAdFullScreen{"showFullAd", "Android full screen called"};
constexpr HostCall showVideo{"displayVideoAds", "showVideo"};
constexpr HostCall moreGames{"moreGames", nullptr};
constexpr HostCall shareApp{"shareApp", nullptr};
constexpr HostCall rateUs{"rateUs", nullptr};
constexpr HostCall exitDialog{"extiDialog", nullptr};
constexpr HostCall AppLovin_FullAd{"AppLovin_FullAd", "AppLovin_FullAd CALLED"};
constexpr HostCall showAd{"showAd", nullptr};
constexpr HostCall hideAd{"hideAd", nullptr};
constexpr HostCall Prealod_fullad{"Prealod_fullad", nullptr};
constexpr HostCall game_desc{"game_desc", nullptr};
constexpr HostCall playphone_showLederBoard{"playphone_showLederBoard", nullptr};
constexpr HostCall playphone_submitscore{"playphone_submitscore", nullptr};
constexpr HostCall SHOW_CHARTBOOST_FULLSCREEN{"showChartboost_FULLAD", "CHARTBOOST FULLAD CALLED"};
constexpr HostCall SHOW_SHARTBOOST_MOREAPP{"showChartboost_MOREAPP", "CHARTBOOST MOREAPP CALLED"};
constexpr HostCall SHOW_SHARTBOOST_VIDEO_ADD{"showChartboost_MOREAPP",
                                             "CHARTBOOST VIDEO_ADD CALLED"};
constexpr HostCall SHOW_SHARTBOOST_REWARDED_VIDEO{"showChartboost_VIDEOADD",
                                                  "CHARTBOOST REWARDED_VIDEO CALLED"};
constexpr HostCall SHOW_ADCOLONY_REWARDED_VIDEO{"Adcolony_V4V_Video",
                                                "ADCOLONY REWARDED_VIDEO CALLED"};
constexpr HostCall APPNEXT_VIDEO_AD{"APPNEXT_VIDEO_AD", "APPNEXT_VIDEO_AD CALLED"};
constexpr HostCall LeaderBoard{"viewBoard", "LeaderBoard CALLED"};
// Names the same host method as showLeaderboards below; only the log line tells the two apart in
// the log.
constexpr HostCall viewBoard{"showLeaderBoard", "showLeaderBoard"};
constexpr HostCall shareTwitter{"shareTwitter", "shareTwitter"};
constexpr HostCall ShareFb{"shareFb", "ShareFb"};
constexpr HostCall isSignedIn{"isSignedIn", "isSignedIn"};
constexpr HostCall signIn{"gameServicesSignIn", "signIn leaderboard"};
constexpr HostCall signOut{"gameServicesSignOut", "gameServicesSignOut leaderboard"};
constexpr HostCall submitScore{"Submit_Score", "Submit_Score leaderboard"};
constexpr HostCall unlockAchievement{"unlockAchievement", "unlockAchievement leaderboard"};
constexpr HostCall incrementAchievement{"incrementAchievement", "incrementAchievement leaderboard"};
constexpr HostCall showAchievements{"showAchievements", "showAchievements leaderboard"};
constexpr HostCall showLeaderboards{"showLeaderBoard", "showLeaderBoard leaderboard"};
// Differs from "showLeaderBoard" only in the case of one letter. Java names are case-sensitive, so
// this is a host method of its own.
constexpr HostCall showLeaderboard{"showLeaderboard", "showLeaderboard leaderboard"};
}  // namespace calls

// Every call above with its signature, in AdmobHelper's order; getScaleLevel is asked apart.
constexpr std::pair<const HostCall*, const char*> kAllCalls[] = {
    {&calls::hint_rewarded, kVoidSignature},
    {nullptr, kFloatSignature},  // getScaleLevel
    {&calls::showAdFullScreen, kVoidSignature},
    {&calls::showVideo, kVoidSignature},
    {&calls::moreGames, kVoidSignature},
    {&calls::shareApp, kVoidSignature},
    {&calls::rateUs, kVoidSignature},
    {&calls::exitDialog, kVoidSignature},
    {&calls::AppLovin_FullAd, kVoidSignature},
    {&calls::showAd, kVoidSignature},
    {&calls::hideAd, kVoidSignature},
    {&calls::Prealod_fullad, kVoidSignature},
    {&calls::game_desc, kVoidSignature},
    {&calls::playphone_showLederBoard, kVoidSignature},
    {&calls::playphone_submitscore, kVoidSignature},
    {&calls::SHOW_CHARTBOOST_FULLSCREEN, kVoidSignature},
    {&calls::SHOW_SHARTBOOST_MOREAPP, kVoidSignature},
    {&calls::SHOW_SHARTBOOST_VIDEO_ADD, kVoidSignature},
    {&calls::SHOW_SHARTBOOST_REWARDED_VIDEO, kVoidSignature},
    {&calls::SHOW_ADCOLONY_REWARDED_VIDEO, kVoidSignature},
    {&calls::APPNEXT_VIDEO_AD, kVoidSignature},
    {&calls::LeaderBoard, kVoidSignature},
    {&calls::viewBoard, kVoidSignature},
    {&calls::shareTwitter, kVoidSignature},
    {&calls::ShareFb, kVoidSignature},
    {&calls::isSignedIn, kVoidSignature},
    {&calls::signIn, kVoidSignature},
    {&calls::signOut, kVoidSignature},
    {&calls::submitScore, kLongSignature},
    {&calls::unlockAchievement, kVoidSignature},
    {&calls::incrementAchievement, kVoidSignature},
    {&calls::showAchievements, kVoidSignature},
    {&calls::showLeaderboards, kVoidSignature},
    {&calls::showLeaderboard, kVoidSignature},
};

// The text goes through "%s" rather than as the format itself, so a percent sign in it would be
// printed and not interpreted.
void writeLog(const HostCall& call) {
    if (call.log != nullptr) {
        engine::logf(gs::kLogTag, "%s", call.log);
    }
}

// Calls the "()V" method of `call` and writes its log line; returns whether it was found.
bool callVoid(const HostCall& call) {
    const bool found = engine::JavaBridge::get()->callStatic(AdmobHelper::kHostClassPath,
                                                             call.method, kVoidSignature);
    // Written whatever `found` says, so a line in the log proves that the game asked, not that the
    // host has the method.
    writeLog(call);
    // Only showAd and hideAd use this result; the other callers drop it.
    return found;
}

// The host's banner scale is a fraction of the screen height.
bool isBannerScale(float value) {
    // For example 0.1 and exactly 1 pass, while 0, -0.2, 1.01, infinity and NaN fail.
    return std::isfinite(value) && value > 0.0f && value <= 1.0f;
}

}  // namespace

// The list is built by the lambda on the first call and kept until the program ends, so the
// returned reference stays valid and later calls cost nothing.
const std::vector<HostMethod>& hostMethods() {
    static const std::vector<HostMethod> all = [] {
        std::vector<HostMethod> out;
        for (const auto& [call, signature] : kAllCalls) {
            // The row with a null call stands for getScaleLevel, which has no HostCall because it
            // returns a float and logs its own lines.
            HostMethod m{call != nullptr ? call->method : "getScaleLevel", signature};
            // Two calls share a method (the Chartboost "more apps" and "video" calls).
            const bool seen = std::any_of(out.begin(), out.end(), [&](const HostMethod& o) {
                // Both parts are compared because Java can overload a name: the same name with
                // another signature would be a separate entry.
                return o.method == m.method && o.signature == m.signature;
            });
            if (!seen) {
                // The first occurrence is kept, so the result follows the order of kAllCalls. The
                // move comes after the search because the search still reads `m`.
                out.push_back(std::move(m));
            }
        }
        return out;
    }();
    return all;
}

void AdmobHelper::hint_rewarded() {
    callVoid(calls::hint_rewarded);
}

// Asks the host for the banner's scale and stores it in gs::scale_view only after two checks: the
// method was found and the answer is in range. If either fails, the earlier value stays in use.
void AdmobHelper::getScale_View() {
    // Asked every frame: the names are made once.
    static const std::string className(kHostClassPath);
    static const std::string method("getScaleLevel");
    static const std::string signature(kFloatSignature);
    float answer = 0.0f;
    // A missing method returns without a log line. When the method is found, each call writes
    // exactly one line, for the accepted or the ignored answer.
    if (!engine::JavaBridge::get()->callStaticFloat(className, method, signature, &answer)) {
        return;
    }
    // An answer outside (0, 1] would squeeze every screen out of sight for the rest of the run.
    if (!isBannerScale(answer)) {
        engine::logf(gs::kLogTag, "getScaleLevel answered %f, not in (0, 1]: ignored",
                     static_cast<double>(answer));
        return;
    }
    // An answer of 0.1 is stored here; 0 or 7 never gets this far.
    gs::scale_view = answer;
    engine::logf(gs::kLogTag, "Get Scale Height %f", static_cast<double>(answer));
}

void AdmobHelper::showAdFullScreen() {
    callVoid(calls::showAdFullScreen);
}
void AdmobHelper::showVideo() {
    callVoid(calls::showVideo);
}
void AdmobHelper::moreGames() {
    callVoid(calls::moreGames);
}
void AdmobHelper::shareApp() {
    callVoid(calls::shareApp);
}
void AdmobHelper::rateUs() {
    callVoid(calls::rateUs);
}
void AdmobHelper::exitDialog() {
    callVoid(calls::exitDialog);
}
void AdmobHelper::AppLovin_FullAd() {
    callVoid(calls::AppLovin_FullAd);
}

void AdmobHelper::showAd() {
    if (callVoid(calls::showAd)) {
        // The flag follows the request only if the host method exists. Otherwise no banner request
        // has reached the host, and the flag keeps its earlier value.
        isAdShowing = true;
    }
}

void AdmobHelper::hideAd() {
    if (callVoid(calls::hideAd)) {
        // On a host without hideAd the flag therefore stays true after this call.
        isAdShowing = false;
    }
}

void AdmobHelper::Prealod_fullad() {
    callVoid(calls::Prealod_fullad);
}
void AdmobHelper::game_desc() {
    callVoid(calls::game_desc);
}
void AdmobHelper::playphone_showLederBoard() {
    callVoid(calls::playphone_showLederBoard);
}
void AdmobHelper::playphone_submitscore() {
    callVoid(calls::playphone_submitscore);
}
void AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN() {
    callVoid(calls::SHOW_CHARTBOOST_FULLSCREEN);
}
void AdmobHelper::SHOW_SHARTBOOST_MOREAPP() {
    callVoid(calls::SHOW_SHARTBOOST_MOREAPP);
}
void AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD() {
    callVoid(calls::SHOW_SHARTBOOST_VIDEO_ADD);
}
void AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO() {
    callVoid(calls::SHOW_SHARTBOOST_REWARDED_VIDEO);
}
void AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO() {
    callVoid(calls::SHOW_ADCOLONY_REWARDED_VIDEO);
}
void AdmobHelper::APPNEXT_VIDEO_AD() {
    callVoid(calls::APPNEXT_VIDEO_AD);
}
void AdmobHelper::LeaderBoard() {
    callVoid(calls::LeaderBoard);
}
void AdmobHelper::viewBoard() {
    callVoid(calls::viewBoard);
}
void AdmobHelper::shareTwitter() {
    callVoid(calls::shareTwitter);
}
void AdmobHelper::ShareFb() {
    callVoid(calls::ShareFb);
}

bool AdmobHelper::isSignedIn() {
    callVoid(calls::isSignedIn);
    return false;
}

void AdmobHelper::signIn() {
    callVoid(calls::signIn);
}
void AdmobHelper::signOut() {
    callVoid(calls::signOut);
}

void AdmobHelper::submitScore(int64_t score) {
    // Goes round callVoid, which can only make "()V" calls. The signature has to agree with the
    // 64-bit argument passed beside it.
    engine::JavaBridge::get()->callStaticLong(kHostClassPath, calls::submitScore.method,
                                              kLongSignature, score);
    // callVoid would have done this; here it must be done by hand to keep the log the same as for
    // the other calls.
    writeLog(calls::submitScore);
}

// The achievement and board names are not passed on to the host.
void AdmobHelper::unlockAchievement(const char*) {
    callVoid(calls::unlockAchievement);
}
// The step is dropped along with the name, since the host method takes no arguments: steps of 1
// and 5 make the same call.
void AdmobHelper::incrementAchievement(const char*, int) {
    callVoid(calls::incrementAchievement);
}
void AdmobHelper::showAchievements() {
    callVoid(calls::showAchievements);
}
// Reaches the same host method as viewBoard, with its own log line.
void AdmobHelper::showLeaderboards() {
    callVoid(calls::showLeaderboards);
}
void AdmobHelper::showLeaderboard(const char*) {
    callVoid(calls::showLeaderboard);
}
