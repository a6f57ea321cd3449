/*
 * Turns one finished run record into two texts, an HTML page and a JUnit XML document, and hands
 * each to writeTextFile as a complete string. The page is assembled section by section into a
 * single stream: summary, media, timeline, every-frame events, then the script table. The events
 * common to the whole run are worked out before the table, because the same map fills their own
 * section and keeps them out of the rows. Text coming from the run passes through one of two
 * escapes, which first reduce it to characters XML accepts. File names become URLs relative to the
 * page before they are escaped, so the output folder can be moved as a whole.
 */
#include "player/report_page.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "player/number_text.h"
#include "player/render_font.h"
#include "player/text_file.h"

namespace player {

namespace fs = std::filesystem;

namespace {

// An event said on this many frames at least, one in each, is one of the run's every-frame
// events (a second of frames).
constexpr int kEveryFrameAtLeast = 60;

// Timeline strip geometry, in SVG units.
constexpr double kStripWidth = 1000;
// The scene bands take the top of the strip, from 0 down to this height; the rows of marks start
// below it.
constexpr double kBandHeight = 22;
constexpr double kMarkRow = 12;

// Well-formed UTF-8 holding only characters XML 1.0 allows: U+FFFE and U+FFFF, which are
// well-formed UTF-8 but no XML character, become U+FFFD (control characters are dropped by the
// escapes below).
std::string xmlCharacters(const std::string& text) {
    // Has to come first: the search below relies on well-formed input, where 0xEF cannot be a
    // continuation byte.
    std::string out = validUtf8(text);
    // In well-formed UTF-8, 0xEF only ever starts a three-byte character.
    for (size_t at = out.find('\xEF'); at != std::string::npos; at = out.find('\xEF', at + 1)) {
        // U+FFFE is EF BF BE and U+FFFF is EF BF BF, while U+FFFD is EF BF BD. Changing the third
        // byte is therefore enough, and the length of the text stays the same while the loop walks
        // it.
        if (at + 2 < out.size() && out[at + 1] == '\xBF' &&
            (out[at + 2] == '\xBE' || out[at + 2] == '\xBF')) {
            out[at + 2] = '\xBD';
        }
    }
    return out;
}

// Fit for attribute values as well as text, since both kinds of quote are replaced. Working byte
// by byte cannot split a character: the bytes replaced are ASCII, and every byte of a multi-byte
// UTF-8 character is 0x80 or above.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : xmlCharacters(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            // The cast matters where plain char is signed: the bytes of a multi-byte character
            // would be negative there, compare below 0x20 and be dropped. A carriage return is
            // dropped, newline and tab stay.
            default:
                // XML 1.0 has no place for most control characters.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') {
                    out += c;
                }
        }
    }
    return out;
}

// Text between tags: only what could open a tag or an entity is escaped (quotes stay as they
// are, which keeps the event lines short).
std::string escapeText(const std::string& text) {
    // Not for attribute values: a quote passes through unchanged and would end the value early.
    // writeEvent uses this for an event's text and the full escape for its class.
    std::string out;
    for (char c : xmlCharacters(text)) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') {
            out += c;
        }
    }
    return out;
}

