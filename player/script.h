#pragma once
// The player's script language: one command a line, parsed and checked as a whole before
// anything runs.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "player/selector.h"

namespace player {

enum class CommandKind {
    Seed,
    StoreInt,
    StoreBool,
    Host,
    Launch,
    Goto,
    Wait,
    Frames,
    Down,
    Move,
    Up,
    Tap,
    TapNode,  // tap SELECTOR, tap-image NAME [N]
    Drag,
    Back,
    Background,
    Foreground,
    Reward,
    Shot,
    Dump,
    ExpectScene,
    ExpectLog,
    ExpectKey,
    WaitFor,
    WaitScene,
    WaitLog,
    Expect,
    ExpectCount,
    ExpectHost,
    ExpectSound,
    ExpectVolume,
    Restart,
    WaitInput,   // wait-input [TIMEOUT]
    DragNode,    // drag SELECTOR X Y [STEPS], drag SELECTOR SELECTOR [STEPS]
    Rub,         // rub SELECTOR [N]
    ExpectShot,  // expect-shot NAME [TOLERANCE]
    CheckRules,  // check-rules [max-nodes=N] [max-growth=N] [input-off=SECONDS]
};

enum class HostMode { Present, Absent, Answer };

// A settings value as a script writes it: a whole number or true / false.
struct StoreValue {
    bool isBool = false;
    int intValue = 0;
    bool boolValue = false;
};

// The value an `expect SELECTOR PROPERTY OP VALUE` compares with.
struct ExpectedValue {
    enum class Type { Number, Bool, Text, Box };
    Type type = Type::Number;
    double number = 0;
    bool flag = false;
    std::string text;
    double box[4] = {0, 0, 0, 0};
};

// How `expect` compares. Near is == within the script's own tolerance (`x ~= 263 0.5`).
enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, Near };

// Numbers of `expect` compare equal within this much (engine points, degrees, scale).
inline constexpr double kExpectTolerance = 1e-3;

// One parsed command. Only the fields its kind uses are set.
struct ScriptCommand {
    CommandKind kind = CommandKind::Launch;
    int line = 0;      // 1-based line in the script file
    std::string text;  // the line as written, without comment and outer spaces

    std::string name;  // KEY, METHOD, CLASS, image NAME, FILE, log TEXT; check-rules: its words
    std::string sig;   // host: SIG
    HostMode hostMode = HostMode::Present;
    double number = 0;      // wait: seconds; host answer: V
    int64_t count = 0;      // seed, frames, tap-image N, drag STEPS, touch id
    engine::Vec2 from, to;  // touch point (from); drag start and end
    bool flag = false;      // reward thread
    StoreValue value;       // store-int, store-bool, expect-key

    Selector selector;     // tap SELECTOR, tap-image, wait-for, expect, expect-count, drag, rub
    Selector toSelector;   // drag SELECTOR SELECTOR: where the drag ends
    bool toNode = false;   // drag SELECTOR SELECTOR
    bool force = false;    // taps, drags, rubs and keys without the cover and input checks
    bool gone = false;     // wait-for ... gone
    bool pattern = false;  // expect-log ~ / wait-log ~: TEXT is a glob found anywhere in a line
    double timeout = 0;    // waits: seconds of game time
    std::string property;  // expect: the node property
    CompareOp op = CompareOp::Equal;
    ExpectedValue expected;  // expect: VALUE
    // expect: how far apart two numbers (and each of a box's four) may be and still be equal;
    // `~= VALUE TOLERANCE` gives it, == and != use kExpectTolerance.
    double tolerance = kExpectTolerance;
    int64_t shotPixels = 0;  // expect-shot: changed pixels allowed
    int shotChannel = 0;     // expect-shot: a channel difference that does not count
};

struct Script {
    std::string fileName;
    std::vector<ScriptCommand> commands;
};

struct ParseResult {
    Script script;
    // One message per bad line, each "FILE:LINE: what is wrong"; empty when the script is good.
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// Longest `wait` and `frames` a script may ask for in one command.
inline constexpr double kMaxWaitSeconds = 3600;
inline constexpr int64_t kMaxFrames = 216000;
// Largest coordinate a script may give (engine points).
inline constexpr double kMaxCoordinate = 1e6;
// Moves of a drag by selector when the line names none, and of a rub.
inline constexpr int64_t kDefaultDragSteps = 10;
inline constexpr int64_t kDefaultRubMoves = 20;
// How far a rub moves from the node's centre, as a part of its box (each way).
inline constexpr double kRubReach = 0.25;
// How long a wait-for, wait-scene or wait-log waits when the line names no timeout (seconds of
// game time).
inline constexpr double kDefaultWaitTimeout = 10;

// When a command may run relative to the game's launch.
enum class LaunchRule {
    BeforeLaunch,  // only before the game is launched
    Launches,      // launches the game when it is not running yet
    Anytime,       // neither
};

// A command of the language: its word, how many words follow it, and how it is written.
struct CommandSpec {
    const char* word;
    CommandKind kind;
    int minArgs;
    int maxArgs;
    LaunchRule launch;
    const char* usage;  // "tap X Y, or tap SELECTOR [--force]": forms joined by ", or "
};

// Every command of the language, in the order the help lists them.
std::span<const CommandSpec> scriptCommands();
// The command spelled `word`; null for none.
const CommandSpec* findCommand(std::string_view word);

// The properties `expect` can check, as the dump names them.
const std::vector<std::string>& expectProperties();
// The words of the compare operators: ==, !=, <, <=, >, >=, ~, ~=.
const char* compareOpWord(CompareOp op);

// The command checks something (expect-*, wait-for, wait-scene, wait-log): it has a verdict of
// its own whether it holds or not.
bool isCheck(CommandKind kind);

ParseResult parseScript(std::string_view text, const std::string& fileName);

// Splits one line into words: spaces and tabs separate, a word with spaces is written in double
// quotes (also after a '=' inside a word: text="Rate This Game"), '#' at the start of a word
// starts a comment. False with a message on a bad line.
bool splitWords(std::string_view line, std::vector<std::string>* words, std::string* error);

// A file name for a shot or dump inside the output folder: relative, not empty, no ".."
// component and no control characters, ending in `extension` after a non-empty stem.
bool isSafeOutputName(const std::string& name, const std::string& extension, std::string* why);

}  // namespace player
