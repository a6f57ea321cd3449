// The script parser: every command with its arguments, and every kind of bad line refused with
// its file and line before anything runs.
#include "player/script.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace player {
namespace {

// One accepted line and the whole command it must decode to. The test compares each field below,
// so a field that a row leaves out is checked too, at its default here: "launch" must leave number
// and count at 0 and flag false. Designated initializers have to follow the order of declaration,
// which is why rows give .count before .from; a new field's place decides where rows may name it.
struct GoodCase {
    const char* line;
    CommandKind kind;
    std::string name = "";
    std::string sig = "";
    // Present is also what commands other than host must carry, since rows for them leave this at
    // its default.
    HostMode hostMode = HostMode::Present;
    // The seconds of a wait, or the value a host method answers with; a whole answer such as 12
    // for submitScore lands here as well, not in count.
    double number = 0;
    // The line's whole number, whatever the command uses it for: the seed, the frames, the match
    // of tap-image, the steps of drag, or the first of three words after down, move and up. With
    // two words, as in "down 100 200", it stays 0. A 32-bit int could not hold the largest seed,
    // 4294967295.
    int64_t count = 0;
    // The point of a touch command, or where a drag starts; "move 2 10.5 -20" puts 2 in count and
    // the other two words here.
    engine::Vec2 from = {};
    engine::Vec2 to = {};
    // Set by the word "thread" after reward; a bare reward leaves it false.
    bool flag = false;
    StoreValue value = {};
};

// Fills StoreValue by position: isBool, intValue, boolValue. The half not in use is set to false,
// because the test compares all three members whatever the type.
StoreValue intValue(int v) {
    return {false, v, false};
}
// The counterpart of intValue: isBool is set and the integer half stays 0, so "true" and the
// integer 1 give different values.
StoreValue boolValue(bool b) {
    return {true, 0, b};
}

// Several rows sit on the edge of a rule whose other side is in kBad: seed 4294967295 passes where
// 4294967296 is refused, and "shot ..hidden.png" passes because two dots are refused as a folder
// step, not as the start of a name. Exponents are treated unevenly on purpose: one too small reads
// as 0, while 1e400 is out of range. The last row shows that tabs separate words and that a
// carriage return at the end is dropped.
const GoodCase kGood[] = {
    {.line = "seed 42", .kind = CommandKind::Seed, .count = 42},
    {.line = "seed 4294967295", .kind = CommandKind::Seed, .count = 4294967295LL},
    {.line = "store-int temp 1",
     .kind = CommandKind::StoreInt,
     .name = "temp",
     .value = intValue(1)},
    {.line = "store-int chack_lock_level -3",
     .kind = CommandKind::StoreInt,
     .name = "chack_lock_level",
     .value = intValue(-3)},
    {.line = "store-bool makeuplens true",
     .kind = CommandKind::StoreBool,
     .name = "makeuplens",
     .value = boolValue(true)},
    {.line = "host getScaleLevel ()F answer 0.9",
     .kind = CommandKind::Host,
     .name = "getScaleLevel",
     .sig = "()F",
     .hostMode = HostMode::Answer,
     .number = 0.9},
    {.line = "host submitScore (J)V answer 12",
     .kind = CommandKind::Host,
     .name = "submitScore",
     .sig = "(J)V",
     .hostMode = HostMode::Answer,
     .number = 12},
    {.line = "host showVideo ()V absent",
     .kind = CommandKind::Host,
     .name = "showVideo",
     .sig = "()V",
     .hostMode = HostMode::Absent},
    {.line = "host showVideo ()V present",
     .kind = CommandKind::Host,
     .name = "showVideo",
     .sig = "()V",
     .hostMode = HostMode::Present},
    {.line = "launch", .kind = CommandKind::Launch},
    {.line = "goto HelloWorld", .kind = CommandKind::Goto, .name = "HelloWorld"},
    {.line = "wait 10", .kind = CommandKind::Wait, .number = 10},
    {.line = "wait 0.25", .kind = CommandKind::Wait, .number = 0.25},
    // Numbers nearer 0 than the smallest double read as 0, as those just above it round to it.
    {.line = "wait 4.9e-324", .kind = CommandKind::Wait, .number = 4.9e-324},
    {.line = "wait 0.1e-400", .kind = CommandKind::Wait, .number = 0},
    {.line = "wait 1e-99999999999999999999999", .kind = CommandKind::Wait, .number = 0},
    {.line = "wait 0.000000001e-330", .kind = CommandKind::Wait, .number = 0},
    {.line = "frames 0", .kind = CommandKind::Frames},
    {.line = "frames 3", .kind = CommandKind::Frames, .count = 3},
    {.line = "down 100 200", .kind = CommandKind::Down, .from = {100, 200}},
    {.line = "move 2 10.5 -20", .kind = CommandKind::Move, .count = 2, .from = {10.5f, -20}},
    {.line = "up 1 0 0", .kind = CommandKind::Up, .count = 1},
    {.line = "tap 384 200", .kind = CommandKind::Tap, .from = {384, 200}},
    {.line = "tap-image \"Play Button.png\"",
     .kind = CommandKind::TapNode,
     .name = "Play Button.png",
     .count = 1},
    {.line = "tap-image Bird-1.png 3",
     .kind = CommandKind::TapNode,
     .name = "Bird-1.png",
     .count = 3},
    {.line = "drag 10 20 30 40 5",
     .kind = CommandKind::Drag,
     .count = 5,
     .from = {10, 20},
     .to = {30, 40}},
    {.line = "back", .kind = CommandKind::Back},
    {.line = "background", .kind = CommandKind::Background},
    {.line = "foreground", .kind = CommandKind::Foreground},
    {.line = "reward", .kind = CommandKind::Reward},
    {.line = "reward thread", .kind = CommandKind::Reward, .flag = true},
    {.line = "shot a.png", .kind = CommandKind::Shot, .name = "a.png"},
    {.line = "shot shots/menu.png", .kind = CommandKind::Shot, .name = "shots/menu.png"},
    {.line = "shot ..hidden.png", .kind = CommandKind::Shot, .name = "..hidden.png"},
    {.line = "dump scene.json", .kind = CommandKind::Dump, .name = "scene.json"},
    {.line = "expect-scene HelloWorld", .kind = CommandKind::ExpectScene, .name = "HelloWorld"},
    {.line = "expect-log \"x= 1.000000  y = 2.000000\"",
     .kind = CommandKind::ExpectLog,
     .name = "x= 1.000000  y = 2.000000"},
    {.line = "expect-log \"# not a comment\"",
     .kind = CommandKind::ExpectLog,
     .name = "# not a comment"},
    {.line = "expect-log \"\"", .kind = CommandKind::ExpectLog},
    {.line = "expect-key temp 1",
     .kind = CommandKind::ExpectKey,
     .name = "temp",
     .value = intValue(1)},
    {.line = "expect-key dress false",
     .kind = CommandKind::ExpectKey,
     .name = "dress",
     .value = boolValue(false)},
    {.line = "tap 1 2 # a comment", .kind = CommandKind::Tap, .from = {1, 2}},
    {.line = "\ttap\t1\t2\r", .kind = CommandKind::Tap, .from = {1, 2}},
};

// Parses each row as a script of its own, so the expected line number is 1 throughout. A failed
// ASSERT leaves the whole test, not just the round, so rows after it are not tried; the EXPECTs
// let the remaining fields and rows be compared.
TEST(ScriptParse, EveryCommandDecodesItsArguments) {
    for (const GoodCase& g : kGood) {
        SCOPED_TRACE(g.line);
        const ParseResult r = parseScript(g.line, "t.txt");
        // The streamed message is evaluated only when the assertion fails, that is when errors has
        // an entry, so front() is not called on an empty list.
        ASSERT_TRUE(r.ok()) << r.errors.front();
        // Guards the index below, and also shows that one line yields one command, even for tap or
        // drag, which stand for several touches.
        ASSERT_EQ(r.script.commands.size(), 1u);
        const ScriptCommand& c = r.script.commands[0];
        EXPECT_EQ(c.kind, g.kind);
        EXPECT_EQ(c.line, 1);
        EXPECT_EQ(c.name, g.name);
        EXPECT_EQ(c.sig, g.sig);
        EXPECT_EQ(c.hostMode, g.hostMode);
        EXPECT_DOUBLE_EQ(c.number, g.number);
        EXPECT_EQ(c.count, g.count);
        EXPECT_EQ(c.from, g.from);
        EXPECT_EQ(c.to, g.to);
        EXPECT_EQ(c.flag, g.flag);
        // The three members are compared separately so that a wrong type shows up even when the
        // payload looks right: an integer 0 and a false differ in isBool alone.
        EXPECT_EQ(c.value.isBool, g.value.isBool);
        EXPECT_EQ(c.value.intValue, g.value.intValue);
        EXPECT_EQ(c.value.boolValue, g.value.boolValue);
    }
}

// A script that must be refused with a single message. It may hold several lines, but just one may
// be bad, since the test asks for exactly one error.
struct BadCase {
    const char* script;
    int line;
    // Text that must occur somewhere in the message, after the file and line. It is a part rather
    // than the whole, so the rest of the wording can change without touching the row.
    const char* fragment;
};

const BadCase kBad[] = {
    {"jump 1 2", 1, "unknown command 'jump'"},
    {"tap 1", 1, "a single number is no selector"},
    {"tap 1 2 3", 1, "wrong number of words"},
    {"launch now", 1, "wrong number of words"},
    {"frames -1", 1, "out of range (0 to 216000)"},
    {"frames x", 1, "not a whole number"},
    {"frames 1.5", 1, "not a whole number"},
    {"frames 99999999999999999999", 1, "out of range"},
    {"wait -1", 1, "out of range (0 to 3600)"},
    {"wait abc", 1, "not a number"},
    {"wait nan", 1, "not a number"},
    {"wait inf", 1, "not a number"},
    {"wait 3601", 1, "out of range (0 to 3600)"},
    {"wait 1e400", 1, "out of range (0 to 3600)"},
    {"wait -1e400", 1, "out of range (0 to 3600)"},
    {"wait 1s", 1, "not a number"},
    {"tap 1e7 0", 1, "out of range (-1000000 to 1000000)"},
    {"tap 0x10 0", 1, "not a number"},
    {"seed -1", 1, "out of range"},
    {"seed 4294967296", 1, "out of range (0 to 4294967295)"},
    {"store-int temp x", 1, "neither a whole number"},
    {"store-int temp true", 1, "use store-bool"},
    {"store-int \"\" 1", 1, "KEY must not be empty"},
    {"store-bool k 1", 1, "neither true nor false"},
    {"host m ()V maybe", 1, "'present', 'absent' or 'answer V'"},
    {"host m ()V answer", 1, "'present', 'absent' or 'answer V'"},
    {"host m ()V answer x", 1, "not a number"},
    {"host m ()V present 1", 1, "'present', 'absent' or 'answer V'"},
    {"goto NoSuchScreen", 1, "no screen class 'NoSuchScreen'"},
    {"tap-image x.png 0", 1, "out of range"},
    {"drag 0 0 1 1 0", 1, "out of range"},
    {"reward now", 1, "'thread'"},
    {"down -1 0 0", 1, "out of range"},
    {"expect-log \"unterminated", 1, "unterminated quote"},
    {"expect-log a\"b", 1, "stray quote"},
    {"expect-log \"a\"b", 1, "followed by a space"},
    {"expect-key k maybe", 1, "neither a whole number nor true / false"},
    {"shot /a.png", 1, "absolute"},
    {"shot ../a.png", 1, "'..'"},
    {"shot a/../../b.png", 1, "'..'"},
    {"dump sub/../x.json", 1, "'..'"},
    {"shot \"\"", 1, "empty"},
    {"shot a.jpg", 1, "ending in .png"},
    {"shot .png", 1, "ending in .png"},
    {"shot dir/", 1, "ending in .png"},
    {"dump a.png", 1, "ending in .json"},
    {"dump x.json.txt", 1, "ending in .json"},
    {"shot a\\b.png", 1, "backslash"},
    {"wait 1\nseed 3", 2, "before the game is launched (line 1 launches it)"},
    {"launch\nstore-int temp 1", 2, "before the game is launched"},
    {"tap 1 2\nhost a ()V absent", 2, "before the game is launched"},
    {"goto HelloWorld\nstore-bool k true", 2, "before the game is launched"},
    {"launch\n\n# comment\nfrobnicate", 4, "unknown command"},
    {"launch\r\nwait x\r\n", 2, "not a number"},
    {"tap a.png[0]", 1, "[0] is not a match number (1 to 100000)"},
    {"tap \"tag=x\"", 1, "tag 'x' is not a whole number"},
    {"tap text=\"x", 1, "unterminated quote"},
    {"tap text=", 1, "names nothing"},
    {"drag a.png 1", 1, "ends at a point 'X Y' or at a node SELECTOR"},
    {"drag 1 2 3 4", 1, "'drag X1 Y1 X2 Y2 STEPS'"},
    {"drag a.png 1 2 3 4", 1, "at most STEPS"},
    {"drag a.png b.png 0", 1, "STEPS 0 is out of range"},
    {"rub a.png 0", 1, "N 0 is out of range"},
    {"rub 1 2", 1, "a number is no selector"},
    {"wait-input 0", 1, "timeout 0 is out of range"},
    {"wait-input soon", 1, "'soon' is not a number"},
    {"expect-shot menu.png", 1, "a name without an extension"},
    {"expect-shot ../menu", 1, "'..'"},
    {"expect-shot menu 4/300", 1, "is not PIXELS or PIXELS/CHANNEL"},
    {"back now", 1, "wrong number of words"},
    {"wait-for a.png soon", 1, "expected 'visible', 'gone' or a timeout, not 'soon'"},
    {"wait-for a.png 0", 1, "timeout 0 is out of range (above 0 to 3600)"},
    {"wait-for a.png gone 4000", 1, "out of range (0 to 3600)"},
    {"wait-scene Nowhere", 1, "no screen class 'Nowhere'"},
    {"wait-log \"a\" 1 2", 1, "at most a timeout"},
    {"expect-log ~ \"\"", 1, "an empty pattern"},
    {"expect-log a b", 1, "expected only the text"},
    {"expect a.png size == 1", 1, "no property 'size'; one of: image, kind, class, x, y"},
    {"expect a.png scalex == 1", 1, "no property 'scalex'; did you mean 'scale_x'?"},
    {"expect a.png x ~= 1", 1, "~= takes a tolerance after the value"},
    {"expect a.png x == 1 0.5", 1, "only ~= takes a tolerance"},
    {"expect a.png image ~= a 1", 1, "~= compares numbers and boxes, not image"},
    {"expect a.png x ~= 1 -0.5", 1, "tolerance -0.5 is out of range"},
    {"wiat 1", 1, "unknown command 'wiat'; did you mean 'wait'?"},
    {"expect-cuont a.png 1", 1, "did you mean 'expect-count'?"},
    {"goto HelloWorl", 1, "no screen class 'HelloWorl'; did you mean 'HelloWorld'?"},
    {"goto spa", 1, "one of: Loading_Screen, HelloWorld, level_screen"},
    {"wait-scene level-screen", 1, "did you mean 'level_screen'?"},
    {"launch\nlaunch", 2, "already launched (line 1 launches it)"},
    {"wait 1\nlaunch", 2, "already launched (line 1 launches it)"},
    {"restart\nlaunch", 2, "already launched"},
    {"tap \"a*.png\"[x]", 1, "[x] is not a match number"},
    {"tap \"a*.png\"[2", 1, "followed by a space"},
    {"expect a.png x =~ 1", 1, "no compare operator '=~'"},
    {"expect a.png visible < true", 1, "only numbers are ordered"},
    {"expect a.png x ~ 1", 1, "~ is for image, kind and class"},
    {"expect a.png x == big", 1, "'big' is not a number"},
    {"expect a.png visible == yes", 1, "neither true nor false"},
    {"expect a.png box == \"1 2 3\"", 1, "a box is four numbers"},
    {"expect-count a.png[2] 1", 1, "drop the [2]"},
    {"expect-count a.png -1", 1, "out of range (0 to 100000)"},
    {"expect-host \"\"", 1, "METHOD must not be empty"},
    {"expect-volume radio 1", 1, "'music' or 'effects', not 'radio'"},
    {"expect-volume music 2", 1, "volume 2 is out of range (0 to 1)"},
    {"restart now", 1, "wrong number of words"},
};

// Checks how a selector's kind is told from its spelling. A word like Sound-On.png is an image and
// a bare HelloWorld a class, while a prefix (text=, tag=, class=, image=) decides it outright:
// image=HelloWorld is an image. Brackets count as a match number at the end of the word; in
// "Level-[12].png" they stay part of the pattern and index is 0. The --force option may stand
// before or after the selector.
TEST(ScriptParse, NodeCommandsReadTheirSelectorsAndOptions) {
    using Kind = Selector::Kind;
    // Rows are filled by position, so a row that needs a late column has to spell out those before
    // it, as the wait-for rows do to reach timeout.
    const struct {
        const char* line;
        CommandKind kind;
        Kind selector;
        std::string pattern;
        int tag = 0;
        // 0 means that the line gave no match number, as written ones start at 1. The plain number
        // of tap-image arrives here too: "tap-image Bird-1.png 3 --force" expects index 3, and
        // kGood expects the same 3 in count.
        int index = 0;
        bool force = false;
        // False covers both "visible" and a wait-for with neither word, so waiting for the node to
        // appear is the default.
        bool gone = false;
        // In seconds. A wait without a number must hold kDefaultWaitTimeout, while commands that
        // don't wait must leave it at 0.
        double timeout = 0;
    } cases[] = {
        {"tap Sound-On.png --force", CommandKind::TapNode, Kind::Image, "Sound-On.png", 0, 0, true},
        {"tap Play_Button_Anim_*.png[2]", CommandKind::TapNode, Kind::Image,
         "Play_Button_Anim_*.png", 0, 2},
        {"tap text=\"Rate This Game\"", CommandKind::TapNode, Kind::Text, "Rate This Game"},
        {"tap --force tag=-12[3]", CommandKind::TapNode, Kind::Tag, "", -12, 3, true},
        {"tap-image Bird-1.png 3 --force", CommandKind::TapNode, Kind::Image, "Bird-1.png", 0, 3,
         true},
        {"wait-for HelloWorld", CommandKind::WaitFor, Kind::Class, "HelloWorld", 0, 0, false, false,
         kDefaultWaitTimeout},
        {"wait-for class=Foo* gone", CommandKind::WaitFor, Kind::Class, "Foo*", 0, 0, false, true,
         kDefaultWaitTimeout},
        {"wait-for image=HelloWorld 2.5", CommandKind::WaitFor, Kind::Image, "HelloWorld", 0, 0,
         false, false, 2.5},
        {"wait-for tag=7 visible 0.1", CommandKind::WaitFor, Kind::Tag, "", 7, 0, false, false,
         0.1},
        {"expect-count \"Level-*.png\" 3", CommandKind::ExpectCount, Kind::Image, "Level-*.png"},
        {"tap \"Level-*.png\"[2]", CommandKind::TapNode, Kind::Image, "Level-*.png", 0, 2},
        {"wait-for \"Pimple Remover Penal.png\"[1] gone", CommandKind::WaitFor, Kind::Image,
         "Pimple Remover Penal.png", 0, 1, false, true, kDefaultWaitTimeout},
        {"tap \"Level-[12].png\"", CommandKind::TapNode, Kind::Image, "Level-[12].png"},
        {"expect x.png[4] opacity <= 128", CommandKind::Expect, Kind::Image, "x.png", 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParseResult r = parseScript(c.line, "t.txt");
        ASSERT_TRUE(r.ok()) << r.errors.front();
        // The command count isn't asserted here; at(0) throws on an empty list, which the test
        // framework reports as a failure, where [0] would be undefined.
        const ScriptCommand& cmd = r.script.commands.at(0);
        EXPECT_EQ(cmd.kind, c.kind);
        EXPECT_EQ(cmd.selector.kind, c.selector);
        EXPECT_EQ(cmd.selector.pattern, c.pattern);
        EXPECT_EQ(cmd.selector.tag, c.tag);
        EXPECT_EQ(cmd.selector.index, c.index);
        EXPECT_EQ(cmd.force, c.force);
        EXPECT_EQ(cmd.gone, c.gone);
        EXPECT_DOUBLE_EQ(cmd.timeout, c.timeout);
    }
}

// Reads one script of twelve lines, each giving one command, so c[i] below belongs to line i + 1.
// Inserting a line in the middle shifts every index after it; append new ones and raise the
// expected size.
TEST(ScriptParse, ChecksReadWhatTheyCompare) {
    const ParseResult r = parseScript(
        "expect a.png scale_x >= 0.5\nexpect a.png box == \"[1, 2.5, 3, 4]\"\n"
        "expect a.png image ~ \"Sound-*\"\nexpect a.png visible != false\n"
        "wait-scene level_screen 3\nwait-log ~ \"x= *\" 1\nexpect-log \"x y\"\n"
        "expect-host rateUs\nexpect-host rateUs 2\nexpect-sound click.mp3\n"
        "expect-volume effects 0.25\nrestart\n",
        "t.txt");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    const auto& c = r.script.commands;
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].property, "scale_x");
    EXPECT_EQ(c[0].op, CompareOp::GreaterEqual);
    EXPECT_DOUBLE_EQ(c[0].expected.number, 0.5);
    EXPECT_EQ(c[1].expected.type, ExpectedValue::Type::Box);
    // The second of the four numbers, 2.5, shows that the brackets and commas are stripped and the
    // fraction is kept. The box in NearComparesWithTheScriptsTolerance is written with spaces
    // alone, so both forms have to be read.
    EXPECT_DOUBLE_EQ(c[1].expected.box[1], 2.5);
    EXPECT_EQ(c[2].op, CompareOp::Like);
    EXPECT_EQ(c[2].expected.text, "Sound-*");
    EXPECT_EQ(c[3].op, CompareOp::NotEqual);
    // The value stays as written: "!= false" is kept as NotEqual with false, not turned into "==
    // true".
    EXPECT_FALSE(c[3].expected.flag);
    EXPECT_EQ(c[4].name, "level_screen");
    EXPECT_DOUBLE_EQ(c[4].timeout, 3);
    // The ~ before the text sets this flag and isn't part of the name; without it, as in c[6], the
    // text is taken literally.
    EXPECT_TRUE(c[5].pattern);
    EXPECT_EQ(c[5].name, "x= *");
    EXPECT_DOUBLE_EQ(c[5].timeout, 1);
    EXPECT_FALSE(c[6].pattern);
    // The script gave no number, and -1 keeps that apart from a count that was asked for, such as
    // the 2 of the next line.
    EXPECT_EQ(c[7].count, -1) << "any number of calls";
    EXPECT_EQ(c[8].count, 2);
    EXPECT_EQ(c[9].name, "click.mp3");
    // The word chooses which volume is meant, music or effects, and number holds the level from 0
    // to 1.
    EXPECT_EQ(c[10].name, "effects");
    EXPECT_DOUBLE_EQ(c[10].number, 0.25);
    EXPECT_EQ(c[11].kind, CommandKind::Restart);
}

