#include "player/run_outputs.h"

#include "player/text_file.h"

#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace player {

namespace fs = std::filesystem;

std::string tracePathOf(const Options& options) {
    return options.tracePath.empty() ? (fs::path(options.outDir) / "trace.jsonl").string()
                                     : options.tracePath;
}

std::string storePathOf(const Options& options) {
    return options.storePath.empty() ? (fs::path(options.outDir) / "settings.txt").string()
                                     : options.storePath;
}

std::string reportPathOf(const Options& options) {
    return (fs::path(options.outDir) / "report.html").string();
}

namespace {

// Where `path` leads: the file a link there leads to, with every link on the way followed; for
// comparing outputs.
std::string placeOf(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal().string() : real.string();
}

// Whether `a` and `b` name one file: the same place after links, or one file under two names.
bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) {
        return true;
    }
    const fs::path ca = fs::weakly_canonical(a, ec);
    const fs::path cb = ec ? fs::path() : fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

}  // namespace

namespace {

// Whether `name` is a file the store keeps beside its file `store`: its copy, its lock, its
// temporary and damaged files ("settings.txt.bak", "settings.txt.tmp.3", ...); not any other name
// that merely starts like it ("settings.txt.png").
bool keptBesideStore(const std::string& name, const std::string& store) {
    if (name.size() <= store.size() + 1 || name.compare(0, store.size(), store) != 0 ||
        name[store.size()] != '.') {
        return false;
    }
    std::string_view rest = std::string_view(name).substr(store.size());
    if (rest.rfind(".bak", 0) == 0) {
        rest.remove_prefix(4);  // the copy, and the files kept beside the copy
        if (rest.empty()) {
            return true;
        }
    }
    return rest == ".lock" || rest == ".tmp" || rest.rfind(".tmp.", 0) == 0 || rest == ".damaged" ||
           rest.rfind(".damaged.", 0) == 0;
}

}  // namespace

std::string outputClash(const std::string& path, const Options& options, bool checkTrace) {
    const std::string store = storePathOf(options);
    std::error_code ec;
    const std::string target = fs::weakly_canonical(path, ec).string();
    const std::string storeReal = fs::weakly_canonical(store, ec).string();
    if (samePlace(path, store) || (!ec && keptBesideStore(target, storeReal))) {
        return "it is the settings file " + store + " or one kept beside it";
    }
    const std::string trace = tracePathOf(options);
    if (checkTrace && trace != "-" && samePlace(path, trace)) {
        return "it is the trace " + trace;
    }
    return "";
}

bool lockOutputFolder(const std::string& dir, engine::FileLock* lock, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        *error = "cannot make the output folder " + dir + (ec ? ": " + ec.message() : "");
        return false;
    }
    std::string locked;
    if (!lock->acquireFolder(dir, &locked)) {
        *error = "the output folder " + dir + " is in use by another run (" + locked + ")";
        return false;
    }
    return true;
}

bool RunOutputs::open(const Options& options, StoreStart store,
                      const std::vector<OutputFile>& later, std::string* error) {
    tracePath_ = tracePathOf(options);
    storePath_ = storePathOf(options);
    if (!lockOutputFolder(options.outDir, &folderLock_, error)) {
        return false;
    }
    std::error_code ec;
    if (store == StoreStart::Fresh && options.storePath.empty()) {
        // Every run into a folder starts where a first run does.
        fs::remove(storePath_, ec);
        fs::remove(storePath_ + ".bak", ec);
    }
    if (tracePath_ != "-") {
        const std::string clash = outputClash(tracePath_, options, false);
        if (!clash.empty()) {
            *error = "refusing to write the trace " + tracePath_ + ": " + clash;
            return false;
        }
    }
    // Every file the run will write, checked before anything is written.
    std::vector<OutputFile> outputs;
    if (!options.moviePath.empty()) {
        outputs.push_back({"the movie ", options.moviePath});
    }
    if (options.report) {
        outputs.push_back({"the report ", reportPathOf(options)});
    }
    if (!options.junitPath.empty()) {
        outputs.push_back({"the JUnit result ", options.junitPath});
    }
    outputs.insert(outputs.end(), later.begin(), later.end());
    // The store and the trace: the script's shots and dumps are checked line by line as they are
    // written.
    for (const OutputFile& o : outputs) {
        const std::string clash = o.script ? "" : outputClash(o.path, options, true);
        if (!clash.empty()) {
            *error = "refusing to write " + o.what + o.path + ": " + clash;
            return false;
        }
    }
    // No two outputs may be one file, or one would be lost: the script's own shots and dumps may
    // name one file more than once (each writes it anew), but none may be another output.
    std::map<std::string, const OutputFile*> named;  // the outputs not of the script, by place
    for (const OutputFile& o : outputs) {
        if (o.script) {
            continue;
        }
        const auto [at, added] = named.emplace(placeOf(o.path), &o);
        if (!added) {
            *error = "refusing to write " + o.what + o.path + ": it is " + at->second->what +
                     at->second->path;
            return false;
        }
    }
    std::set<std::string> seen;
    for (const OutputFile& o : outputs) {
        if (!o.script || named.empty() || !seen.insert(o.path).second) {
            continue;
        }
        if (const auto at = named.find(placeOf(o.path)); at != named.end()) {
            *error = "refusing to write " + at->second->what + at->second->path + ": the script " +
                     "writes it as " + o.what + o.path;
            return false;
        }
    }
    const bool opened = options.tracePath.empty()
                            ? trace_.openInside(options.outDir, "trace.jsonl", error)
                            : trace_.open(tracePath_, error);
    if (!opened) {
        return false;
    }
    if (!options.moviePath.empty()) {
        movie_ = Movie::start(movieSettingsOf(options, options.moviePath), error);
        if (movie_ == nullptr) {
            std::string ignored;
            trace_.close(&ignored);
            return false;
        }
    }
    return true;
}

bool writeRunReports(const Options& options, const ReportPage& page, const RunRecord& record,
                     std::vector<std::string>* written, std::string* error) {
    if (options.report) {
        const std::string path = reportPathOf(options);
        if (!writeReportPage(options.outDir, page, record, path, error)) {
            return false;
        }
        written->push_back("report: " + path);
    }
    if (!options.junitPath.empty()) {
        // Inside the output folder by the folder's rules; named elsewhere, where it points.
        const bool junitWritten =
            isInsideFolder(options.junitPath, options.outDir)
                ? writeJunit(record, options.junitPath, error)
                : writeNamedFile(options.junitPath, junitXml(record), "the JUnit result ", error);
        if (!junitWritten) {
            return false;
        }
        written->push_back("JUnit result: " + options.junitPath);
    }
    return true;
}

}  // namespace player
