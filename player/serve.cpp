/*
 * Serves a line protocol in which a client drives one game run and looks into it with JSON
 * requests. runServe passes lines from a LineReader to a ServeSession, whose answer() checks the
 * shape of a request before it goes to command() or query(). Commands act on the ScriptRun, and
 * the run's events come back through a hook to seen(), which numbers them and keeps recent ones
 * for later queries and checks. That event count is the shared clock behind marks, look-back
 * queries and log or sound checks. open() must succeed before answer() is called, and finish()
 * closes the outputs once however often it is called.
 */
#include "player/serve.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <vector>

#include "engine/layer.h"
#include "engine/node.h"
#include "engine/settings_store.h"
#include "player/dump.h"
#include "player/number_text.h"
#include "player/report_page.h"
#include "player/scene_query.h"
#include "player/script_run.h"
#include "player/selector.h"
#include "player/text_file.h"

#ifndef VELLUMIRE_VERSION
// Fallback for a build that defines no version; the "hello" query reports whichever is in force.
#define VELLUMIRE_VERSION "0.0.0"
#endif

namespace player {

namespace {

using Json = nlohmann::ordered_json;

// The name requests are parsed under; the parser's messages start "request:1: ".
constexpr std::string_view kRequestName = "request";
// Longest text id a request may carry.
constexpr size_t kMaxIdBytes = 200;

// The list "hello" gives to clients. It is separate from the comparisons in query(), so a new
// query needs an entry here, a branch there and, if it takes fields of its own, a shape in
// fieldsOf().
constexpr const char* kQueries[] = {"hello", "status", "scene", "nodes", "mark",
                                    "log",   "sounds", "host",  "store", "close"};

// The fields a request of each kind may have besides "id".
struct RequestShape {
    const char* kind;  // "line", "command" or a query's name
    std::vector<std::string> fields;
};

// Both tables are static, so the returned reference stays valid after the call.
const std::vector<std::string>& fieldsOf(const std::string& kind) {
    static const std::vector<RequestShape> shapes = {
        {"line", {"line"}},
        {"command", {"command", "args"}},
        {"nodes", {"query", "selector", "on_screen"}},
        {"log", {"query", "since"}},
        {"sounds", {"query", "since"}},
        {"host", {"query", "since"}},
        {"store", {"query", "key"}},
    };
    // Used for queries without fields of their own, and also for unknown names and the empty kind.
    // For those, a stray field is reported before query() gets to say that the name is unknown.
    static const std::vector<std::string> bare = {"query"};
    for (const RequestShape& s : shapes) {
        if (kind == s.kind) {
            return s.fields;
        }
    }
    return bare;
}

// How deeply arrays and objects nest in `text`, strings skipped; read before parsing, so a
// request of a million brackets costs a scan and no recursion.
int nestingDepth(std::string_view text) {
    // For [[1],{"a":"]"}] the depth goes 1, 2, 1, 2, 1, 0 and the result is 2; the bracket inside
    // the string does not count. Brackets are not matched by type, as the parser does that
    // afterwards.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char ch : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                inString = false;
            }
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (ch == ']' || ch == '}') {
            // A stray closing bracket can take the depth below zero and make later nesting look
            // shallower. That does no harm to the limit, because the parser stops with an error at
            // that same bracket.
            --depth;
        }
    }
    return deepest;
}

// The parser's message without its "[json.exception.parse_error.101] " prefix.
std::string parseMessage(const char* what) {
    std::string text = what;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find("] ");
        // Without a closing "] " the text is returned whole, so an unexpected message format loses
        // nothing.
        if (close != std::string::npos) {
            text.erase(0, close + 2);
        }
    }
    return text;
}

bool hasControlByte(std::string_view text, bool tabAllowed) {
    return std::any_of(text.begin(), text.end(), [tabAllowed](char ch) {
        // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would
        // otherwise be negative, compare below 0x20 and be taken for control characters.
        const auto byte = static_cast<unsigned char>(ch);
        return (byte < 0x20 && !(tabAllowed && ch == '\t')) || byte == 0x7f;
    });
}

