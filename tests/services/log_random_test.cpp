// Log lines, the random source and the observer hook.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/log_format.h"
#include "engine/observer.h"
#include "engine/random.h"
#include "test_support.h"

namespace {

using services_test::LogCapture;

// Checks log formatting and delivery, the seeded random source and the observer hook. A log call
// is formatted first and then goes to the current sink, or to standard error when there is none.
// Formatting is compared with vsnprintf and the random numbers with std::mt19937, so the standard
// library serves as the reference. Sink, generator and observer are shared by the whole process,
// so a test sets up the one it depends on before using it. The tests that install a sink lambda
// take it out again before the locals it refers to go away.
TEST(LogTest, FormatsLinesOfAnyLengthWhole) {
    const std::string longText(100000, 'x');
    LogCapture log;
    engine::logf("main", "x= %f  y = %f", 12.5, 1024.0);
    engine::logf("game", "%s|%d", longText.c_str(), 7);
    // Empty text still makes a line of its own, so four calls give four lines.
    engine::logf("game", "%s", "");
    engine::logf("game", "100%%");
    const std::vector<services_test::LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(lines[0].text, "x= 12.500000  y = 1024.000000");
    EXPECT_EQ(lines[1].text, longText + "|7");
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].text, "100%");
}

// The line as formatLogText writes it (into a buffer reused from call to call) and as vsnprintf
// writes it.
struct Both {
    std::string ours, libc;
};
// Declared apart from its definition because GCC doesn't accept an attribute after the parameter
// list of a definition. The attribute makes the compiler check the arguments against the format.
Both formatBoth(const char* format, ...) __attribute__((format(printf, 1, 2)));
Both formatBoth(const char* format, ...) {
    // Starts with text in it, and later keeps that of the previous call, so leftovers that leak
    // into a new line show up as a difference. Being static, it limits formatBoth to one thread at
    // a time.
    static std::string reused = "left over from an earlier line";
    va_list args;
    va_start(args, format);
    const std::string_view ours = engine::formatLogText(reused, format, args);
    va_end(args);
    // A va_list can't be read again once a formatter has used it, so each of the three passes
    // starts its own.
    va_start(args, format);
    // With no buffer and size 0, vsnprintf writes nothing and returns the length it would need,
    // without the terminator.
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // The view is copied here, before another call can reuse the buffer. The second string gets
    // one extra character for the terminator that vsnprintf writes, which pop_back removes again:
    // 1.5 and -2.25 under "%f%f" need 17 characters, so 18 are reserved and 17 remain.
    Both out{std::string(ours), std::string(static_cast<size_t>(std::max(n, 0)) + 1, '\0')};
    va_start(args, format);
    std::vsnprintf(out.libc.data(), out.libc.size(), format, args);
    va_end(args);
    out.libc.pop_back();
    return out;
}

TEST(LogTest, LinesAreWrittenExactlyAsPrintfWritesThem) {
    // Numbers around the rounding of the sixth decimal, exact ties (to even), signs, the
    // largest, smallest and special values.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  2.5,
                                  0.0078125,
                                  -0.0078125,
                                  0.0234375,
                                  1e-7,
                                  -1e-9,
                                  4.9999995,
                                  0.0000005,
                                  123.4565,
                                  1e9 + 0.1,
                                  1e14,
                                  9.99e14,
                                  1e15,
                                  1e20,
                                  1e300,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::nan("")};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t b = bits();
        // Random mantissas over exponents from 2^-30 to 2^60, both signs; and random floats.
        const double m = static_cast<double>(b >> 11) / 9007199254740992.0;
        // b >> 11 leaves 53 bits and the divisor is 2^53, so m is at least 0 and below 1. The
        // lowest bit of b picks the sign and b % 91 - 30 the exponent.
        values.push_back((b & 1 ? -1 : 1) * std::ldexp(1 + m, static_cast<int>(b % 91) - 30));
        values.push_back(static_cast<double>(static_cast<float>(m * 2048)));
    }
    for (const double v : values) {
        const Both f = formatBoth("Get Scale Height %f", v);
        // Stops at the first difference instead of reporting thousands, and prints the value in
        // hex so that its exact bits can be recovered.
        ASSERT_EQ(f.ours, f.libc) << "value " << std::hexfloat << v;
    }

    const char* nothing = "";
    // Both owns its strings, so these results stay valid although the calls share one buffer.
    const Both cases[] = {
        formatBoth("%d %i %d %d", 0, -7, std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::max()),
        formatBoth("%u %u|%ld %li %lu", 0U, std::numeric_limits<unsigned>::max(),
                   std::numeric_limits<long>::min(), 42L,
                   std::numeric_limits<unsigned long>::max()),
        formatBoth("%s:%s:%c%c%%", "texts", nothing, 'x', '%'),
        formatBoth("no conversion at all"),
        formatBoth("%s", nothing),
        formatBoth("%f%f", 1.5, -2.25),
        // Flags, widths, precisions and other conversions: written by vsnprintf.
        formatBoth("%5.2f|%-4d|%x|%g|%e|%lld|%03d|%+d|%.1s", 3.14159, 7, 255U, 0.1, 1e10, 9LL, 5, 5,
                   "ab"),
        formatBoth("%s %f %d", std::string(5000, 'y').c_str(), 0.25, 3),
    };
    for (const Both& f : cases) {
        EXPECT_EQ(f.ours, f.libc);
    }
}

