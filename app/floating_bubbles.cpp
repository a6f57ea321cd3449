/*
 * Runs a fixed ring of reusable bubble sprites. make numbers a bubble, fills or takes over its
 * slot and starts the rise and the pulse; pop walks the live numbers and parks the bubbles that
 * were hit. A sprite's tag, its slot's number and the running count have to agree, because pop and
 * the lookups rely on them to tell a current bubble from one whose slot has been reused.
 */
#include "app/floating_bubbles.h"

#include <algorithm>
#include <limits>

#include "app/game_log.h"
#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sprite.h"

// The dress-up scene's bubble kinds.
const BubbleSettings kDressupBubbles{
    .kinds = {{
        {{80, -300}, {150, 1500}, 0.9f, 0.5},
        {{150, -350}, {200, 1500}, 0.8f, 0.5},
        {{300, -350}, {400, 1500}, 0.8f, 0.5},
        {{400, -350}, {500, 1500}, 0.7f, 0.5},
        {{700, -350}, {600, 1500}, 0.8f, 1.0},
    }},
    .interval = 0.5,
    .drawOrder = 0,
};

// The activity selection differs in the pulses: kind 0 to 0.8, kind 2 to 0.9, kind 4 with a
// 0.5 s half period.
const BubbleSettings kActivitySelectionBubbles{
    .kinds = {{
        {{80, -300}, {150, 1500}, 0.8f, 0.5},
        {{150, -350}, {200, 1500}, 0.8f, 0.5},
        {{300, -350}, {400, 1500}, 0.9f, 0.5},
        {{400, -350}, {500, 1500}, 0.7f, 0.5},
        {{700, -350}, {600, 1500}, 0.8f, 0.5},
    }},
    .interval = 0.5,
    .drawOrder = 0,
};

// The settings are kept by reference and the layer by plain pointer, so both must outlive this
// object; a temporary BubbleSettings would not do.
FloatingBubbles::FloatingBubbles(engine::Node* layer, const BubbleSettings& settings, float factorX,
                                 float factorY)
    : layer_(layer),
      settings_(settings),
      factor_x_(factorX),
      factor_y_(factorY),
      popFrames_(engine::act::frameList({"bubble1.png", "bubble2.png"})) {}

FloatingBubbles::Slot* FloatingBubbles::slotOf(int n) {
    // Bubble 1 uses slot 0, 24 uses slot 23 and 25 uses slot 0 again. Numbers below 1 were never
    // given out and have no slot.
    return n >= 1 ? &ring_[static_cast<size_t>((n - 1) % kRingSize)] : nullptr;
}

const FloatingBubbles::Slot* FloatingBubbles::slotOf(int n) const {
    return n >= 1 ? &ring_[static_cast<size_t>((n - 1) % kRingSize)] : nullptr;
}

engine::Sprite* FloatingBubbles::bubble(int n) const {
    const Slot* slot = slotOf(n);
    // The number test rejects reused slots: once bubble 25 exists, bubble(1) is null although slot
    // 0 holds a sprite.
    return slot != nullptr && slot->number == n ? slot->sprite : nullptr;
}

int FloatingBubbles::kindOf(int n) const {
    const Slot* slot = slotOf(n);
    return slot != nullptr && slot->number == n ? slot->kind : -1;
}

int FloatingBubbles::nodeCount() const {
    // Slots are never emptied, so this grows to kRingSize and stays there.
    return static_cast<int>(std::count_if(ring_.begin(), ring_.end(),
                                          [](const Slot& s) { return s.sprite != nullptr; }));
}

void FloatingBubbles::startPulse(engine::Sprite* sprite, const BubbleKind& kind) {
    sprite->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(kind.halfPeriod, kind.pulse),
                         engine::act::scaleTo(kind.halfPeriod, 1.0f))));
}

void FloatingBubbles::startRiseAndPulse(engine::Sprite* sprite, const BubbleKind& kind) {
    // With the layer at (0, 0), kind 0 goes from (80, -300) to (150, 1500), climbing 180 units a
    // second.
    const engine::Vec2 target = layer_->getPosition() + kind.rise;
    sprite->runAction(engine::act::moveTo(kRiseSeconds, target));
    startPulse(sprite, kind);
}

void FloatingBubbles::make() {
    if (count_ == std::numeric_limits<int>::max()) {
        return;  // tags are ints: some 34 years of bubbles, then no more
    }
    const int n = ++count_;
    const int j = static_cast<int>(engine::random32() % 5u);
    const BubbleKind& kind = settings_.kinds[static_cast<size_t>(j)];
    Slot& slot = *slotOf(n);
    engine::Sprite* sprite = slot.sprite;
    if (sprite == nullptr) {
        sprite = layer_->add(engine::Sprite::create(kImage), settings_.drawOrder, n);
    } else {
        // The old pulse repeats forever and would otherwise run against the new one.
        sprite->stopAllActions();
        // A pop may have left one of its animation frames on the sprite.
        sprite->setTexture(kImage);
        sprite->setTag(n);
        // The new bubble is drawn over the older ones still rising, as a new node would be.
        layer_->reorderChild(sprite, settings_.drawOrder);
    }
    sprite->setPosition(kind.start);
    sprite->setScale(factor_x_, factor_y_);
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setOpacity(kPoppableOpacity);
    slot.sprite = sprite;
    slot.number = n;
    slot.kind = j;
    startRiseAndPulse(sprite, kind);
}

int FloatingBubbles::pop(engine::Vec2 point) {
    int popped = 0;
    // After 30 bubbles this is 7, the oldest still in the ring; after 3 it is 1.
    const int oldest = std::max(1, count_ - kRingSize + 1);
    for (int n = count_; n >= oldest; --n) {
        // Not null here, since n is at least 1.
        const Slot* slot = slotOf(n);
        engine::Sprite* node = slot->sprite;
        // Only our own node carries the tag of a bubble number.
        if (layer_->getChildByTag(n) != node || node == nullptr || slot->number != n ||
            !node->getBoundingBox().containsPoint(point)) {
            continue;
        }
        playScreenEffect(kPopSound);
        // The walk goes from newest to oldest, so if bubbles 9 and 7 are both hit, 7 is what
        // remains.
        last_popped_ = n;
        ++popped;
        // A bubble at another opacity still sounds and counts, but is neither animated nor parked.
        if (node->getOpacity() != kPoppableOpacity) {
            continue;
        }
        engine::logf(gs::kLogTag, "bubble fuitu");
        // The rise and the pulse go on; the park move takes the bubble over from the rise.
        node->runAction(engine::act::animate(popFrames_, kPopFrameSeconds));
        // Two frames of 0.05 s fill the 0.1 s delay, so both are seen before the bubble moves
        // away.
        node->runAction(engine::act::seq(engine::act::delay(kParkDelay),
                                         engine::act::moveTo(kParkSeconds, kParkPoint)));
    }
    return popped;
}