// One argument of a structured command as a script word, quoted when it must be.
bool wordOf(const nlohmann::json& arg, std::string* word, std::string* error) {
    // Null, arrays and objects are refused, since they have no form as a single word. A number
    // keeps its JSON spelling, so 1.5 becomes the word 1.5.
    if (arg.is_string()) {
        *word = arg.get<std::string>();
    } else if (arg.is_boolean()) {
        *word = arg.get<bool>() ? "true" : "false";
    } else if (arg.is_number()) {
        *word = arg.dump();
    } else {
        *error = "every argument is a text, a number or true / false, not " + arg.dump();
        return false;
    }
    // Quoting below simply wraps the word and has no escape for a quote inside it, so a word
    // holding one is refused. A tab is accepted because the quotes can carry it.
    if (word->find('"') != std::string::npos || hasControlByte(*word, true)) {
        *error = "an argument cannot hold a double quote or a control character";
        return false;
    }
    // An empty word needs quotes to exist at all, and a blank or # needs them to stay part of the
    // word: a b becomes "a b", while ab is left as it is.
    if (word->empty() || word->find_first_of(" \t#") != std::string::npos) {
        *word = "\"" + *word + "\"";
    }
    return true;
}

// Null when the table has no entry for the kind; command() then passes over the launch rules it
// would read from the entry.
const CommandSpec* specOf(CommandKind kind) {
    for (const CommandSpec& spec : scriptCommands()) {
        if (kind == spec.kind) {
            return &spec;
        }
    }
    return nullptr;
}

const char* verdictWord(Verdict v) {
    switch (v) {
        case Verdict::Passed:
            return "passed";
        case Verdict::Failed:
            return "failed";
        case Verdict::Skipped:
            return "skipped";
        case Verdict::None:
            break;
    }
    return "none";
}

// Turns an event's field into a JSON value that owns its text, so a kept entry does not depend on
// the event after the hook returns. A missing field becomes null.
Json fieldJson(const FieldValue* v) {
    if (v == nullptr) {
        return nullptr;
    }
    switch (v->kind) {
        case FieldValue::Kind::Bool:
            return v->boolValue;
        case FieldValue::Kind::Int:
            return v->intValue;
        case FieldValue::Kind::Number:
            return traceNumber(v->number);
        case FieldValue::Kind::Text:
            return std::string(v->text);
        case FieldValue::Kind::Json:
            // The text is JSON already, so it is parsed and nested as a value instead of being
            // quoted as a string. The last argument makes the parser report bad input without
            // throwing.
            return Json::parse(v->text, nullptr, false);
    }
    return nullptr;
}

Json storeValueJson(const engine::SettingsStore::Value& v) {
    if (v.type == engine::SettingsStore::Value::Type::Bool) {
        return v.boolValue;
    }
    return v.intValue;
}

