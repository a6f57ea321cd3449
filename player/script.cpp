/*
 * Turns the text of a script into a list of typed commands, or into one error per bad line with
 * its file and line number. parseScript walks the lines: splitWords cuts a line into words,
 * findCommand looks up its row in kCommands, which gives the word count and the launch rule, and
 * parseArgs decodes the arguments into a ScriptCommand through the small parse helpers. Those
 * helpers share one contract: false with a message in *error, or true with the value written. A
 * half-filled command does no harm, since parseScript drops it on failure.
 */
#include "player/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/screen.h"
#include "player/monkey.h"
#include "player/names.h"
#include "player/shot_compare.h"

namespace player {

namespace {

// Adding a command takes a row here, a case in parseArgs and, when it checks something, one in
// isCheck. The two numbers are the fewest and most words after the command, counted once --force
// is taken out: 'tap 10 20 --force' counts as 2. parseArgs indexes its words on the strength of
// these bounds, so a lower minimum needs a size test there. DragNode has no row, as only parseDrag
// makes it, while TapNode comes from tap-image and from a tap with a selector.
constexpr CommandSpec kCommands[] = {
    {"seed", CommandKind::Seed, 1, 1, LaunchRule::BeforeLaunch, "seed N"},
    {"store-int", CommandKind::StoreInt, 2, 2, LaunchRule::BeforeLaunch, "store-int KEY N"},
    {"store-bool", CommandKind::StoreBool, 2, 2, LaunchRule::BeforeLaunch,
     "store-bool KEY true|false"},
    {"host", CommandKind::Host, 3, 4, LaunchRule::BeforeLaunch,
     "host METHOD SIG present|absent, or host METHOD SIG answer V"},
    {"launch", CommandKind::Launch, 0, 0, LaunchRule::Launches, "launch"},
    {"goto", CommandKind::Goto, 1, 1, LaunchRule::Launches, "goto CLASS"},
    {"wait", CommandKind::Wait, 1, 1, LaunchRule::Launches, "wait SECONDS"},
    {"frames", CommandKind::Frames, 1, 1, LaunchRule::Launches, "frames N"},
    {"down", CommandKind::Down, 2, 3, LaunchRule::Launches, "down [ID] X Y"},
    {"move", CommandKind::Move, 2, 3, LaunchRule::Launches, "move [ID] X Y"},
    {"up", CommandKind::Up, 2, 3, LaunchRule::Launches, "up [ID] X Y"},
    {"tap", CommandKind::Tap, 1, 2, LaunchRule::Launches,
     "tap X Y [--force], or tap SELECTOR [--force]"},
    {"tap-image", CommandKind::TapNode, 1, 2, LaunchRule::Launches, "tap-image NAME [N] [--force]"},
    {"drag", CommandKind::Drag, 2, 5, LaunchRule::Launches,
     "drag X1 Y1 X2 Y2 STEPS [--force], or drag SELECTOR X Y [STEPS] [--force], or drag "
     "SELECTOR SELECTOR [STEPS] [--force]"},
    {"rub", CommandKind::Rub, 1, 2, LaunchRule::Launches, "rub SELECTOR [N] [--force]"},
    {"back", CommandKind::Back, 0, 0, LaunchRule::Launches, "back [--force]"},
    {"wait-input", CommandKind::WaitInput, 0, 1, LaunchRule::Launches, "wait-input [TIMEOUT]"},
    {"expect-shot", CommandKind::ExpectShot, 1, 2, LaunchRule::Anytime,
     "expect-shot NAME [PIXELS[/CHANNEL]]"},
    {"background", CommandKind::Background, 0, 0, LaunchRule::Launches, "background"},
    {"foreground", CommandKind::Foreground, 0, 0, LaunchRule::Launches, "foreground"},
    {"reward", CommandKind::Reward, 0, 1, LaunchRule::Launches, "reward [thread]"},
    {"shot", CommandKind::Shot, 1, 1, LaunchRule::Anytime, "shot FILE.png"},
    {"dump", CommandKind::Dump, 1, 1, LaunchRule::Anytime, "dump FILE.json"},
    {"expect-scene", CommandKind::ExpectScene, 1, 1, LaunchRule::Anytime, "expect-scene NAME"},
    {"expect-log", CommandKind::ExpectLog, 1, 2, LaunchRule::Anytime,
     "expect-log \"TEXT\", or expect-log ~ \"PATTERN\""},
    {"expect-key", CommandKind::ExpectKey, 2, 2, LaunchRule::Anytime, "expect-key KEY VALUE"},
    {"wait-for", CommandKind::WaitFor, 1, 3, LaunchRule::Launches,
     "wait-for SELECTOR [visible|gone] [TIMEOUT]"},
    {"wait-scene", CommandKind::WaitScene, 1, 2, LaunchRule::Launches,
     "wait-scene CLASS [TIMEOUT]"},
    {"wait-log", CommandKind::WaitLog, 1, 3, LaunchRule::Launches,
     "wait-log [~] \"TEXT\" [TIMEOUT]"},
    {"expect", CommandKind::Expect, 4, 5, LaunchRule::Anytime,
     "expect SELECTOR PROPERTY OP VALUE, or expect SELECTOR PROPERTY ~= VALUE TOLERANCE"},
    {"expect-count", CommandKind::ExpectCount, 2, 2, LaunchRule::Anytime,
     "expect-count SELECTOR N"},
    {"expect-host", CommandKind::ExpectHost, 1, 2, LaunchRule::Anytime, "expect-host METHOD [N]"},
    {"expect-sound", CommandKind::ExpectSound, 1, 1, LaunchRule::Anytime, "expect-sound FILE"},
    {"expect-volume", CommandKind::ExpectVolume, 2, 2, LaunchRule::Anytime,
     "expect-volume music|effects VALUE"},
    {"restart", CommandKind::Restart, 0, 0, LaunchRule::Launches, "restart"},
    {"check-rules", CommandKind::CheckRules, 0, 3, LaunchRule::BeforeLaunch,
     "check-rules [max-nodes=N] [max-growth=N] [input-off=SECONDS]"},
};

// Property of `expect`, with the type of value it holds.
struct PropertySpec {
    const char* name;
    ExpectedValue::Type type;
};

// The type picks both the operators that parseExpect allows and the parser of the expected value.
// expectProperties takes its names from here too, so a new row also shows up in the suggestions
// for a misspelled property.
constexpr PropertySpec kProperties[] = {
    {"image", ExpectedValue::Type::Text},     {"kind", ExpectedValue::Type::Text},
    {"class", ExpectedValue::Type::Text},     {"x", ExpectedValue::Type::Number},
    {"y", ExpectedValue::Type::Number},       {"z", ExpectedValue::Type::Number},
    {"tag", ExpectedValue::Type::Number},     {"scale_x", ExpectedValue::Type::Number},
    {"scale_y", ExpectedValue::Type::Number}, {"rotation", ExpectedValue::Type::Number},
    {"opacity", ExpectedValue::Type::Number}, {"visible", ExpectedValue::Type::Bool},
    {"box", ExpectedValue::Type::Box},
};

struct OpSpec {
    const char* word;
    CompareOp op;
};

constexpr OpSpec kOps[] = {
    {"==", CompareOp::Equal},     {"!=", CompareOp::NotEqual}, {"<", CompareOp::Less},
    {"<=", CompareOp::LessEqual}, {">", CompareOp::Greater},   {">=", CompareOp::GreaterEqual},
    {"~", CompareOp::Like},       {"~=", CompareOp::Near},
};

constexpr const char* kForce = "--force";

// A word of the script as a message shows it: whole when short, else its start and its length,
// so that a line of megabytes does not come back whole in every message about it.
std::string shown(const std::string& word) {
    // The slack of 16 bytes keeps the cut from making a word longer: one of 76 bytes stays whole,
    // and one of 77 becomes 60 bytes plus '... (77 bytes)', 74 in all.
    constexpr size_t kShown = 60;
    if (word.size() <= kShown + 16) {
        return word;
    }
    size_t cut = kShown;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // begins it. With a three-byte character at bytes 59 to 61 the cut goes from 60 to 59 and the
    // character is left out whole.
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 character
    }
    return word.substr(0, cut) + "... (" + std::to_string(word.size()) + " bytes)";
}

// Reads the whole word as a decimal integer between min and max, both included, and writes *out
// only on success. from_chars takes no leading '+' and skips no spaces, so '+5' and ' 5' are
// refused. `what` opens the message and names the argument.
bool parseWhole(const std::string& word, int64_t min, int64_t max, const char* what, int64_t* out,
                std::string* error) {
    int64_t v = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, v);
    // A number too large for int64_t still sets ptr past its digits, so '99999999999999999999'
    // gets past this test and is reported as out of range below, while '12x' stops at the x and is
    // no number.
    if (word.empty() || ec == std::errc::invalid_argument || ptr != end) {
        *error = std::string(what) + " '" + shown(word) + "' is not a whole number";
        return false;
    }
    if (ec == std::errc::result_out_of_range || v < min || v > max) {
        *error = std::string(what) + " " + shown(word) + " is out of range (" +
                 std::to_string(min) + " to " + std::to_string(max) + ")";
        return false;
    }
    *out = v;
    return true;
}

