#pragma once
// The files of a run and the one way every run (`run`, `play` and the demo tour) sets them up:
// the output folder is made, a settings file left in it by an earlier run is deleted (unless the
// command line names one, which is kept), every output the run will write is checked against
// the settings file and the trace before anything is written, the trace is opened and the movie
// started. At the end the report page and the JUnit result are written here too.
#include <memory>
#include <string>
#include <vector>

#include "engine/file_lock.h"
#include "player/movie.h"
#include "player/options.h"
#include "player/report_page.h"
#include "player/run_record.h"
#include "player/trace.h"

namespace player {

// The trace file and the settings file the options name (defaults inside the output folder).
std::string tracePathOf(const Options& options);
std::string storePathOf(const Options& options);
// DIR/report.html.
std::string reportPathOf(const Options& options);
// Why an output file at `path` must not be written: it is the settings file (or a file the
// store keeps beside it: its copy, lock, temporary and damaged files) or, with `checkTrace`, the
// trace. "" when it may be written.
std::string outputClash(const std::string& path, const Options& options, bool checkTrace = true);

// A file the caller writes after the run, checked with the run's own before anything is
// written. `what` starts its name in messages ("the contact sheet ").
struct OutputFile {
    std::string what;
    std::string path;
    bool script = false;  // a shot or dump of the script: it may share its file with another one
};

// Whether a run starts from a fresh settings file when the options name none (`run` and the
// tour), or from the one left in the output folder (`play`).
// Makes the output folder `dir` and locks it in *lock: one run at a time in a folder, a second one
// (from another process) refused before it touches anything there. False with *error set to
// "cannot make the output folder DIR[: why]" or "the output folder DIR is in use by another run
// (WHO)".
[[nodiscard]] bool lockOutputFolder(const std::string& dir, engine::FileLock* lock,
                                    std::string* error);

enum class StoreStart { Fresh, Kept };

class RunOutputs {
public:
    RunOutputs() = default;
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // Makes the output folder and locks it for the life of this object (a second run into it,
    // from another process, is refused here, saying so), deletes a settings file an earlier run
    // left there (with
    // StoreStart::Fresh and no settings file named), refuses the trace, the movie, the report,
    // the JUnit result and `later` when one is the settings file (the last ones also when one is
    // the trace), opens the trace and starts the movie. False with a message.
    bool open(const Options& options, StoreStart store, const std::vector<OutputFile>& later,
              std::string* error);

    TraceWriter& trace() { return trace_; }
    // The movie the options ask for; null for none.
    Movie* movie() const { return movie_.get(); }
    const std::string& tracePath() const { return tracePath_; }
    const std::string& storePath() const { return storePath_; }

private:
    engine::FileLock folderLock_;  // the output folder, held for the run's life
    TraceWriter trace_;
    std::unique_ptr<Movie> movie_;
    std::string tracePath_, storePath_;
};

// After the run: the report page (when the options ask for one) and the JUnit result (when a
// path is given). Each file written adds its summary line ("report: PATH") to `written`. False
// with a message at the first that cannot be written.
bool writeRunReports(const Options& options, const ReportPage& page, const RunRecord& record,
                     std::vector<std::string>* written, std::string* error);

}  // namespace player
