// The Java bridge registry and the in-process host: its method table, its record of calls and
// the call observer.
#include "engine/java_bridge.h"

#include <thread>

#include "test_support.h"

namespace {

using engine::InProcessHost;
using engine::JavaBridge;

// Checks what a call to a Java method returns, what the host records of it and what the call
// observer hears. Some tests go through the installed bridge and others call an InProcessHost of
// their own, and both reach the same observer, which is held statically by JavaBridge. The
// fixture's observer appends to seen_, which tests compare with an expected list. The observer and
// the installed bridge outlive a test, so TearDown clears one and puts the default back for the
// other.
const char* const kClass = "org/vellumire/game/AppActivity";

// The defaulted comparison goes member by member, which lets whole vectors of calls be compared
// with one EXPECT_EQ.
struct Seen {
    std::string method, signature;
    bool found;
    bool operator==(const Seen&) const = default;
};

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda keeps a pointer to this fixture, so it must be removed before the fixture is
        // destroyed. TearDown does that.
        JavaBridge::setCallObserver([this](const std::string& m, const std::string& s, bool found) {
            seen_.push_back({m, s, found});
        });
    }
    void TearDown() override {
        JavaBridge::setCallObserver(nullptr);
        JavaBridge::install(nullptr);
    }
    std::vector<Seen> seen_;
};

TEST_F(JavaBridgeTest, DefaultBridgeHasEveryMethodAndAnswersOne) {
    JavaBridge::install(nullptr);
    JavaBridge* bridge = JavaBridge::get();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(JavaBridge::get(), bridge);
    // Starts at 0 so that the 1.0 checked below can only come from the call.
    float answer = 0;
    EXPECT_TRUE(bridge->callStaticFloat(kClass, "getScaleLevel", "()F", &answer));
    EXPECT_EQ(answer, 1.0f);
    EXPECT_TRUE(bridge->callStatic(kClass, "showFullAd", "()V"));
    EXPECT_TRUE(bridge->callStaticLong(kClass, "Submit_Score", "(J)V", 5));
    // The observer gets the method, signature and outcome but not the argument: the 5 passed to
    // Submit_Score has no place here.
    const std::vector<Seen> expected = {{"getScaleLevel", "()F", true},
                                        {"showFullAd", "()V", true},
                                        {"Submit_Score", "(J)V", true}};
    EXPECT_EQ(seen_, expected);
}

TEST_F(JavaBridgeTest, InstallReplacesTheBridgeTheGameUses) {
    auto host = std::make_unique<InProcessHost>();
    // Taken before the move empties host. It is used only up to the second install, which replaces
    // this bridge.
    InProcessHost* raw = host.get();
    raw->setPresent("rateUs", "()V", false);
    JavaBridge::install(std::move(host));
    EXPECT_EQ(JavaBridge::get(), raw);
    EXPECT_FALSE(JavaBridge::get()->callStatic(kClass, "rateUs", "()V"));
    JavaBridge::install(nullptr);
    EXPECT_NE(JavaBridge::get(), nullptr);
    // The absence of rateUs was a setting of the replaced host, so the default bridge finds the
    // method again.
    EXPECT_TRUE(JavaBridge::get()->callStatic(kClass, "rateUs", "()V"));
}

struct TableCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*setUp)(InProcessHost&);
    bool found;
    float answer;  // what a float call leaves in its result (which starts at -5)
};

