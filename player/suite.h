#pragma once
// `vellumire run A B C...`: a suite of scripts, each run by a process of its own (a fresh game,
// settings file and output folder), several at once with -j N, gathered into one report (an index
// page linking one report page per script) and one JUnit result (one test suite per script).
#include <ostream>
#include <string>
#include <vector>

namespace player {

struct SuiteOptions {
    std::string program;               // the player program each script is run by
    std::vector<std::string> scripts;  // script files, in the order given
    int jobs = 1;                      // scripts run at once
    std::string outDir = "vellumire-out";
    bool report = false;            // DIR/index.html and a report page per script
    std::string junitPath;          // one JUnit result for the suite; "" for none
    std::vector<std::string> args;  // options every script's run gets (--seed 3, --keep-going)
    bool movie = false;             // a movie per script, shown on its page
};

// The script files that `words` name: a file as it is, a folder as its *.txt files (sorted by
// name). False with a message for a word that is neither.
bool expandSuiteScripts(const std::vector<std::string>& words, std::vector<std::string>* scripts,
                        std::string* error);

// The folder name of each script inside the output folder: its file name without ".txt", with
// "-2", "-3" after a name an earlier script took.
std::vector<std::string> suiteFolderNames(const std::vector<std::string>& scripts);

// Runs the suite: 0 when every script ran to its end with every check held, 1 when one did not,
// 2 when the suite could not start (a script that does not parse, an output that cannot be
// written: checked before the first script runs). Summary lines go to `out`, errors to `err`.
int runSuite(const SuiteOptions& options, std::ostream& out, std::ostream& err);

}  // namespace player
