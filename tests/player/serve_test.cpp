// The serve session: requests answered one a line, bad ones with their reason while the session
// goes on, commands carried out as a script's lines are, and the queries' data.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "player/cli.h"
#include "player/serve.h"
#include "temp_dir.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using player_test::readFile;
using player_test::TempDir;
using player_test::writeFile;

// Drives one ServeSession inside the test process: request text goes in through ask(), and its
// answer comes back parsed as JSON. SetUp opens a session whose output folder is "out" below the
// temporary directory, and a test that needs a second one calls start() again. Log lines, marks,
// store values and the request count live in that session, so the requests of a test build on one
// another and their order matters.
class ServeTest : public ::testing::Test {
protected:
    void SetUp() override { start(dir_.path() / "out"); }

    // Returns void because ASSERT_TRUE may only be used in such a function. A failed open leaves
    // start() alone: from SetUp it keeps the test body from running, but a test that calls start()
    // itself carries on.
    void start(const fs::path& out) {
        // The old session is destroyed before the new one is built. Assigning alone would
        // construct the second while the first still existed.
        session_.reset();
        Options options = base_;
        options.outDir = out.string();
        session_ = std::make_unique<ServeSession>(options);
        std::string error;
        ASSERT_TRUE(session_->open(&error)) << error;
    }

    // Both helpers below end here. An answer has to be a single line, since clients split the
    // stream at newlines; text that is not JSON makes parse throw, which fails the test.
    json ask(const std::string& line) {
        const std::string answer = session_->answer(line);
        EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
        return json::parse(answer);
    }
    // Building the request with dump() escapes the quotes of a script line, so expect-log
    // "3_level" arrives intact. No id is sent.
    json line(const std::string& text) { return ask(json{{"line", text}}.dump()); }
    json query(json q) { return ask(q.dump()); }

    // The texts of the log lines of a log query's answer.
    static std::vector<std::string> texts(const json& answer) {
        std::vector<std::string> out;
        // The answer is const, so operator[] cannot add a missing key: callers must pass an answer
        // that does hold "lines".
        for (const json& l : answer["lines"]) {
            out.push_back(l["text"]);
        }
        return out;
    }

    // Declared first and therefore destroyed last, after the session whose output lies inside it.
    TempDir dir_;
    Options base_;
    std::unique_ptr<ServeSession> session_;
};

