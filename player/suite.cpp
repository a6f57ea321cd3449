/*
 * Runs every script of a suite in a child process and gathers what the children leave behind into
 * one verdict. runSuite first checks all scripts and output folders, then keeps up to `jobs`
 * children going, and reads their files once the waiting is over. A child reports back only
 * through its exit status and the files in its own folder, so a crashed run still yields an entry.
 * One Entry per script carries the state from launch to report, and the reports follow the order
 * given, not the order of finishing.
 */
#include "player/suite.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "player/console.h"
#include "player/report_page.h"
#include "player/script.h"
#include "player/text_file.h"

extern char** environ;

namespace player {

namespace fs = std::filesystem;

namespace {

// One script's run, at the same index as in SuiteOptions::scripts. exitCode stays -1 until the
// child has been waited for, so a run whose end was never seen counts as failed.
struct Entry {
    std::string script;
    std::string folder;  // inside the output folder
    pid_t pid = -1;
    int exitCode = -1;
    double wallSeconds = 0;
    std::chrono::steady_clock::time_point started;
    std::string junit;  // the script's own JUnit result, read after its run
};

// start() points the child's output at this name and runSuite reads it back from there.
constexpr const char* kOutputName = "output.txt";

// Whether files can be made in `dir` (made when missing): a probe file made and removed.
bool writableFolder(const std::string& dir, const std::string& what, std::string* error) {
    std::error_code ec;
    // An error is not acted on at once: making the probe file below is the real test, and `ec`
    // only supplies a better message if that fails.
    fs::create_directories(dir.empty() ? "." : dir, ec);
    const std::string probe =
        (fs::path(dir.empty() ? "." : dir) / (".vellumire-probe-" + std::to_string(getpid())))
            .string();
    // O_EXCL makes the probe fail rather than open a file that is already there, and the process
    // id keeps two suites on one folder from using the same name.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write " + what + " into " + (dir.empty() ? "." : dir) + ": " +
                 (ec ? ec.message() : std::string(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Starts one child without waiting for it. True means e->pid must later be collected by waitpid;
// false means no child exists and `started` is not set.
bool start(const SuiteOptions& o, Entry* e, std::string* error) {
    const std::string folder = (fs::path(o.outDir) / e->folder).string();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::vector<std::string> words{o.program, "run", "--out", folder};
    if (o.report) {
        words.emplace_back("--report");
    }
    words.emplace_back("--junit");
    words.push_back((fs::path(folder) / "junit.xml").string());
    if (o.movie) {
        words.emplace_back("--movie");
        words.push_back((fs::path(folder) / "movie.mp4").string());
    }
    // The shared options follow the ones made for this script, and "--" ends the options, so a
    // script whose name begins with a dash is still taken as a file.
    words.insert(words.end(), o.args.begin(), o.args.end());
    words.emplace_back("--");
    words.push_back(e->script);
    // These pointers lead into the strings of `words`, which must therefore stay unchanged until
    // posix_spawn returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const std::string output = (fs::path(folder) / kOutputName).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order. Descriptor 1 is opened on the output file first
    // and then copied to 2, so both streams land in one file in the order written; the other way
    // round, errors would go to the suite's own output. The child gets no standard input.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclose(&actions, 0);
    const int rc = posix_spawn(&e->pid, o.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) {
        *error = "cannot start " + o.program + ": " + std::strerror(rc);
        return false;
    }
    e->started = std::chrono::steady_clock::now();
    return true;
}

// A missing file is not an error here: a run that died early leaves no junit.xml, and the empty
// text leads suiteElement to its error suite.
std::string readOr(const std::string& path, const std::string& fallback) {
    std::string text, error;
    return readTextFile(path, "", &text, &error) ? text : fallback;
}

// The <testsuite> element of a script's own JUnit result, renamed to `name`, with its wall time;
// an error suite when the run left none.
std::string suiteElement(const Entry& e, const std::string& name, const std::string& output) {
    const std::string& x = e.junit;
    // The trailing space keeps the outer "<testsuites" tag from matching.
    const size_t open = x.find("<testsuite ");
    const size_t close = x.rfind("</testsuite>");
    const std::string wall = std::to_string(e.wallSeconds);
    // Stands in for a missing or cut-off result with one test in error, so that the totals count
    // the lost run. The message carries the exit status, the body the captured output.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return "  <testsuite name=\"" + markupText(name) +
               "\" tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\" time=\"" + wall +
               "\">\n    <testcase classname=\"" + markupText(name) +
               "\" name=\"the run\" time=\"" + wall + "\">\n      <error message=\"" +
               markupText("exit status " + std::to_string(e.exitCode)) + "\">" +
               markupText(output) + "</error>\n    </testcase>\n  </testsuite>\n";
    }
    std::string element = "  " + x.substr(open, close + std::string("</testsuite>").size() - open);
    // The suite's name is the script's file as the suite was given it.
    const size_t nameAt = element.find("name=\"");
    // 6 is the length of name=" and so skips to the value. The suite's own tag comes first in the
    // element, ahead of the names of its test cases.
    const size_t nameEnd = element.find('"', nameAt + 6);
    if (nameAt != std::string::npos && nameEnd != std::string::npos) {
        element.replace(nameAt + 6, nameEnd - nameAt - 6, markupText(name));
    }
    return element + "\n";
}

// Reads a count from the first attribute of that name, which is the suite tag's; 0 when absent.
// For `tests` in ` tests="12"` the digits start at 5 + 3, past the space, the equals sign and the
// quote, and atoi stops at the closing quote.
int attribute(const std::string& element, const std::string& name) {
    const size_t at = element.find(" " + name + "=\"");
    return at == std::string::npos ? 0 : std::atoi(element.c_str() + at + name.size() + 3);
}

}  // namespace

// Keeps the order of the words and any script named twice. On failure `scripts` holds what the
// earlier words gave.
bool expandSuiteScripts(const std::vector<std::string>& words, std::vector<std::string>* scripts,
                        std::string* error) {
    scripts->clear();
    for (const std::string& w : words) {
        std::error_code ec;
        if (fs::is_directory(w, ec)) {
            std::vector<std::string> inside;
            // Only the folder itself is searched, not the folders below it.
            for (const fs::directory_entry& d : fs::directory_iterator(w, ec)) {
                if (d.path().extension() == ".txt" && d.is_regular_file(ec)) {
                    inside.push_back(d.path().string());
                }
            }
            // An empty folder is refused, since a suite of no scripts would otherwise count as
            // passed.
            if (inside.empty()) {
                *error = "the folder " + w + " holds no script (*.txt)";
                return false;
            }
            // The directory iterator gives no fixed order. Sorting within each folder makes runs
            // repeatable while leaving folders where their words stood.
            std::sort(inside.begin(), inside.end());
            scripts->insert(scripts->end(), inside.begin(), inside.end());
        } else if (fs::is_regular_file(w, ec)) {
            scripts->push_back(w);
        } else {
            *error = "no script file or folder " + w;
            return false;
        }
    }
    return true;
}

std::vector<std::string> suiteFolderNames(const std::vector<std::string>& scripts) {
    std::vector<std::string> out;
    std::map<std::string, int> taken;
    for (const std::string& s : scripts) {
        std::string stem = fs::path(s).filename().string();
        // A file called just ".txt" keeps its name, as cutting it would leave an empty folder
        // name.
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".txt") == 0) {
            stem.resize(stem.size() - 4);
        }
        std::string name = stem;
        // Names with a suffix are recorded as well, so later ones avoid them: a/menu.txt,
        // b/menu.txt and menu-2.txt become menu, menu-2 and menu-2-2.
        for (int n = 2; taken.count(name) != 0; ++n) {
            name = stem + "-" + std::to_string(n);
        }
        taken[name] = 1;
        out.push_back(name);
    }
    return out;
}

// Works in three stages: check everything, run the children, then read their files and write the
// reports. Besides a suite that did not start, 2 is also returned when a combined report cannot be
// written after the runs.
int runSuite(const SuiteOptions& o, std::ostream& out, std::ostream& err) {
    // Every script parses and every output can be written before the first one runs.
    bool bad = false;
    for (const std::string& s : o.scripts) {
        std::string text, error;
        if (!readTextFile(s, "the script", &text, &error)) {
            err << printable(error) << "\n";
            bad = true;
            // Goes on to the next script, so one attempt lists the errors of all of them.
            continue;
        }
        const ParseResult parsed = parseScript(text, s);
        for (const std::string& e : parsed.errors) {
            err << printable(e) << "\n";
            bad = true;
        }
    }
    std::string error;
    if (!writableFolder(o.outDir, "the suite's output", &error) ||
        (!o.junitPath.empty() && !writableFolder(fs::path(o.junitPath).parent_path().string(),
                                                 "the JUnit result", &error))) {
        err << printable(error) << "\n";
        bad = true;
    }
    if (bad) {
        err << "the suite did not start: nothing ran\n";
        return 2;
    }
    const std::vector<std::string> names = suiteFolderNames(o.scripts);
    std::vector<Entry> entries(o.scripts.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].script = o.scripts[i];
        entries[i].folder = names[i];
    }
    const auto suiteStart = std::chrono::steady_clock::now();
    // `next` is the first script not yet tried and `running` the number of children not yet
    // collected; the loop ends when neither leaves anything to do.
    size_t next = 0, running = 0;
    std::map<pid_t, size_t> byPid;
    while (next < entries.size() || running > 0) {
        // Fills the free places before waiting: with 2 jobs and 3 scripts, two start and the third
        // follows when either ends. A job count below 1 is treated as 1, without which nothing
        // would start.
        while (next < entries.size() && running < static_cast<size_t>(std::max(1, o.jobs))) {
            Entry& e = entries[next++];
            // A child that cannot start takes no place and is marked failed, while the others
            // still run.
            if (!start(o, &e, &error)) {
                err << printable(error) << "\n";
                e.exitCode = 2;
                continue;
            }
            // `next` has already moved on, hence the - 1. Plain assignment also replaces the entry
            // of a finished child whose process id the system has handed out again.
            byPid[e.pid] = next - 1;
            ++running;
        }
        // Reached when the last scripts all failed to start; waiting would have no child to wait
        // for.
        if (running == 0) {
            break;
        }
        int status = 0;
        // Waits for whichever child ends first. A signal that interrupts the wait is no result, so
        // it is tried again; another error ends the loop, and runs not yet collected keep -1.
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // A child this loop did not start has no entry and must not free a place.
        const auto found = byPid.find(done);
        if (found == byPid.end()) {
            continue;
        }
        Entry& e = entries[found->second];
        --running;
        e.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - e.started).count();
        // A child killed by a signal has no exit status; it gets 128 plus the signal number as in
        // a shell, so signal 9 shows as 137.
        e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        out << printable(e.script) << ": "
            << (e.exitCode == 0 ? "passed" : "FAILED (exit " + std::to_string(e.exitCode) + ")")
            << " in " << e.wallSeconds << " s; " << printable(o.outDir + "/" + e.folder) << "\n";
        // Shows progress at once even when the output is a pipe.
        out.flush();
    }
    const double suiteSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - suiteStart).count();

    int failed = 0, tests = 0, failures = 0, errors = 0, skipped = 0;
    std::ostringstream suites, rows;
    std::map<std::string, int> given;  // a script given twice is two suites: "FILE (2)"
    for (Entry& e : entries) {
        const int n = ++given[e.script];
        const std::string suiteName = n == 1 ? e.script : e.script + " (" + std::to_string(n) + ")";
        const std::string folder = (fs::path(o.outDir) / e.folder).string();
        // Read only now, when the children's writing is over.
        e.junit = readOr((fs::path(folder) / "junit.xml").string(), "");
        const std::string output = readOr((fs::path(folder) / kOutputName).string(), "");
        const std::string element = suiteElement(e, suiteName, output);
        suites << element;
        // The counts come from the finished element, so the error suite made for a lost run adds
        // its one test and one error.
        tests += attribute(element, "tests");
        failures += attribute(element, "failures");
        errors += attribute(element, "errors");
        skipped += attribute(element, "skipped");
        // The verdict rests on the exit status alone, not on the JUnit counts.
        failed += e.exitCode != 0 ? 1 : 0;
        // Links only to a page that was really written; a run that died before that gets plain
        // text.
        const bool page = o.report && fs::exists(fs::path(folder) / "report.html");
        // The third column is what is left after failures, skipped checks and errors: 10 tests
        // with 1 failure and 2 skipped show 7 held and 1 failed. Times are cut, not rounded:
        // 12.345678 becomes 12.34.
        rows << "<tr class=\"" << (e.exitCode == 0 ? "pass" : "fail") << "\"><td>"
             << (page ? "<a href=\"" + relativeUrl(e.folder + "/report.html") + "\">" : "")
             << markupText(suiteName) << (page ? "</a>" : "") << "</td><td>"
             << (e.exitCode == 0 ? "passed" : "failed") << "</td><td>"
             << attribute(element, "tests") - attribute(element, "failures") -
                    attribute(element, "skipped") - attribute(element, "errors")
             << "</td><td>" << attribute(element, "failures") + attribute(element, "errors")
             << "</td><td>" << std::to_string(e.wallSeconds).substr(0, 5) << " s</td></tr>\n";
        // Only failed scripts show their output, in a row of its own across all five columns.
        if (e.exitCode != 0 && !output.empty()) {
            rows << "<tr class=\"out\"><td colspan=\"5\"><pre>" << markupText(output)
                 << "</pre></td></tr>\n";
        }
    }
    int code = failed > 0 ? 1 : 0;
    if (!o.junitPath.empty()) {
        const std::string counts =
            "tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
            "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) +
            "\" time=\"" + std::to_string(suiteSeconds) + "\"";
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " +
                                counts + ">\n" + suites.str() + "</testsuites>\n";
        // A failed write turns the result into 2, even over a 1 for failed scripts, but the HTML
        // report is still attempted.
        if (!writeTextFile(o.junitPath, xml, "the JUnit result ", &error)) {
            err << printable(error) << "\n";
            code = 2;
        } else {
            out << "JUnit: " << printable(o.junitPath) << "\n";
        }
    }
    // The texts inside `rows` were escaped as they were added, so they are inserted here
    // unchanged.
    if (o.report) {
        const std::string html =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Suite: " +
            std::to_string(entries.size()) +
            " scripts</title>\n<style>\nbody{font-family:sans-serif;margin:2em}"
            "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:4px 8px}"
            "tr.fail td{background:#fdd}tr.pass td{background:#efe}pre{margin:0}\n</style>\n"
            "</head>\n<body>\n<h1>Suite: " +
            std::to_string(entries.size() - static_cast<size_t>(failed)) + " of " +
            std::to_string(entries.size()) + " scripts passed</h1>\n<p>" + std::to_string(tests) +
            " checks, " + std::to_string(failures + errors) + " failed, " +
            std::to_string(skipped) + " not run; " + std::to_string(suiteSeconds).substr(0, 5) +
            " s</p>\n<table>\n<thead><tr><th>script</th><th>verdict</th><th>held</th>"
            "<th>failed</th><th>time</th></tr></thead>\n<tbody>\n" +
            rows.str() + "</tbody>\n</table>\n</body>\n</html>\n";
        const std::string index = (fs::path(o.outDir) / "index.html").string();
        if (!writeTextFile(index, html, "the suite's report ", &error)) {
            err << printable(error) << "\n";
            code = 2;
        } else {
            out << "report: " << printable(index) << "\n";
        }
    }
    out << "suite: " << entries.size() << " scripts, " << entries.size() - failed << " passed, "
        << failed << " failed\n";
    return code;
}

}  // namespace player
