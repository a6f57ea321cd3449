#pragma once
// Calls into the host activity for ads, sharing, rating, store links and game services. Each
// function calls one static method of the host activity class through the engine's Java bridge;
// a method that cannot be found is skipped silently.
#include <cstdint>
#include <string>
#include <vector>

class AdmobHelper {
public:
    // Slash-separated class path of the host activity (a build setting).
    static const char* const kHostClassPath;
    // Whether the host's banner was last asked to show (true) or hide (false).
    static bool isAdShowing;

    static void hint_rewarded();
    static void getScale_View();
    static void showAdFullScreen();
    static void showVideo();
    static void moreGames();
    static void shareApp();
    static void rateUs();
    static void exitDialog();
    static void AppLovin_FullAd();

    static void showAd();
    static void hideAd();
    static void Prealod_fullad();
    static void game_desc();
    static void playphone_showLederBoard();
    static void playphone_submitscore();
    static void SHOW_CHARTBOOST_FULLSCREEN();
    static void SHOW_SHARTBOOST_MOREAPP();
    static void SHOW_SHARTBOOST_VIDEO_ADD();
    static void SHOW_SHARTBOOST_REWARDED_VIDEO();
    static void SHOW_ADCOLONY_REWARDED_VIDEO();
    static void APPNEXT_VIDEO_AD();
    static void LeaderBoard();
    static void viewBoard();
    static void shareTwitter();
    static void ShareFb();
    static bool isSignedIn();
    static void signIn();
    static void signOut();
    static void submitScore(int64_t score);
    static void unlockAchievement(const char* name);
    static void incrementAchievement(const char* name, int step);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const char* name);
};

// A static method of the host activity the game calls, with its JNI signature.
struct HostMethod {
    std::string method;
    std::string signature;
};
// Every host method the game may call, each once, in the order AdmobHelper declares its calls
// (for the player's lists and its "did you mean").
const std::vector<HostMethod>& hostMethods();

// The reward work of the host's native callback: for each raised unlock flag write true to its
// key and flush, then log. Runs on the main thread (callCppMethod posts it there).
void apply_rewarded_unlocks();
// What the host's native callback does on any thread: posts apply_rewarded_unlocks to the
// engine's main thread and returns at once.
void post_rewarded_unlocks();