TEST_F(ServeTest, BadRequestsAreAnsweredWithTheirReasonAndTheSessionGoesOn) {
    struct Case {
        std::string request;
        const char* error;
        const char* reason;  // a part of it
        // Null where the request could not be parsed, even if an id is visible in its text, and
        // where the id itself is of a refused kind such as an object or a boolean. Otherwise the
        // refusal still carries the id sent.
        json id;             // the id the answer carries
    };
    // Brackets that match, so the text is valid JSON and its depth of 40 is the sole ground for
    // refusal.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    const Case cases[] = {
        {"garbage", "malformed", "not JSON", nullptr},
        {"   ", "malformed", "empty line", nullptr},
        {R"({"id":1,"line":"wait 1")", "malformed", "not JSON", nullptr},
        {deep, "malformed", "deeper than 16", nullptr},
        {"{\"id\":2,\"line\":\"tap \xff\"}", "malformed", "UTF-8", nullptr},
        {"[1,2]", "bad_request", "a JSON object", nullptr},
        {R"({"id":3})", "bad_request", "one of", 3},
        {R"({"id":4,"line":"wait 1","query":"scene"})", "bad_request", "one of", 4},
        {R"({"id":5,"line":"wait 1","selector":"x"})", "bad_request", "unknown field \"selector\"",
         5},
        {R"({"id":{"a":1},"query":"scene"})", "bad_request", "the id is", nullptr},
        {R"({"id":true,"query":"scene"})", "bad_request", "the id is", nullptr},
        {R"({"id":6,"line":7})", "bad_request", "\"line\" is a text", 6},
        {R"({"id":7,"line":"wait 1\nwait 2"})", "bad_request", "one script line", 7},
        {R"({"id":8,"command":"tap","args":[{"x":1}]})", "bad_request", "a text, a number", 8},
        {R"({"id":9,"command":"tap","args":["a\"b"]})", "bad_request", "double quote", 9},
        {R"({"id":10,"command":"tap 1","args":[]})", "bad_request", "one command word", 10},
        {R"({"id":11,"command":"wait","args":"1"})", "bad_request", "\"args\" is an array", 11},
        {R"({"id":12,"line":"frobnicate 1"})", "unknown_command", "unknown command 'frobnicate'",
         12},
        {R"({"id":13,"line":"wait 100000"})", "bad_command",
         "wait: seconds 100000 is out of range (0 to 3600)", 13},
        {R"({"id":14,"command":"frames","args":[]})", "bad_command", "usage: frames N", 14},
        {R"({"id":15,"line":"# a comment"})", "bad_command", "no command", 15},
        {R"({"id":16,"query":"fly"})", "unknown_query", "no query 'fly'", 16},
        {R"({"id":17,"query":3})", "bad_request", "\"query\" is a text", 17},
        {R"({"id":18,"query":"nodes"})", "bad_request", "\"selector\"", 18},
        {R"({"id":19,"query":"nodes","selector":"tag=x"})", "bad_request", "selector:", 19},
        {R"({"id":20,"query":"nodes","selector":"x.png","on_screen":1})", "bad_request",
         "\"on_screen\"", 20},
        {R"({"id":21,"query":"log","since":-1})", "bad_request", "\"since\" is a mark", 21},
        {R"({"id":22,"query":"store","key":1})", "bad_request", "\"key\" is a text", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Sent raw, not through line() or query(): those serialize a JSON value and so could not
        // produce broken JSON or the invalid UTF-8 byte.
        const json a = ask(c.request);
        EXPECT_EQ(a["ok"], false);
        EXPECT_EQ(a["error"], c.error);
        EXPECT_NE(a["reason"].get<std::string>().find(c.reason), std::string::npos) << a["reason"];
        EXPECT_EQ(a["id"], c.id);
        // The session answers the next request as if nothing had happened.
        const json next = query({{"id", "next"}, {"query", "scene"}});
        EXPECT_EQ(next["ok"], true) << next.dump();
        EXPECT_EQ(next["id"], "next");
    }
    const json status = query({{"query", "status"}});
    // Refused requests count too, and the status request counts itself: 28 cases, each followed by
    // a scene query, give 2 * 28 + 1 = 57.
    EXPECT_EQ(status["requests"], 2 * std::size(cases) + 1);
    EXPECT_EQ(status["commands"], 0) << "no bad request may run a command";
}

TEST_F(ServeTest, ACheckThatFailsIsAnAnswerWithWhatWasExpectedAndFound) {
    EXPECT_EQ(line("goto level_screen")["ok"], true);
    const json held = line("expect-count Level-3.png 1");
    EXPECT_EQ(held["ok"], true);
    EXPECT_EQ(held["verdict"], "passed");
    const json failed = line("expect Level-3.png opacity == 255");
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed["error"], "failed");
    EXPECT_EQ(failed["verdict"], "failed");
    EXPECT_EQ(failed["expected"], "Level-3.png opacity == 255");
    EXPECT_NE(failed["found"].get<std::string>().find("opacity 180"), std::string::npos)
        << failed["found"];
    EXPECT_NE(failed["reason"].get<std::string>().find("expect Level-3.png opacity == 255"),
              std::string::npos);
    // A failure ends nothing: the next command runs.
    EXPECT_EQ(line("frames 2")["frame"], 2);
    const json closed = query({{"query", "close"}});
    // One failed check is enough for exit status 1. Only checks enter "held" and "failed"; the
    // goto and the frames command are in neither.
    EXPECT_EQ(closed["exit"], 1);
    EXPECT_EQ(closed["held"], 1);
    EXPECT_EQ(closed["failed"], 1);
    // A closed session still answers, with a refusal, so a client that sends one request too many
    // is not left waiting.
    EXPECT_EQ(query({{"id", 5}, {"query", "scene"}})["error"], "not_now");
    EXPECT_TRUE(session_->closed());
    const std::string trace = readFile(dir_.path() / "out" / "trace.jsonl");
    EXPECT_NE(trace.find(R"("what":"line 3: expect Level-3.png opacity == 255")"),
              std::string::npos)
        << "the trace numbers a command by its request";
    // The end record can be read while the session object still exists: the close query wrote it,
    // not the destructor.
    EXPECT_NE(trace.rfind(R"("type":"end")"), std::string::npos);
}

