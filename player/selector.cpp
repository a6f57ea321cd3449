/*
 * Turns a script's selector word into a Selector, tests nodes against it, and walks the node tree
 * in draw order to gather matches or find the button under a touch. Parsing peels the trailing [N]
 * off first and then picks the kind from the prefix; matching reads that kind with either the tag
 * or the glob pattern. The index is only parsed and stored here, so whoever takes the list of
 * matches has to apply it. Nodes are only read, and no state is kept between calls.
 */
#include "player/selector.h"

#include <charconv>
#include <limits>

#include "app/screen.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "player/number_text.h"
#include "player/scene_query.h"

namespace player {

namespace {

constexpr std::string_view kTagPrefix = "tag=";
constexpr std::string_view kTextPrefix = "text=";
constexpr std::string_view kClassPrefix = "class=";
constexpr std::string_view kImagePrefix = "image=";

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr clamps its count, so a word shorter than the prefix simply compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

bool knownClass(const std::string& name) {
    for (const std::string& c : screenClasses()) {
        if (c == name) {
            return true;
        }
    }
    return false;
}

// Splits a trailing "[N]" off `body`. False with a message when the brackets hold no good N.
bool splitIndex(std::string* body, int* index, std::string* error) {
    // No closing bracket at the end means no index was written: *index keeps its value and the
    // call still succeeds.
    if (body->empty() || body->back() != ']') {
        return true;
    }
    const size_t open = body->rfind('[');
    if (open == std::string::npos) {
        return true;
    }
    // For "Setting[12]" the size is 11 and open is 7, so this takes 11 - 7 - 2 = 2 characters from
    // position 8: "12".
    const std::string digits = body->substr(open + 1, body->size() - open - 2);
    int v = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
    // from_chars stops at the first character it cannot use, so the ptr test is what refuses "3x".
    // A word ending in a character set is read as an index too: "a[bc]" fails here, while
    // "a[bc][1]" keeps the set and takes match 1.
    if (digits.empty() || ec != std::errc() || ptr != end || v < 1 || v > kMaxSelectorIndex) {
        *error = "[" + digits + "] is not a match number (1 to " +
                 std::to_string(kMaxSelectorIndex) + ")";
        return false;
    }
    *index = v;
    body->resize(open);
    return true;
}

}  // namespace

namespace {

// The class "[...]" at pattern[p] against one character: sets *end past the closing bracket.
// "[12]" any of 1 and 2, "[a-c]" a range, "[!x]" or "[^x]" any but x; a ']' right after the
// opening (or after the '!') is one of the set. False in *closed when no ']' closes it, so the
// '[' stands for itself.
bool classMatch(std::string_view pattern, size_t p, char ch, size_t* end, bool* closed) {
    size_t i = p + 1;
    const bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    i += negate ? 1 : 0;
    const size_t first = i;
    bool hit = false;
    // The i == first test lets a leading ']' count as a member instead of closing an empty set.
    while (i < pattern.size() && (pattern[i] != ']' || i == first)) {
        // Compared as unsigned so that bytes above 127 keep their order within a range.
        const auto lo = static_cast<unsigned char>(pattern[i]);
        auto hi = lo;
        // A '-' just before the closing bracket is no range: "[a-]" holds 'a' and '-'.
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            hi = static_cast<unsigned char>(pattern[i + 2]);
            i += 2;
        }
        const auto c = static_cast<unsigned char>(ch);
        hit = hit || (lo <= c && c <= hi);
        ++i;
    }
    *closed = i < pattern.size();
    *end = i + 1;
    return *closed && hit != negate;
}

}  // namespace