// A bound of a range as a script writes it: 3600, -1000000, 0.05.
std::string boundText(double v) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return std::string(text, written.ptr);
}

// Whether a number too far from 1 for a double (as from_chars found it) is too small rather than
// too large: its first significant digit stands before the decimal point (a positive order) or
// after it.
bool underflows(const std::string& word) {
    // Finds the decimal order of the number from its text, since from_chars reports both ends of
    // the range with the same code. '1e-400' has order -400 + 1 = -399 and is too small; '123e400'
    // has 400 + 3 = 403 and is too large. The exponent alone would not do: an integer of 400
    // digits has none and is still too large.
    const size_t e = word.find_first_of("eE");
    const std::string mantissa = word.substr(0, e);
    long long order = 0;
    if (e != std::string::npos) {
        const char* from = word.data() + e + 1;
        from += *from == '+' ? 1 : 0;
        const auto [ptr, ec] = std::from_chars(from, word.data() + word.size(), order);
        if (ec == std::errc::result_out_of_range) {
            return word[e + 1] == '-';
        }
    }
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) {
        return true;  // all zeros
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    // Digits before the point add to the order and zeros after it take from it: in '0.002e-400'
    // the 2 is at index 4 and the point at 1, so 4 - 1 - 1 = 2 zeros make -402.
    order += first < point ? static_cast<long long>(point - first)
                           : -static_cast<long long>(first - point - 1);
    return order <= 0;
}

