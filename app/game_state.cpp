/*
 * Holds the game state that screens share for the life of the process. A raised unlock flag is
 * only a request in memory; the lasting unlock is the saved boolean key that kUnlocks pairs with
 * it. resetGlobals restores the start values without touching saved keys.
 */
#include "app/game_state.h"

#include "app/admob_helper.h"
#include "engine/settings_store.h"

namespace gs {

float scale_view = 1.0f;
bool is_music_on = true;
int32_t get_rateus_item = 1;
int32_t LanguageID = 0;
// None of these four handles owns the store. They are null until applicationDidFinishLaunching,
// which sets temp_lang and temp only in a launch that finds their marker key not yet 1.
engine::SettingsStore* set_language = nullptr;
engine::SettingsStore* temp_lang = nullptr;
engine::SettingsStore* chack_lock = nullptr;
engine::SettingsStore* temp = nullptr;
::Setting_Playarea* Setting_Playarea = nullptr;

int32_t get_free_lens_video = 0;
int32_t get_free_lash_video = 0;
int32_t get_free_eyebrow_video = 0;
int32_t get_free_shadow_video = 0;
int32_t get_free_makeuphair_video = 0;
int32_t get_free_lips_video = 0;
int32_t get_free_blush_video = 0;
int32_t get_free_makeupearing_video = 0;
int32_t get_free_makeupneckless_video = 0;
int32_t get_free_dress_video = 0;
int32_t get_free_hair_video = 0;
int32_t get_free_Braclate_video = 0;
int32_t get_free_prop_video = 0;
int32_t get_free_earing_video = 0;
int32_t get_free_neckless_video = 0;
int32_t get_free_tail_video = 0;

// Rows hold the addresses of the flags, so code can clear or test them in a loop. A new flag needs
// a row here to be reset, and its key in kFirstRunResetKeys to be written on the first run.
const std::array<Unlock, 16> kUnlocks{{
    {&get_free_lens_video, "makeuplens"},
    {&get_free_lash_video, "makeuplash"},
    {&get_free_eyebrow_video, "makeupeyebrow"},
    {&get_free_shadow_video, "makeupshadow"},
    {&get_free_makeuphair_video, "makeuphair"},
    {&get_free_lips_video, "makeuplips"},
    {&get_free_blush_video, "makeupblush"},
    {&get_free_makeupearing_video, "makeupearing"},
    {&get_free_makeupneckless_video, "makeupneckless"},
    {&get_free_dress_video, "dress"},
    {&get_free_hair_video, "hair"},
    {&get_free_Braclate_video, "braclate"},
    {&get_free_prop_video, "prop"},
    {&get_free_earing_video, "earing"},
    {&get_free_neckless_video, "neckless"},
    {&get_free_tail_video, "tail"},
}};

// The same keys as kUnlocks in another order: index 2 is "makeupshadow" here but "makeupeyebrow"
// there, so never use one index for both.
const std::array<const char*, 16> kFirstRunResetKeys{
    "makeuplens",  "makeuplash",   "makeupshadow",   "makeupeyebrow", "makeuphair", "makeuplips",
    "makeupblush", "makeupearing", "makeupneckless", "dress",         "hair",       "braclate",
    "earing",      "neckless",     "prop",           "tail",
};

void resetGlobals() {
    scale_view = 1.0f;
    is_music_on = true;
    get_rateus_item = 1;
    LanguageID = 0;
    set_language = nullptr;
    temp_lang = nullptr;
    chack_lock = nullptr;
    temp = nullptr;
    Setting_Playarea = nullptr;
    for (const Unlock& unlock : kUnlocks) {
        *unlock.flag = 0;
    }
    AdmobHelper::isAdShowing = true;
}

void saveSettings(engine::SettingsStore* store) {
    static_cast<void>(store->flush());  // a failed write is logged by the store itself
}

}  // namespace gs
