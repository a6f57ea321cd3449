#pragma once
// The panel items of a makeup or dress-up category and what a tap on one does. Items 1 to 10 of
// every category; items 6 to 10 are locked while the category's saved key is false or absent,
// and lock marker k (1 to 5) belongs to item k + 5. A tap on a locked item asks the host for a
// rewarded video and raises the category's unlock flag; the host's reward callback then sets
// the key, and from the next frame on the markers stay off the screen and the items are free.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/design_space.h"
#include "engine/geometry.h"

namespace engine {
class Action;
class Node;
class Sprite;
}  // namespace engine

namespace panel_items {

inline constexpr int kItemCount = 10;
inline constexpr int kPageSize = 5;     // items 1-5 are page 1, 6-10 page 2
inline constexpr int kFirstLocked = 6;  // items 6 to 10 are locked until the key is true
inline constexpr int kMarkerCount = 5;
inline constexpr const char* kLockMarkerImage = "getitem_free_1.png";
// Window point (not a design point) where the markers of an unlocked category wait.
inline constexpr engine::Vec2 kUnlockedMarkerPoint = gs::kParkingPoint;
inline constexpr const char* kPutOnSound = "texture_change.mp3";
inline constexpr double kPulseStepSeconds = 0.2;

// The image of item n made from a pattern with one %d.
std::string itemImage(const char* pattern, int n);

// Whether a touch at `point` hits the item: its box holds the point and is not empty. An item
// at scale 0 has an empty box at its slot and is never hit, not even right on its position.
[[nodiscard]] bool hit(const engine::Node& item, engine::Vec2 point);

// Whether the category's saved key is true; read afresh from the settings store every time.
[[nodiscard]] bool unlocked(const char* savedKey);
// Whether item n of the category is locked now.
[[nodiscard]] bool locked(const char* savedKey, int n);

// A tap on locked item n: "videos%d", a rewarded video from the host, the flag raised.
void askForUnlock(int n, int32_t* unlockFlag);

// Scales of a tapped panel item's pulse, as multiples of the mean design factor.
struct Pulse {
    float first;
    float final;
};

// A tap on a free item: "texture_change.mp3", the panel item pulses (to first * m, then to
// final * m, 0.2 s each) and the use sprite takes `useImage` through the texture cache, keeping
// its position and size. Returns the pulse, which calls `pulseEnded` (when given) as it ends.
engine::Action* putOn(engine::Sprite* panelItem, engine::Sprite* useSprite,
                      const std::string& useImage, Pulse pulse, float meanFactor,
                      std::function<void()> pulseEnded = {});

// lock_open for one category: when its key is true its markers go to kUnlockedMarkerPoint.
void parkMarkersWhenUnlocked(const char* savedKey, std::span<engine::Sprite* const> markers);

}  // namespace panel_items