bool parseReal(const std::string& word, double min, double max, const char* what, double* out,
               std::string* error) {
    double v = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, v);
    // from_chars also reads 'inf' and 'nan', which isfinite turns away here. A number out of a
    // double's range leaves v at 0, so it passes this test and is sorted out next.
    if (word.empty() || ec == std::errc::invalid_argument || ptr != end || !std::isfinite(v)) {
        *error = std::string(what) + " '" + shown(word) + "' is not a number";
        return false;
    }
    if (ec == std::errc::result_out_of_range && underflows(word)) {
        v = 0;  // nearer 0 than any number but 0: read as 0, as a number just above it rounds to
    } else if (ec == std::errc::result_out_of_range) {
        v = max + 1;  // too large for any number
    }
    if (v < min || v > max) {
        *error = std::string(what) + " " + shown(word) + " is out of range (" + boundText(min) +
                 " to " + boundText(max) + ")";
        return false;
    }
    *out = v;
    return true;
}

bool parseBool(const std::string& word, bool* out, std::string* error) {
    if (word == "true" || word == "false") {
        *out = word == "true";
        return true;
    }
    *error = "'" + shown(word) + "' is neither true nor false";
    return false;
}

bool parseCoordinate(const std::string& word, float* out, std::string* error) {
    double v = 0;
    if (!parseReal(word, -kMaxCoordinate, kMaxCoordinate, "coordinate", &v, error)) {
        return false;
    }
    *out = static_cast<float>(v);
    return true;
}

bool parsePoint(const std::string& x, const std::string& y, engine::Vec2* out, std::string* error) {
    return parseCoordinate(x, &out->x, error) && parseCoordinate(y, &out->y, error);
}

bool needName(const std::string& word, const char* what, std::string* error) {
    if (word.empty()) {
        *error = std::string(what) + " must not be empty";
        return false;
    }
    return true;
}

// Used by store-int and expect-key, which take the type from the word itself: true and false set
// isBool, and anything else must be an integer of 32 bits, so the cast to int keeps its value.
bool parseStoreValue(const std::string& word, StoreValue* out, std::string* error) {
    if (word == "true" || word == "false") {
        out->isBool = true;
        out->boolValue = word == "true";
        return true;
    }
    int64_t v = 0;
    if (!parseWhole(word, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                    "value", &v, error)) {
        *error = "value '" + shown(word) + "' is neither a whole number nor true / false";
        return false;
    }
    out->intValue = static_cast<int>(v);
    return true;
}

// Tells the forms apart by word count as well as by mode, so 'present 1' and 'answer' without a
// value both fall through to the error. The value of an answer goes into `number`.
bool parseHost(const std::vector<std::string>& a, ScriptCommand* c, std::string* error) {
    if (!needName(a[0], "METHOD", error) || !needName(a[1], "SIG", error)) {
        return false;
    }
    c->name = a[0];
    c->sig = a[1];
    const std::string& mode = a[2];
    if (a.size() == 3 && (mode == "present" || mode == "absent")) {
        c->hostMode = mode == "present" ? HostMode::Present : HostMode::Absent;
        return true;
    }
    if (a.size() == 4 && mode == "answer") {
        c->hostMode = HostMode::Answer;
        return parseReal(a[3], -1e18, 1e18, "answer", &c->number, error);
    }
    *error = "expected 'present', 'absent' or 'answer V' after the signature";
    return false;
}

// Only the word count shows whether an id is given: in 'down 1 100 200' the 1 is the id and the
// point starts at index 1, while in 'down 100 200' it starts at 0 and count keeps its default.
bool parseTouch(const std::vector<std::string>& a, ScriptCommand* c, std::string* error) {
    size_t i = 0;
    if (a.size() == 3) {
        if (!parseWhole(a[0], 0, std::numeric_limits<int32_t>::max(), "touch id", &c->count,
                        error)) {
            return false;
        }
        i = 1;
    }
    return parsePoint(a[i], a[i + 1], &c->from, error);
}

bool parseTimeout(const std::string& word, double* out, std::string* error) {
    if (!parseReal(word, 0, kMaxWaitSeconds, "timeout", out, error)) {
        return false;
    }
    // parseReal includes its lower bound, so 0 needs a refusal of its own. A tiny number such as
    // 1e-400 has been read as 0 and is refused here as well.
    if (*out <= 0) {
        *error = "timeout " + shown(word) + " is out of range (above 0 to " +
                 boundText(kMaxWaitSeconds) + ")";
        return false;
    }
    return true;
}

bool parseSelectorWord(const std::string& word, ScriptCommand* c, std::string* error) {
    return parseSelector(word, &c->selector, error);
}

