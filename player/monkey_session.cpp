/*
 * Plays a random session in a child process and, when it fails, turns its record into a short
 * script that fails the same way. The child streams its script lines to a file and sends its
 * figures and broken rule back as text through a pipe. The parent reads the file again, replays
 * it, shrinks it if the same kind of rule breaks, writes the result and runs that once more as a
 * script. A saved script can also be replayed alone. Game code runs in children, so a crash
 * becomes one more failure text, compared like a broken rule.
 */
#include "player/monkey_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/game_state.h"
#include "engine/settings_store.h"
#include "player/catalog.h"
#include "player/names.h"
#include "player/runner.h"
#include "player/script.h"
#include "player/text_file.h"

namespace player {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSessionName = "monkey-session.txt";
constexpr const char* kShrunkName = "monkey-shrunk.txt";
constexpr const char* kErrorsName = "monkey-errors.txt";  // the children's standard error
// What a session's child tells before its broken rule: its figures, or that it could not start.
constexpr std::string_view kPlayed = "played: ";
// Both prefixes are matched at the very start of the child's text. A crash text starts with "the
// game crashed" and so matches neither, which is how runMonkey() tells the three outcomes apart.
constexpr std::string_view kCannot = "cannot: ";

// A sanitizer's first line in `errors` without addresses and process ids ("AddressSanitizer:
// heap-use-after-free", "runtime error: signed integer overflow ..."); "" when there is none.
std::string sanitizerReport(const std::string& errors) {
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find("Sanitizer: ");
        if (at != std::string::npos) {
            // Steps back to the start of the word, so that the tool's full name is kept: from
            // "==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x60" the result is
            // "AddressSanitizer: heap-use-after-free".
            while (at > 0 && line[at - 1] != '=' && line[at - 1] != ' ') {
                --at;
            }
            std::string what = line.substr(at);
            const size_t cut = what.find(" on ");
            return cut == std::string::npos ? what : what.substr(0, cut);
        }
        at = line.find("runtime error: ");
        if (at != std::string::npos) {
            std::string what = line.substr(at);
            // Each address becomes "0x#", since addresses differ from process to process and two
            // reports of one fault would not compare equal.
            for (size_t hex = what.find("0x"); hex != std::string::npos;
                 hex = what.find("0x", hex + 1)) {
                size_t end = hex + 2;
                while (end < what.size() && std::isxdigit(static_cast<unsigned char>(what[end]))) {
                    ++end;
                }
                what.replace(hex + 2, end - hex - 2, "#");
            }
            return what;
        }
    }
    return "";
}

// Runs `body` in a child process, its standard error into `errorsPath`, and returns what it
// returned. A child that crashes, exits early or whose sanitizer reports returns "the game
// crashed: ..." instead. Where no child process can be made, `body` runs in this one.
std::string inChild(const std::string& errorsPath, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        return body();
    }
    // Whatever stdio still buffers would be copied by the fork and written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return body();
    }
    if (pid == 0) {
        close(fds[0]);
        // Truncated for each child, so the file holds the errors of the latest one only. The
        // close-on-exec flag doesn't pass to the copy made by dup2().
        const int err = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err >= 0) {
            dup2(err, 2);
        }
        (void)writeAll(fds[1], body());
        close(fds[1]);
        // _exit() skips stdio's own flush, as well as the exit handlers and static destructors
        // that belong to the parent.
        std::fflush(nullptr);
        _exit(0);
    }
    // While the parent holds a write end of its own, read() would never report the end of the
    // pipe.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    // The pipe is emptied before waitpid(): a child with more text than the pipe holds blocks
    // until it is read, and waiting first would hang both.
    for (ssize_t n = 0; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string errors, ignored;
    (void)readTextFile(errorsPath, "", &errors, &ignored);
    // The report comes before the exit status: it names the fault better than a signal does, and a
    // sanitizer set to carry on lets the child end with status 0.
    const std::string report = sanitizerReport(errors);
    if (!report.empty()) {
        return "the game crashed: " + report;
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return "the game crashed: signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the game crashed: exit status " + std::to_string(WEXITSTATUS(status));
    }
    return out;
}