std::string dumpLine(const Json& answer) {
    // An indent of -1 puts the whole answer on one line, and line breaks inside texts come out
    // escaped, which keeps one answer to a line. The replace handler substitutes bytes that are
    // not valid UTF-8; the default handler would throw.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Appends up to one chunk to the unread bytes, blocking until there is input. Once it has returned
// false it goes on doing so without touching the descriptor again.
bool LineReader::fill() {
    if (ended_) {
        return false;
    }
    // Dropping the consumed bytes first keeps the buffer from growing with the length of the
    // session. next() counts its scanned bytes from start_, so its position survives the shift.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    constexpr size_t kChunk = 64 * 1024;
    const size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    ssize_t n = 0;
    for (;;) {
        n = ::read(fd_, buffer_.data() + had, kChunk);
        // A signal that interrupts the read is not the end of the input, so the read is tried
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An input left non-blocking by whoever made it: wait until there is something.
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        break;
    }
    // Cuts off the part of the chunk that was not filled. A failed read gives -1, which counts as
    // no bytes here and as the end of the input on the next line.
    buffer_.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    ended_ = n <= 0;
    return !ended_;
}

// Searches the buffer for a newline and calls fill() for more until it finds one or the input
// ends. Unread bytes are held up to the limit plus one chunk; beyond the limit they are counted
// and dropped. With a limit of 4, "abcdef" arriving first sets skipped to 6, and "ghij" with its
// newline then gives TooLong with a length of 10.
LineReader::Got LineReader::next(std::string* line, size_t* length) {
    size_t scanned = 0;  // bytes of the unread part known to hold no newline
    size_t skipped = 0;  // bytes of a too long line already thrown away
    for (;;) {
        const size_t eol = buffer_.find('\n', start_ + scanned);
        if (eol != std::string::npos) {
            const size_t size = eol - start_;
            // A line of exactly maxBytes_ is accepted. The test on skipped is needed because the
            // tail of a long line may be short enough to pass for a line of its own.
            if (skipped > 0 || size > maxBytes_) {
                *length = skipped + size;
                start_ = eol + 1;
                return Got::TooLong;
            }
            line->assign(buffer_, start_, size);
            start_ = eol + 1;
            return Got::Line;
        }
        // The next search starts after these bytes, so a line that arrives in many small reads is
        // not scanned from its beginning each time.
        scanned = buffer_.size() - start_;
        if (scanned > maxBytes_) {
            // Too long already: keep nothing of it, read on to its end.
            skipped += scanned;
            buffer_.clear();
            start_ = 0;
            scanned = 0;
        }
        if (!fill()) {
            const size_t rest = buffer_.size() - start_;
            // This comes before the test for an empty rest: a long line may have been dropped to
            // its last byte, and it still has to be reported before End.
            if (skipped > 0 || rest > maxBytes_) {
                *length = skipped + rest;
                start_ = buffer_.size();
                return Got::TooLong;
            }
            if (rest == 0) {
                return Got::End;
            }
            // A last line without a newline still counts as a line. Moving start_ to the end of
            // the buffer makes the following call return End.
            line->assign(buffer_, start_, rest);
            start_ = buffer_.size();
            return Got::Line;
        }
    }
}

// The name also becomes the title of the report that finish() writes.
ServeSession::ServeSession(const Options& options) : options_(options) {
    script_.fileName = "serve";
}

// Defined here because the header only declares ScriptRun, and the unique_ptr needs the complete
// type to delete it.
ServeSession::~ServeSession() = default;

bool ServeSession::open(std::string* error) {
    result_.tracePath = tracePathOf(options_);
    result_.storePath = storePathOf(options_);
    // The outputs come first, since the run below is built on their trace and movie. If they fail
    // to open, run_ stays null, which finish() reports as a session that never started.
    if (!outputs_.open(options_, StoreStart::Fresh, {}, error)) {
        return false;
    }
    // The hook holds `this`, so the session must stay at one address while the run lives. The
    // hooks are filled in before the run is made from them.
    hooks_.event = [this](const Event& e) { seen(e); };
    // The record of every request is kept only for the report and the JUnit result.
    hooks_.record = options_.report || !options_.junitPath.empty();
    run_ = std::make_unique<ScriptRun>(script_, options_, hooks_, result_, outputs_.trace());
    run_->film(outputs_.movie());
    return run_->startDriver(error);
}

// Called by the run for its events. It updates the input switch and the look-back queues, which
// command() and since() read.
void ServeSession::seen(const Event& e) {
    // Counted for events of every type, kept or not, so the sequence numbers within one queue have
    // gaps. They still grow strictly, which the search in since() depends on.
    ++events_;
    const auto keep = [&](std::deque<Kept>& kept, uint64_t& dropped, Json fields) {
        kept.push_back({events_, stableNumber(e.t), e.frame, std::move(fields)});
        // After 10001 log lines numbered 1 to 10001, entry 1 is dropped and `dropped` becomes 1. A
        // query from mark 0 is then incomplete, while one from mark 1 is still complete.
        if (kept.size() > kKeptPerKind) {
            dropped = kept.front().seq;
            kept.pop_front();
        }
    };
    if (e.type == "input") {
        // An event whose "enabled" field is missing or not a bool counts as input switched off.
        const FieldValue* enabled = e.find("enabled");
        inputOn_ =
            enabled != nullptr && enabled->kind == FieldValue::Kind::Bool && enabled->boolValue;
    } else if (e.type == "restart") {
        inputOn_ = true;  // a new process starts with input on
    } else if (e.type == "log") {
        keep(logs_, logsDropped_,
             Json{{"tag", fieldJson(e.find("tag"))}, {"text", fieldJson(e.find("text"))}});
    } else if (e.type == "effect" || e.type == "music") {
        keep(sounds_, soundsDropped_,
             Json{{"kind", std::string(e.type)},
                  {"file", fieldJson(e.find("file"))},
                  {"loop", fieldJson(e.find("loop"))}});
    } else if (e.type == "host") {
        const std::string_view method = e.text("method");
        // The map's transparent comparison lets a string_view be looked up directly; a string is
        // built only for a method not seen before. These totals are unaffected by entries dropped
        // from the queue.
        if (const auto it = hostCounts_.find(method); it != hostCounts_.end()) {
            ++it->second;
        } else {
            hostCounts_.emplace(std::string(method), 1);
        }
        keep(hosts_, hostsDropped_,
             Json{{"method", std::string(method)},
                  {"sig", fieldJson(e.find("sig"))},
                  {"found", fieldJson(e.find("found"))}});
    }
}

Json ServeSession::reply(const nlohmann::json& id, bool ok) const {
    Json out;
    out["id"] = id;
    out["ok"] = ok;
    // The clock is left out once finish() has begun, so the answer to "close" carries neither "t"
    // nor "frame".
    if (run_ != nullptr && !finished_) {
        out["t"] = stableNumber(run_->driver().time());
        out["frame"] = run_->driver().frame();
    }
    return out;
}

Json ServeSession::error(const nlohmann::json& id, const char* kind,
                         const std::string& reason) const {
    Json out = reply(id, false);
    out["error"] = kind;
    out["reason"] = reason;
    return out;
}

// The line itself was thrown away, so its id is unknown and answered as null. It still counts as a
// request, which keeps request numbers equal to input line numbers.
std::string ServeSession::tooLong(size_t length) {
    ++requests_;
    return dumpLine(error(nullptr, "too_long",
                          "the request is " + std::to_string(length) + " bytes long; at most " +
                              std::to_string(kMaxRequestBytes) + " a line"));
}

// Checks go from cheap to specific: blank line, nesting, JSON syntax, id, then fields. Failures
// found before the id is accepted are answered with a null id, later ones with the client's own.
std::string ServeSession::answer(std::string_view line) {
    ++requests_;
    // Accepts clients that end their lines with \r\n, as the reader removes only the \n.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        return dumpLine(error(nullptr, "malformed", "an empty line is no request"));
    }
    if (nestingDepth(line) > kMaxRequestDepth) {
        return dumpLine(
            error(nullptr, "malformed",
                  "the request nests deeper than " + std::to_string(kMaxRequestDepth) + " levels"));
    }
    nlohmann::json request;
    try {
        request = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
        return dumpLine(error(nullptr, "malformed", "not JSON: " + parseMessage(e.what())));
    }
    if (!request.is_object()) {
        return dumpLine(error(nullptr, "bad_request", "a request is a JSON object"));
    }
    nlohmann::json id = nullptr;
    if (const auto it = request.find("id"); it != request.end()) {
        // 7, null and "a7" are accepted, 1.5 and true are not. The length of a text is measured in
        // bytes, so characters beyond ASCII use up more of the limit.
        const bool fits =
            it->is_null() || it->is_number_integer() ||
            (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxIdBytes);
        if (!fits) {
            return dumpLine(error(nullptr, "bad_request",
                                  "the id is a whole number or a text of at most " +
                                      std::to_string(kMaxIdBytes) + " bytes"));
        }
        id = *it;
    }
    // Placed after the id so that the refusal can echo it. runServe itself stops reading once the
    // session is closed.
    if (closed_) {
        return dumpLine(error(id, "not_now", "the session is closed"));
    }
    // An object with none of the three gives 0, and one with both "line" and "query" gives 2; both
    // are refused, so the choice below is unambiguous.
    const int kinds = static_cast<int>(request.contains("line")) +
                      static_cast<int>(request.contains("command")) +
                      static_cast<int>(request.contains("query"));
    if (kinds != 1) {
        return dumpLine(
            error(id, "bad_request", "a request has one of \"line\", \"command\" and \"query\""));
    }
    // The count above guarantees that "query" exists when the last branch is reached; operator[]
    // on this non-const object would otherwise add it. A query that is not a text gives an empty
    // kind, and query() then answers with the reason.
    const std::string kind = request.contains("line")       ? "line"
                             : request.contains("command")  ? "command"
                             : request["query"].is_string() ? request["query"].get<std::string>()
                                                            : "";
    // An unexpected field is refused, not ignored, so a misspelled option is noticed. For example,
    // "key" with the query "log" gives: unknown field "key" for log.
    const std::vector<std::string>& allowed = fieldsOf(kind);
    for (const auto& [key, value] : request.items()) {
        if (key != "id" && std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            return dumpLine(
                error(id, "bad_request",
                      "unknown field \"" + key + "\"" + (kind.empty() ? "" : " for " + kind)));
        }
    }
    try {
        if (kind == "line") {
            if (!request["line"].is_string()) {
                return dumpLine(error(id, "bad_request", "\"line\" is a text"));
            }
            return dumpLine(command(id, request["line"].get<std::string>()));
        }
        if (kind == "command") {
            // A blank, quote or # in this word would change how the joined line splits, so it is
            // refused before any argument is added.
            const nlohmann::json& word = request["command"];
            if (!word.is_string() || word.get_ref<const std::string&>().empty() ||
                word.get_ref<const std::string&>().find_first_of(" \t\"#") != std::string::npos ||
                hasControlByte(word.get_ref<const std::string&>(), false)) {
                return dumpLine(error(id, "bad_request", "\"command\" is one command word"));
            }
            std::string text = word.get<std::string>();
            if (const auto args = request.find("args"); args != request.end()) {
                if (!args->is_array()) {
                    return dumpLine(error(id, "bad_request", "\"args\" is an array"));
                }
                for (const nlohmann::json& arg : *args) {
                    std::string w;
                    std::string why;
                    if (!wordOf(arg, &w, &why)) {
                        return dumpLine(error(id, "bad_request", why));
                    }
                    // The command "tap" with the arguments "a b" and 3 becomes the line tap "a b"
                    // 3, which then takes the same path as a "line" request.
                    text += " " + w;
                }
            }
            return dumpLine(command(id, text));
        }
        return dumpLine(query(id, request));
    } catch (const nlohmann::json::exception& e) {
        // A wrong type the checks above let through; the session goes on.
        return dumpLine(error(id, "bad_request", parseMessage(e.what())));
    } catch (const std::exception& e) {
        // The JSON exceptions derive from std::exception, so their handler has to stand before
        // this one.
        return dumpLine(error(id, "internal", e.what()));
    }
}

