// Trace lines: the key order, stable numbers and the writer's errors.
#include "player/trace.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace player {
namespace {

// Builds a TraceEvent with its type inside `fields` under "type", which is where the cases below
// put it. The fields pass through a plain nlohmann::json, which sorts object keys, so the order a
// case writes them in is lost: the touch case gives phase before id, yet its line has id first.
TraceEvent event(double t, uint64_t frame, nlohmann::json fields) {
    TraceEvent e;
    e.t = t;
    e.frame = frame;
    e.fields = std::move(fields);
    return e;
}

// The first case divides 7 by 60 and gets 0.1166666..., which is written as 0.116667. The nested
// store comes out sorted, and its -1e-9 rounds to 0.0 without a minus sign. The stray byte 0xff
// turns into the three bytes of U+FFFD, so the line stays valid UTF-8.
TEST(TraceLine, TimeFrameTypeFirstThenFieldsWithStableNumbers) {
    const struct {
        TraceEvent e;
        const char* line;
    } cases[] = {
        {event(7.0 / 60, 7,
               {{"type", "touch"}, {"phase", "began"}, {"id", 0}, {"x", 0.1f}, {"y", 2.0f}}),
         R"({"t":0.116667,"frame":7,"type":"touch","id":0,"phase":"began","x":0.1,"y":2.0})"},
        {event(600 * (1.0 / 60), 600, {{"type", "scene"}, {"name", "HelloWorld"}}),
         R"({"t":10.0,"frame":600,"type":"scene","name":"HelloWorld"})"},
        {event(0, 0, {{"type", "volume"}, {"channel", "music"}, {"value", 0.5f}}),
         R"({"t":0.0,"frame":0,"type":"volume","channel":"music","value":0.5})"},
        {event(1, 60,
               {{"type", "end"},
                {"scene", "level_screen"},
                {"store", {{"temp", 1}, {"dress", false}, {"odd", -1e-9}}}}),
         R"({"t":1.0,"frame":60,"type":"end","scene":"level_screen","store":{"dress":false,"odd":0.0,"temp":1}})"},
        {event(0, 0, {{"type", "log"}, {"tag", "main"}, {"text", "bad \xff byte"}}),
         "{\"t\":0.0,\"frame\":0,\"type\":\"log\",\"tag\":\"main\",\"text\":\"bad \xEF\xBF\xBD "
         "byte\"}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(traceLine(c.e), c.line);
    }
}

// Rounding is to six decimals and to the nearest step: 2.0000004 falls back to 2.0, while
// -2.0000006 moves away from zero to -2.000001.
TEST(TraceLine, StableNumberRoundsAndDropsNegativeZero) {
    EXPECT_EQ(stableNumber(1.0 / 3), 0.333333);
    EXPECT_EQ(stableNumber(2.0000004), 2.0);
    EXPECT_EQ(stableNumber(-2.0000006), -2.000001);
    const double z = stableNumber(-1e-9);
    EXPECT_EQ(z, 0.0);
    // Negative zero compares equal to zero, so the check above would pass with either; only the
    // sign bit tells them apart.
    EXPECT_FALSE(std::signbit(z));
    // Huge values are left alone rather than overflow the rounding.
    EXPECT_EQ(stableNumber(1e300), 1e300);
}

// The JSON value holds a float widened to a double, so 374.24f is stored as about 374.23999. The
// line has to recover the short form from that. The six-decimal rounding must not touch such
// values either, or 1e-7f would become 0.0.
TEST(TraceLine, FloatsArePrintedAsTheirShortestDecimal) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {374.24f, "374.24"},          // not 374.23999 (the float widened and cut at 1e-6)
        {0.12345679f, "0.12345679"},  // more than six decimals survive
        {-0.0f, "0.0"},
        {1e-7f, "1e-07"},
        {768.0f, "768.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TraceEvent e = event(0, 0, {{"type", "touch"}, {"x", c.value}});
        EXPECT_EQ(traceLine(e),
                  std::string(R"({"t":0.0,"frame":0,"type":"touch","x":)") + c.text + "}");
        // Narrowing the shortest decimal back to a float must give the starting value, so the
        // short text loses nothing.
        EXPECT_EQ(static_cast<float>(shortestOf(c.value)), c.value) << "does not read back";
    }
}

// The line as the JSON library writes the whole event at once.
std::string libraryLine(const TraceEvent& e) {
    // An ordered_json keeps the order of insertion, which puts t, frame and type ahead of the
    // remaining fields.
    nlohmann::ordered_json line;
    line["t"] = stableNumber(e.t);
    line["frame"] = e.frame;
    line["type"] = e.type();
    for (const auto& [key, v] : e.fields.items()) {
        if (key != "type") {
            line[key] = stableNumbers(nlohmann::ordered_json(v));
        }
    }
    // An indent of -1 keeps the event on one line, and the false leaves non-ASCII text unescaped.
    // The replace handler is needed because the default one throws on invalid UTF-8.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Compares the line of a streamed Event, the line of the same event after keepEvent, and the
// library's own output. The number case holds values that are easy to get wrong: -9007199254740993
// does not fit a double exactly, so it must be printed as an integer, and the library writes NaN
// as null.
TEST(TraceLine, AStreamedEventIsWrittenAsTheJsonLibraryWritesIt) {
    // The keys are already sorted and the numbers need no rounding, so this text reads the same
    // after being parsed and dumped again.
    const std::string nested = R"({"a":true,"b":-3,"c":0.25})";
    const struct {
        const char* what;
        double t;
        std::vector<Field> fields;  // in key order
    } cases[] = {
        {"plain", 1.0 / 3, {{"tag", "vellumire"}, {"text", "Get Scale Height 1.000000"}}},
        {"escapes", 0, {{"text", "quote \" back\\ tab\t nl\n cr\r \b\f \x01 \x1f \x7f"}}},
        {"utf-8 and a bad byte", 2, {{"text", "caf\xc3\xa9 \xe2\x9c\x93 bad \xff end"}}},
        {"numbers",
         1e-7,
         {{"a", 374.24f},
          {"b", 1e-7f},
          {"c", -0.0f},
          {"d", 1.0 / 3},
          {"e", 1e300},
          {"f", int64_t{-9007199254740993}},
          {"g", std::nan("")},
          {"h", 768.0f}}},
        {"bools and empty text", 1e13, {{"found", false}, {"loop", true}, {"sig", ""}}},
        {"nested value", 5, {{"scene", "level_screen"}, {"store", FieldValue::json(nested)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Event e;
        e.t = c.t;
        e.frame = 42;
        e.type = "log";
        e.fields = c.fields;
        const TraceEvent kept = keepEvent(e);
        EXPECT_EQ(traceLine(e), libraryLine(kept));
        EXPECT_EQ(traceLine(kept), libraryLine(kept));
        // The buffer has been used and cleared, so appendTraceLine must leave just the one line in
        // it, equal to a fresh traceLine and without a newline.
        std::string reused = "left over";
        reused.clear();
        appendTraceLine(reused, e);
        EXPECT_EQ(reused, traceLine(e));
    }
}

TEST(TraceWriter, WritesOneLinePerEventAndReportsAnUnwritablePath) {
    player_test::TempDir dir;
    TraceWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(dir / "trace.jsonl", &error)) << error;
    writer.write(event(0, 0, {{"type", "effects_stop"}}));
    writer.write(event(0.5, 30, {{"type", "music_pause"}}));
    // Closing comes before reading, since lines may still be waiting in the writer's buffer.
    ASSERT_TRUE(writer.close(&error)) << error;
    EXPECT_EQ(player_test::readFile(dir / "trace.jsonl"),
              "{\"t\":0.0,\"frame\":0,\"type\":\"effects_stop\"}\n"
              "{\"t\":0.5,\"frame\":30,\"type\":\"music_pause\"}\n");

    // The same writer is opened again after its close. The missing folder is not created: open
    // returns false and the error names the path.
    const std::string bad = dir / "no-such-folder/trace.jsonl";
    EXPECT_FALSE(writer.open(bad, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
}

TEST(TraceWriter, LinesPastItsBufferComeOutWholeAndInOrderAndFlushHandsOverAll) {
    player_test::TempDir dir;
    const std::string path = dir / "trace.jsonl";
    TraceWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path, &error)) << error;
    std::string expected;
    // Far more than the writer gathers before it writes, streamed and kept events mixed, each
    // frame's head shared by several events.
    for (int i = 0; i < 20000; ++i) {
        // The run of 0 to 96 x's varies the line length, so the ends of the buffer fall at
        // different places within a line.
        const std::string text = "line " + std::to_string(i) + std::string(i % 97, 'x');
        const Field fields[] = {{"tag", "vellumire"}, {"text", text}};
        Event e;
        e.t = i / 60.0;
        // Three events in a row share a frame but not a time: events 3, 4 and 5 are all in frame
        // 1, at 0.05, 0.066667 and 0.083333.
        e.frame = static_cast<uint64_t>(i / 3);
        e.type = "log";
        e.fields = fields;
        // The line returned by write has no newline, so one is added for the expected file text.
        const std::string line(writer.write(e));
        EXPECT_EQ(line, traceLine(e));
        expected += line + "\n";
        // After each thousandth streamed event a kept one goes through the same writer, which
        // shows that both kinds keep their common order.
        if (i % 1000 == 999) {
            const TraceEvent kept = event(i, i, {{"type", "music_pause"}});
            writer.write(kept);
            expected += traceLine(kept) + "\n";
        }
        if (i == 12345) {
            writer.flush();
            EXPECT_EQ(player_test::readFile(path), expected) << "flush left lines behind";
        }
    }
    ASSERT_TRUE(writer.close(&error)) << error;
    EXPECT_GT(expected.size(), size_t{1} << 20);
    // Compared as a bool so that a failure does not print two texts of more than a megabyte.
    EXPECT_TRUE(player_test::readFile(path) == expected);
}

// On Linux /dev/full opens normally but refuses the data with a "no space" error. The loop sends
// over 640,000 characters, and the failure has to be remembered until close returns false and
// names the path.
TEST(TraceWriter, AFailedWriteIsReportedAtClose) {
    TraceWriter writer;
    std::string error;
    if (!writer.open("/dev/full", &error)) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (int i = 0; i < 10000; ++i) {
        writer.write(event(i, i, {{"type", "log"}, {"tag", "x"}, {"text", std::string(64, 'a')}}));
    }
    EXPECT_FALSE(writer.close(&error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

}  // namespace
}  // namespace player
