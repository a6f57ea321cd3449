#include "player/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/screen.h"

namespace player {

namespace {

// When a command may run relative to the game's launch.
enum class LaunchRule {
    BeforeLaunch,  // only before the game is launched
    Launches,      // launches the game when it is not running yet
    Anytime,       // neither
};

struct CommandSpec {
    const char* word;
    CommandKind kind;
    int minArgs;
    int maxArgs;
    LaunchRule launch;
    const char* usage;
};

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
    {"tap", CommandKind::Tap, 2, 2, LaunchRule::Launches, "tap X Y"},
    {"tap-image", CommandKind::TapImage, 1, 2, LaunchRule::Launches, "tap-image NAME [N]"},
    {"drag", CommandKind::Drag, 5, 5, LaunchRule::Launches, "drag X1 Y1 X2 Y2 STEPS"},
    {"back", CommandKind::Back, 0, 0, LaunchRule::Launches, "back"},
    {"background", CommandKind::Background, 0, 0, LaunchRule::Launches, "background"},
    {"foreground", CommandKind::Foreground, 0, 0, LaunchRule::Launches, "foreground"},
    {"reward", CommandKind::Reward, 0, 1, LaunchRule::Launches, "reward [thread]"},
    {"shot", CommandKind::Shot, 1, 1, LaunchRule::Anytime, "shot FILE.png"},
    {"dump", CommandKind::Dump, 1, 1, LaunchRule::Anytime, "dump FILE.json"},
    {"expect-scene", CommandKind::ExpectScene, 1, 1, LaunchRule::Anytime, "expect-scene NAME"},
    {"expect-log", CommandKind::ExpectLog, 1, 1, LaunchRule::Anytime, "expect-log \"TEXT\""},
    {"expect-key", CommandKind::ExpectKey, 2, 2, LaunchRule::Anytime, "expect-key KEY VALUE"},
};

const CommandSpec* findSpec(const std::string& word) {
    for (const CommandSpec& spec : kCommands) {
        if (word == spec.word) {
            return &spec;
        }
    }
    return nullptr;
}

bool parseWhole(const std::string& word, int64_t min, int64_t max, const char* what, int64_t* out,
                std::string* error) {
    int64_t v = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, v);
    if (word.empty() || ec == std::errc::invalid_argument || ptr != end) {
        *error = std::string(what) + " '" + word + "' is not a whole number";
        return false;
    }
    if (ec == std::errc::result_out_of_range || v < min || v > max) {
        *error = std::string(what) + " " + word + " is out of range (" + std::to_string(min) +
                 " to " + std::to_string(max) + ")";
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

bool parseReal(const std::string& word, double min, double max, const char* what, double* out,
               std::string* error) {
    double v = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, v);
    if (word.empty() || ec == std::errc::invalid_argument || ptr != end || !std::isfinite(v)) {
        *error = std::string(what) + " '" + word + "' is not a number";
        return false;
    }
    if (ec == std::errc::result_out_of_range || v < min || v > max) {
        *error = std::string(what) + " " + word + " is out of range (" + boundText(min) + " to " +
                 boundText(max) + ")";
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
    *error = "'" + word + "' is neither true nor false";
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

bool parseStoreValue(const std::string& word, StoreValue* out, std::string* error) {
    if (word == "true" || word == "false") {
        out->isBool = true;
        out->boolValue = word == "true";
        return true;
    }
    int64_t v = 0;
    if (!parseWhole(word, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                    "value", &v, error)) {
        *error = "value '" + word + "' is neither a whole number nor true / false";
        return false;
    }
    out->intValue = static_cast<int>(v);
    return true;
}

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

bool knownScreenClass(const std::string& name) {
    const auto& classes = screenClasses();
    return std::find(classes.begin(), classes.end(), name) != classes.end();
}

// Decodes the arguments of a command whose word count already matches its spec.
bool parseArgs(const std::vector<std::string>& a, ScriptCommand* c, std::string* error) {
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
                *error = "no screen class '" + a[0] + "'";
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
            return parsePoint(a[0], a[1], &c->from, error);
        case CommandKind::TapImage:
            c->name = a[0];
            c->count = 1;
            return needName(a[0], "NAME", error) &&
                   (a.size() < 2 || parseWhole(a[1], 1, std::numeric_limits<int32_t>::max(), "N",
                                               &c->count, error));
        case CommandKind::Drag:
            return parsePoint(a[0], a[1], &c->from, error) &&
                   parsePoint(a[2], a[3], &c->to, error) &&
                   parseWhole(a[4], 1, kMaxFrames, "STEPS", &c->count, error);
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
                *error = "bad file name '" + a[0] + "': " + why;
                return false;
            }
            return true;
        }
        case CommandKind::ExpectScene:
        case CommandKind::ExpectLog:
            c->name = a[0];
            return true;
        case CommandKind::Launch:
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
        const bool quote = w.empty() || w.find_first_of(" \t#") != std::string::npos;
        out += quote ? "\"" + w + "\"" : w;
    }
    return out;
}

}  // namespace

bool splitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
    words->clear();
    size_t i = 0;
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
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
            if (i < line.size() && !isSpace(line[i])) {
                *error = "a quoted word must be followed by a space";
                return false;
            }
        } else {
            while (i < line.size() && !isSpace(line[i])) {
                if (line[i] == '"') {
                    *error = "stray quote inside a word";
                    return false;
                }
                word += line[i++];
            }
        }
        words->push_back(std::move(word));
    }
    return true;
}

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
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f || ch == '\\') {
            *why = "control characters and backslashes are not allowed";
            return false;
        }
    }
    size_t start = 0;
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
    if (base.size() <= extension.size() ||
        base.compare(base.size() - extension.size(), extension.size(), extension) != 0) {
        *why = "must be a file name ending in " + extension;
        return false;
    }
    return true;
}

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
        const CommandSpec* spec = findSpec(words[0]);
        if (spec == nullptr) {
            fail("unknown command '" + words[0] + "'");
            continue;
        }
        const std::vector<std::string> args(words.begin() + 1, words.end());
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
        ScriptCommand command;
        command.kind = spec->kind;
        command.line = lineNo;
        command.text = joinWords(words);
        if (!parseArgs(args, &command, &error)) {
            fail(words[0] + ": " + error);
            continue;
        }
        if (spec->launch == LaunchRule::Launches && launchedAt == 0) {
            launchedAt = lineNo;
        }
        result.script.commands.push_back(std::move(command));
    }
    return result;
}

}  // namespace player