// Parses one line, checks it against the state of the launch, runs it and turns the outcome into
// an answer. Refusals return before execute(), so they change neither commands_ nor the launch
// state.
Json ServeSession::command(const nlohmann::json& id, const std::string& line) {
    // A line break would let one request carry several script lines, of which only the first
    // command would be used.
    if (hasControlByte(line, true)) {
        return error(id, "bad_request",
                     "a line is one script line: no line breaks or other control characters");
    }
    std::vector<std::string> words;
    std::string why;
    // Gives an unknown command its own error kind. If the line cannot even be split, nothing is
    // answered here and the parser below gives the reason.
    if (splitWords(line, &words, &why) && !words.empty() && findCommand(words[0]) == nullptr) {
        return error(id, "unknown_command", "unknown command '" + words[0] + "'");
    }
    ParseResult parsed = parseScript(line, std::string(kRequestName));
    if (!parsed.ok()) {
        std::string message = parsed.errors.front();
        const std::string prefix = std::string(kRequestName) + ":1: ";
        if (message.rfind(prefix, 0) == 0) {
            message.erase(0, prefix.size());
        }
        return error(id, "bad_command", message);
    }
    if (parsed.script.commands.empty()) {
        return error(id, "bad_command", "the line holds no command");
    }
    ScriptCommand c = std::move(parsed.script.commands.front());
    c.line = static_cast<int>(std::min<uint64_t>(requests_, INT32_MAX));
    const CommandSpec* spec = specOf(c.kind);
    if (spec != nullptr && spec->launch == LaunchRule::BeforeLaunch && launchedBy_ != 0) {
        return error(id, "not_now",
                     "'" + std::string(spec->word) +
                         "' must come before the game is launched (request " +
                         std::to_string(launchedBy_) + " launched it)");
    }
    // Without this check a second launch would go through to the run, since the rule above covers
    // just the commands that must come before the launch.
    if (c.kind == CommandKind::Launch && launchedBy_ != 0) {
        return error(id, "not_now",
                     "the game is already launched (request " + std::to_string(launchedBy_) +
                         " launched it); 'restart' launches it again");
    }
    // Commands arrive one at a time, so the watch may not know about a check until its request
    // comes. It is then told of what has been seen since a check of the same sort last passed.
    Watch& watch = run_->watch();
    if (!watch.watches(c)) {
        const bool log = c.kind != CommandKind::ExpectSound;
        const std::deque<Kept>& kept = log ? logs_ : sounds_;
        const uint64_t after = log ? logsCheckedAt_ : soundsCheckedAt_;
        std::vector<std::string> earlier;
        for (const Kept& k : kept) {
            // With log entries 3, 8 and 12 and a last passed check at 9, only the text of entry 12
            // is handed over; older lines are not offered to this check again.
            if (k.seq > after) {
                earlier.push_back(k.fields[log ? "text" : "file"].get<std::string>());
            }
        }
        watch.watchFor(c, earlier);
    }
    // Read the command through this pointer from here on, because a host line is moved out of c
    // just below.
    const ScriptCommand* command = &c;
    if (c.kind == CommandKind::Host) {
        // The run applies its host lines again after a restart: they live as long as it.
        hostLines_.push_back(std::move(c));
        // Adding at the end of a deque leaves existing elements where they are, so pointers to
        // earlier host lines stay valid as more arrive.
        command = &hostLines_.back();
    }
    const bool recording = hooks_.record;
    if (recording) {
        run_->recorder().beginStep(command->line, command->text, isCheck(command->kind));
    }
    const Outcome o = run_->execute(*command);
    run_->conclude(*command, o, nullptr);
    if (recording) {
        run_->recorder().endStep(o.verdict, o.expected, o.found);
    }
    // Counts commands that were carried out, including checks that failed.
    ++commands_;
    // Set whatever the verdict was, and just once, so later messages name the first request that
    // launched the game.
    if (spec != nullptr && spec->launch == LaunchRule::Launches && launchedBy_ == 0) {
        launchedBy_ = requests_;
    }
    // Only a check that passed moves the point forward. After a failed one the same entries are
    // still available to the next check.
    if (o.verdict == Verdict::Passed) {
        if (command->kind == CommandKind::ExpectLog || command->kind == CommandKind::WaitLog) {
            logsCheckedAt_ = events_;
        } else if (command->kind == CommandKind::ExpectSound) {
            soundsCheckedAt_ = events_;
        }
    }
    // Commands that are no checks and checks that were skipped also answer true; only a failed
    // verdict makes "ok" false.
    Json out = reply(id, o.verdict != Verdict::Failed);
    out["command"] = command->text;
    if (o.verdict != Verdict::None) {
        out["verdict"] = verdictWord(o.verdict);
        out["expected"] = o.expected;
        out["found"] = o.found;
    }
    if (o.verdict == Verdict::Failed) {
        out["error"] = "failed";
        out["reason"] = command->text + ": expected " + o.expected + "; found " + o.found;
    }
    return out;
}

