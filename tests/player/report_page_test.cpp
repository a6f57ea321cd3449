// The report page and the JUnit result of a run, from a record made the way the runner makes
// it.
#include "player/report_page.h"

#include <string>

#include <gtest/gtest.h>

#include "player/render_font.h"
#include "player/trace.h"
#include "temp_dir.h"

namespace player {
namespace {

// Feeds one event of the given type and text field to the recorder.
void feed(RunRecorder& r, double t, uint64_t frame, const char* type, const char* key,
          const std::string& value) {
    // The field array and the event live only until this function returns, so the recorder has to
    // finish with them inside event().
    const Field fields[] = {{key, FieldValue(value)}};
    Event e;
    e.t = t;
    e.frame = frame;
    e.type = type;
    e.fields = fields;
    r.event(e);
}

// A run of three lines: a wait whose frames repeat one host call, a shot, a failed check, and
// one line a failure kept from running.
RunRecord sampleRecord(const std::string& shot = "shots/menu & more.png") {
    // The name holds angle brackets on purpose: the page and the XML have to escape it, and the
    // tests below look for both the raw and the escaped form.
    RunRecorder r("demo <script>.txt");
    // The last argument says whether the line is a check. A wait is none, so it gets no case in
    // the JUnit result.
    r.beginStep(1, "wait 1", false);
    feed(r, 0, 0, "scene", "name", "HelloWorld");
    // Frame 60 falls at 60 / 60 = 1 s, the same time as the shot below, which is why the timeline
    // test expects the scene to last until 1.00 s.
    for (uint64_t f = 1; f <= 60; ++f) {
        feed(r, static_cast<double>(f) / 60, f, "host", "method", "getScaleLevel");
    }
    // These two are stamped at frame 30 but fed after frame 60, so times within the step do not
    // simply rise.
    feed(r, 0.5, 30, "effect", "file", "click.mp3");
    feed(r, 0.5, 30, "log", "text", "<b>bold</b> & \"quoted\"");
    r.endStep(Verdict::None, "", "");
    r.beginStep(2, "shot " + shot, false);
    feed(r, 1, 60, "shot", "file", shot);
    r.endStep(Verdict::None, "", "");
    r.beginStep(3, "expect-scene level_screen", true);
    // Quotes and angle brackets in the found text make both writers escape it, the page between
    // tags and the JUnit result inside an attribute.
    r.endStep(Verdict::Failed, "scene level_screen", "scene \"<HelloWorld>\"");
    r.skipped(4, "expect-key temp 1", true);
    return r.finish();
}

TEST(ReportPage, SummaryRowsVerdictsFoldedEventsShotsAndTimeline) {
    player_test::TempDir dir;
    ReportPage page;
    page.title = "demo";
    // No movie file is made in the folder. The page is expected to refer to it by the name given
    // here.
    page.media.push_back({ReportMedia::Kind::Video, "movie.webm", "the run"});
    std::string error;
    ASSERT_TRUE(
        writeReportPage(dir.path().string(), page, sampleRecord(), dir / "report.html", &error))
        << error;
    const std::string html = player_test::readFile(dir / "report.html");
    EXPECT_NE(html.find("data-result=\"failed\""), std::string::npos);
    // The wait and the shot end with Verdict::None and are in none of these counts.
    EXPECT_NE(html.find("0 checks held, 1 failed, 1 lines not run"), std::string::npos);
    // The failed line is marked and says what was expected and found; the skipped one too.
    EXPECT_NE(html.find("<tr class=\"step failed\" data-line=\"3\" data-verdict=\"failed\">"),
              std::string::npos);
    EXPECT_NE(html.find("<b>expected</b> scene level_screen"), std::string::npos);
    EXPECT_NE(html.find("<b>found</b> scene &quot;&lt;HelloWorld&gt;&quot;"), std::string::npos);
    EXPECT_NE(html.find("data-line=\"4\" data-verdict=\"skipped\""), std::string::npos);
    // Sixty frames of one host call are one line with a count.
    EXPECT_NE(html.find("&times;60</span>"), std::string::npos) << html;
    const std::string line = "\"method\":\"getScaleLevel\"";
    // The second search starts one character past the first hit, so npos means the call's text is
    // not repeated for its other 59 frames.
    EXPECT_EQ(html.find(line, html.find(line) + 1), std::string::npos) << "printed twice";
    // The shot sits in its own row, linked relative to the page and escaped.
    const size_t row2 = html.find("data-line=\"2\"");
    // In the link the space becomes %20 and the ampersand %26, while the slash between folder and
    // file stays.
    const size_t img = html.find("<img class=\"shot\" src=\"shots/menu%20%26%20more.png\"");
    ASSERT_NE(img, std::string::npos) << html;
    EXPECT_TRUE(row2 < img && img < html.find("data-line=\"3\""));
    // Timeline: the scene as a band, marks for the sound, the host call, the shot, the failure.
    EXPECT_NE(html.find("<svg class=\"timeline\""), std::string::npos);
    EXPECT_NE(html.find("<title>HelloWorld 0.00 s to 1.00 s</title>"), std::string::npos);
    // The shot's name is cut before its ampersand, so this check does not depend on how that
    // character is escaped. The leading " s " ties each name to a time in seconds before it.
    for (const char* mark :
         {"effect click.mp3", "host getScaleLevel", "shot shots/menu", "line 3"}) {
        EXPECT_NE(html.find(std::string(" s ") + mark), std::string::npos) << mark;
    }
    EXPECT_EQ(html.find(" s host getScaleLevel", html.find(" s host getScaleLevel") + 1),
              std::string::npos)
        << "one mark for a call made on every frame";
    EXPECT_NE(html.find("<video controls preload=\"metadata\" src=\"movie.webm\"></video>"),
              std::string::npos);
    EXPECT_EQ(html.find("<script>.txt"), std::string::npos) << "unescaped text";
    // The text is escaped twice: its quotes get backslashes as in JSON, then the angle brackets
    // and the ampersand become entities. The quotes themselves stay plain, unlike those in the
    // found text above.
    EXPECT_NE(html.find("&lt;b&gt;bold&lt;/b&gt; &amp; \\\"quoted\\\""), std::string::npos)
        << "an event's text between tags";
    EXPECT_EQ(html.find("<b>bold"), std::string::npos);
    EXPECT_EQ(validUtf8(html), html);

    // Nothing makes the folder "no", so the write has to fail, return false and name the path in
    // its error.
    EXPECT_FALSE(
        writeReportPage(dir.path().string(), page, sampleRecord(), dir / "no/report.html", &error));
    EXPECT_NE(error.find("no/report.html"), std::string::npos) << error;
}

TEST(ReportPage, APassingRunSaysSo) {
    RunRecorder r("ok.txt");
    r.beginStep(1, "expect-scene \"\"", true);
    r.endStep(Verdict::Passed, "scene", "scene \"\"");
    player_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(writeReportPage(dir.path().string(), {}, r.finish(), dir / "r.html", &error));
    const std::string html = player_test::readFile(dir / "r.html");
    EXPECT_NE(html.find("data-result=\"passed\""), std::string::npos);
    // The semicolon right after the failed count shows that no part about lines not run follows
    // when nothing was skipped.
    EXPECT_NE(html.find("1 checks held, 0 failed;"), std::string::npos);
}

// Of the four sample lines only the failed and the skipped check become cases. The wait and the
// shot leave no trace in the counts.
TEST(Junit, OneCasePerCheckWithFailuresAndSkips) {
    const std::string xml = junitXml(sampleRecord());
    // rfind with position 0 can match only at the very start, so this tests that the text begins
    // with the declaration and the root element.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites ", 0), 0u);
    EXPECT_NE(xml.find("<testsuite name=\"demo &lt;script&gt;.txt\" tests=\"2\" failures=\"1\" "
                       "errors=\"0\" skipped=\"1\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"line 3: expect-scene level_screen\""), std::string::npos);
    EXPECT_NE(xml.find("<failure message=\"expected scene level_screen; found scene "
                       "&quot;&lt;HelloWorld&gt;&quot;\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"line 4: expect-key temp 1\""), std::string::npos);
    EXPECT_NE(xml.find("<skipped message="), std::string::npos);
    EXPECT_EQ(xml.find("wait 1"), std::string::npos) << "a line that checks nothing is no case";
    // Balanced elements.
    for (const char* element : {"testsuites", "testsuite", "failure"}) {
        // Each element must have both its opening and its closing tag, or neither. The space after
        // the opening name and the > after the closing one keep testsuite from matching
        // testsuites.
        EXPECT_EQ(xml.find(std::string("</") + element + ">") != std::string::npos,
                  xml.find(std::string("<") + element + " ") != std::string::npos)
            << element;
    }
}

TEST(Junit, TimesAreWallSecondsAndTheGameTimeAProperty) {
    RunRecord record = sampleRecord();
    // Game time and wall time get different values, so one written in the place of the other
    // shows. Times are expected with three decimals: 0.45 becomes 0.450.
    record.totalTime = 17.25;
    record.wallSeconds = 0.45;
    for (StepRecord& step : record.steps) {
        step.wallSeconds = 0.125;
    }
    const std::string xml = junitXml(record);
    EXPECT_NE(xml.find("<testsuites tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"1\" "
                       "time=\"0.450\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<property name=\"game_time\" value=\"17.250\"/>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("time=\"0.125\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("time=\"17.250\""), std::string::npos) << xml;
}

TEST(ReportPage, EventsSaidOnEveryFrameAreListedOnceAndLeftOutOfTheRows) {
    RunRecorder r("frames.txt");
    // The counter is shared by both calls of the lambda below, so frames run on from 1 to 30 in
    // the first step and from 31 to 70 in the second.
    uint64_t frame = 0;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            feed(r, static_cast<double>(frame) / 60, frame, "host", "method", "getScaleLevel");
            feed(r, static_cast<double>(frame) / 60, frame, "log", "text", "Get Scale Height 1");
            if (frame % 2 == 0) {  // every other frame: not an every-frame event
                feed(r, static_cast<double>(frame) / 60, frame, "log", "text", "tick");
            }
        }
    };
    r.beginStep(1, "wait 0.5", false);
    frames(30);
    r.endStep(Verdict::None, "", "");
    r.beginStep(2, "tap 1 2", false);
    // The counter has not moved since the wait ended, so the touch carries frame 30, the last
    // frame of the step before.
    feed(r, static_cast<double>(frame) / 60, frame, "touch", "phase", "began");
    frames(40);
    r.endStep(Verdict::None, "", "");
    player_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(writeReportPage(dir.path().string(), ReportPage{"f", "t", {}}, r.finish(),
                                dir / "report.html", &error))
        << error;
    const std::string html = player_test::readFile(dir / "report.html");
    const size_t box = html.find("<h2>Every frame</h2>");
    const size_t rows = html.find("<h2>Script</h2>");
    ASSERT_NE(box, std::string::npos) << html;
    ASSERT_LT(box, rows);
    for (const char* text : {"getScaleLevel", "Get Scale Height 1"}) {
        const size_t at = html.find(text, box);
        // This also fails when the text is missing altogether, because npos is larger than any
        // position in the page.
        EXPECT_LT(at, rows) << text;
        EXPECT_EQ(html.find(text, rows), std::string::npos) << text << " in a row";
    }
    // The count spans both steps: 30 frames of the wait and 40 of the tap give 70.
    EXPECT_NE(html.find("&times;70</span>", box), std::string::npos) << html;
    // What comes on some frames only stays in its rows, and so does the touch.
    EXPECT_NE(html.find("tick", rows), std::string::npos);
    EXPECT_NE(html.find("began", rows), std::string::npos);
}

