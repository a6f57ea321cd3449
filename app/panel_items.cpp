/*
 * Answers whether a panel item can be taken and carries out the effects of a tap on it. No state
 * is kept here: the lock is read from the settings store at each call, and a raised flag lives in
 * the caller's variable. Asking for an unlock therefore frees nothing by itself; the item stays
 * locked until the saved key reads true.
 */
#include "app/panel_items.h"

#include "app/admob_helper.h"
#include "app/game_log.h"
#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace panel_items {

std::string itemImage(const char* pattern, int n) {
    std::string p = pattern != nullptr ? pattern : "";
    const size_t at = p.find("%d");
    // Only the first %d is replaced, and the 2 skipped below is its length: "a%d.png" with 7 gives
    // "a7.png". A pattern without %d comes back unchanged, a null one as an empty string.
    if (at == std::string::npos) {
        return p;
    }
    return p.substr(0, at) + std::to_string(n) + p.substr(at + 2);
}

bool hit(const engine::Node& item, engine::Vec2 point) {
    const engine::Rect box = item.getBoundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(point);
}

bool unlocked(const char* savedKey) {
    return engine::SettingsStore::getInstance()->getBoolForKey(savedKey, false);
}

bool locked(const char* savedKey, int n) {
    // Items 1 to 5 answer false without a look at the store.
    return n >= kFirstLocked && !unlocked(savedKey);
}

void askForUnlock(int n, int32_t* unlockFlag) {
    engine::logf(gs::kLogTag, "videos%d", n);
    AdmobHelper::hint_rewarded();
    if (unlockFlag != nullptr) {
        *unlockFlag = 1;
    }
}

engine::Action* putOn(engine::Sprite* panelItem, engine::Sprite* useSprite,
                      const std::string& useImage, Pulse pulse, float meanFactor,
                      std::function<void()> pulseEnded) {
    playScreenEffect(kPutOnSound);
    // The targets are absolute scales, so repeated taps do not compound: first 0.5, final 1 and a
    // mean factor of 2 lead to scale 1, then 2.
    engine::Action* running = panelItem->runAction(
        engine::act::seq(engine::act::scaleTo(kPulseStepSeconds, pulse.first * meanFactor),
                         engine::act::scaleTo(kPulseStepSeconds, pulse.final * meanFactor),
                         pulseEnded ? engine::act::callFunc(std::move(pulseEnded)) : nullptr));
    useSprite->setTexture(useImage);
    useSprite->setVisible(true);
    return running;
}

void parkMarkersWhenUnlocked(const char* savedKey, std::span<engine::Sprite* const> markers) {
    if (!unlocked(savedKey)) {
        return;
    }
    for (engine::Sprite* marker : markers) {
        marker->setPosition(kUnlockedMarkerPoint);
    }
}

}  // namespace panel_items