// The caller must have made sure that "query" is present: operator[] on a const JSON object does
// not add a missing key, and reading one is undefined.
Json ServeSession::query(const nlohmann::json& id, const nlohmann::json& request) {
    const nlohmann::json& q = request["query"];
    if (!q.is_string()) {
        return error(id, "bad_request", "\"query\" is a text");
    }
    const std::string name = q.get<std::string>();
    Driver& d = run_->driver();
    if (name == "hello") {
        Json out = reply(id, true);
        out["program"] = "vellumire";
        out["version"] = VELLUMIRE_VERSION;
        out["protocol"] = kProtocolVersion;
        out["max_request_bytes"] = kMaxRequestBytes;
        Json commands = Json::array();
        for (const CommandSpec& spec : scriptCommands()) {
            commands.push_back(spec.word);
        }
        out["commands"] = std::move(commands);
        out["queries"] = kQueries;
        out["trace"] = result_.tracePath;
        out["store"] = result_.storePath;
        out["out"] = options_.outDir;
        return out;
    }
    if (name == "status") {
        Json out = reply(id, true);
        out["requests"] = requests_;
        out["commands"] = commands_;
        out["held"] = result_.expectsHeld;
        out["failed"] = result_.expectsFailed;
        out["launched"] = launchedBy_ != 0;
        out["scene"] = d.sceneName();
        out["input"] = inputOn_;
        out["mark"] = events_;
        out["trace"] = result_.tracePath;
        return out;
    }
    if (name == "scene") {
        Json out = reply(id, true);
        out["scene"] = d.sceneName();
        out["launched"] = launchedBy_ != 0;
        out["input"] = inputOn_;
        return out;
    }
    if (name == "mark") {
        Json out = reply(id, true);
        // The number of the latest event. Passed back as "since", it selects entries that come
        // after this answer.
        out["mark"] = events_;
        return out;
    }
    if (name == "nodes") {
        return nodes(id, request);
    }
    if (name == "log" || name == "sounds" || name == "host") {
        return since(id, request, name);
    }
    if (name == "store") {
        return store(id, request);
    }
    if (name == "close") {
        return close(id);
    }
    return error(id, "unknown_query", "no query '" + name + "'");
}