// Whether `text` is well-formed UTF-8 of characters XML 1.0 allows (#x9, #xA, #xD,
// #x20-#xD7FF, #xE000-#xFFFD, #x10000-#x10FFFF); the offset of the first that is not, or npos.
size_t firstNonXmlCharacter(const std::string& text) {
    // Bytes are read as unsigned because a plain char may be signed, and then bytes from 0x80 up
    // would compare as negative.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = s[i];
        // The lead byte gives the length of the sequence. A continuation byte, 0x80 to 0xBF,
        // cannot start a character and gets 0, which the next test turns into a failure.
        const size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len > text.size()) {
            return i;
        }
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For EF BF BF the value grows from 0xF to 0x3FF to 0xFFFF, which the range
        // test below refuses.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            // A following byte must have the form 10xxxxxx. A sequence cut short inside the XML is
            // caught here, since ordinary text comes after it.
            if ((s[i + k] & 0xC0) != 0x80) {
                return i;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Decoding alone does not refuse a surrogate: ED A0 80 comes out as 0xD800, and only the
        // gap between these ranges stops it. In the same way F4 90 80 80 gives 0x110000, just past
        // the last range.
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!allowed) {
            return i;
        }
        i += len;
    }
    return std::string::npos;
}

TEST(Junit, EveryCharacterXmlCannotHoldIsKeptOut) {
    const std::pair<const char*, std::string> cases[] = {
        {"U+FFFF", "\xEF\xBF\xBF"},
        {"U+FFFE", "\xEF\xBF\xBE"},
        {"both, twice", "a\xEF\xBF\xBE\xEF\xBF\xBF b \xEF\xBF\xBF\xEF\xBF\xBE"},
        {"control bytes", std::string("\x01\x08\x0B\x0C\x1B[31m\x7F", 9)},
        {"a surrogate", "\xED\xA0\x80"},
        {"a cut sequence", "\xEF\xBF"},
        {"an overlong form", "\xC0\xBC"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const auto& [what, bad] : cases) {
        // The bad bytes go into the script name, the line text, and the expected and found texts,
        // of a failed and of a passed check.
        RunRecorder r("script " + bad + ".txt");
        r.beginStep(1, "expect-log \"" + bad + "\"", true);
        r.endStep(Verdict::Failed, "log line \"" + bad + "\"", "last log line \"" + bad + "\"");
        r.beginStep(2, "expect-scene " + bad, true);
        r.endStep(Verdict::Passed, "scene " + bad, "scene " + bad);
        const std::string xml = junitXml(r.finish());
        const size_t at = firstNonXmlCharacter(xml);
        EXPECT_EQ(at, std::string::npos) << what << ": at " << at << " of\n" << xml;
        // Dropping or replacing characters must not cost a case or change a verdict.
        EXPECT_NE(xml.find("tests=\"2\" failures=\"1\""), std::string::npos) << what;
    }
    // Characters XML does allow are kept as they are, up to the last ones before each gap.
    const std::string kept =
        "\xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBD \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF";
    RunRecorder r("kept.txt");
    r.beginStep(1, "expect-scene " + kept, true);
    r.endStep(Verdict::Failed, "scene " + kept, "scene x");
    const std::string xml = junitXml(r.finish());
    EXPECT_NE(xml.find("expect-scene " + kept), std::string::npos) << xml;
    EXPECT_EQ(firstNonXmlCharacter(xml), std::string::npos);
}

// A run recorded for a JUnit result only (or for nothing but its counts) keeps no line the
// result does not hold, and gives the same JUnit result as the full record does.
TEST(Junit, ARecordOfTheChecksAloneGivesTheSameResult) {
    const auto record = [](RecordDetail detail) {
        RunRecorder r("lines.txt", detail);
        for (int i = 1; i <= 3000; ++i) {
            const bool check = i % 3 == 0;
            r.beginStep(i, (check ? "expect-scene s" : "tap 1 2") + std::to_string(i), check);
            for (uint64_t f = 0; f < 4; ++f) {
                feed(r, static_cast<double>(i) + static_cast<double>(f) / 60,
                     static_cast<uint64_t>(i) * 4 + f, "log", "text", "line " + std::to_string(i));
            }
            // A multiple of 7 fails whether or not the line is a check, so some taps fail too.
            // That tests that a failed line is kept even when it checks nothing.
            const Verdict v = i % 7 == 0 ? Verdict::Failed
                              : check    ? Verdict::Passed
                                         : Verdict::None;
            r.endStep(v, v == Verdict::Failed ? "x" : "", v == Verdict::Failed ? "y" : "");
        }
        r.skipped(3001, "expect-key k 1", true);
        // A skipped line that is no check is not kept in the checks-only record, yet it still has
        // to be in the skipped count compared at the end.
        r.skipped(3002, "tap 3 4", false);
        // Wall-clock times differ between two recordings; the rest must not.
        RunRecord done = r.finish();
        done.wallSeconds = 0;
        for (StepRecord& step : done.steps) {
            step.wallSeconds = 0;
        }
        return done;
    };
    const RunRecord full = record(RecordDetail::Full);
    const RunRecord checks = record(RecordDetail::Checks);
    const RunRecord counts = record(RecordDetail::Counts);
    EXPECT_EQ(junitXml(checks), junitXml(full));
    // The checks, the failed taps and the skipped check; no event of any.
    EXPECT_EQ(checks.steps.size(), 1000u + 286u + 1u);
    for (const StepRecord& step : checks.steps) {
        EXPECT_TRUE(step.isCheck || step.verdict == Verdict::Failed) << step.text;
        EXPECT_TRUE(step.events.empty()) << step.text;
    }
    EXPECT_TRUE(counts.steps.empty());
    for (const RunRecord* r : {&checks, &counts}) {
        EXPECT_EQ(r->passed, full.passed);
        EXPECT_EQ(r->failed, full.failed);
        EXPECT_EQ(r->skipped, full.skipped);
        // The total time has to match although these two records keep no events, so it cannot be
        // worked out from the kept steps.
        EXPECT_DOUBLE_EQ(r->totalTime, full.totalTime);
    }
}

}  // namespace
}  // namespace player