// Runs every kBad row and checks the message in two steps: how it begins and what it contains.
TEST(ScriptParse, BadLinesNameFileAndLine) {
    for (const BadCase& b : kBad) {
        SCOPED_TRACE(b.script);
        const ParseResult r = parseScript(b.script, "bad.txt");
        // One mistake must give one message, with no follow-up errors from the same line or from
        // those after it. It also guards the errors[0] below.
        ASSERT_EQ(r.errors.size(), 1u);
        const std::string prefix = "bad.txt:" + std::to_string(b.line) + ": ";
        EXPECT_EQ(r.errors[0].rfind(prefix, 0), 0u) << r.errors[0];
        EXPECT_NE(r.errors[0].find(b.fragment), std::string::npos) << r.errors[0];
    }
}

// A word of megabytes comes back in a message as its start and its length, never whole.
TEST(ScriptParse, AHugeWordIsCutInTheMessageAboutIt) {
    // 50 << 20 is 50 * 1048576 = 52428800, the byte count the messages below must state.
    const std::string huge(size_t{50} << 20, 'x');
    // The two bytes of the accented letter sit at offsets 59 and 60, so a plain cut after 60 bytes
    // would split it. The whole word is 59 + 2 + 100 = 161 bytes. The b's are added as a separate
    // string because, written straight after \xA9, they would be read as more hex digits.
    const std::string accented = std::string(59, 'a') + "\xC3\xA9" + std::string(100, 'b');
    // Each pair is a script line and the part its message must hold. The long word appears as the
    // command, as a number and as a fixed choice, because each of these is refused with a
    // different message.
    const std::pair<std::string, std::string> cases[] = {
        {huge, "unknown command '" + huge.substr(0, 60) + "... (52428800 bytes)'"},
        {"wait " + huge,
         "seconds '" + huge.substr(0, 60) + "... (52428800 bytes)' is not a number"},
        {"expect-volume " + huge + " 1", "not '" + huge.substr(0, 60) + "... (52428800 bytes)'"},
        // Never inside a character: the cut comes before it.
        {accented, "unknown command '" + accented.substr(0, 59) + "... (161 bytes)'"},
    };
    for (const auto& [line, fragment] : cases) {
        const ParseResult r = parseScript(line, "big.txt");
        ASSERT_EQ(r.errors.size(), 1u);
        // Room for the 60 bytes kept plus the wording around them. The failure text is cut to 300
        // bytes as well, or a failing run would print the 50 MB word.
        EXPECT_LT(r.errors[0].size(), 300u) << r.errors[0].substr(0, 300);
        EXPECT_NE(r.errors[0].find(fragment), std::string::npos) << r.errors[0].substr(0, 300);
    }
}