TEST_F(ServeTest, ALineAndItsWordsGiveTheSameTrace) {
    // Pairs a script line with its words as a JSON array. Quotes belong to the line form only: as
    // an argument, text=Rate This Game is one word despite its spaces, and a # needs no protection
    // from being read as a comment. Numbers and booleans may stand for their written form, as 2.5
    // and true do here.
    const std::vector<std::pair<std::string, json>> commands = {
        {"store-int chack_lock_level 0", {"store-int", "chack_lock_level", 0}},
        {"goto level_screen", {"goto", "level_screen"}},
        {"wait-for Level-3.png visible 2.5", {"wait-for", "Level-3.png", "visible", 2.5}},
        {"tap Level-3.png --force", {"tap", "Level-3.png", "--force"}},
        {"wait-for rateus_button.png", {"wait-for", "rateus_button.png"}},
        {R"(expect text="Rate This Game" visible == true)",
         {"expect", "text=Rate This Game", "visible", "==", true}},
        {"expect-log ~ \"level\"", {"expect-log", "~", "level"}},
        {"expect-log \"a text with # in it\"", {"expect-log", "a text with # in it"}},
    };
    std::vector<std::string> traces;
    for (const bool words : {false, true}) {
        const fs::path out = dir_.path() / (words ? "words" : "lines");
        // Replaces the session from SetUp, and on the second pass the one that ran the lines, so
        // both forms start from a fresh game.
        start(out);
        for (const auto& [text, form] : commands) {
            SCOPED_TRACE(text);
            json request = json{{"line", text}};
            if (words) {
                // The first element is the command and the rest its arguments. Going through a
                // vector keeps "args" an array even for a single word: goto gets ["level_screen"],
                // not a bare text, which would be refused.
                request = json{{"command", form[0]},
                               {"args", json(std::vector<json>(form.begin() + 1, form.end()))}};
            }
            const json a = ask(request.dump());
            // Only refusals of the request's form are ruled out here, as a check may fail in its
            // own right. value() supplies "" because an answer without an error need not have the
            // key, and operator[] on a const object requires it.
            EXPECT_NE(a.value("error", ""), "bad_request") << a.dump();
            EXPECT_NE(a.value("error", ""), "bad_command") << a.dump();
        }
        std::string error;
        // The session is finished before its trace is read, so the comparison covers the complete
        // file.
        EXPECT_EQ(session_->finish(&error), 1) << error;  // the last check fails in both
        traces.push_back(readFile(out / "trace.jsonl"));
    }
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(ServeTest, CommandsBeforeTheLaunchAreRefusedOnceTheGameRuns) {
    EXPECT_EQ(line("store-int chack_lock_level 2")["ok"], true);
    EXPECT_EQ(line("seed 7")["ok"], true);
    // Asking for the scene does not launch the game, so commands meant for before the launch would
    // still be accepted here. The query does count as request 3, which makes the next line request
    // 4.
    EXPECT_EQ(query({{"query", "scene"}})["launched"], false);
    EXPECT_EQ(line("frames 1")["ok"], true);  // request 4 launches the game
    for (const char* late : {"store-int temp 2", "seed 3", "host rateUs ()V absent"}) {
        SCOPED_TRACE(late);
        const json a = line(late);
        // The refusal names the request that launched the game, and the number stays 4 however
        // many late commands follow.
        EXPECT_EQ(a["error"], "not_now");
        EXPECT_NE(a["reason"].get<std::string>().find("request 4 launched it"), std::string::npos)
            << a["reason"];
    }
    EXPECT_EQ(line("launch")["error"], "not_now") << "a session launches the game once";
    // The value stored before the launch is what the running game's store holds.
    EXPECT_EQ(query({{"query", "store"}, {"key", "chack_lock_level"}})["value"], 2);
    EXPECT_EQ(line("restart")["ok"], true);
    EXPECT_EQ(line("store-int temp 2")["error"], "not_now") << "a restart launches too";
}

TEST_F(ServeTest, HostLinesHoldAgainAfterARestart) {
    EXPECT_EQ(line("host getScaleLevel ()F answer 0.5")["ok"], true);
    EXPECT_EQ(line("frames 3")["ok"], true);
    EXPECT_EQ(line("restart")["ok"], true);
    // Taken after the restart, so a scale line logged by the first run cannot satisfy the search
    // below.
    const json mark = query({{"query", "mark"}});
    EXPECT_EQ(line("goto level_screen")["ok"], true);  // asks the host for its scale
    EXPECT_EQ(line("frames 3")["ok"], true);
    const json log = query({{"query", "log"}, {"since", mark["mark"]}});
    const std::vector<std::string> lines = texts(log);
    // The answer 0.5 given before the restart shows up in the game's own log, written with six
    // decimals.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Get Scale Height 0.500000"), lines.end())
        << log.dump();
}

TEST_F(ServeTest, ALogTextFirstNamedLaterLooksBackToTheLastLogCheckThatHeld) {
    EXPECT_EQ(line("goto level_screen")["ok"], true);  // logs "3_level"
    // Named only now, it is found among the lines already written.
    EXPECT_EQ(line("expect-log \"3_level\"")["verdict"], "passed");
    // The check held: later checks look only after it, new texts as well.
    EXPECT_EQ(line("expect-log \"3_level\"")["verdict"], "failed");
    // With ~ a part of a line is enough, so this would match "3_level" if that line were still
    // within reach.
    EXPECT_EQ(line("expect-log ~ \"_level\"")["verdict"], "failed");
    EXPECT_EQ(line("goto level_screen")["ok"], true);
    // A second pattern named while the first is watched finds the lines of this period too.
    EXPECT_EQ(line("expect-log ~ \"8_lev\"")["verdict"], "passed");
    EXPECT_EQ(line("goto level_screen")["ok"], true);
    // The check before it held and used up the earlier lines, so this one depends on the goto just
    // above.
    EXPECT_EQ(line("expect-log ~ \"_level\"")["verdict"], "passed");
    // Sounds are looked back for separately: the log check that has just held does not hide the
    // sound played before it. Once this check holds, the earlier plays are used up and the next
    // one fails.
    EXPECT_EQ(line("expect-sound CoralynSound.mp3")["verdict"], "passed");
    EXPECT_EQ(line("expect-sound CoralynSound.mp3")["verdict"], "failed");
}

TEST_F(ServeTest, QueriesLookBackFromAMark) {
    const json before = query({{"query", "mark"}});
    EXPECT_EQ(line("goto level_screen")["ok"], true);
    // Splits the log between two identical gotos, so the same texts occur on both sides and only
    // the sequence number tells them apart.
    const json mark = query({{"query", "mark"}});
    EXPECT_GT(mark["mark"], before["mark"]);
    EXPECT_EQ(line("goto level_screen")["ok"], true);
    const json all = query({{"query", "log"}});
    const json after = query({{"query", "log"}, {"since", mark["mark"]}});
    EXPECT_EQ(after["complete"], true);
    ASSERT_FALSE(after["lines"].empty());
    EXPECT_LT(after["lines"].size(), all["lines"].size());
    for (const json& l : after["lines"]) {
        // "since" excludes the mark itself: lines start at the first sequence number above it.
        EXPECT_GT(l["seq"], mark["mark"]);
    }
    const std::vector<std::string> lines = texts(after);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "3_level"), lines.end());
    // A log answer carries its own mark, so a client can continue from there without asking for
    // one. Nothing ran in between, hence no lines.
    const json none = query({{"query", "log"}, {"since", after["mark"]}});
    EXPECT_TRUE(none["lines"].empty());

    // The same kind of mark bounds the sounds. This one precedes the first goto, so the music it
    // started is included.
    const json sounds = query({{"query", "sounds"}, {"since", before["mark"]}});
    ASSERT_FALSE(sounds["sounds"].empty());
    EXPECT_EQ(sounds["sounds"][0]["kind"], "music");
    EXPECT_EQ(sounds["sounds"][0]["file"], "CoralynSound.mp3");

    EXPECT_EQ(line("frames 5")["ok"], true);
    const json host = query({{"query", "host"}});
    // Counted by hand from the list of calls, then compared with the total the answer gives for
    // that method. The two agree only while no call has been dropped from the list.
    int64_t asked = 0;
    for (const json& call : host["calls"]) {
        asked += call["method"] == "getScaleLevel" ? 1 : 0;
    }
    EXPECT_GT(asked, 0);
    EXPECT_EQ(host["counts"]["getScaleLevel"], asked) << "every call is kept this early";
    // The count goes into the script line as text; with two calls it would read "expect-host
    // getScaleLevel 2".
    EXPECT_EQ(line("expect-host getScaleLevel " + std::to_string(asked))["verdict"], "passed");
}

