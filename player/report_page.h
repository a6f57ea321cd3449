#pragma once
// The report of a run as one HTML page beside the trace: a pass/fail summary, the pictures and
// movies of the run, a timeline strip (scenes as bands; sounds, host calls, touches, shots and
// failures as marks) drawn as inline SVG, and one row per script line with its verdict, its
// events (repeats folded into one line with a count) and the shots it took.
#include <string>
#include <vector>

#include "player/run_record.h"

namespace player {

// A picture or movie shown at the top of the page, a file inside the output folder.
struct ReportMedia {
    enum class Kind { Image, Video };
    Kind kind = Kind::Image;
    std::string file;
    std::string caption;
};

struct ReportPage {
    std::string title;
    std::string tracePath;  // as the summary names it
    std::vector<ReportMedia> media;
};

// Writes the page to `htmlPath`; files are linked relative to the page. Every text is
// HTML-escaped. False with a message when it cannot be written.
bool writeReportPage(const std::string& outDir, const ReportPage& page, const RunRecord& record,
                     const std::string& htmlPath, std::string* error);

// A JUnit XML result: one test suite named after the script, one test case per check (and per
// other line that failed), skipped ones for the checks a failure kept from running. The suite's
// time is the run's wall-clock seconds; its game time is a property ("game_time").
std::string junitXml(const RunRecord& record);
bool writeJunit(const RunRecord& record, const std::string& path, std::string* error);

// `text` escaped for HTML and XML text and attribute values, as the report and JUnit write it.
std::string markupText(const std::string& text);
// A relative URL for a file path, as the report links its files.
std::string relativeUrl(const std::string& path);

}  // namespace player
