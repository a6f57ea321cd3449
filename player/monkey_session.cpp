#include "player/monkey_session.h"

#include <algorithm>
#include <filesystem>

#include "app/game_state.h"
#include "engine/settings_store.h"
#include "player/catalog.h"
#include "player/names.h"
#include "player/script.h"
#include "player/text_file.h"

namespace player {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSessionName = "monkey-session.txt";
constexpr const char* kShrunkName = "monkey-shrunk.txt";

}  // namespace

bool isMonkeyScreen(const std::string& screen, std::string* error) {
    const auto& classes = screenClassNames();
    if (std::find(classes.begin(), classes.end(), screen) != classes.end()) {
        return true;
    }
    *error = "no screen class '" + screen + "'" + suggestionText(screen, classes);
    return false;
}

MonkeyResult runMonkey(const MonkeyOptions& options) {
    MonkeyResult result;
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    if (ec) {
        result.exitCode = 2;
        result.error = "cannot make the output folder " + options.outDir + ": " + ec.message();
        return result;
    }
    monkey::Area area = monkey::areaNamed("front");
    if (!options.screen.empty()) {
        if (!isMonkeyScreen(options.screen, &result.error)) {
            result.exitCode = 2;
            return result;
        }
        area = {"screen", {options.screen}};
    }
    result.sessionPath = (fs::path(options.outDir) / kSessionName).string();
    StreamedTextFile session;
    if (!session.open(result.sessionPath, "the monkey's session", &result.error)) {
        result.exitCode = 2;
        return result;
    }
    const auto write = [&session](const std::vector<std::string>& lines) {
        session.append(monkey::joinLines(lines));
    };
    session.append("# vellumire monkey --seed " + std::to_string(options.seed) + ": the session " +
                   "as played, line by line\n");
    std::vector<std::string> lines;
    {
        Driver driver;
        DriverOptions driverOptions;
        driverOptions.storePath = (fs::path(options.outDir) / "monkey-settings.txt").string();
        fs::remove(driverOptions.storePath, ec);
        driverOptions.rewardsRaceFrames = true;
        if (!driver.start(driverOptions, &result.error)) {
            result.exitCode = 2;
            return result;
        }
        monkey::Invariants invariants;
        if (options.configure) {
            options.configure(invariants);
        }
        driver.setFrameHook([&] { invariants.check(driver); });
        monkey::Monkey player(options.seed, area, monkey::soakWeights(), monkey::unlockLures());
        lines = player.setUp(driver);
        write(lines);
        while (driver.time() < options.seconds && !invariants.broken()) {
            const std::vector<std::string> more = player.step(driver);
            write(more);
            lines.insert(lines.end(), more.begin(), more.end());
        }
        driver.joinHostThreads();
        driver.setFrameHook(nullptr);
        result.played = driver.time();
        result.frames = invariants.frames();
        result.maxNodes = invariants.maxNodes();
        result.failure = invariants.failure();
    }
    if (!session.close(&result.error)) {
        result.exitCode = 2;
        return result;
    }
    if (result.failure.empty()) {
        return result;
    }
    result.exitCode = 1;
    const std::string scratch = (fs::path(options.outDir) / "monkey-replay").string();
    result.replayBroke = !monkey::replay(lines, scratch, options.configure).empty();
    result.shrunk = result.replayBroke ? monkey::shrink(lines, scratch, options.configure,
                                                        options.maxShrinkReplays)
                                       : lines;
    fs::remove_all(scratch, ec);
    const std::string header =
        "# " + result.failure + "\n# " +
        (result.replayBroke ? "a shortest script found that breaks the rule again"
                            : "the whole session (its replay did not break the rule)") +
        "; vellumire monkey --replay FILE checks it\n";
    result.shrunkPath = (fs::path(options.outDir) / kShrunkName).string();
    if (!writeTextFile(result.shrunkPath, header + monkey::joinLines(result.shrunk),
                       "the shrunk script ", &result.error)) {
        result.shrunkPath.clear();
    }
    return result;
}

std::string replayMonkeyScript(const std::string& path, const std::string& outDir,
                               const std::function<void(monkey::Invariants&)>& configure,
                               std::string* error) {
    std::string text;
    if (!readTextFile(path, "the script", &text, error)) {
        return "";
    }
    const ParseResult parsed = parseScript(text, path);
    if (!parsed.ok()) {
        *error = parsed.errors.front();
        return "";
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const std::string scratch = (fs::path(outDir) / "monkey-replay").string();
    std::string why = monkey::replay(lines, scratch, configure);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (why.rfind("the script", 0) == 0) {
        *error = why;
        return "";
    }
    return why;
}

}  // namespace player