TEST_F(ServeTest, NodesCountTheirIndexAsTapsAndExpectsDo) {
    EXPECT_EQ(line("goto level_screen")["ok"], true);
    const json levels = query({{"query", "nodes"}, {"selector", "Level-?.png"}});
    // Fatal on a mismatch, since the loop indexes three elements of a const array.
    ASSERT_EQ(levels["nodes"].size(), 3U) << levels.dump();
    EXPECT_EQ(levels["scene"], "level_screen");
    for (size_t i = 0; i < 3; ++i) {
        const json& n = levels["nodes"][i];
        // The index starts at 1, so the node at position 0 is the one a selector names with [1].
        EXPECT_EQ(n["index"], i + 1);
        EXPECT_EQ(n["image"], "Level-" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(n["on_screen"], true);
        ASSERT_EQ(n["box"].size(), 4U);
        EXPECT_FALSE(n.contains("children") && n["children"].is_array())
            << "a node comes without its subtree";
    }
    const json second = query({{"query", "nodes"}, {"selector", "Level-?.png[2]"}});
    ASSERT_EQ(second["nodes"].size(), 1U);
    const json& n = second["nodes"][0];
    EXPECT_EQ(n["image"], "Level-2.png");
    // The node's values are the ones expect compares.
    EXPECT_EQ(line("expect Level-?.png[2] x == " + n["x"].dump())["verdict"], "passed");

    // After rating, the popup is moved off the screen: still a match, not on the screen.
    for (const char* l : {"tap Level-3.png", "wait-for rateus_button.png", "tap rateus_button.png",
                          "wait-for text=\"Rate This Game\" gone"}) {
        ASSERT_EQ(line(l)["ok"], true) << l;
    }
    // The popup still matches although the wait for it to be gone has just held: leaving the
    // screen satisfies "gone", the node need not be removed.
    const json popup = query({{"query", "nodes"}, {"selector", "text=Rate This Game"}});
    ASSERT_EQ(popup["nodes"].size(), 1U);
    EXPECT_EQ(popup["nodes"][0]["on_screen"], false);
    EXPECT_TRUE(popup["nodes"][0]["screen_index"].is_null());
    // Asking for on_screen nodes alone drops the one match, and the result is an empty list, not
    // an error.
    EXPECT_TRUE(
        query(
            {{"query", "nodes"}, {"selector", "text=Rate This Game"}, {"on_screen", true}})["nodes"]
            .empty());
    // Without a key the whole store comes back. No line of this test set this value; the game
    // wrote it. A key that does not exist gives null.
    EXPECT_EQ(query({{"query", "store"}})["store"]["chack_lock_level"], 2);
    EXPECT_TRUE(query({{"query", "store"}, {"key", "no such key"}})["value"].is_null());
}

TEST(ServeLineReader, LinesOfAnyLengthAreReadInBoundedPieces) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Four endings in one input: a carriage return before the newline, a line beyond the limit, an
    // empty line, and a last line with no newline. Its 111 bytes fit a pipe's buffer, so the write
    // finishes although nobody is reading yet.
    const std::string input = "abc\r\n" + std::string(100, 'x') + "\n\nlast";
    ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    // With a limit of 8, "abc\r" fits and keeps its carriage return, while the 100 x's are
    // reported by length only. The rest of the long line is skipped, so the next call starts at
    // the empty line, which is a Line and not the End.
    LineReader reader(fds[0], 8);
    std::string line;
    size_t length = 0;
    EXPECT_EQ(reader.next(&line, &length), LineReader::Got::Line);
    EXPECT_EQ(line, "abc\r");
    EXPECT_EQ(reader.next(&line, &length), LineReader::Got::TooLong);
    EXPECT_EQ(length, 100U);
    EXPECT_EQ(reader.next(&line, &length), LineReader::Got::Line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(reader.next(&line, &length), LineReader::Got::Line);
    EXPECT_EQ(line, "last");
    // End is reached because the write end was closed above; with it open, the reader would have
    // to wait for more.
    EXPECT_EQ(reader.next(&line, &length), LineReader::Got::End);
    ::close(fds[0]);
}

TEST(ServeLineReader, AnInputLeftNonBlockingIsWaitedFor) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The flag is added to those already set. A read from an empty non-blocking pipe fails at once
    // instead of waiting, and the reader must not take that for the end of the input.
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
    // The delay lets the reader meet the empty pipe first. Closing the write end afterwards is
    // what lets the second next() return End.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(fds[1], "late\n", 5), 5);
        ::close(fds[1]);
    });
    LineReader reader(fds[0], 64);
    std::string line;
    size_t length = 0;
    EXPECT_EQ(reader.next(&line, &length), LineReader::Got::Line);
    EXPECT_EQ(line, "late");
    EXPECT_EQ(reader.next(&line, &length), LineReader::Got::End);
    // A thread still joinable when destroyed terminates the program. The checks since its start
    // are EXPECTs for that reason too: none of them can leave the function before this join.
    writer.join();
    ::close(fds[0]);
}