// Lists the nodes of the current scene that match a selector. Without a scene the list is empty
// and the answer is still ok.
Json ServeSession::nodes(const nlohmann::json& id, const nlohmann::json& request) {
    const auto selectorField = request.find("selector");
    if (selectorField == request.end() || !selectorField->is_string()) {
        return error(id, "bad_request", "nodes takes a \"selector\" text");
    }
    bool onlyOnScreen = false;
    if (const auto it = request.find("on_screen"); it != request.end()) {
        if (!it->is_boolean()) {
            return error(id, "bad_request", "\"on_screen\" is true or false");
        }
        onlyOnScreen = it->get<bool>();
    }
    Selector selector;
    std::string why;
    if (!parseSelector(selectorField->get<std::string>(), &selector, &why)) {
        return error(id, "bad_request", "selector: " + why);
    }
    Json list = Json::array();
    const engine::Scene* scene = run_->driver().scene();
    if (scene != nullptr) {
        int index = 0;
        int screenIndex = 0;
        // Both counters advance before a node can be skipped. If matches A and C are on the screen
        // and B is not, the indexes are 1, 2, 3 and the screen indexes 1, null, 2. A selector
        // ending in [2] then gives B, or C when "on_screen" is true.
        for (const engine::Node* n : matchingNodes(*scene, selector)) {
            ++index;
            const bool onScreen = isOnScreen(*n);
            screenIndex += onScreen ? 1 : 0;
            if (onlyOnScreen && !onScreen) {
                continue;
            }
            // [N] counts as the commands do: among the matches on the screen when only those
            // are asked for (as a tap), among all of them otherwise (as expect).
            if (selector.index > 0 && (onlyOnScreen ? screenIndex : index) != selector.index) {
                continue;
            }
            Json node = dumpNodeFields(*n);
            node["index"] = index;
            node["screen_index"] = onScreen ? Json(screenIndex) : Json(nullptr);
            node["on_screen"] = onScreen;
            node["shown"] = isShown(*n);
            node["children"] = n->sortedChildren().size();
            list.push_back(std::move(node));
        }
    }
    Json out = reply(id, true);
    out["scene"] = run_->driver().sceneName();
    out["nodes"] = std::move(list);
    return out;
}

