#pragma once
// Tweens: the plain form an action tree lends the action manager for the frames in which all it
// does is carry one value of its node along a straight line, so that the manager steps it from
// its own list without touching the tree.
//
// A lent tween steps exactly as the tree would step itself: the same double arithmetic in the
// same order, so every value agrees to the last bit. On the first frame on which the tree would
// do anything else (a child's slot ends, the interval ends) the step declines and changes
// nothing; the tree then takes its state back and steps itself.
//
// The lines below are also what the actions themselves write with, so there is one formula for
// each, whoever steps it.
#include <cstdint>
#include <limits>

#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {

// The offset way * t (t below 1; a move is exact at its end on its own), in double precision.
class Way {
public:
    Way() = default;
    explicit Way(Vec2 way) : way_(way) {}
    Vec2 at(double t) const {
        return {static_cast<float>(static_cast<double>(way_.x) * t),
                static_cast<float>(static_cast<double>(way_.y) * t)};
    }

private:
    Vec2 way_;
};

// from + by * t on both axes of the node's scale (from being a scale, by a difference of two).
struct ScaleLine {
    float fromX = 1, fromY = 1;
    double byX = 0, byY = 0;
    void apply(Node& node, double t) const {
        node.setScale(static_cast<float>(static_cast<double>(fromX) + byX * t),
                      static_cast<float>(static_cast<double>(fromY) + byY * t));
    }
};

// from + by * t degrees of the node's rotation.
struct TurnLine {
    double from = 0, by = 0;
    void apply(Node& node, double t) const { node.setRotation(static_cast<float>(from + by * t)); }
};

// A move along an offset from where it began. Moves made meanwhile by anyone else shift the base,
// so overlapping relative moves add up; once a moveTo started later has taken the node over
// (its claim is newer than the move's stamp) the move no longer moves it.
struct MovePath {
    // Whether a move stamped `stamp` when it started still moves `node`.
    static bool active(const Node& node, uint64_t stamp) { return node.moveClaim_ <= stamp; }

    Vec2 last, base;       // where it last put the node; where it started, shifted by others' moves
    Way way;               // the offset at progress t below 1
    bool shifted = false;  // someone else moved the node since the move began

    // Puts the node on base + `off` (the move being active).
    void carry(Node& node, Vec2 off) {
        const Vec2 now = node.getPosition();
        // NaN differs from everything, -0 equals 0.
        if (now.x != last.x || now.y != last.y) {
            base = base + (now - last);
            shifted = true;
        }
        last = {base.x + off.x, base.y + off.y};
        node.setPosition(last);
    }
};

// One action's lent stretch, as the action manager keeps it in its list.
struct Tween {
    enum class Kind : uint8_t { None, Wait, Scale, Turn, Move };
    static constexpr double kNoClock = -std::numeric_limits<double>::infinity();

    // Not lent, or what a step writes.
    Kind kind = Kind::None;
    // Each step adds dt to the clock; the local time is clock - offset. A step applies the
    // progress local / duration while the clock stays below `until`, where the tree would do
    // anything else. Below it the local time stays under the duration, and so the progress
    // under 1: for doubles x < d (d > 0), x / d rounded is below 1, since it lies at least 2^-53
    // below 1, where the double next below 1 is.
    // Not lent, `until` is kNoClock, so that a step always declines. dt is never negative, so
    // the clock of an action lent on its own never goes below 0, nor does its progress: the
    // action would raise a negative one to 0.
    double clock = 0;
    double until = kNoClock;
    double offset = 0;
    double duration = 1;
    union Line {
        Line() : scale() {}
        ScaleLine scale;
        TurnLine turn;
        MovePath move;
    } line;

    bool lent() const { return kind != Kind::None; }
    void drop() {
        kind = Kind::None;
        until = kNoClock;
    }
    // The least clock c at which c - offset >= limit (in double arithmetic, which rounds
    // monotonically): below it, and only below it, the local time stays under `limit`. kNoClock
    // when there is none to find within a few steps (the tween then always declines).
    static double clockReaching(double offset, double limit);

    // One frame of dt on `node`; false, with nothing changed, when the tree must step itself.
    [[nodiscard]] bool step(Node& node, double dt) {
        const double c = clock + dt;
        if (!(c < until)) {
            return false;
        }
        const double t = (c - offset) / duration;
        clock = c;
        if (kind == Kind::Scale) {
            line.scale.apply(node, t);
        } else if (kind == Kind::Move) {
            // Lent only while active: a moveTo that takes the node over takes it back.
            line.move.carry(node, line.move.way.at(t));
        } else if (kind == Kind::Turn) {
            line.turn.apply(node, t);
        }
        return true;
    }
};

}  // namespace engine