TEST_F(JavaBridgeTest, MethodTableDecidesPresenceAndAnswers) {
    // A method nobody configured counts as present and answers 1. Of setPresent(false) and
    // setAnswer the later call wins: an answer makes an absent method present again, and marking
    // it absent hides an answer given before. The signature is part of the key, so hiding ()V
    // leaves ()F alone.
    const TableCase cases[] = {
        {"not in the table", [](InProcessHost&) {}, true, 1.0f},
        {"absent", [](InProcessHost& h) { h.setPresent("getScaleLevel", "()F", false); }, false,
         -5.0f},
        {"answers", [](InProcessHost& h) { h.setAnswer("getScaleLevel", "()F", 0.9); }, true, 0.9f},
        {"absent, then answers",
         [](InProcessHost& h) {
             h.setPresent("getScaleLevel", "()F", false);
             h.setAnswer("getScaleLevel", "()F", 0.5);
         },
         true, 0.5f},
        {"answers, then absent",
         [](InProcessHost& h) {
             h.setAnswer("getScaleLevel", "()F", 0.5);
             h.setPresent("getScaleLevel", "()F", false);
         },
         false, -5.0f},
        {"another signature is another method",
         [](InProcessHost& h) { h.setPresent("getScaleLevel", "()V", false); }, true, 1.0f},
    };
    for (const TableCase& c : cases) {
        InProcessHost host;
        c.setUp(host);
        // No row answers -5, so finding it afterwards proves that a call to an absent method left
        // the result untouched.
        float result = -5.0f;
        EXPECT_EQ(host.callStaticFloat(kClass, "getScaleLevel", "()F", &result), c.found) << c.what;
        EXPECT_EQ(result, c.answer) << c.what;
    }
}

TEST_F(JavaBridgeTest, EveryCallIsRecordedAndToldToTheObserver) {
    InProcessHost host;
    host.setPresent("extiDialog", "()V", false);
    EXPECT_TRUE(host.callStatic(kClass, "moreGames", "()V"));
    EXPECT_FALSE(host.callStatic(kClass, "extiDialog", "()V"));
    EXPECT_TRUE(host.callStaticLong(kClass, "Submit_Score", "(J)V", -42));
    EXPECT_TRUE(host.callStatic(kClass, "moreGames", "()V"));
    // A caller that doesn't want the answer may pass null, and the call still counts as found.
    EXPECT_TRUE(host.callStaticFloat(kClass, "getScaleLevel", "()F", nullptr));

    const std::vector<InProcessHost::Call> calls = host.calls();
    // ASSERT, because the lines below index into the vector. Calls to absent methods are recorded
    // too, which is why extiDialog is among the five.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].classPath, kClass);
    EXPECT_EQ(calls[1].method, "extiDialog");
    EXPECT_FALSE(calls[1].found);
    EXPECT_FALSE(calls[1].longArg.has_value());
    EXPECT_EQ(calls[2].signature, "(J)V");
    EXPECT_EQ(calls[2].longArg, -42);
    EXPECT_EQ(host.countCalls("moreGames"), 2u);
    EXPECT_EQ(host.countCalls("rateUs"), 0u);
    const std::vector<Seen> expected = {{"moreGames", "()V", true},
                                        {"extiDialog", "()V", false},
                                        {"Submit_Score", "(J)V", true},
                                        {"moreGames", "()V", true},
                                        {"getScaleLevel", "()F", true}};
    EXPECT_EQ(seen_, expected);

    host.clearCalls();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(calls.size(), 5u);  // the copy taken before is the caller's own
}

// The method name thread t calls, appended rather than made with "t" + std::string&& (which
// trips GCC 12's false -Wrestrict at -O3).
std::string threadMethod(int t) {
    std::string name = "t";
    name += std::to_string(t);
    return name;
}

TEST_F(JavaBridgeTest, CallsFromManyThreadsAreAllRecorded) {
    // The fixture's observer appends to seen_ without a lock of its own, so it is taken out before
    // several threads make calls.
    JavaBridge::setCallObserver(nullptr);
    InProcessHost host;
    constexpr int kThreads = 4;
    constexpr int kCalls = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&host, t] {
            for (int i = 0; i < kCalls; ++i) {
                host.callStaticLong(kClass, threadMethod(t), "(J)V", i);
                // Halfway through, at i == 250, each thread also writes to the method table, so
                // that table changes can overlap with calls from the other threads.
                if (i == kCalls / 2) {
                    host.setAnswer("getScaleLevel", "()F", 0.75);
                }
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    // 4 threads with 500 calls each must leave 2000 records, and the count per name below shows
    // that each thread's 500 arrived under its own name.
    EXPECT_EQ(host.calls().size(), static_cast<size_t>(kThreads * kCalls));
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(host.countCalls(threadMethod(t)), static_cast<size_t>(kCalls));
    }
}

}  // namespace