Json ServeSession::since(const nlohmann::json& id, const nlohmann::json& request,
                         const std::string& kind) {
    uint64_t from = 0;
    if (const auto it = request.find("since"); it != request.end()) {
        // Negative numbers are refused because the conversion to unsigned would turn -1 into a
        // huge mark that matches nothing. Fractions are refused as well.
        if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) {
            return error(id, "bad_request", "\"since\" is a mark: a whole number from 0");
        }
        from = it->get<uint64_t>();
    }
    const std::deque<Kept>& kept = kind == "log" ? logs_ : kind == "sounds" ? sounds_ : hosts_;
    // The number of the newest entry lost from this queue. If it is 40, a query from 39 is missing
    // entry 40 and "complete" is false; from 40 on nothing is missing.
    const uint64_t dropped = kind == "log"      ? logsDropped_
                             : kind == "sounds" ? soundsDropped_
                                                : hostsDropped_;
    Json list = Json::array();
    // Marks only grow: the first kept entry after `from` is found by halving.
    const auto first = std::upper_bound(kept.begin(), kept.end(), from,
                                        [](uint64_t mark, const Kept& k) { return mark < k.seq; });
    // With entries 3, 8 and 12, a mark of 8 starts at 12: the entry at the mark itself counts as
    // already seen.
    for (auto it = first; it != kept.end(); ++it) {
        Json entry;
        entry["seq"] = it->seq;
        entry["t"] = it->t;
        entry["frame"] = it->frame;
        // The kept fields are laid beside seq, t and frame, so their names must differ from those
        // three or they would overwrite them.
        for (const auto& [key, value] : it->fields.items()) {
            entry[key] = value;
        }
        list.push_back(std::move(entry));
    }
    Json out = reply(id, true);
    out[kind == "log" ? "lines" : kind == "sounds" ? "sounds" : "calls"] = std::move(list);
    out["mark"] = events_;
    // Whether every entry after `from` is still kept.
    out["complete"] = dropped <= from;
    if (kind == "host") {
        // These totals cover the whole session; "since" limits the list of calls but not the
        // counts.
        Json counts = Json::object();
        for (const auto& [method, n] : hostCounts_) {
            counts[method] = n;
        }
        out["counts"] = std::move(counts);
    }
    return out;
}