TEST(LogTest, WithoutASinkLinesGoToStandardError) {
    engine::setLogSink(nullptr);
    ::testing::internal::CaptureStderr();
    engine::logf("main", "hello %d", 3);
    engine::logf("assets", "%s", std::string(5000, 'y').c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Without a sink a line is the tag, a colon and a space, the text and a newline, and a long
    // text is not cut.
    EXPECT_EQ(err, "main: hello 3\nassets: " + std::string(5000, 'y') + "\n");
}

TEST(LogTest, LinesFromManyThreadsArriveWholeAndOneAtATime) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view, std::string_view text) {
        // fetch_add returns the count from before, so anything but 0 means that another call is
        // still inside the sink. The push into lines has no lock and relies on the same rule.
        if (inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        lines.emplace_back(text);
        inside.fetch_sub(1);
    });
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Each thread ends its lines with 300 copies of its own letter, 'c' for thread 2.
                // Text mixed from two threads would break that run, which the check after the
                // joins looks for.
                engine::logf("t", "thread %d line %d %s", t, i, std::string(300, 'a' + t).c_str());
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    engine::setLogSink(nullptr);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    for (const std::string& line : lines) {
        const char c = line.back();
        EXPECT_EQ(line.substr(line.size() - 300), std::string(300, c));
    }
}

TEST(LogTest, ASinkMayLogAndReplaceItself) {
    std::vector<std::string> got;
    engine::setLogSink([&](std::string_view tag, std::string_view text) {
        got.emplace_back(text);
        // The line logged from inside comes back to this same sink with the tag "inner". Without
        // this test on the tag it would log again without end.
        if (tag == "outer") {
            engine::logf("inner", "from the sink");
            // Replaces the sink while it is still running, and comes last so that the old lambda
            // has nothing left to do. The inner line was sent before this, so it lacks the "new "
            // prefix that "second" gets.
            engine::setLogSink([&](std::string_view, std::string_view t) {
                got.emplace_back("new " + std::string(t));
            });
        }
    });
    engine::logf("outer", "first");
    engine::logf("x", "second");
    engine::setLogSink(nullptr);
    const std::vector<std::string> expected = {"first", "from the sink", "new second"};
    EXPECT_EQ(got, expected);
}

TEST(RandomTest, EachSeedGivesItsOwnFixedSequenceOfTheMersenneTwister) {
    for (const uint32_t seed : {1u, 2u, 12345u, 0xFFFFFFFFu}) {
        std::mt19937 reference(seed);
        engine::seedRandom(seed);
        // The Mersenne Twister renews its state after 624 numbers, so 1000 draws also cover the
        // first renewal.
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(engine::random32(), reference()) << "seed " << seed << " draw " << i;
        }
    }
    engine::seedRandom(7);
    const uint32_t a = engine::random32();
    engine::seedRandom(8);
    EXPECT_NE(engine::random32(), a);
}

TEST(RandomDeathTest, AFreshProcessStartsFromSeedOne) {
    // The "fast" style only forks, and the child would inherit whatever state earlier tests left
    // in the generator.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start in a new process.
    EXPECT_EXIT(
        {
            std::mt19937 reference(1);
            const bool same =
                engine::random32() == reference() && engine::random32() == reference();
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ObserverTest, NoObserverMeansASilentOne) {
    engine::setObserver(nullptr);
    engine::EngineObserver* none = engine::observer();
    ASSERT_NE(none, nullptr);
    none->onEffect("click.mp3", false);
    none->onStore("flush", "", 0);
    EXPECT_EQ(engine::observer(), none);
    // Constructing the recorder is enough to make it the current observer. The calls made on the
    // silent one above must not appear in its events.
    services_test::RecordingObserver mine;
    EXPECT_EQ(engine::observer(), &mine);
    engine::observer()->onInputEnabled(false);
    EXPECT_EQ(mine.events(), std::vector<std::string>{"input off"});
}

}  // namespace