// wait-for SELECTOR [visible|gone] [TIMEOUT]
bool parseWaitFor(const std::vector<std::string>& a, ScriptCommand* c, std::string* error) {
    if (!parseSelectorWord(a[0], c, error)) {
        return false;
    }
    size_t i = 1;
    if (i < a.size() && (a[i] == "visible" || a[i] == "gone")) {
        c->gone = a[i] == "gone";
        ++i;
    }
    if (i < a.size()) {
        // This wide reading only separates a misspelled word from a bad timeout: 'gnoe' gets the
        // message about visible and gone, while -5 passes as a number and gets the range message
        // from parseTimeout.
        double ignored = 0;
        std::string notNumber;
        if (!parseReal(a[i], -1e300, 1e300, "", &ignored, &notNumber)) {
            *error = "expected 'visible', 'gone' or a timeout, not '" + shown(a[i]) + "'";
            return false;
        }
        if (!parseTimeout(a[i++], &c->timeout, error)) {
            return false;
        }
    }
    if (i < a.size()) {
        *error = "expected 'visible', 'gone' or a timeout, not '" + shown(a[i]) + "'";
        return false;
    }
    return true;
}

// [~] "TEXT" for expect-log and wait-log, from word `i` on; sets *next past the text.
bool parseLogText(const std::vector<std::string>& a, ScriptCommand* c, size_t* next,
                  std::string* error) {
    // A '~' makes a pattern only when a text follows it; alone it is the text to look for. *next
    // tells the caller where its own optional words begin: 1 after a plain text, 2 after a
    // pattern.
    size_t i = 0;
    if (a.size() >= 2 && a[0] == "~") {
        c->pattern = true;
        i = 1;
    }
    c->name = a[i];
    if (c->pattern && c->name.empty()) {
        *error = "an empty pattern would match every line";
        return false;
    }
    *next = i + 1;
    return true;
}

// Takes the box as spaced numbers and as a bracketed list: '[0,0,320,480]' becomes ' 0 0 320 480 '
// and splits into four words. An empty part vanishes with the separators, so '0,,320,480' has
// three words and is refused.
bool parseBox(const std::string& word, double box[4], std::string* error) {
    std::string spaced;
    for (char ch : word) {
        spaced += (ch == ',' || ch == '[' || ch == ']') ? ' ' : ch;
    }
    std::vector<std::string> parts;
    std::string ignored;
    splitWords(spaced, &parts, &ignored);
    if (parts.size() != 4) {
        *error = "a box is four numbers, \"MIN_X MIN_Y MAX_X MAX_Y\", not '" + shown(word) + "'";
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!parseReal(parts[i], -kMaxCoordinate, kMaxCoordinate, "box value", &box[i], error)) {
            return false;
        }
    }
    return true;
}

bool isNumber(const std::string& word) {
    double ignored = 0;
    std::string notNumber;
    return parseReal(word, -1e300, 1e300, "", &ignored, &notNumber);
}

// drag X1 Y1 X2 Y2 STEPS | drag SELECTOR X Y [STEPS] | drag SELECTOR SELECTOR [STEPS]
bool parseDrag(const std::vector<std::string>& a, ScriptCommand* c, std::string* error) {
    if (isNumber(a[0])) {
        if (a.size() != 5) {
            *error = "a drag between points is 'drag X1 Y1 X2 Y2 STEPS'";
            return false;
        }
        return parsePoint(a[0], a[1], &c->from, error) && parsePoint(a[2], a[3], &c->to, error) &&
               parseWhole(a[4], 1, kMaxFrames, "STEPS", &c->count, error);
    }
    // The kind changes here from Drag to DragNode, so the two forms leave the parser as separate
    // commands. The default step count is set before the optional STEPS is read over it.
    c->kind = CommandKind::DragNode;
    c->count = kDefaultDragSteps;
    if (!parseSelectorWord(a[0], c, error)) {
        return false;
    }
    size_t next = 2;
    // Both words must be numbers to be an end point. 'drag A 100 B' meets neither this test nor
    // the one for a selector and is refused, while in 'drag A B 10' the 10 is the STEPS at index
    // 2.
    if (a.size() >= 3 && isNumber(a[1]) && isNumber(a[2])) {
        if (!parsePoint(a[1], a[2], &c->to, error)) {
            return false;
        }
        next = 3;
    } else if (!isNumber(a[1])) {
        c->toNode = true;
        if (!parseSelector(a[1], &c->toSelector, error)) {
            return false;
        }
    } else {
        *error = "a drag from a node ends at a point 'X Y' or at a node SELECTOR";
        return false;
    }
    // `next` is the index of STEPS, 3 after a point and 2 after a selector, so at most next + 1
    // words may be there. 'drag A B 10 5' has four and is refused.
    if (a.size() > next + 1) {
        *error = "expected at most STEPS after the end of the drag";
        return false;
    }
    return a.size() <= next || parseWhole(a[next], 1, kMaxFrames, "STEPS", &c->count, error);
}

