/*
 * Turns a finished run into plain text for comparison with a stored copy, and describes where two
 * such texts differ. render() writes a summary line, then the event trace, then each dump the
 * script asked for, read back from the output directory, so the dumps must be on disk before it is
 * called. These parts append to one string stream, so their order is the order of the text. The
 * trace is shortened by folding repeats, and coordinates and times are rounded to three decimals,
 * which hides tiny numeric differences. shortDiff() works on any two texts and shares only the
 * line splitter.
 */
#include "tests/golden/golden.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "player/trace.h"

namespace golden {

namespace {

std::string number(double v) {
    char buf[48];
    double r = std::round(v * 1000.0) / 1000.0;
    // -0.0004 rounds to -0.0, which compares equal to 0 and is replaced by a plain zero.
    if (r == 0) {
        r = 0;  // no "-0.000"
    }
    std::snprintf(buf, sizeof buf, "%.3f", r);
    return buf;
}

// The event's own fields, without its time.
std::string fieldsOf(const player::TraceEvent& e) {
    // The time and frame are dropped so that the same event on different frames gives equal text.
    // The ordered type keeps the fields as written; sorted keys would no longer match the strings
    // in kBannerQuery.
    nlohmann::ordered_json f = nlohmann::ordered_json::parse(player::traceLine(e));
    f.erase("t");
    f.erase("frame");
    return f.dump();
}

// One banner-scale query answered 1, as the three events it writes on its frame.
constexpr std::array<const char*, 3> kBannerQuery{
    R"({"type":"host","found":true,"method":"getScaleLevel","sig":"()F"})",
    R"({"type":"log","tag":"vellumire","text":"Get Scale Height 1.000000"})",
    R"({"type":"log","tag":"vellumire","text":"continues call= 1.000000"})",
};

bool bannerQueryAt(const std::vector<std::string>& fields, size_t i) {
    // Checked first so that the loop below never reads past the end: with 5 fields and i = 3, 6 >
    // 5 and there is no match.
    if (i + kBannerQuery.size() > fields.size()) {
        return false;
    }
    for (size_t k = 0; k < kBannerQuery.size(); ++k) {
        if (fields[i + k] != kBannerQuery[k]) {
            return false;
        }
    }
    return true;
}

void renderTrace(const std::vector<player::TraceEvent>& all, RenderOptions options,
                 std::ostringstream& out) {
    constexpr size_t kLongestBlock = 4;
    std::vector<const player::TraceEvent*> events;
    std::vector<std::string> fields;
    events.reserve(all.size());
    fields.reserve(all.size());
    for (const player::TraceEvent& e : all) {
        events.push_back(&e);
        fields.push_back(fieldsOf(e));
    }
    size_t foldedQueries = 0;
    // Later queries are removed before the search for repeats, so they can't break up a run of
    // equal events. The first one stays in full as a sample.
    if (options.foldBannerQueries) {
        std::vector<const player::TraceEvent*> keptEvents;
        std::vector<std::string> keptFields;
        bool firstSeen = false;
        for (size_t i = 0; i < fields.size();) {
            if (bannerQueryAt(fields, i)) {
                if (firstSeen) {
                    ++foldedQueries;
                    i += kBannerQuery.size();
                    continue;
                }
                firstSeen = true;
            }
            keptEvents.push_back(events[i]);
            // Moving the text out is fine because i only grows and bannerQueryAt() looks only
            // forward from it.
            keptFields.push_back(std::move(fields[i]));
            ++i;
        }
        events = std::move(keptEvents);
        fields = std::move(keptFields);
    }
    const auto line = [&](size_t i) {
        out << "frame " << events[i]->frame << " t " << number(events[i]->t) << " " << fields[i];
    };
    for (size_t i = 0; i < events.size();) {
        // The block of 1 to kLongestBlock events that repeats longest from here.
        size_t bestPeriod = 1, bestRepeats = 1;
        for (size_t period = 1; period <= kLongestBlock; ++period) {
            size_t repeats = 1;
            // Continues only while another whole block fits, and compares each block with the
            // first one.
            while (i + (repeats + 1) * period <= events.size()) {
                bool same = true;
                for (size_t k = 0; k < period && same; ++k) {
                    same = fields[i + repeats * period + k] == fields[i + k];
                }
                if (!same) {
                    break;
                }
                ++repeats;
            }
            // The choice goes by lines covered: A B A B A B gives period 2 with 3 repeats, 6
            // lines. A tie keeps the shorter period, so A A A A is 1 line x4, not 2 lines x2.
            // Without the test on repeats, a longer block that occurs once would win.
            if (repeats > 1 && repeats * period > bestRepeats * bestPeriod) {
                bestPeriod = period;
                bestRepeats = repeats;
            }
        }
        for (size_t k = 0; k < bestPeriod; ++k) {
            line(i + k);
            out << "\n";
        }
        const size_t end = i + bestRepeats * bestPeriod;
        // The count includes the block printed above. Of the later blocks only the last frame is
        // reported; their times are left out.
        if (bestRepeats > 1) {
            out << "  (the " << bestPeriod << (bestPeriod == 1 ? " line" : " lines") << " above x"
                << bestRepeats << ", through frame " << events[end - 1]->frame << ")\n";
        }
        i = end;
    }
    if (foldedQueries > 0) {
        out << "(" << foldedQueries
            << " later banner-scale queries answered 1 left out, 3 lines each)\n";
    }
}

// Writes the node before its children, two spaces deeper per level, in array order. A missing key
// prints its default, so it reads the same as a key holding that value; a key of the wrong type
// makes value() throw.
void renderNode(const nlohmann::json& node, int depth, std::ostringstream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << node.value("kind", "?");
    const std::string image = node.value("image", "");
    if (!image.empty()) {
        out << " \"" << image << "\"";
    }
    const std::string cls = node.value("class", "");
    if (!cls.empty()) {
        out << " class=" << cls;
    }
    out << " at " << number(node.value("x", 0.0)) << "," << number(node.value("y", 0.0))
        << " z=" << node.value("z", 0) << " tag=" << node.value("tag", -1)
        << " s=" << number(node.value("scale_x", 1.0)) << "," << number(node.value("scale_y", 1.0))
        << " r=" << number(node.value("rotation", 0.0)) << " o=" << node.value("opacity", 255)
        << (node.value("visible", true) ? "" : " hidden") << "\n";
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) {
            renderNode(child, depth + 1, out);
        }
    }
}