// The mark is the three bytes EF BB BF that some editors put before UTF-8 text. If it were kept,
// it would join the first word and make "launch" an unknown command.
TEST(ScriptParse, ALeadingByteOrderMarkIsSkipped) {
    // The literal works because "l" is no hex digit. A command starting with a to f, such as back
    // or drag, would be swallowed by the \xBF escape and needs a separate literal.
    const ParseResult r = parseScript("\xEF\xBB\xBFlaunch\nwait 1\n", "bom.txt");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    ASSERT_EQ(r.script.commands.size(), 2u);
    EXPECT_EQ(r.script.commands[0].kind, CommandKind::Launch);
    // Only at the very start: further in, it is a character of the line.
    const ParseResult later = parseScript("launch\n\xEF\xBB\xBFwait 1\n", "bom.txt");
    ASSERT_EQ(later.errors.size(), 1u);
    EXPECT_EQ(later.errors[0].rfind("bom.txt:2: unknown command", 0), 0u) << later.errors[0];
}

TEST(ScriptParse, EveryBadLineIsReported) {
    const ParseResult r = parseScript("launch\ntap 1\nwait 2\nshot ../x.png\nbogus\n", "s.txt");
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].rfind("s.txt:2: ", 0), 0u);
    EXPECT_EQ(r.errors[1].rfind("s.txt:4: ", 0), 0u);
    EXPECT_EQ(r.errors[2].rfind("s.txt:5: ", 0), 0u);
}