bool parseShotTolerance(const std::string& word, ScriptCommand* c, std::string* error) {
    ShotTolerance t;
    if (!player::parseShotTolerance(word, &t, error)) {
        return false;
    }
    c->shotPixels = t.pixels;
    c->shotChannel = t.channel;
    return true;
}

// expect SELECTOR PROPERTY OP VALUE
bool parseExpect(const std::vector<std::string>& a, ScriptCommand* c, std::string* error) {
    if (!parseSelectorWord(a[0], c, error)) {
        return false;
    }
    const PropertySpec* property = nullptr;
    for (const PropertySpec& p : kProperties) {
        property = a[1] == p.name ? &p : property;
    }
    if (property == nullptr) {
        *error = "no property '" + shown(a[1]) + "'" + suggestionText(a[1], expectProperties());
        return false;
    }
    c->property = property->name;
    const OpSpec* op = nullptr;
    for (const OpSpec& o : kOps) {
        op = a[2] == o.word ? &o : op;
    }
    if (op == nullptr) {
        *error = "no compare operator '" + shown(a[2]) + "' (==, !=, <, <=, >, >=, ~, ~=)";
        return false;
    }
    c->op = op->op;
    // The two sides must agree: ~= with exactly five words, the other operators with exactly four.
    // The bounds in kCommands let 4 or 5 through for either, so this is the only test of it.
    if ((c->op == CompareOp::Near) != (a.size() == 5)) {
        *error = c->op == CompareOp::Near
                     ? "~= takes a tolerance after the value (expect SELECTOR x ~= 263 0.5)"
                     : std::string("only ~= takes a tolerance after the value");
        return false;
    }
    if (c->op == CompareOp::Near) {
        if (property->type != ExpectedValue::Type::Number &&
            property->type != ExpectedValue::Type::Box) {
            *error = std::string("~= compares numbers and boxes, not ") + property->name;
            return false;
        }
        if (!parseReal(a[4], 0, kMaxCoordinate, "tolerance", &c->tolerance, error)) {
            return false;
        }
    }
    // What is left after these four is <, <=, > and >=, which need a number. == and != take every
    // type, ~ takes text, and ~= has been limited to numbers and boxes above. A new CompareOp
    // counts as ordered until it is listed here.
    const bool ordered = c->op != CompareOp::Equal && c->op != CompareOp::NotEqual &&
                         c->op != CompareOp::Like && c->op != CompareOp::Near;
    const ExpectedValue::Type type = property->type;
    if ((ordered && type != ExpectedValue::Type::Number) ||
        (c->op == CompareOp::Like && type != ExpectedValue::Type::Text)) {
        *error = std::string("'") + op->word + "' does not compare " + property->name +
                 (c->op == CompareOp::Like ? " (~ is for image, kind and class)"
                                           : " (only numbers are ordered)");
        return false;
    }
    c->expected.type = type;
    const std::string& v = a[3];
    switch (type) {
        case ExpectedValue::Type::Number:
            return parseReal(v, -1e12, 1e12, "value", &c->expected.number, error);
        case ExpectedValue::Type::Bool:
            return parseBool(v, &c->expected.flag, error);
        case ExpectedValue::Type::Text:
            c->expected.text = v;
            return true;
        case ExpectedValue::Type::Box:
            return parseBox(v, c->expected.box, error);
    }
    return true;
}

bool knownScreenClass(const std::string& name) {
    const auto& classes = screenClasses();
    return std::find(classes.begin(), classes.end(), name) != classes.end();
}

