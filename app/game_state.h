#pragma once
// The game's cross-screen state: every global variable and every saved key, in one place.
// Globals live for the process and are not saved; saved keys live in the settings store.
#include <array>
#include <cstdint>

namespace engine {
class SettingsStore;
}
class Setting_Playarea;

namespace gs {

// Banner scale: fraction of the screen height the game may use; 1.0 = none known (yet).
extern float scale_view;
// Sound switch of the settings panels; not saved, true at every launch.
extern bool is_music_on;
// Rate gate of the dress-up activity: 1 = locked, 2 = unlocked.
extern int32_t get_rateus_item;
// Index (0 to 10) of the language last chosen in the language popup.
extern int32_t LanguageID;
// Handles of the one settings store; all four point to the same store once set.
extern engine::SettingsStore* set_language;
extern engine::SettingsStore* temp_lang;
extern engine::SettingsStore* chack_lock;
extern engine::SettingsStore* temp;
// The settings panel the spa scene added to itself.
extern ::Setting_Playarea* Setting_Playarea;

// Unlock flags: 1 = a locked item of that category was tapped in this process.
extern int32_t get_free_lens_video;
extern int32_t get_free_lash_video;
extern int32_t get_free_eyebrow_video;
extern int32_t get_free_shadow_video;
extern int32_t get_free_makeuphair_video;
extern int32_t get_free_lips_video;
extern int32_t get_free_blush_video;
extern int32_t get_free_makeupearing_video;
extern int32_t get_free_makeupneckless_video;
extern int32_t get_free_dress_video;
extern int32_t get_free_hair_video;
extern int32_t get_free_Braclate_video;
extern int32_t get_free_prop_video;
extern int32_t get_free_earing_video;
extern int32_t get_free_neckless_video;
extern int32_t get_free_tail_video;

struct Unlock {
    int32_t* flag;
    const char* key;  // saved boolean key
};
// The sixteen unlock flags with their saved keys, in the order the reward callback takes them.
extern const std::array<Unlock, 16> kUnlocks;
// The sixteen unlock keys in the order the first-run reset writes them.
extern const std::array<const char*, 16> kFirstRunResetKeys;

// Saved keys.
inline constexpr const char* kKeyTemp = "temp";
inline constexpr const char* kKeyTemp2 = "temp2";
inline constexpr const char* kKeyChackLockLevel = "chack_lock_level";
inline constexpr const char* kKeySetLanguage = "set_language";

// Every global back to its start value, as in a fresh process (tests, player).
void resetGlobals();

// Writes the store's values to its file. A failed write is logged by the store, and the game goes
// on with the values it holds in memory (a device whose storage is full).
void saveSettings(engine::SettingsStore* store);

}  // namespace gs