void renderDump(const std::string& name, const std::string& path, std::ostringstream& out) {
    out << "== dump " << name << "\n";
    std::ifstream in(path);
    if (!in) {
        out << "(not written)\n";
        return;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value. Like an absent file,
    // it becomes a line of the text, so it shows up in the comparison.
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded()) {
        out << "(not JSON)\n";
        return;
    }
    out << "scene " << dump.value("scene", "") << "\n";
    if (dump.contains("root") && dump["root"].is_object()) {
        renderNode(dump["root"], 0, out);
    }
}

// A final newline adds no empty line, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

}  // namespace

std::string render(const player::Script& script, const player::RunResult& run,
                   const std::string& outDir, RenderOptions options) {
    std::ostringstream out;
    out << "exit " << run.exitCode << ", expects held " << run.expectsHeld << ", failed "
        << run.expectsFailed << ", final scene " << run.finalScene << "\n";
    renderTrace(run.events, options, out);
    for (const player::ScriptCommand& c : script.commands) {
        if (c.kind == player::CommandKind::Dump) {
            renderDump(c.name, outDir + "/" + c.name, out);
        }
    }
    return out.str();
}

// Lines are compared by position, not aligned, so one inserted line can make all the following
// ones differ. maxLines counts differing positions, each of which may print two lines. For a, b
// against a, c, d the result is -2: b, +2: c, +3: d.
std::string shortDiff(const std::string& expected, const std::string& actual, size_t maxLines) {
    const std::vector<std::string> want = lines(expected);
    const std::vector<std::string> got = lines(actual);
    std::ostringstream out;
    size_t shown = 0;
    const size_t n = std::max(want.size(), got.size());
    for (size_t i = 0; i < n && shown < maxLines; ++i) {
        // A null pointer marks a position past the end of the shorter text, where only the other
        // side is printed.
        const std::string* w = i < want.size() ? &want[i] : nullptr;
        const std::string* g = i < got.size() ? &got[i] : nullptr;
        if (w != nullptr && g != nullptr && *w == *g) {
            continue;
        }
        if (w != nullptr) {
            out << "-" << (i + 1) << ": " << *w << "\n";
        }
        if (g != nullptr) {
            out << "+" << (i + 1) << ": " << *g << "\n";
        }
        ++shown;
    }
    if (shown == maxLines) {
        out << "... (" << want.size() << " lines expected, " << got.size() << " produced)\n";
    }
    return out.str();
}

}  // namespace golden