// Decodes the arguments of a command whose word count already matches its spec.
bool parseArgs(const std::vector<std::string>& a, ScriptCommand* c, std::string* error) {
    // Relies on parseScript having checked the word count: a[0] is read without a test wherever
    // the minimum is 1 or more. Defaults for optional words are set before those words are read.
    // Tap and Drag may change c->kind, so the kind after this call can differ from that of the
    // row.
    switch (c->kind) {
        case CommandKind::Seed:
            return parseWhole(a[0], 0, std::numeric_limits<uint32_t>::max(), "seed", &c->count,
                              error);
        case CommandKind::StoreInt:
        case CommandKind::StoreBool:
        case CommandKind::ExpectKey: {
            c->name = a[0];
            if (!needName(a[0], "KEY", error)) {
                return false;
            }
            if (c->kind == CommandKind::StoreBool) {
                c->value.isBool = true;
                return parseBool(a[1], &c->value.boolValue, error);
            }
            if (!parseStoreValue(a[1], &c->value, error)) {
                return false;
            }
            if (c->kind == CommandKind::StoreInt && c->value.isBool) {
                *error = "store-int takes a whole number (use store-bool for true / false)";
                return false;
            }
            return true;
        }
        case CommandKind::Host:
            return parseHost(a, c, error);
        case CommandKind::Goto:
            c->name = a[0];
            if (!knownScreenClass(a[0])) {
                *error =
                    "no screen class '" + shown(a[0]) + "'" + suggestionText(a[0], screenClasses());
                return false;
            }
            return true;
        case CommandKind::Wait:
            return parseReal(a[0], 0, kMaxWaitSeconds, "seconds", &c->number, error);
        case CommandKind::Frames:
            return parseWhole(a[0], 0, kMaxFrames, "frame count", &c->count, error);
        case CommandKind::Down:
        case CommandKind::Move:
        case CommandKind::Up:
            return parseTouch(a, c, error);
        case CommandKind::Tap:
            // One word is a selector and two are a point. A lone number is caught before it is
            // taken for a selector, as in a 'tap 100' whose y was forgotten.
            if (a.size() == 1) {
                double ignored = 0;
                std::string notNumber;
                if (parseReal(a[0], -1e300, 1e300, "", &ignored, &notNumber)) {
                    *error = "a single number is no selector (usage: tap X Y, or tap SELECTOR)";
                    return false;
                }
                c->kind = CommandKind::TapNode;
                return parseSelectorWord(a[0], c, error);
            }
            return parsePoint(a[0], a[1], &c->from, error);
        case CommandKind::TapNode:
            // The selector is put together by hand and NAME does not go through parseSelector.
            // Without N the count is 1; 'tap-image a.png 2' gives index 2 and is written
            // 'a.png[2]'.
            c->name = a[0];
            c->count = 1;
            if (!needName(a[0], "NAME", error) ||
                (a.size() == 2 && !parseWhole(a[1], 1, kMaxSelectorIndex, "N", &c->count, error))) {
                return false;
            }
            c->selector.pattern = a[0];
            c->selector.index = static_cast<int>(c->count);
            c->selector.written = a.size() == 2 ? a[0] + "[" + a[1] + "]" : a[0];
            return true;
        case CommandKind::WaitFor:
            c->timeout = kDefaultWaitTimeout;
            return parseWaitFor(a, c, error);
        case CommandKind::WaitScene:
            c->timeout = kDefaultWaitTimeout;
            c->name = a[0];
            if (!knownScreenClass(a[0])) {
                *error =
                    "no screen class '" + shown(a[0]) + "'" + suggestionText(a[0], screenClasses());
                return false;
            }
            return a.size() < 2 || parseTimeout(a[1], &c->timeout, error);
        case CommandKind::WaitLog: {
            c->timeout = kDefaultWaitTimeout;
            size_t next = 0;
            if (!parseLogText(a, c, &next, error)) {
                return false;
            }
            // With 'wait-log a b 5' next is 1 and two words remain, which means an unquoted text
            // with spaces. A single remaining word has to be the timeout.
            if (next + 1 < a.size()) {
                *error = "expected at most a timeout after the text";
                return false;
            }
            return next >= a.size() || parseTimeout(a[next], &c->timeout, error);
        }
        case CommandKind::Expect:
            return parseExpect(a, c, error);
        case CommandKind::ExpectCount:
            if (!parseSelectorWord(a[0], c, error)) {
                return false;
            }
            if (c->selector.index != 0) {
                *error = "expect-count counts every match; drop the [" +
                         std::to_string(c->selector.index) + "]";
                return false;
            }
            return parseWhole(a[1], 0, kMaxSelectorIndex, "N", &c->count, error);
        case CommandKind::ExpectHost:
            c->name = a[0];
            // -1 stands for no N given; N itself starts at 0, so the two cannot be mixed up and
            // 'expect-host M 0' keeps its meaning.
            c->count = -1;
            return needName(a[0], "METHOD", error) &&
                   (a.size() < 2 || parseWhole(a[1], 0, std::numeric_limits<int32_t>::max(), "N",
                                               &c->count, error));
        case CommandKind::ExpectSound:
            c->name = a[0];
            return needName(a[0], "FILE", error);
        case CommandKind::ExpectVolume:
            c->name = a[0];
            if (a[0] != "music" && a[0] != "effects") {
                *error = "the channel is 'music' or 'effects', not '" + shown(a[0]) + "'";
                return false;
            }
            return parseReal(a[1], 0, 1, "volume", &c->number, error);
        case CommandKind::Drag:
            return parseDrag(a, c, error);
        case CommandKind::Rub:
            c->count = kDefaultRubMoves;
            if (isNumber(a[0])) {
                *error = "a number is no selector (usage: rub SELECTOR [N])";
                return false;
            }
            return parseSelectorWord(a[0], c, error) &&
                   (a.size() < 2 || parseWhole(a[1], 1, kMaxFrames, "N", &c->count, error));
        case CommandKind::WaitInput:
            c->timeout = kDefaultWaitTimeout;
            return a.empty() || parseTimeout(a[0], &c->timeout, error);
        case CommandKind::CheckRules: {
            // Parsed only to report a bad limit at its line; the result is dropped and the command
            // keeps the words themselves, joined as in 'max-nodes=50 input-off=3'.
            monkey::Limits limits;
            if (!monkey::parseLimits(a, &limits, error)) {
                return false;
            }
            for (const std::string& w : a) {
                c->name += (c->name.empty() ? "" : " ") + w;
            }
            return true;
        }
        case CommandKind::ExpectShot: {
            c->name = a[0];
            // The name comes without an extension, so .png is added for the test. A dot in the
            // name is refused even when the rest is in order, and `why` is then still empty, which
            // picks the message about the extension: 'level.png' ends up there.
            std::string why;
            if (!isSafeOutputName(a[0] + ".png", ".png", &why) ||
                a[0].find('.') != std::string::npos) {
                *error = "bad shot name '" + a[0] + "': " +
                         (why.empty() ? "a name without an extension (NAME.png is written)" : why);
                return false;
            }
            return a.size() < 2 || parseShotTolerance(a[1], c, error);
        }
        case CommandKind::Reward:
            c->flag = a.size() == 1;
            if (c->flag && a[0] != "thread") {
                *error = "expected 'thread' or nothing after 'reward'";
                return false;
            }
            return true;
        case CommandKind::Shot:
        case CommandKind::Dump: {
            c->name = a[0];
            std::string why;
            if (!isSafeOutputName(a[0], c->kind == CommandKind::Shot ? ".png" : ".json", &why)) {
                *error = "bad file name '" + shown(a[0]) + "': " + why;
                return false;
            }
            return true;
        }
        case CommandKind::ExpectScene:
            c->name = a[0];
            return true;
        case CommandKind::ExpectLog: {
            size_t next = 0;
            if (!parseLogText(a, c, &next, error)) {
                return false;
            }
            if (next < a.size()) {
                *error = "expected only the text (quote a text with spaces)";
                return false;
            }
            return true;
        }
        case CommandKind::DragNode:
            return true;  // made from a drag
        case CommandKind::Launch:
        case CommandKind::Restart:
        case CommandKind::Back:
        case CommandKind::Background:
        case CommandKind::Foreground:
            return true;
    }
    return true;
}