// The program itself, its requests written before any answer is read.
class ServeProgramTest : public ::testing::Test {
protected:
    // Runs `vellumire serve ARGS < requests > answers`; returns the exit status.
    int serve(const std::string& requests, const std::string& args,
              std::vector<json>* answers = nullptr, std::string* errors = nullptr) {
        const fs::path in = dir_.path() / "requests.jsonl";
        const fs::path out = dir_.path() / "answers.jsonl";
        const fs::path err = dir_.path() / "errors.txt";
        // The file is complete before the program starts, so it meets all requests at once and
        // then the end of its input.
        writeFile(in, requests);
        // Paths are quoted here, but args goes in as it is: callers pass several options in one
        // string and quote their own paths.
        const std::string command = std::string("'") + VELLUMIRE_PROGRAM + "' serve " + args +
                                    " < '" + in.string() + "' > '" + out.string() + "' 2> '" +
                                    err.string() + "'";
        const int status = std::system(command.c_str());
        // Answers are read whatever the exit status was. They are appended to the vector, while
        // the error text replaces what the string held.
        if (answers != nullptr) {
            std::istringstream lines(readFile(out));
            for (std::string l; std::getline(lines, l);) {
                answers->push_back(json::parse(l));  // every line of standard output an answer
            }
        }
        if (errors != nullptr) {
            *errors = readFile(err);
        }
        // std::system returns a wait status, not an exit code. If the shell did not exit normally
        // the result is -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The name may contain folders, as in "o/junit.xml".
    std::string out(const std::string& name) const { return (dir_.path() / name).string(); }

    TempDir dir_;
};

TEST_F(ServeProgramTest, PipelinedRequestsAreAnsweredInOrderEachWithItsId) {
    std::string requests;
    const char* kinds[] = {R"("line":"frames 1")", R"("query":"scene")", R"("line":"nonsense")",
                           R"("query":"nodes","selector":"*")", R"("line":"wait 0.05")"};
    // The remainder by 5 picks the request, starting with a scene query for 1. Each kind comes up
    // 60 times, and "nonsense", at remainder 2, is the one refused.
    for (int i = 1; i <= 300; ++i) {
        requests += "{\"id\":" + std::to_string(i) + "," + kinds[i % 5] + "}\n";
    }
    requests += R"({"id":"end","query":"close"})"
                "\n";
    std::vector<json> answers;
    // Status 0 despite 60 refusals: an unknown command is no failed check.
    EXPECT_EQ(serve(requests, "--out '" + out("o") + "'", &answers), 0);
    ASSERT_EQ(answers.size(), 301U);
    for (int i = 1; i <= 300; ++i) {
        const json& a = answers[static_cast<size_t>(i - 1)];
        EXPECT_EQ(a["id"], i);
        EXPECT_EQ(a["ok"], i % 5 != 2) << a.dump();
    }
    EXPECT_EQ(answers.back()["id"], "end");
    // Only commands that ran count: 60 frames and 60 waits. Queries and refused lines do not.
    EXPECT_EQ(answers.back()["commands"], 120);
}

TEST_F(ServeProgramTest, AnOversizedLineIsSkippedAndTheNextOneAnswered) {
    // The x's are 3 * 1048576 = 3145728 bytes and the JSON around them 18 more, so the reason must
    // name 3145746, the length of the entire line.
    const std::string huge = "{\"id\":1,\"line\":\"" + std::string(3 << 20, 'x') + "\"}";
    const std::string requests =
        huge + "\n" + R"({"id":2,"query":"scene"})" + "\n" + huge;  // the last without newline
    std::vector<json> answers;
    EXPECT_EQ(serve(requests, "--out '" + out("o") + "'", &answers), 0);
    ASSERT_EQ(answers.size(), 3U);
    for (const size_t i : {0, 2}) {
        EXPECT_EQ(answers[i]["error"], "too_long");
        // The line does contain an id, but it is not parsed, so the answer cannot carry it.
        EXPECT_TRUE(answers[i]["id"].is_null());
        EXPECT_NE(answers[i]["reason"].get<std::string>().find(std::to_string(huge.size())),
                  std::string::npos)
            << answers[i]["reason"];
    }
    EXPECT_EQ(answers[1]["id"], 2);
    EXPECT_EQ(answers[1]["ok"], true);
}

TEST_F(ServeProgramTest, TheSameLinesServedOrRunGiveTheSameTrace) {
    const std::vector<std::string> lines = {"seed 5",
                                            "goto level_screen",
                                            "wait-for Level-3.png",
                                            "tap Level-3.png",
                                            "wait-for rateus_button.png",
                                            "tap rateus_button.png",
                                            "expect-host rateUs 1",
                                            "restart",
                                            "goto level_screen",
                                            "frames 1",
                                            "expect-count Level_lock.png 0"};
    std::string script;
    std::string requests;
    for (const std::string& l : lines) {
        script += l + "\n";
        requests += json{{"line", l}}.dump() + "\n";
    }
    writeFile(dir_.path() / "s.txt", script);
    const std::string run = std::string("'") + VELLUMIRE_PROGRAM + "' run '" +
                            (dir_.path() / "s.txt").string() + "' --out '" + out("run") +
                            "' > /dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);
    // Two sessions at once, each its own folder: neither sees the other.
    const std::string both = "bash -c \"'" + std::string(VELLUMIRE_PROGRAM) + "' serve --out '" +
                             out("a") + "' < '" + out("r.jsonl") + "' > /dev/null & '" +
                             VELLUMIRE_PROGRAM + "' serve --out '" + out("b") + "' < '" +
                             out("r.jsonl") + "' > /dev/null; wait\"";
    // Both sessions read this file, so it has to exist before the command runs.
    writeFile(dir_.path() / "r.jsonl", requests);
    ASSERT_EQ(std::system(both.c_str()), 0);
    const std::string expected = readFile(dir_.path() / "run" / "trace.jsonl");
    // Guards the comparisons: empty traces would be equal as well.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readFile(dir_.path() / "a" / "trace.jsonl"), expected);
    EXPECT_EQ(readFile(dir_.path() / "b" / "trace.jsonl"), expected);
}

TEST_F(ServeProgramTest, ReportAndJUnitAreWrittenAtTheEndOfTheInput) {
    // No close query: the end of the input alone finishes the session and brings about both
    // reports. The game is on level_screen, so the second line fails and the exit status is 1.
    const std::string requests = std::string(R"({"line":"goto level_screen"})") + "\n" +
                                 R"({"line":"expect-scene main_menu"})" + "\n";
    std::vector<json> answers;
    const std::string junit = out("o/junit.xml");
    EXPECT_EQ(
        serve(requests, "--out '" + out("o") + "' --report --junit '" + junit + "'", &answers), 1);
    ASSERT_EQ(answers.size(), 2U);
    const std::string xml = readFile(junit);
    EXPECT_NE(xml.find("expect-scene main_menu"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<failure"), std::string::npos) << xml;
    EXPECT_NE(readFile(dir_.path() / "o" / "report.html").find("expect-scene main_menu"),
              std::string::npos);
}

TEST_F(ServeProgramTest, MovieAndBaselinePicturesWorkAsInRun) {
    const std::string requests = std::string(R"({"line":"goto level_screen"})") + "\n" +
                                 R"({"line":"expect-shot levels"})" + "\n" +
                                 R"({"line":"wait 1"})" + "\n" + R"({"query":"close"})" + "\n";
    // Shared by both runs, while their output folders differ: the first writes the picture, the
    // second compares against it.
    const std::string base = out("base");
    std::vector<json> first;
    EXPECT_EQ(serve(requests,
                    "--out '" + out("o1") + "' --movie '" + out("o1/m.mp4") + "' --baseline '" +
                        base + "' --update-baseline",
                    &first),
              0);
    ASSERT_EQ(first.size(), 4U);
    // The fourth answer belongs to the close query, and it names the movie file.
    EXPECT_EQ(first[3]["movie"], out("o1/m.mp4"));
    // file_size throws if the file is missing, so this covers its existence too.
    EXPECT_GT(fs::file_size(out("o1/m.mp4")), 0U);
    EXPECT_TRUE(fs::exists(dir_.path() / "base" / "levels.png"));
    std::vector<json> second;
    // Without --update-baseline the shot is checked against levels.png from the first run, so a
    // pass means both runs drew a matching picture.
    EXPECT_EQ(serve(requests, "--out '" + out("o2") + "' --baseline '" + base + "'", &second), 0);
    ASSERT_EQ(second.size(), 4U);
    EXPECT_EQ(second[1]["verdict"], "passed") << second[1].dump();
}

TEST_F(ServeProgramTest, TheAnswersOwnStandardOutput) {
    std::string errors;
    // Standard output carries the answers, and a trace written there would mix with them. Bad
    // options give status 2, apart from the 1 of a failed check.
    EXPECT_EQ(serve("", "--out '" + out("o") + "' --trace -", nullptr, &errors), 2);
    EXPECT_NE(errors.find("the trace cannot go there"), std::string::npos) << errors;
    EXPECT_EQ(serve("", "--keep-going", nullptr, &errors), 2);
    EXPECT_NE(errors.find("--keep-going is only for 'vellumire run'"), std::string::npos) << errors;
    CommandLine cl;
    std::string error;
    // Calls the parser directly, so no program is started for a command that is not serve.
    EXPECT_FALSE(parseCommandLine({"play", "--junit", "j.xml"}, &cl, &error));
    EXPECT_NE(error.find("--junit is only for 'vellumire run' and 'vellumire serve'"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace player
