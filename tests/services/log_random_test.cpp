// Log lines, the random source and the observer hook.
#include <random>
#include <thread>

#include "engine/log.h"
#include "engine/observer.h"
#include "engine/random.h"
#include "test_support.h"

namespace {

using services_test::LogCapture;

TEST(LogTest, FormatsLinesOfAnyLengthWhole) {
    const std::string longText(100000, 'x');
    LogCapture log;
    engine::logf("main", "x= %f  y = %f", 12.5, 1024.0);
    engine::logf("game", "%s|%d", longText.c_str(), 7);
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

TEST(LogTest, WithoutASinkLinesGoToStandardError) {
    engine::setLogSink(nullptr);
    ::testing::internal::CaptureStderr();
    engine::logf("main", "hello %d", 3);
    engine::logf("assets", "%s", std::string(5000, 'y').c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "main: hello 3\nassets: " + std::string(5000, 'y') + "\n");
}

TEST(LogTest, LinesFromManyThreadsArriveWholeAndOneAtATime) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view, std::string_view text) {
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
        if (tag == "outer") {
            engine::logf("inner", "from the sink");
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
    services_test::RecordingObserver mine;
    EXPECT_EQ(engine::observer(), &mine);
    engine::observer()->onInputEnabled(false);
    EXPECT_EQ(mine.events(), std::vector<std::string>{"input off"});
}

}  // namespace