// Works through the rule that settings are refused once the game is launched: if any of the first
// four lines launched it, store-int, seed and the final launch would each be an error, as they are
// after a wait in kBad.
TEST(ScriptParse, ShotsAndExpectsDoNotLaunch) {
    // Looking at the unlaunched game is allowed before the settings are prepared.
    const ParseResult r = parseScript(
        "shot before.png\ndump before.json\nexpect-scene \"\"\nexpect-key temp 1\n"
        "store-int temp 1\nseed 3\nlaunch\n",
        "s.txt");
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
}

TEST(ScriptParse, KeepsLineNumbersAndTextAcrossCommentsAndBlankLines) {
    const ParseResult r =
        parseScript("# title\n\n  wait 1   # a second\n\ttap-image \"a b.png\"  2\n", "s.txt");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.script.commands.size(), 2u);
    EXPECT_EQ(r.script.commands[0].line, 3);
    // The text is tidied: the indentation, the comment and the spaces before it are gone.
    EXPECT_EQ(r.script.commands[0].text, "wait 1");
    EXPECT_EQ(r.script.commands[1].line, 4);
    // Runs of blanks between words shrink to one space, but the quotes stay, since without them
    // the image name would read as two words.
    EXPECT_EQ(r.script.commands[1].text, "tap-image \"a b.png\" 2");
    EXPECT_EQ(r.script.fileName, "s.txt");
}