// Prints with a set number of decimals, so 2.5 with 2 decimals gives 2.50. The page uses two
// decimals for times and coordinates, the JUnit result three for seconds. The buffer holds at most
// 47 characters and the terminator.
std::string fixed(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A relative URL for a file path: every byte outside the unreserved set and '/' percent-encoded.
std::string urlPath(const std::string& path) {
    // The percent sign is encoded too, so a file really named a%20b becomes a%2520b and is not
    // read as "a b". A colon is encoded as well, which keeps a name such as a:b from being taken
    // for a URL scheme. Slashes stay, as they separate the folders.
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminator. Two digits are enough
            // because the loop variable is unsigned: the byte 0xC3 prints as C3 and not as a
            // sign-extended number.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Where the page finds a file of the output folder: its path relative to the page's folder.
std::string fileUrl(const std::string& outDir, const std::string& htmlPath,
                    const std::string& file) {
    // Joining an absolute file name onto the output folder yields that name alone, so callers may
    // pass files that lie elsewhere. With the folder out, the page out/report.html and the file
    // shots/a.png, the result is shots/a.png.
    std::error_code ec;
    const fs::path target = fs::absolute(fs::path(outDir) / file, ec);
    const fs::path page = fs::absolute(fs::path(htmlPath), ec).parent_path();
    // Both sides are made absolute and normalized first, because lexically_relative compares path
    // parts as written and does not look at the disk; a leftover dot or dot-dot would spoil the
    // match.
    fs::path rel =
        ec ? fs::path(file) : target.lexically_normal().lexically_relative(page.lexically_normal());
    // An empty result means that no relative path exists, as between two Windows drives. The name
    // is then used as it was given.
    if (rel.empty()) {
        rel = file;
    }
    // The generic form has forward slashes on every platform; a backslash would be percent-encoded
    // by urlPath and stop separating folders.
    return urlPath(rel.generic_string());
}

// How the page names a step's verdict: the word in its verdict cell and the class of its row.
struct VerdictNames {
    const char* word;
    // Written unescaped into the row's class and its data-verdict attribute, so it has to stay a
    // plain word. The row colours in kStyle select on it.
    const char* cssClass;
};

// A line without a verdict leaves the cell empty and gets the class "ran", for which kStyle has no
// rule, so the row keeps the plain look. Skipped is the case where the word shown and the class
// differ.
VerdictNames verdictNames(Verdict v) {
    switch (v) {
        case Verdict::Passed:
            return {.word = "passed", .cssClass = "passed"};
        case Verdict::Failed:
            return {.word = "failed", .cssClass = "failed"};
        case Verdict::Skipped:
            return {.word = "not run", .cssClass = "skipped"};
        case Verdict::None:
            break;
    }
    return {.word = "", .cssClass = "ran"};
}

// Goes into the page as it stands. The selectors have to match the class names the functions below
// write: li.scene and li.expect, for instance, match event types, which writeEvent uses as
// classes. The "broken" box starts hidden and the "missing" outline unused until the script in
// kImageCheck applies them.
const char* kStyle = R"(body{font-family:sans-serif;background:#f4f4f6;margin:1em;color:#222}
.summary{padding:.6em 1em;border-radius:6px;font-size:1.2em;margin-bottom:1em}
.summary.pass{background:#d9f2dd;border:2px solid #3a3}
.summary.fail{background:#f8d7d7;border:2px solid #c33}
#broken{display:none;background:#fde9b6;padding:.4em 1em}
.media{display:flex;flex-wrap:wrap;gap:1em;margin-bottom:1em}
.media figure{margin:0}.media img,.media video{max-width:480px;border:1px solid #888}
svg.timeline{width:100%;max-width:1200px;background:#fff;border:1px solid #bbb}
table{border-collapse:collapse;width:100%}
td{vertical-align:top;border-bottom:1px solid #ccc;padding:4px 8px}
tr.failed td{background:#f8d7d7}tr.failed td.verdict{color:#b00;font-weight:bold}
tr.passed td.verdict{color:#080}tr.skipped td{color:#888}
td.line{text-align:right;color:#666}td.command code{font-weight:bold}
.why{margin:.3em 0}.why b{display:inline-block;width:5em}
ul.events{margin:0;padding-left:1em;list-style:none}
ul.events li{font-size:12px;white-space:pre-wrap;word-break:break-all}
ul.events .count{color:#06c;font-weight:bold}ul.events .t{color:#888}
li.scene code{font-weight:bold}li.expect code{color:#06c}
img.shot{max-width:240px;border:1px solid #888;display:block;margin-top:4px}
img.missing{outline:3px solid #c33}
)";

// Counts the pictures that did not load; the page says so and marks them.
const char* kImageCheck = R"(<script>
// Each movie tells its length once the browser has read it, or that it could not be played.
Array.prototype.forEach.call(document.getElementsByTagName('video'), function (video) {
  function known() { video.setAttribute('data-duration', String(video.duration)); }
  if (video.readyState >= 1) { known(); } else { video.addEventListener('loadedmetadata', known); }
  video.addEventListener('error', function () {
    video.setAttribute('data-broken', 'true');
    video.classList.add('missing');
  });
});
window.addEventListener('load', function () {
  var images = document.images, broken = 0;
  for (var i = 0; i < images.length; ++i) {
    if (!images[i].complete || images[i].naturalWidth === 0) {
      ++broken;
      images[i].classList.add('missing');
    }
  }
  document.body.setAttribute('data-images', String(images.length));
  document.body.setAttribute('data-broken-images', String(broken));
  if (broken > 0) {
    var note = document.getElementById('broken');
    note.textContent = broken + ' of ' + images.length + ' pictures could not be loaded';
    note.style.display = 'block';
  }
});
</script>
)";

// The number of failed checks alone decides between PASSED and FAILED; skipped lines are told but
// do not change the result. The data-result attribute repeats the verdict in a fixed form that can
// be read without parsing the sentence.
void writeSummary(std::ostream& out, const ReportPage& page, const RunRecord& r) {
    const bool ok = r.failed == 0;
    out << "<div class=\"summary " << (ok ? "pass" : "fail") << "\" id=\"summary\" data-result=\""
        << (ok ? "passed" : "failed") << "\"><b>" << (ok ? "PASSED" : "FAILED") << "</b> &mdash; "
        << r.passed << " checks held, " << r.failed << " failed";
    if (r.skipped > 0) {
        out << ", " << r.skipped << " lines not run";
    }
    out << "; " << escape(fixed(r.totalTime, 2)) << " s of game time";
    if (!page.tracePath.empty()) {
        out << "; trace: <code>" << escape(page.tracePath) << "</code>";
    }
    // The empty box is filled and shown by kImageCheck, which finds it by this id, when a picture
    // does not load.
    out << "</div>\n<div id=\"broken\"></div>\n";
}

void writeMedia(std::ostream& out, const std::string& outDir, const std::string& htmlPath,
                const std::vector<ReportMedia>& media) {
    if (media.empty()) {
        return;
    }
    out << "<div class=\"media\">\n";
    for (const ReportMedia& m : media) {
        const std::string url = escape(fileUrl(outDir, htmlPath, m.file));
        out << "<figure>";
        if (m.kind == ReportMedia::Kind::Video) {
            // Preloading the metadata lets the browser learn the movie's length without fetching
            // all of it; kImageCheck waits for that to set data-duration.
            out << "<video controls preload=\"metadata\" src=\"" << url << "\"></video>";
        } else {
            out << "<img src=\"" << url << "\" alt=\"" << escape(m.file) << "\">";
        }
        out << "<figcaption>" << escape(m.caption.empty() ? m.file : m.caption)
            << "</figcaption></figure>\n";
    }
    out << "</div>\n";
}

// The legend at the end of writeTimeline repeats these colours by hand, so a change here has to be
// made there too. Restart marks are black and have no entry in the legend.
const char* markColour(TimelineMark::Kind kind) {
    switch (kind) {
        case TimelineMark::Kind::Sound:
            return "#2a7";
        case TimelineMark::Kind::Host:
            return "#a5c";
        case TimelineMark::Kind::Touch:
            return "#06c";
        case TimelineMark::Kind::Shot:
            return "#c80";
        case TimelineMark::Kind::Failure:
            return "#d00";
        case TimelineMark::Kind::Restart:
            return "#000";
    }
    return "#000";
}

// Rows count down from the scene bands. Touches and shots share row 2 and are told apart by
// colour. writeTimeline leaves height for three rows, so a further row needs more height there as
// well.
int markRow(TimelineMark::Kind kind) {
    switch (kind) {
        case TimelineMark::Kind::Sound:
            return 0;
        case TimelineMark::Kind::Host:
            return 1;
        case TimelineMark::Kind::Touch:
        case TimelineMark::Kind::Shot:
            return 2;
        case TimelineMark::Kind::Failure:
        case TimelineMark::Kind::Restart:
            return -1;  // the whole height
    }
    return 0;
}

void writeTimeline(std::ostream& out, const RunRecord& r) {
    // The floor of a millisecond keeps the divisions below defined for a run that took no game
    // time.
    const double total = std::max(r.totalTime, 1e-3);
    // 22 for the bands, 36 for three rows of marks and 14 for the time captions at the bottom: 72
    // units.
    const double height = kBandHeight + 3 * kMarkRow + 14;
    // Maps a time to a horizontal position: with a total of 20 s, 5 s lands at 250 of 1000. Times
    // outside the run are held at the nearer edge, so their marks stay visible.
    const auto at = [&](double t) { return std::clamp(t / total, 0.0, 1.0) * kStripWidth; };
    const auto x = [&](double t) { return fixed(at(t), 2); };
    out << "<h2>Timeline</h2>\n<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" "
        << "viewBox=\"0 0 " << kStripWidth << " " << height << "\" role=\"img\">\n";
    const char* bandColours[] = {"#cfe0f7", "#f7e3cf", "#dcf1d8", "#ecd6f3"};
    // Picks the colours in turn, so neighbouring scenes differ; the fifth band has the colour of
    // the first again.
    size_t i = 0;
    for (const SceneBand& band : r.scenes) {
        // A scene from 2 s to 3.5 s in a run of 10 s is 150 units wide. The minimum of half a unit
        // keeps a very short scene from vanishing.
        const double w = std::max((band.end - band.start) / total * kStripWidth, 0.5);
        out << "<g><title>" << escape(band.scene) << " " << escape(fixed(band.start, 2)) << " s to "
            << escape(fixed(band.end, 2)) << " s</title><rect x=\"" << x(band.start)
            << "\" y=\"0\" width=\"" << fixed(w, 2) << "\" height=\"" << kBandHeight << "\" fill=\""
            << bandColours[i++ % 4] << "\" stroke=\"#fff\"/>";
        // A narrower band has little room for its name, which would run into the next one. The
        // title element still gives the name and times on hovering.
        if (w > 40) {
            out << "<text x=\"" << fixed(at(band.start) + 3, 2) << "\" y=\"15\" "
                << "font-size=\"11\">" << escape(band.scene) << "</text>";
        }
        out << "</g>\n";
    }
    for (const TimelineMark& m : r.marks) {
        const int row = markRow(m.kind);
        // Row 0 runs from 24 to 33 and row 2 from 48 to 57, which leaves a gap between rows. A
        // mark across the strip runs from 0 to 58 and so ends above the captions.
        const double y0 = row < 0 ? 0 : kBandHeight + row * kMarkRow + 2;
        const double y1 = row < 0 ? height - 14 : y0 + kMarkRow - 3;
        out << "<line x1=\"" << x(m.t) << "\" x2=\"" << x(m.t) << "\" y1=\"" << y0 << "\" y2=\""
            << y1 << "\" stroke=\"" << markColour(m.kind) << "\" stroke-width=\""
            << (row < 0 ? 2 : 1) << "\"><title>" << escape(fixed(m.t, 2)) << " s "
            << escape(m.label) << "</title></line>\n";
    }
    out << "<text x=\"2\" y=\"" << height - 3 << "\" font-size=\"10\" fill=\"#555\">0 s</text>"
        << "<text x=\"" << kStripWidth - 2 << "\" y=\"" << height - 3
        << "\" font-size=\"10\" fill=\"#555\" text-anchor=\"end\">" << escape(fixed(total, 2))
        << " s</text>\n</svg>\n"
        << "<p class=\"legend\">rows: <span style=\"color:#2a7\">sounds</span>, "
        << "<span style=\"color:#a5c\">host calls</span>, <span style=\"color:#06c\">touches</span>"
        << " and <span style=\"color:#c80\">shots</span>; <span "
           "style=\"color:#d00\">failures</span>"
        << " cross the strip";
    if (r.droppedMarks > 0) {
        out << " (" << r.droppedMarks << " more marks left out)";
    }
    out << "</p>\n";
}

// The events said on every frame the run stepped (the banner query and its log lines): the same
// line in consecutive frames of every step that has it, a second's worth of frames at least.
// Their lines by type and text, with the count and times over the whole run.
std::map<std::pair<std::string, std::string>, FoldedEvent> everyFrameEvents(const RunRecord& r) {
    std::map<std::pair<std::string, std::string>, FoldedEvent> all;
    // Kept apart from the totals: an event that breaks the rule in one step is barred for the
    // whole run, even if other steps, earlier or later, have it on every frame.
    std::set<std::pair<std::string, std::string>> broken;
    for (const StepRecord& step : r.steps) {
        for (const FoldedEvent& e : step.events) {
            const auto key = std::make_pair(e.type, e.text);
            // One event in each frame means the span of frames equals the count: frames 100 to 159
            // with a count of 60 pass. A gap fails, and so does an event said twice in one frame,
            // where the span is 1 and the count 2.
            if (e.lastFrame - e.firstFrame + 1 != static_cast<uint64_t>(e.count)) {
                broken.insert(key);
            }
            // The first step with the event supplies the first time and frame; later ones add
            // their count and move the end forward. This relies on the steps being in the order
            // they ran.
            const auto [it, fresh] = all.emplace(key, e);
            if (!fresh) {
                it->second.count += e.count;
                it->second.lastT = e.lastT;
                it->second.lastFrame = e.lastFrame;
            }
        }
    }
    // The threshold is applied to the sum over all steps, so 30 frames in one step and 30 in
    // another are enough. It has to wait until every step has been added.
    std::erase_if(all, [&broken](const auto& entry) {
        return broken.count(entry.first) != 0 || entry.second.count < kEveryFrameAtLeast;
    });
    return all;
}

// Shared by the every-frame section and the script rows. The event type becomes the class by which
// kStyle colours the line. A folded event shows its count and its first and last time, a single
// one just its time.
void writeEvent(std::ostream& out, const FoldedEvent& e) {
    out << "<li class=\"" << escape(e.type) << "\">";
    if (e.count > 1) {
        out << "<span class=\"count\">&times;" << e.count << "</span> <span class=\"t\">"
            << escape(fixed(e.firstT, 2)) << "&ndash;" << escape(fixed(e.lastT, 2)) << " s</span> ";
    } else {
        out << "<span class=\"t\">" << escape(fixed(e.firstT, 2)) << " s</span> ";
    }
    out << "<code>" << escapeText(e.text) << "</code></li>\n";
}

void writeEveryFrame(std::ostream& out,
                     const std::map<std::pair<std::string, std::string>, FoldedEvent>& events) {
    if (events.empty()) {
        return;
    }
    out << "<h2>Every frame</h2>\n<p>Said on every frame the run stepped; left out of the rows "
           "below (the trace has each of them).</p>\n<ul class=\"events every-frame\">\n";
    // The map orders these lines by type and then text, not by when they were first said.
    for (const auto& [key, e] : events) {
        writeEvent(out, e);
    }
    out << "</ul>\n";
}

// Writes one table row with four cells, in the order of the headings writeReportPage puts above
// them: line, command, verdict and events.
void writeStep(std::ostream& out, const std::string& outDir, const std::string& htmlPath,
               const StepRecord& step,
               const std::map<std::pair<std::string, std::string>, FoldedEvent>& everyFrame) {
    const VerdictNames verdict = verdictNames(step.verdict);
    // A step whose line number is not positive gets an empty first cell, while data-line still
    // carries the number.
    out << "<tr class=\"step " << verdict.cssClass << "\" data-line=\"" << step.line
        << "\" data-verdict=\"" << verdict.cssClass << "\">\n<td class=\"line\">"
        << (step.line > 0 ? std::to_string(step.line) : "") << "</td>\n<td class=\"command\"><code>"
        << escape(step.text) << "</code>";
    // A failure explains itself with both sides, expected and found. A check that held does so
    // only when it recorded something found; other lines show the command alone.
    if (step.verdict == Verdict::Failed) {
        out << "<div class=\"why\"><b>expected</b> " << escape(step.expected)
            << "</div><div class=\"why\"><b>found</b> " << escape(step.found) << "</div>";
    } else if (step.verdict == Verdict::Passed && !step.found.empty()) {
        out << "<div class=\"why\">" << escape(step.expected) << ": " << escape(step.found)
            << "</div>";
    }
    out << "</td>\n<td class=\"verdict\">" << verdict.word << "</td>\n<td>";
    // Looks up the same pair of type and text that everyFrameEvents uses as its key; if the two
    // differed, events would appear twice.
    const auto shown = [&everyFrame](const FoldedEvent& e) {
        return everyFrame.count(std::make_pair(e.type, e.text)) == 0;
    };
    // The list is opened only when something will stand in it. A step whose remaining events are
    // all every-frame ones gets an empty cell, unless some kinds were dropped.
    if (std::any_of(step.events.begin(), step.events.end(), shown) || step.droppedKinds > 0) {
        out << "<ul class=\"events\">\n";
        for (const FoldedEvent& e : step.events) {
            if (shown(e)) {
                writeEvent(out, e);
            }
        }
        if (step.droppedKinds > 0) {
            out << "<li>&hellip; " << step.droppedKinds << " more distinct events</li>\n";
        }
        out << "</ul>\n";
    }
    for (const std::string& shot : step.shots) {
        out << "<img class=\"shot\" src=\"" << escape(fileUrl(outDir, htmlPath, shot))
            << "\" alt=\"" << escape(shot) << "\" title=\"" << escape(shot) << "\">\n";
    }
    out << "</td>\n</tr>\n";
}

}  // namespace

bool writeReportPage(const std::string& outDir, const ReportPage& page, const RunRecord& record,
                     const std::string& htmlPath, std::string* error) {
    // The page is built in memory first, so the file is not touched until the whole text is ready.
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << escape(page.title) << "</title>\n<style>\n"
        << kStyle << "</style>\n</head>\n<body>\n<h1>" << escape(page.title) << "</h1>\n";
    writeSummary(out, page, record);
    writeMedia(out, outDir, htmlPath, page.media);
    writeTimeline(out, record);
    // Needs the complete record, hence worked out once here and passed to both users: an event is
    // told either in its own section or in the rows, not in both.
    const auto everyFrame = everyFrameEvents(record);
    writeEveryFrame(out, everyFrame);
    out << "<h2>Script</h2>\n<table>\n<thead><tr><th>line</th><th>command</th><th>verdict</th>"
        << "<th>events</th></tr></thead>\n<tbody>\n";
    for (const StepRecord& step : record.steps) {
        writeStep(out, outDir, htmlPath, step, everyFrame);
    }
    // The script stands after the content because it looks up the videos as soon as it runs;
    // placed earlier, it would find none.
    out << "</tbody>\n</table>\n" << kImageCheck << "</body>\n</html>\n";
    return writeTextFile(htmlPath, out.str(), "the report ", error);
}

std::string junitXml(const RunRecord& record) {
    // The cases go to a stream of their own because the opening tags, which come before them, need
    // the totals counted in this loop.
    std::ostringstream cases;
    int tests = 0, failures = 0, skipped = 0;
    for (const StepRecord& step : record.steps) {
        // A plain command counts as a test case only when it failed. Two checks that held, one
        // failed command and one skipped check give 4 tests, 1 failure and 1 skipped.
        if (!step.isCheck && step.verdict != Verdict::Failed) {
            continue;
        }
        ++tests;
        const std::string name = "line " + std::to_string(step.line) + ": " + step.text;
        cases << "    <testcase classname=\"" << escape(record.scriptName) << "\" name=\""
              << escape(name) << "\" time=\"" << fixed(step.wallSeconds, 3) << "\"";
        if (step.verdict == Verdict::Failed) {
            ++failures;
            // Used twice: alone as the message attribute, and in the element's body after the
            // script name, line number and command, so the body can be understood by itself.
            const std::string message = "expected " + step.expected + "; found " + step.found;
            cases << ">\n      <failure message=\"" << escape(message) << "\">"
                  << escape(record.scriptName + ":" + std::to_string(step.line) + ": " + step.text +
                            ": " + message)
                  << "</failure>\n    </testcase>\n";
        } else if (step.verdict == Verdict::Skipped) {
            ++skipped;
            cases << ">\n      <skipped message=\"an earlier line failed\"/>\n    </testcase>\n";
        } else {
            cases << "/>\n";
        }
    }
    std::ostringstream out;
    // The same totals serve the outer and the inner element, as there is a single suite. Every
    // failure is counted as a failure, so errors stays 0.
    const std::string counts = "tests=\"" + std::to_string(tests) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"0\" skipped=\"" +
                               std::to_string(skipped) + "\" time=\"" +
                               fixed(record.wallSeconds, 3) + "\"";
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " << counts << ">\n"
        << "  <testsuite name=\"" << escape(record.scriptName) << "\" " << counts << ">\n"
        << "    <properties>\n      <property name=\"game_time\" value=\""
        << fixed(record.totalTime, 3) << "\"/>\n    </properties>\n"
        << cases.str() << "  </testsuite>\n</testsuites>\n";
    return out.str();
}

// For a path outside the output folder, writeRunReports takes the text from junitXml and writes it
// with writeNamedFile instead.
bool writeJunit(const RunRecord& record, const std::string& path, std::string* error) {
    return writeTextFile(path, junitXml(record), "the JUnit result ", error);
}

// Gives other files the full escape, quotes included, so the result fits in attribute values too.
std::string markupText(const std::string& text) {
    return escape(text);
}

// Encodes only: unlike fileUrl it does not work out the way from a page to the file, so the path
// has to be relative to the page already, with forward slashes.
std::string relativeUrl(const std::string& path) {
    return urlPath(path);
}

}  // namespace player
