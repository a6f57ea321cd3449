/*
 * Reads a node's property by name into a typed value with its message text, and compares such
 * values. propertyOf sets the value's type and the one field that goes with it; compare then reads
 * the field that the wanted value's type names. Numbers pass through traceNumber on the way in, so
 * a check sees the same figures that traces and messages show. Boxes keep one order throughout:
 * left, bottom, right, top as min x, min y, max x, max y.
 */
#include "player/node_property.h"

#include <cmath>

#include "engine/node.h"
#include "player/number_text.h"
#include "player/scene_query.h"
#include "player/selector.h"

namespace player {

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

PropertyValue propertyOf(const engine::Node& node, const std::string& name) {
    PropertyValue p;
    // Value and text come from the same rounding, so a message cannot show a number other than the
    // one compared.
    const auto number = [&p](double v) {
        p.value.type = ExpectedValue::Type::Number;
        p.value.number = traceNumber(v);
        p.text = numberText(v);
    };
    const auto text = [&p](std::string v) {
        p.value.type = ExpectedValue::Type::Text;
        // The quoted copy is made first, because the next line moves the string away.
        p.text = inQuotes(v);
        p.value.text = std::move(v);
    };
    if (name == "image") {
        text(imageOf(node));
    } else if (name == "kind") {
        text(kindName(node));
    } else if (name == "class") {
        text(screenClassOf(node));
    } else if (name == "x") {
        number(node.getPositionX());
    } else if (name == "y") {
        number(node.getPositionY());
    } else if (name == "z") {
        number(node.getLocalZOrder());
    } else if (name == "tag") {
        number(node.getTag());
    } else if (name == "scale_x") {
        number(node.getScaleX());
    } else if (name == "scale_y") {
        number(node.getScaleY());
    } else if (name == "rotation") {
        number(node.getRotation());
    } else if (name == "opacity") {
        number(node.getOpacity());
    } else if (name == "visible") {
        p.value.type = ExpectedValue::Type::Bool;
        p.value.flag = node.isVisible();
        p.text = p.value.flag ? "true" : "false";
    } else if (name == "box") {
        const engine::Rect b = screenBox(node);
        p.value.type = ExpectedValue::Type::Box;
        const float v[4] = {b.minX(), b.minY(), b.maxX(), b.maxY()};
        for (size_t i = 0; i < 4; ++i) {
            p.value.box[i] = traceNumber(v[i]);
            p.text += (i == 0 ? "[" : ", ") + numberText(v[i]);
        }
        p.text += "]";
    }
    return p;
}

std::string expectedText(const ExpectedValue& v) {
    switch (v.type) {
        case ExpectedValue::Type::Number:
            return numberText(v.number);
        case ExpectedValue::Type::Bool:
            return v.flag ? "true" : "false";
        case ExpectedValue::Type::Text:
            return inQuotes(v.text);
        case ExpectedValue::Type::Box: {
            std::string out;
            for (size_t i = 0; i < 4; ++i) {
                out += (i == 0 ? "[" : ", ") + numberText(v.box[i]);
            }
            return out + "]";
        }
    }
    return "";
}

bool compare(const ExpectedValue& held, CompareOp op, const ExpectedValue& want, double tolerance) {
    bool equal = false;
    // The type of `want` picks the field read on both sides and held.type is not looked at, so the
    // caller must pair values of one type.
    switch (want.type) {
        case ExpectedValue::Type::Number: {
            const double a = held.number, b = want.number;
            // Closeness overrides order: with a tolerance of 0.01, 10.005 against 10 is the same,
            // so Greater is false while GreaterEqual and LessEqual are true. A NaN on either side
            // is never the same and makes NotEqual the one relation that holds.
            const bool same = std::fabs(a - b) <= tolerance;
            switch (op) {
                case CompareOp::Less:
                    return a < b && !same;
                case CompareOp::LessEqual:
                    return a < b || same;
                case CompareOp::Greater:
                    return a > b && !same;
                case CompareOp::GreaterEqual:
                    return a > b || same;
                default:
                    equal = same;
            }
            break;
        }
        case ExpectedValue::Type::Bool:
            equal = held.flag == want.flag;
            break;
        case ExpectedValue::Type::Text:
            // The wanted text is the pattern and the held text is what it is matched against;
            // swapping them would treat a node's own text as a pattern.
            if (op == CompareOp::Like) {
                return globMatch(want.text, held.text);
            }
            equal = held.text == want.text;
            break;
        case ExpectedValue::Type::Box:
            equal = true;
            for (size_t i = 0; i < 4; ++i) {
                equal = equal && std::fabs(held.box[i] - want.box[i]) <= tolerance;
            }
            break;
    }
    // Like on text and the four order relations on numbers have returned by now; what is left is
    // equality or its opposite.
    return op == CompareOp::NotEqual ? !equal : equal;
}

}  // namespace player