// The commands of a script's text: no comments, no check-rules line (the replay checks them).
std::vector<std::string> commandLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // rfind() at position 0 is a test for a prefix. Empty lines go too.
        if (!line.empty() && line[0] != '#' && line.rfind("check-rules", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace

// Only an exact class name passes. `error` is written on failure alone and must not be null.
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
    // A copy, as the screen option may replace it below. The Monkey keeps a reference to its area,
    // so this one has to outlive the player.
    monkey::Area area = monkey::areaNamed("front");
    if (!options.screen.empty()) {
        if (!isMonkeyScreen(options.screen, &result.error)) {
            result.exitCode = 2;
            return result;
        }
        area = {"screen", {options.screen}};
    }
    // The limits go in first: assigning a new Invariants replaces the whole object, and would wipe
    // out an extra rule that the caller's hook had planted before. The session and its replays
    // share this set-up.
    const auto configure = [&options](monkey::Invariants& inv) {
        inv = monkey::Invariants(options.limits);
        if (options.configure) {
            options.configure(inv);
        }
    };
    const std::string rules = monkey::rulesLine(options.limits);
    const std::string errorsPath = (fs::path(options.outDir) / kErrorsName).string();
    result.sessionPath = (fs::path(options.outDir) / kSessionName).string();

    // The session in a process of its own, written line by line before each action is played:
    // a crash or a sanitizer's report ends that process, and what led to it is in the file.
    const std::string told = inChild(errorsPath, [&]() -> std::string {
        std::string error;
        StreamedTextFile session;
        if (!session.open(result.sessionPath, "the monkey's session", &error)) {
            return std::string(kCannot) + error;
        }
        session.append("# vellumire monkey --seed " + std::to_string(options.seed) +
                       ": the session as played, line by line\n" + rules + "\n");
        Driver driver;
        DriverOptions driverOptions;
        driverOptions.storePath = (fs::path(options.outDir) / "monkey-settings.txt").string();
        std::error_code removed;
        // The session has to begin on a fresh store, as its replays do, or settings left by an
        // earlier run could lead to a failure that the script alone doesn't show. A file that
        // isn't there is no error.
        fs::remove(driverOptions.storePath, removed);
        // Replays join rewards before each frame and are deterministic. A failure here that hangs
        // on thread timing may therefore not come back, which replayBroke records.
        driverOptions.rewardsRaceFrames = true;
        if (!driver.start(driverOptions, &error)) {
            return std::string(kCannot) + error;
        }
        monkey::Invariants invariants;
        configure(invariants);
        // The hook refers to `invariants`, which is destroyed before `driver`, so it is taken off
        // again below once the host threads are joined.
        driver.setFrameHook([&] { invariants.check(driver); });
        monkey::Monkey player(options.seed, area, monkey::soakWeights(), monkey::unlockLures());
        // Set before setUp(), whose lines are told too; without it a crash during launch would
        // leave no commands in the file.
        player.tell = [&session](const std::vector<std::string>& lines) {
            session.append(monkey::joinLines(lines));
        };
        (void)player.setUp(driver);
        // Both conditions are looked at between steps only, so the played time can run past the
        // limit by part of a step, and a step that breaks a rule is played to its end.
        while (driver.time() < options.seconds && !invariants.broken()) {
            (void)player.step(driver);
        }
        driver.joinHostThreads();
        driver.setFrameHook(nullptr);
        if (!session.close(&error)) {
            return std::string(kCannot) + error;
        }
        char played[96];
        // 17 significant digits bring a double back exactly. The longest text is 24 + 20 + 20
        // characters with two spaces, a newline and the final zero, 68 in all, within the 96.
        std::snprintf(played, sizeof played, "%.17g %llu %zu\n", driver.time(),
                      static_cast<unsigned long long>(invariants.frames()), invariants.maxNodes());
        return std::string(kPlayed) + played + invariants.failure();
    });
    if (told.rfind(kCannot, 0) == 0) {
        result.exitCode = 2;
        result.error = told.substr(kCannot.size());
        return result;
    }
    if (told.rfind(kPlayed, 0) == 0) {
        // The first line holds the figures and everything after it is the broken rule: "played:
        // 12.5 750 310" and a newline with nothing behind it means that the rules held.
        const size_t eol = std::min(told.find('\n'), told.size());
        std::istringstream figures(told.substr(kPlayed.size(), eol - kPlayed.size()));
        unsigned long long frames = 0;
        figures >> result.played >> frames >> result.maxNodes;
        result.frames = frames;
        result.failure = eol < told.size() ? told.substr(eol + 1) : "";
    } else {
        result.failure = told;  // the session's process crashed
    }
    if (result.failure.empty()) {
        fs::remove(errorsPath, ec);
        return result;
    }
    // Set before the steps that can still fail, so a session that can't be read back or a script
    // that can't be written still counts as a broken rule, with the reason in `error`.
    result.exitCode = 1;
    std::string text;
    if (!readTextFile(result.sessionPath, "the monkey's session", &text, &result.error)) {
        return result;
    }
    const std::vector<std::string> lines = commandLines(text);

    // Shrunk by replaying scripts, each in a process of its own, so that a crash shrinks as a
    // broken rule does; a shorter script counts when it breaks the same kind of rule.
    const std::string scratch = (fs::path(options.outDir) / "monkey-replay").string();
    const monkey::Replayer replayer = [&](const std::vector<std::string>& candidate) {
        return inChild(errorsPath, [&] { return monkey::replay(candidate, scratch, configure); });
    };
    const std::string again = replayer(lines);
    // A text starting with "the script" says that the script itself was at fault, not the game.
    // The rest is compared by rule: "frame 32 (t 0.5): the scene holds 5001 nodes" and a replay's
    // 5003 nodes at frame 40 both give "the scene holds # nodes".
    result.replayBroke = !again.empty() && again.rfind("the script", 0) != 0 &&
                         monkey::ruleOf(again) == monkey::ruleOf(result.failure);
    // Without the same failure there is nothing to test shorter scripts against, so the whole
    // session is kept.
    result.shrunk =
        result.replayBroke ? monkey::shrink(lines, replayer, options.maxShrinkReplays) : lines;
    fs::remove_all(scratch, ec);
    const std::string header =
        "# " + result.failure + "\n# " +
        (result.replayBroke ? "a shortest script found that breaks the rule again"
                            : "the whole session (its replay did not break the rule)") +
        "; vellumire run FILE checks it\n" + rules + "\n";
    const std::string script = header + monkey::joinLines(result.shrunk);
    result.shrunkPath = (fs::path(options.outDir) / kShrunkName).string();
    if (!writeTextFile(result.shrunkPath, script, "the shrunk script ", &result.error)) {
        // An empty path tells the caller that there is no script to point to.
        result.shrunkPath.clear();
        return result;
    }
    // The written script run as `vellumire run` runs it, with the rules of its check-rules line
    // (and a test's planted rule beside them).
    const std::string check = (fs::path(options.outDir) / "monkey-check").string();
    const std::string replayed = inChild(errorsPath, [&]() -> std::string {
        const ParseResult parsed = parseScript(script, result.shrunkPath);
        if (!parsed.ok()) {
            return parsed.errors.front();
        }
        std::ostringstream messages;
        Options run;
        run.outDir = check;
        run.tracePath = "/dev/null";
        RunHooks hooks;
        hooks.messages = &messages;
        // Shared, because the hook is stored as a copy while its failure is read here after the
        // run. Both have to see the same object.
        auto planted = std::make_shared<monkey::Invariants>();
        if (options.configure) {
            // The caller's rule is planted on the first frame, once, since configuring again could
            // throw away what the checks have gathered.
            hooks.frame = [&options, planted, first = true](Driver& d) mutable {
                if (first) {
                    options.configure(*planted);
                    first = false;
                }
                planted->check(d);
            };
        }
        (void)runScript(parsed.script, run, hooks);
        return messages.str() + planted->failure();
    });
    fs::remove_all(check, ec);
    // A search instead of an equality, as the run's messages may hold more text around the rule.
    // The empty rule is ruled out first because find("") succeeds on every text.
    result.runBroke =
        !monkey::ruleOf(result.failure).empty() &&
        monkey::ruleOf(replayed).find(monkey::ruleOf(result.failure)) != std::string::npos;
    // The file stays only if the last child wrote something to its standard error.
    if (fs::is_regular_file(errorsPath, ec) && fs::file_size(errorsPath, ec) == 0) {
        fs::remove(errorsPath, ec);
    }
    return result;
}

// Returns the broken rule, or "" both when the rules held and when the script could not be used.
// Only `error` tells these apart, so callers look at it first.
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
    // The bounds of the script's own check-rules line, the defaults without one.
    monkey::Limits limits;
    for (const ScriptCommand& c : parsed.script.commands) {
        if (c.kind == CommandKind::CheckRules) {
            // The command's name field carries the words after "check-rules", split here at white
            // space for parseLimits().
            std::istringstream words(c.name);
            std::vector<std::string> list;
            for (std::string w; words >> w;) {
                list.push_back(w);
            }
            (void)monkey::parseLimits(list, &limits, error);
        }
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);
    const std::string scratch = (fs::path(outDir) / "monkey-replay").string();
    const std::string errorsPath = (fs::path(outDir) / kErrorsName).string();
    // Leaves out the check-rules line, whose bounds were read above and reach the replay through
    // the Invariants below.
    const std::vector<std::string> lines = commandLines(text);
    std::string why = inChild(errorsPath, [&] {
        return monkey::replay(lines, scratch, [&](monkey::Invariants& inv) {
            inv = monkey::Invariants(limits);
            if (configure) {
                configure(inv);
            }
        });
    });
    fs::remove_all(scratch, ec);
    if (fs::is_regular_file(errorsPath, ec) && fs::file_size(errorsPath, ec) == 0) {
        fs::remove(errorsPath, ec);
    }
    // The replay's complaint about the script is moved to `error`, so that it isn't reported as a
    // rule the game broke.
    if (why.rfind("the script", 0) == 0) {
        *error = why;
        return "";
    }
    return why;
}

}  // namespace player
