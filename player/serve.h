#pragma once
// `vellumire serve`: one JSON request a line on standard input, one JSON answer a line on
// standard output (docs/protocol.md). A request is a script line, the same command in words, or
// a query that returns data (nodes, the scene, the log, sounds, host calls, store values). The
// commands go through the script's own parser and the runner's own dispatch, so a request and a
// script line never mean different things. A bad request is answered with its reason and the
// session goes on.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "player/console.h"
#include "player/options.h"
#include "player/run_outputs.h"
#include "player/runner.h"
#include "player/script.h"

namespace player {

class ScriptRun;

// The protocol's version, told by the "hello" query; a change that an old client would
// misread raises it.
inline constexpr int kProtocolVersion = 1;
// Longest request line (without its newline); a longer one is answered "too_long" and skipped.
inline constexpr size_t kMaxRequestBytes = size_t{1} << 20;
// Deepest nesting of arrays and objects a request may have.
inline constexpr int kMaxRequestDepth = 16;
// Log lines, sounds and host calls kept for the queries that look back (each kind its own).
inline constexpr size_t kKeptPerKind = 10000;

// Reads lines from a file descriptor, each at most `maxBytes` long, in bounded memory.
class LineReader {
public:
    LineReader(int fd, size_t maxBytes) : fd_(fd), maxBytes_(maxBytes) {}
    enum class Got {
        Line,     // *line holds it, without the newline
        TooLong,  // the line was longer than maxBytes; *length is its length, it was skipped
        End,      // end of the input (or a read error)
    };
    Got next(std::string* line, size_t* length);

private:
    bool fill();  // false at the end of the input
    int fd_;
    size_t maxBytes_;
    std::string buffer_;
    size_t start_ = 0;  // where the unread part of buffer_ begins
    bool ended_ = false;
};

class ServeSession {
public:
    explicit ServeSession(const Options& options);
    ~ServeSession();
    ServeSession(const ServeSession&) = delete;
    ServeSession& operator=(const ServeSession&) = delete;

    // Sets up the outputs as `run` does and starts the game's process. False with a message.
    bool open(std::string* error);
    // The answer to one request line (without its newline): one JSON object, on one line.
    std::string answer(std::string_view line);
    // The answer to a line longer than kMaxRequestBytes, which was skipped.
    std::string tooLong(size_t length);
    // A "close" request was answered: the session is over.
    [[nodiscard]] bool closed() const { return closed_; }
    // Ends the session unless it has ended: the end event, the trace, the movie, the report and
    // the JUnit result. Returns the exit status (0, 1 when a check failed, 2 when an output
    // could not be written, with `*error`); the files written are added to `summary`.
    int finish(std::string* error, nlohmann::ordered_json* summary = nullptr);

private:
    using Json = nlohmann::ordered_json;
    // The shell of every answer: id, ok, the clock.
    Json reply(const nlohmann::json& id, bool ok) const;
    Json error(const nlohmann::json& id, const char* kind, const std::string& reason) const;
    Json command(const nlohmann::json& id, const std::string& line);
    Json query(const nlohmann::json& id, const nlohmann::json& request);
    Json nodes(const nlohmann::json& id, const nlohmann::json& request);
    Json since(const nlohmann::json& id, const nlohmann::json& request, const std::string& kind);
    Json store(const nlohmann::json& id, const nlohmann::json& request);
    Json close(const nlohmann::json& id);
    void seen(const Event& e);

    // A log line, sound or host call kept for the queries.
    struct Kept {
        uint64_t seq = 0;
        double t = 0;
        uint64_t frame = 0;
        Json fields;
    };

    Options options_;
    Script script_;  // the session's name for the record; its commands come one at a time
    RunOutputs outputs_;
    RunResult result_;
    RunHooks hooks_;
    std::unique_ptr<ScriptRun> run_;
    std::deque<ScriptCommand> hostLines_;  // host lines, which the run applies after a restart
    uint64_t requests_ = 0;                // request lines read
    uint64_t commands_ = 0;                // commands carried out
    uint64_t events_ = 0;                  // events of the session so far: the marks
    uint64_t launchedBy_ = 0;              // the request that launched the game; 0 while none
    bool inputOn_ = true;  // the game's global input switch, as its last input event left it
    bool closed_ = false;
    bool finished_ = false;
    int exitCode_ = 0;
    std::deque<Kept> logs_, sounds_, hosts_;
    uint64_t logsDropped_ = 0, soundsDropped_ = 0, hostsDropped_ = 0;  // last seq pushed out
    uint64_t logsCheckedAt_ = 0, soundsCheckedAt_ = 0;  // events when a check of them last held
    std::map<std::string, int64_t, std::less<>> hostCounts_;
};

// The whole `serve` command: reads requests from `inFd` and answers on `outFd` until a "close"
// request or the end of the input, then finishes the outputs. Returns the exit status.
int runServe(const Options& options, int inFd, int outFd, const Console& console);

}  // namespace player