Json ServeSession::store(const nlohmann::json& id, const nlohmann::json& request) {
    const engine::SettingsStore* s = engine::SettingsStore::getInstance();
    Json out = reply(id, true);
    if (const auto it = request.find("key"); it != request.end()) {
        if (!it->is_string()) {
            return error(id, "bad_request", "\"key\" is a text");
        }
        const auto found = s->find(it->get<std::string>());
        out["key"] = *it;
        // An unknown key is no error: the value is null and the answer is still ok.
        out["value"] = found ? storeValueJson(*found) : Json(nullptr);
        return out;
    }
    Json values = Json::object();
    for (const auto& [key, v] : s->values()) {
        values[key] = storeValueJson(v);
    }
    out["store"] = std::move(values);
    return out;
}

Json ServeSession::close(const nlohmann::json& id) {
    // Stays null if finish() adds nothing, and the loop over its items below then does nothing.
    Json summary;
    std::string why;
    const int code = finish(&why, &summary);
    closed_ = true;
    // Failed checks give exit 1 and still answer ok, since closing itself worked; only an output
    // that could not be written makes it false.
    Json out = reply(id, code != 2);
    out["exit"] = code;
    out["requests"] = requests_;
    out["commands"] = commands_;
    out["held"] = result_.expectsHeld;
    out["failed"] = result_.expectsFailed;
    out["trace"] = result_.tracePath;
    for (const auto& [key, value] : summary.items()) {
        out[key] = value;
    }
    if (code == 2) {
        out["error"] = "output";
        out["reason"] = why;
    }
    return out;
}

int ServeSession::finish(std::string* error, nlohmann::ordered_json* summary) {
    // After a "close" request runServe calls this again and gets the same code and message, so an
    // output error reaches the console as well as the client. The summary is not filled a second
    // time.
    if (finished_) {
        *error = result_.error;
        return exitCode_;
    }
    // Set before the work starts, so an ending that fails is not attempted again.
    finished_ = true;
    // Keeps the reason in result_ for repeated calls. The first failure returns at once, so the
    // steps after it are not carried out.
    const auto fail = [&](const std::string& why) {
        result_.error = why;
        *error = why;
        exitCode_ = 2;
        return exitCode_;
    };
    if (run_ == nullptr) {
        return fail("the session never started");
    }
    // The run ends before the trace is closed, so that its last events can still be written there.
    // The reports come last, when the record is complete.
    run_->finish();
    std::string why;
    if (!outputs_.trace().close(&why)) {
        return fail(why);
    }
    if (!run_->movieDone(&why)) {
        return fail(why);
    }
    if (summary != nullptr && !result_.moviePath.empty()) {
        (*summary)["movie"] = result_.moviePath;
    }
    ReportPage report;
    report.title = script_.fileName;
    report.tracePath = result_.tracePath;
    std::vector<std::string> written;
    if (!writeRunReports(options_, report, result_.record, &written, &why)) {
        return fail(why);
    }
    if (summary != nullptr) {
        if (options_.report) {
            (*summary)["report"] = reportPathOf(options_);
        }
        if (!options_.junitPath.empty()) {
            (*summary)["junit"] = options_.junitPath;
        }
    }
    // An output failure has returned 2 before this point, so it takes precedence over failed
    // checks.
    exitCode_ = result_.expectsFailed > 0 ? 1 : 0;
    return exitCode_;
}

int runServe(const Options& options, int inFd, int outFd, const Console& console) {
    if (options.tracePath == "-") {
        console.err << "vellumire: serve answers on standard output; the trace cannot go there "
                       "too (--trace FILE)\n";
        return 2;
    }
    // A client that goes away is an end of the session, not a signal that kills it before the
    // trace is closed.
    ::signal(SIGPIPE, SIG_IGN);
    ServeSession session(options);
    std::string error;
    if (!session.open(&error)) {
        console.err << "vellumire: " << printable(error) << "\n";
        return 2;
    }
    LineReader reader(inFd, kMaxRequestBytes);
    std::string line;
    // Strictly one answer for one request, in order. The loop ends on "close", at the end of the
    // input or when an answer cannot be written, and all three lead to finish() below.
    while (!session.closed()) {
        size_t length = 0;
        const LineReader::Got got = reader.next(&line, &length);
        if (got == LineReader::Got::End) {
            break;
        }
        std::string answer =
            got == LineReader::Got::TooLong ? session.tooLong(length) : session.answer(line);
        // The answer is one line without its newline, so the separator is added here.
        answer += '\n';
        if (!writeAll(outFd, answer)) {
            break;
        }
    }
    // Needed even when the client has gone, as this is what closes the trace and writes the
    // reports.
    const int code = session.finish(&error);
    if (code == 2) {
        console.err << "vellumire: " << printable(error) << "\n";
    }
    return code;
}

}  // namespace player