// Tests the splitting alone, below the commands. A # starts a comment only at the start of a word
// and outside quotes, so "a#b" stays whole. Quotes vanish from the result yet hold their word
// together: text="Rate This Game"[2] is one word, and "" is a word of no characters rather than
// nothing.
TEST(ScriptWords, QuotesAndComments) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   # only a comment", {}},
        {"a b  c", {"a", "b", "c"}},
        {"a#b c", {"a#b", "c"}},
        {"say \"two words\" \"\" x", {"say", "two words", "", "x"}},
        {"a \"b # c\" # d", {"a", "b # c"}},
        {"tap text=\"Rate This Game\"[2] x", {"tap", "text=Rate This Game[2]", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Declared inside the loop, so each case starts with an empty list and no words carry over
        // from the one before.
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(splitWords(c.line, &words, &error)) << error;
        EXPECT_EQ(words, c.words);
    }
}

// The number after the value is the tolerance, and ~= needs one; for the other operators kBad
// refuses it.
TEST(ScriptParse, NearComparesWithTheScriptsTolerance) {
    const ParseResult r = parseScript(
        "expect a.png x ~= 263 0.5\nexpect a.png box ~= \"1 2 3 4\" 2\nexpect a.png y == 1\n",
        "t.txt");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    const auto& c = r.script.commands;
    EXPECT_EQ(c[0].op, CompareOp::Near);
    EXPECT_DOUBLE_EQ(c[0].expected.number, 263);
    EXPECT_DOUBLE_EQ(c[0].tolerance, 0.5);
    EXPECT_EQ(c[1].expected.type, ExpectedValue::Type::Box);
    EXPECT_DOUBLE_EQ(c[1].tolerance, 2);
    // An == line can't state a tolerance, yet its command still carries the default one,
    // kExpectTolerance, rather than 0.
    EXPECT_DOUBLE_EQ(c[2].tolerance, kExpectTolerance);
    // Turns the operator back into the spelling used in scripts.
    EXPECT_STREQ(compareOpWord(CompareOp::Near), "~=");
}

