/*
 * Turns layout rows into live sprites with their actions. addSprites hands each row to addSprite,
 * which builds the node, gives it to the parent and only then starts whatever makeTrack and
 * makeFrames return. Both builders assemble the body of a single pass and leave the repeating to
 * repeated; a null result from them means there is nothing to run. No state is kept between calls,
 * and the returned pointers do not own the sprites.
 */
#include "app/sprite_layout.h"

#include <cstdio>

#include "engine/node.h"
#include "engine/sprite.h"

namespace layout {

std::vector<std::string> frameNames(const Frames& frames) {
    std::vector<std::string> names;
    if (frames.pattern == nullptr) {
        return names;
    }
    for (int number : frames.numbers) {
        // A full array of ten numbers needs no closing 0, since the loop then ends with the array.
        if (number == 0) {
            break;
        }
        char name[128];
        std::snprintf(name, sizeof name, frames.pattern, number);
        names.emplace_back(name);
    }
    return names;
}

namespace {

// Only MoveTo uses the factors: (100, 200) with factors 2 and 1.5 becomes (200, 300). A ScaleTo
// value passes through unchanged, unlike a row's own scale, which addSprite multiplies by them.
engine::ActionPtr makeStep(const Step& step, float fx, float fy) {
    switch (step.kind) {
        case StepKind::MoveTo:
            return engine::act::moveTo(step.seconds, {step.x * fx, step.y * fy});
        case StepKind::RotateTo:
            return engine::act::rotateTo(step.seconds, step.x);
        case StepKind::ScaleTo:
            return engine::act::scaleTo(step.seconds, step.x);
        case StepKind::Wait:
            return engine::act::delay(step.seconds);
        case StepKind::Hide:
            return engine::act::hide();
        case StepKind::Show:
            return engine::act::show();
        case StepKind::End:
            break;
    }
    return nullptr;
}

engine::ActionPtr repeated(Repeat repeat, engine::ActionPtr action) {
    if (action == nullptr || repeat == Repeat::None) {
        return nullptr;
    }
    return repeat == Repeat::Forever ? engine::act::repeatForever(std::move(action))
                                     : std::move(action);
}

}  // namespace

engine::ActionPtr makeTrack(const Track& track, float factorX, float factorY) {
    std::vector<engine::ActionPtr> steps;
    for (const Step& step : track.steps) {
        if (step.kind == StepKind::End) {
            break;
        }
        steps.push_back(makeStep(step, factorX, factorY));
    }
    if (steps.empty()) {
        return nullptr;
    }
    engine::ActionPtr body =
        steps.size() == 1 ? std::move(steps.front()) : engine::act::sequence(std::move(steps));
    return repeated(track.repeat, std::move(body));
}

engine::ActionPtr makeFrames(const Frames& frames) {
    std::vector<std::string> names = frameNames(frames);
    if (names.empty()) {
        return nullptr;
    }
    engine::ActionPtr body = engine::act::animate(std::move(names), frames.perFrame);
    if (frames.delay > 0) {
        // The wait becomes part of the body before it is repeated, so Forever waits again ahead of
        // each pass: three frames of 0.1 s with a 2 s delay make a 2.3 s cycle.
        body = engine::act::seq(engine::act::delay(frames.delay), std::move(body));
    }
    return repeated(frames.repeat, std::move(body));
}

engine::Sprite* addSprite(engine::Node* parent, const SpriteRow& row, float factorX, float factorY,
                          int z) {
    auto sprite = engine::Sprite::create(row.image);
    sprite->setAnchorPoint(row.anchor);
    sprite->setPosition(row.position.x * factorX, row.position.y * factorY);
    sprite->setScale(row.scaleX * factorX, row.scaleY * factorY);
    // The parent takes ownership here and `sprite` is left empty, so the code below works through
    // `raw`.
    engine::Sprite* raw = parent->add(std::move(sprite), z);
    for (const Track& track : row.tracks) {
        if (auto action = makeTrack(track, factorX, factorY)) {
            raw->runAction(std::move(action));
        }
    }
    if (auto action = makeFrames(row.frames)) {
        raw->runAction(std::move(action));
    }
    return raw;
}

std::vector<engine::Sprite*> addSprites(engine::Node* parent, std::span<const SpriteRow> rows,
                                        float factorX, float factorY, int z) {
    std::vector<engine::Sprite*> sprites;
    sprites.reserve(rows.size());
    for (const SpriteRow& row : rows) {
        sprites.push_back(addSprite(parent, row, factorX, factorY, z));
    }
    return sprites;
}

}  // namespace layout