// The words again as one line, quoting those that need it.
std::string joinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) {
            out += ' ';
        }
        // Whatever splitWords takes for a separator or a comment must be quoted to read back.
        const bool quote = w.empty() || w.find_first_of(" \t\r#") != std::string::npos;
        // The quotes a word was written with are gone by now, so they are put on again by need:
        // name="a b" has become the word name=a b and is written "name=a b", which splits into the
        // same word.
        out += quote ? "\"" + w + "\"" : w;
    }
    return out;
}

}  // namespace

std::span<const CommandSpec> scriptCommands() {
    return kCommands;
}

const CommandSpec* findCommand(std::string_view word) {
    for (const CommandSpec& spec : kCommands) {
        if (word == spec.word) {
            return &spec;
        }
    }
    return nullptr;
}

const std::vector<std::string>& expectProperties() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const PropertySpec& p : kProperties) {
            out.emplace_back(p.name);
        }
        return out;
    }();
    return names;
}

// runScript passes this to the recorder with every line, run or skipped. A kind that is not listed
// counts as no check, so a new expect or wait for a condition has to be added here; wait and
// check-rules fall under default.
bool isCheck(CommandKind kind) {
    switch (kind) {
        case CommandKind::ExpectScene:
        case CommandKind::ExpectLog:
        case CommandKind::ExpectKey:
        case CommandKind::WaitFor:
        case CommandKind::WaitScene:
        case CommandKind::WaitLog:
        case CommandKind::Expect:
        case CommandKind::ExpectCount:
        case CommandKind::ExpectHost:
        case CommandKind::ExpectSound:
        case CommandKind::ExpectVolume:
        case CommandKind::WaitInput:
        case CommandKind::ExpectShot:
            return true;
        default:
            return false;
    }
}

const char* compareOpWord(CompareOp op) {
    for (const OpSpec& o : kOps) {
        if (o.op == op) {
            return o.word;
        }
    }
    return "?";
}

// Splits at spaces, tabs and carriage returns, so lines ending in CR LF need no extra step.
// `words` is emptied first, and on failure it holds the words before the bad one. There are no
// escapes: a quoted text ends at the next quote. A pair of empty quotes gives an empty word.
bool splitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
    words->clear();
    size_t i = 0;
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        // Only at the start of a word does # open a comment: a#b is one word, and a quoted "#1" is
        // text.
        if (line[i] == '#') {
            break;
        }
        std::string word;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                *error = "unterminated quote";
                return false;
            }
            word = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
            // "Level-*.png"[2]: a match number may follow the quoted selector.
            if (i < line.size() && line[i] == '[') {
                // The brackets are joined to the word, so "a b"[2] becomes a b[2], as an unquoted
                // selector would carry them. Without a closing bracket nothing is taken and the
                // test below refuses the line.
                const size_t shut = line.find(']', i);
                if (shut != std::string_view::npos) {
                    word += line.substr(i, shut + 1 - i);
                    i = shut + 1;
                }
            }
            if (i < line.size() && !isSpace(line[i])) {
                *error = "a quoted word must be followed by a space (or by a match number, [N])";
                return false;
            }
        } else {
            while (i < line.size() && !isSpace(line[i])) {
                // A bare word grows byte by byte, and a quote is allowed only right after '='.
                // tag="a b" gives tag=a b; the loop then goes on, so text directly after the
                // closing quote still belongs to the word.
                if (line[i] != '"') {
                    word += line[i++];
                    continue;
                }
                // name="quoted value": the quoted part belongs to the word.
                if (word.empty() || word.back() != '=') {
                    *error = "stray quote inside a word";
                    return false;
                }
                const size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) {
                    *error = "unterminated quote";
                    return false;
                }
                word += line.substr(i + 1, close - i - 1);
                i = close + 1;
            }
        }
        words->push_back(std::move(word));
    }
    return true;
}

