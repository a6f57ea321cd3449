// libFuzzer target: whole script runs. Any bytes are parsed as a script; one that parses (and asks
// for little game time, so each input runs in milliseconds) is run headless into a fresh output
// folder with its report and JUnit result, and then: the run must end with status 0, 1 or 2 (a
// crash, a hang or an uncaught exception is the fault libFuzzer reports), every line of its trace
// must be one JSON object with the time, frame and type fields, and the JUnit result must be XML
// of characters XML 1.0 allows, with as many test cases as it says.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "player/options.h"
#include "player/report_page.h"
#include "player/run_outputs.h"
#include "player/runner.h"
#include "player/script.h"

namespace {

namespace fs = std::filesystem;

// Game seconds a script may take at most, waits timing out included.
constexpr double kMaxGameSeconds = 20;

double gameSeconds(const player::Script& script) {
    double total = 0;
    for (const player::ScriptCommand& c : script.commands) {
        switch (c.kind) {
            case player::CommandKind::Wait:
                total += c.number;
                break;
            case player::CommandKind::Frames:
                total += static_cast<double>(c.count) / 60;
                break;
            case player::CommandKind::WaitFor:
            case player::CommandKind::WaitScene:
            case player::CommandKind::WaitLog:
                total += c.timeout > 0 ? c.timeout : player::kDefaultWaitTimeout;
                break;
            case player::CommandKind::Drag:
                total += static_cast<double>(c.count) / 60;
                break;
            default:
                total += 1.0 / 60;
        }
    }
    return total;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether `text` is UTF-8 of characters XML 1.0 allows.
bool xmlCharacters(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = s[i];
        const size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len > text.size()) {
            return false;
        }
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!(cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
              (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF))) {
            return false;
        }
        i += len;
    }
    return true;
}

size_t count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const player::ParseResult parsed = player::parseScript(text, "fuzz.txt");
    if (!parsed.ok() || parsed.script.commands.size() > 40 ||
        gameSeconds(parsed.script) > kMaxGameSeconds) {
        return 0;
    }
    // One folder for the process, emptied before each input and removed at its end.
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("fuzz-run-" + std::to_string(getpid()));
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder;
    const fs::path& root = folder.path;
    std::error_code ec;
    fs::remove_all(root, ec);
    player::Options options;
    options.outDir = (root / "out").string();
    options.report = true;
    options.junitPath = (root / "junit.xml").string();
    options.keepGoing = true;
    const player::RunResult result = player::runScript(parsed.script, options);
    if (result.exitCode < 0 || result.exitCode > 2) {
        std::abort();
    }
    if (result.exitCode == 2 && !result.ran) {
        return 0;  // refused before it ran (an output it may not write, say)
    }
    std::istringstream trace(readAll(result.tracePath));
    size_t lines = 0;
    for (std::string line; std::getline(trace, line); ++lines) {
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.is_object() || !event.contains("t") ||
            !event.contains("frame") || !event.contains("type")) {
            std::abort();
        }
    }
    if (lines == 0) {
        std::abort();
    }
    std::vector<std::string> written;
    std::string error;
    player::ReportPage page;
    page.title = "fuzz";
    if (!player::writeRunReports(options, page, result.record, &written, &error)) {
        std::abort();
    }
    const std::string junit = readAll(options.junitPath);
    const size_t cases = count(junit, "<testcase ");
    const std::string tests = "tests=\"" + std::to_string(cases) + "\"";
    if (!xmlCharacters(junit) || junit.find(tests) == std::string::npos ||
        readAll(fs::path(options.outDir) / "report.html").find("</html>") == std::string::npos) {
        std::abort();
    }
    return 0;
}