// Walks both strings once and, on a mismatch, returns to the latest '*' and lets it swallow one
// more character. With "*ab" on "aab", the star first takes nothing, 'b' fails against the second
// 'a', the star then takes one 'a' and the rest matches.
bool globMatch(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        size_t next = p + 1;
        bool one = false;  // pattern[p] takes text[t]
        if (p < pattern.size() && pattern[p] == '[') {
            bool closed = false;
            one = classMatch(pattern, p, text[t], &next, &closed);
            if (!closed) {
                // classMatch left next beyond the pattern's end, so it is set back to step over
                // the '[' alone.
                next = p + 1;
                one = text[t] == '[';
            }
        } else if (p < pattern.size()) {
            one = pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]);
        }
        if (one) {
            p = next;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts out matching nothing; resume marks where its run ends and grows with
            // each retry.
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "*" also accepts empty text.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool parseSelector(const std::string& word, Selector* out, std::string* error) {
    // Filled locally, so *out stays untouched when parsing fails.
    Selector s;
    s.written = word;
    std::string body = word;
    if (!splitIndex(&body, &s.index, error)) {
        return false;
    }
    if (startsWith(body, kTagPrefix)) {
        s.kind = Selector::Kind::Tag;
        const std::string digits = body.substr(kTagPrefix.size());
        const char* end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, s.tag);
        if (digits.empty() || ec != std::errc() || ptr != end) {
            *error = "tag '" + digits + "' is not a whole number (" +
                     std::to_string(std::numeric_limits<int>::min()) + " to " +
                     std::to_string(std::numeric_limits<int>::max()) + ")";
            return false;
        }
    } else if (startsWith(body, kTextPrefix)) {
        s.kind = Selector::Kind::Text;
        s.pattern = body.substr(kTextPrefix.size());
    } else if (startsWith(body, kClassPrefix)) {
        s.kind = Selector::Kind::Class;
        s.pattern = body.substr(kClassPrefix.size());
    } else if (startsWith(body, kImagePrefix)) {
        s.pattern = body.substr(kImagePrefix.size());
    } else {
        // A bare word is a class only when it equals a known name exactly; otherwise it is an
        // image glob. The class= and image= prefixes force the choice.
        s.kind = knownClass(body) ? Selector::Kind::Class : Selector::Kind::Image;
        s.pattern = body;
    }
    // Also catches a lone "[2]", whose body is empty once the index is cut off.
    if (s.kind != Selector::Kind::Tag && s.pattern.empty()) {
        *error = "the selector '" + word + "' names nothing";
        return false;
    }
    *out = std::move(s);
    return true;
}

bool Selector::matches(const engine::Node& node) const {
    switch (kind) {
        case Kind::Tag:
            return node.getTag() == tag;
        case Kind::Text:
            // For a label, imageOf supplies the text to match, which is why the Image case below
            // leaves labels out.
            return node.kind() == engine::NodeKind::Label && globMatch(pattern, imageOf(node));
        case Kind::Class: {
            const std::string& c = screenClassOf(node);
            // Without the empty check, "class=*" would match nodes that have no screen class.
            return !c.empty() && globMatch(pattern, c);
        }
        case Kind::Image:
            return node.kind() != engine::NodeKind::Label && globMatch(pattern, imageOf(node));
    }
    return false;
}

// The pointers refer to nodes inside the tree and own nothing, so they last only as long as those
// nodes do.
std::vector<const engine::Node*> matchingNodes(const engine::Node& root, const Selector& selector) {
    std::vector<const engine::Node*> out;
    forEachInDrawOrder(root, [&](const engine::Node& node, int) {
        if (selector.matches(node)) {
            out.push_back(&node);
        }
    });
    return out;
}

const engine::Node* touchTakerAt(const engine::Node& root, engine::Vec2 point) {
    const engine::Node* top = nullptr;
    forEachInDrawOrder(root, [&](const engine::Node& node, int) {
        if (node.kind() != engine::NodeKind::Menu) {
            return;
        }
        // The kind test above is what makes this downcast valid.
        const auto& menu = static_cast<const engine::Menu&>(node);
        if (!menu.isRunning() || !menu.takesTouches()) {
            return;
        }
        if (const engine::MenuItem* item = menu.itemForTouch(point); item != nullptr) {
            top = item;  // a menu later in draw order is on top
        }
    });
    return top;
}

std::string describeNode(const engine::Node& node) {
    std::string out = kindName(node);
    const std::string image = imageOf(node);
    const std::string screen = screenClassOf(node);
    // The image or text takes precedence over the screen class; a node with neither shows just its
    // kind, tag and place.
    if (!image.empty()) {
        out += " \"" + image + "\"";
    } else if (!screen.empty()) {
        out += " " + screen;
    }
    out += " (tag " + std::to_string(node.getTag()) + ")";
    const engine::Vec2 c = boxCentre(node);
    out += " at " + numberText(c.x) + ", " + numberText(c.y);
    return out;
}

}  // namespace player