// Allows subfolders written with '/', as in 'menu/start.png', and wants the last part to end in
// `extension`. It looks at the text alone and touches no file. On refusal *why gets a short reason
// that callers put after the name in their message.
bool isSafeOutputName(const std::string& name, const std::string& extension, std::string* why) {
    if (name.empty()) {
        *why = "empty";
        return false;
    }
    if (name.front() == '/' || name.front() == '\\') {
        *why = "absolute paths are not allowed";
        return false;
    }
    for (char ch : name) {
        // The cast matters where char is signed: bytes of UTF-8 characters would be negative there
        // and count as below 0x20.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f || ch == '\\') {
            *why = "control characters and backslashes are not allowed";
            return false;
        }
    }
    size_t start = 0;
    // Goes through the parts between slashes; for 'a/../b.png' they are 'a', '..' and 'b.png', and
    // the second is refused. The whole part is compared, so 'a..b.png' passes. <= allows an empty
    // part after a final slash, and the step to end + 1 then ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
            *why = "'..' would leave the output folder";
            return false;
        }
        start = end + 1;
    }
    const size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // The size test comes first because the subtraction after it would wrap for a shorter name. It
    // also refuses a bare '.png', which has nothing before the extension. The comparison is
    // case-sensitive, so 'A.PNG' is refused for '.png'.
    if (base.size() <= extension.size() ||
        base.compare(base.size() - extension.size(), extension.size(), extension) != 0) {
        *why = "must be a file name ending in " + extension;
        return false;
    }
    return true;
}

// Reads to the end even after errors, so one pass reports every bad line. Bad lines add no
// command, which is why a script with errors holds only part of what was written and should be run
// only when `errors` is empty.
ParseResult parseScript(std::string_view text, const std::string& fileName) {
    ParseResult result;
    result.script.fileName = fileName;
    int launchedAt = 0;  // line of the first command that launches the game; 0 while none
    // A byte-order mark some editors put at the start of a UTF-8 file is not part of the script.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = text.size();
        }
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (eol == text.size() && line.empty()) {
            break;
        }
        const auto fail = [&](const std::string& message) {
            std::string where = fileName;
            where += ':';
            where += std::to_string(lineNo);
            where += ": ";
            result.errors.push_back(where + message);
        };
        std::vector<std::string> words;
        std::string error;
        if (!splitWords(line, &words, &error)) {
            fail(error);
            continue;
        }
        if (words.empty()) {
            continue;
        }
        const CommandSpec* spec = findCommand(words[0]);
        if (spec == nullptr) {
            std::vector<std::string> known;
            for (const CommandSpec& c : kCommands) {
                known.emplace_back(c.word);
            }
            fail("unknown command '" + shown(words[0]) + "'" +
                 suggestionText(words[0], known, {}, 0) +
                 " (`vellumire run --help` lists every command)");
            continue;
        }
        std::vector<std::string> args(words.begin() + 1, words.end());
        ScriptCommand command;
        if (spec->kind == CommandKind::Tap || spec->kind == CommandKind::TapNode ||
            spec->kind == CommandKind::Drag || spec->kind == CommandKind::Rub ||
            spec->kind == CommandKind::Back) {
            // Has to happen before the words are counted. The flag may stand anywhere after the
            // command, and only the first is taken out: a second one stays as an argument. For
            // other commands --force is an ordinary word.
            const auto force = std::find(args.begin(), args.end(), kForce);
            if (force != args.end()) {
                command.force = true;
                args.erase(force);
            }
        }
        const int n = static_cast<int>(args.size());
        if (n < spec->minArgs || n > spec->maxArgs) {
            fail("wrong number of words for '" + words[0] + "' (usage: " + spec->usage + ")");
            continue;
        }
        if (spec->launch == LaunchRule::BeforeLaunch && launchedAt != 0) {
            fail("'" + words[0] + "' must come before the game is launched (line " +
                 std::to_string(launchedAt) + " launches it)");
            continue;
        }
        if (spec->kind == CommandKind::Launch && launchedAt != 0) {
            fail("the game is already launched (line " + std::to_string(launchedAt) +
                 " launches it); a script launches it once, and 'restart' launches it again");
            continue;
        }
        // The kind goes in before parseArgs, which switches on it and may replace it.
        command.kind = spec->kind;
        command.line = lineNo;
        command.text = joinWords(words);
        if (!parseArgs(args, &command, &error)) {
            fail(words[0] + ": " + error);
            continue;
        }
        // Runs only for a line that parsed, so a faulty 'goto' does not cause a second round of
        // errors about the launch order. The rule comes from the row because the command's kind
        // may have changed by now.
        if (spec->launch == LaunchRule::Launches && launchedAt == 0) {
            launchedAt = lineNo;
        }
        result.script.commands.push_back(std::move(command));
    }
    return result;
}

}  // namespace player