// As in the checks test, c[i] belongs to line i + 1 of the script. The word drag gives two kinds
// of command: DragNode when it starts at a selector, Drag when it starts at a point.
TEST(ScriptParse, DragsRubsAndWaitsForInputReadTheirWords) {
    const ParseResult r = parseScript(
        "drag Soap-use.png 380 580 160\ndrag \"Top 4_Penal.png\" Top-Use.png[2]\n"
        "drag tag=5 1 2 --force\nrub Soap-use.png 30\nrub text=\"a b\" --force\n"
        "wait-input\nwait-input 2.5\nexpect-shot menu 40/8\nexpect-shot menu\ntap 1 2 --force\n"
        "back --force\ndrag 1 2 3 4 5 --force\n",
        "t.txt");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    const auto& c = r.script.commands;
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].kind, CommandKind::DragNode);
    EXPECT_EQ(c[0].selector.pattern, "Soap-use.png");
    // Tells which end of the drag is valid: false means the point in to, true means the node in
    // toSelector.
    EXPECT_FALSE(c[0].toNode);
    EXPECT_FLOAT_EQ(c[0].to.x, 380);
    EXPECT_FLOAT_EQ(c[0].to.y, 580);
    // With three numbers after the selector, the first two are the end point and the last is the
    // steps.
    EXPECT_EQ(c[0].count, 160);
    EXPECT_TRUE(c[1].toNode);
    EXPECT_EQ(c[1].selector.pattern, "Top 4_Penal.png");
    EXPECT_EQ(c[1].toSelector.pattern, "Top-Use.png");
    EXPECT_EQ(c[1].toSelector.index, 2);
    EXPECT_EQ(c[1].count, kDefaultDragSteps);
    EXPECT_EQ(c[2].selector.kind, Selector::Kind::Tag);
    EXPECT_TRUE(c[2].force);
    // The two numbers after tag=5 are the end point, so no steps were given and the default
    // applies; --force isn't counted among them.
    EXPECT_EQ(c[2].count, kDefaultDragSteps);
    EXPECT_EQ(c[3].kind, CommandKind::Rub);
    EXPECT_EQ(c[3].count, 30);
    EXPECT_FALSE(c[3].force);
    EXPECT_EQ(c[4].count, kDefaultRubMoves);
    EXPECT_TRUE(c[4].force);
    EXPECT_EQ(c[5].kind, CommandKind::WaitInput);
    EXPECT_DOUBLE_EQ(c[5].timeout, kDefaultWaitTimeout);
    EXPECT_DOUBLE_EQ(c[6].timeout, 2.5);
    EXPECT_EQ(c[7].kind, CommandKind::ExpectShot);
    EXPECT_EQ(c[7].name, "menu");
    // "40/8" splits at the slash: 40 goes to shotPixels and 8 to shotChannel.
    EXPECT_EQ(c[7].shotPixels, 40);
    EXPECT_EQ(c[7].shotChannel, 8);
    // Without an allowance the pixel count is 0.
    EXPECT_EQ(c[8].shotPixels, 0);
    EXPECT_EQ(c[9].kind, CommandKind::Tap);
    // The option is accepted on plain points and on back as well, not just on commands that name a
    // node.
    EXPECT_TRUE(c[9].force);
    EXPECT_TRUE(c[10].force);
    EXPECT_EQ(c[11].kind, CommandKind::Drag);
    EXPECT_TRUE(c[11].force);
    // Both belong to the commands that isCheck counts as checks, though wait-input is spelled as a
    // wait.
    EXPECT_TRUE(isCheck(CommandKind::WaitInput));
    EXPECT_TRUE(isCheck(CommandKind::ExpectShot));
}

}  // namespace
}  // namespace player
