#pragma once
// A node's properties as `expect` reads and compares them, and the values written for messages.
#include <string>

#include "player/script.h"

namespace engine {
class Node;
}

namespace player {

// `text` between double quotes, as messages show texts.
std::string inQuotes(const std::string& text);

// A node's property as `expect` compares it, and as text for the message.
struct PropertyValue {
    ExpectedValue value;
    std::string text;
};

// The property `name` (image, kind, class, x, y, z, tag, scale_x, scale_y, rotation, opacity,
// visible or box) of `node`; an empty value for another name.
PropertyValue propertyOf(const engine::Node& node, const std::string& name);
// An expected value as messages write it.
std::string expectedText(const ExpectedValue& v);
// Whether `held` stands in the relation `op` to `want`; numbers and boxes within `tolerance`
// (each of a box's four) count as equal.
bool compare(const ExpectedValue& held, CompareOp op, const ExpectedValue& want,
             double tolerance = kExpectTolerance);

}  // namespace player
