// The rewarded-video callback: the host's native method and the unlock work it hands to the
// engine's main thread.
#include "app/admob_helper.h"
#include "app/game_log.h"
#include "app/game_state.h"
#include "app/host_native.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"

void apply_rewarded_unlocks() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    for (const gs::Unlock& unlock : gs::kUnlocks) {
        if (*unlock.flag == 1) {
            store->setBoolForKey(unlock.key, true);
            gs::saveSettings(store);
        }
    }
    engine::logf(gs::kLogTag, "%s", "get_free_item_video callRewardedVideo");
}

void post_rewarded_unlocks() {
    engine::Director::getInstance()->postToMainThread(&apply_rewarded_unlocks);
}

// The host activity's native method `callCppMethod`, called when a rewarded video was watched to
// the end, on a thread of the host's choosing.
void VELLUMIRE_CALLCPP_SYMBOL(JNIEnv*, jobject) {
    post_rewarded_unlocks();
}
