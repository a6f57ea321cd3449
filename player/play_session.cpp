/*
 * Runs one interactive session, passing mouse, key and frame calls both to the driver that plays
 * the game and to a recorder that writes them as a script. start opens the outputs, then the
 * driver, then the recording, and launches the game last. Input and frames go to the recorder
 * before the driver, while shots and dumps are recorded after their file has been written. The
 * flags started_, finished_ and pressed_ decide which calls count. finish lifts a held finger and
 * closes the trace, movie and recording; the destructor calls it too.
 */
#include "player/play_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/design_space.h"
#include "engine/settings_store.h"
#include "player/console.h"
#include "player/dump.h"
#include "player/movie.h"
#include "player/render.h"
#include "player/run_outputs.h"

namespace player {

namespace fs = std::filesystem;

namespace {

// A key a script line can carry: not empty, no quote, no control character.
bool scriptableKey(const std::string& key) {
    return !key.empty() && std::none_of(key.begin(), key.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        return c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

// Keeps v within 0 and max. NaN and both infinities become 0, since a clamp cannot order a NaN.
double held(double v, double max) {
    return std::isfinite(v) ? std::clamp(v, 0.0, max) : 0.0;
}

}  // namespace

PlaySession::PlaySession(Options options) : options_(std::move(options)) {}

PlaySession::~PlaySession() {
    // finish writes its failures through the pointer, so it needs a real string even though nobody
    // is left to read it.
    std::string ignored;
    finish(&ignored);
}

bool PlaySession::start(std::string* error) {
    if (started_) {
        return true;
    }
    // Written as a negation so that a NaN scale is refused as well. Zero must not pass, because
    // toEngine divides by the scale.
    if (!(options_.scale > 0 && options_.scale <= kMaxScale)) {
        *error = "the scale must be above 0 and at most " + std::to_string(kMaxScale);
        return false;
    }
    if (!outputs_.open(options_, StoreStart::Kept, {}, error)) {
        return false;
    }
    // Set after the outputs are open, since it writes to the trace, and before the driver starts,
    // so that events raised during the start are caught.
    driver_.setEventListener([this](const Event& e) {
        outputs_.trace().write(e);
        if (Movie* movie = outputs_.movie(); movie != nullptr) {
            movie->see(e);
        }
    });
    DriverOptions driverOptions;
    driverOptions.storePath = storePathOf(options_);
    driverOptions.assetsDir = options_.assetsDir;
    driverOptions.seed = options_.seed;
    if (!driver_.start(driverOptions, error)) {
        // The listener goes first, so that no later event is written to a closed trace.
        driver_.setEventListener(nullptr);
        std::string ignored;
        outputs_.trace().close(&ignored);
        return false;
    }
    if (!options_.recordPath.empty() && !recorder_.stream(options_.recordPath, error)) {
        driver_.setEventListener(nullptr);
        std::string ignored;
        outputs_.trace().close(&ignored);
        return false;
    }
    // From here on finish has work to do, even if a flush below fails and start returns false: the
    // destructor then still closes the outputs.
    started_ = true;
    recorder_.seed(options_.seed);
    // The settings the session starts from are written again, one key and flush at a time, as
    // the recording's store lines do before a replay launches.
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    // Held by value, because the loop writes to the store while it goes through these.
    const auto values = store->values();
    for (const auto& [key, v] : values) {
        // A skipped key is neither rewritten nor recorded, which keeps the session and its
        // recording in step.
        if (!scriptableKey(key)) {
            continue;
        }
        if (v.type == engine::SettingsStore::Value::Type::Bool) {
            store->setBoolForKey(key, v.boolValue);
            recorder_.storeBool(key, v.boolValue);
        } else {
            store->setIntegerForKey(key, v.intValue);
            recorder_.storeInt(key, v.intValue);
        }
        if (!store->flush()) {
            *error = "the settings file " + storePathOf(options_) + " could not be written";
            return false;
        }
    }
    if (outputs_.movie() != nullptr) {
        outputs_.movie()->attach(driver_);
    }
    driver_.launch();
    recorder_.launch();
    checkpoint();
    return true;
}

std::string PlaySession::whereText() const {
    const std::string trace = tracePathOf(options_);
    std::string out =
        "trace: " + (trace == "-" ? std::string("standard output") : printable(trace)) + "\n";
    if (!options_.recordPath.empty()) {
        out += "recording: " + printable(options_.recordPath) + "\n";
    }
    if (!options_.moviePath.empty()) {
        out += "movie: " + printable(options_.moviePath) + "\n";
    }
    return out + "shots and dumps: " + printable(options_.outDir) + "\n";
}

// Window pixels run downwards and engine points upwards. With a design height of 1024 and a scale
// of 0.5, pixel (100, 100) becomes x = 200 and y = 1024 - 200 = 824. A point outside the window
// lands on the nearest edge, and the rounded result is what both recorder and driver receive.
engine::Vec2 PlaySession::toEngine(double px, double py) const {
    const double x = held(px / options_.scale, double{gs::kDesignWidth});
    const double y =
        held(double{gs::kDesignHeight} - py / options_.scale, double{gs::kDesignHeight});
    return Recorder::rounded({static_cast<float>(x), static_cast<float>(y)});
}

void PlaySession::mouseDown(double px, double py) {
    // There is one finger, with id 0, so a second press while it is down is ignored.
    if (!started_ || finished_ || pressed_) {
        return;
    }
    const engine::Vec2 p = toEngine(px, py);
    pressed_ = true;
    lastPoint_ = p;
    recorder_.down(p);
    driver_.touchDown(0, p);
    checkpoint();
}

void PlaySession::mouseMove(double px, double py) {
    // pressed_ is set only by mouseDown after a start, so started_ needs no check here.
    if (!pressed_ || finished_) {
        return;
    }
    const engine::Vec2 p = toEngine(px, py);
    // Compared after rounding: a mouse movement too small to change the rounded point adds nothing
    // to the recording.
    if (p == lastPoint_) {
        return;
    }
    lastPoint_ = p;
    recorder_.move(p);
    driver_.touchMove(0, p);
    checkpoint();
}

void PlaySession::mouseUp(double px, double py) {
    if (!pressed_ || finished_) {
        return;
    }
    const engine::Vec2 p = toEngine(px, py);
    pressed_ = false;
    lastPoint_ = p;
    recorder_.up(p);
    driver_.touchUp(0, p);
    checkpoint();
}

bool PlaySession::key(PlayKey key, std::string* message) {
    if (!started_ || finished_) {
        if (message != nullptr) {
            *message = "the session is not running";
        }
        return false;
    }
    switch (key) {
        case PlayKey::Back:
            recorder_.back();
            driver_.back();
            break;
        case PlayKey::Background:
            recorder_.background();
            driver_.background();
            break;
        case PlayKey::Foreground:
            recorder_.foreground();
            driver_.foreground();
            break;
        case PlayKey::Reward:
            recorder_.reward();
            driver_.reward(false);
            break;
        // Shot and Dump return on their own: they can fail, and their message must not be cleared
        // below.
        case PlayKey::Shot: {
            const bool ok = writeShotFile(message);
            checkpoint();
            return ok;
        }
        case PlayKey::Dump: {
            const bool ok = writeDumpFile(message);
            checkpoint();
            return ok;
        }
    }
    checkpoint();
    if (message != nullptr) {
        message->clear();
    }
    return true;
}

std::string PlaySession::outputFile(const char* stem, int number, const char* extension) const {
    char name[64];
    // Numbers are padded to three digits but not cut: 7 gives shot-007.png and 1000 gives
    // shot-1000.png.
    std::snprintf(name, sizeof name, "%s-%03d.%s", stem, number, extension);
    return name;
}

bool PlaySession::writeShotFile(std::string* message) {
    // The number is used up even if the write fails, so the next shot takes a new name.
    const std::string name = outputFile("shot", ++shots_, "png");
    const std::string path = (fs::path(options_.outDir) / name).string();
    std::string error;
    if (!shotWriter_.write(driver_.view(), options_.scale, path, &error)) {
        if (message != nullptr) {
            *message = error;
        }
        return false;
    }
    // Trace and recording get the bare file name, without the output folder.
    driver_.record("shot", {{"file", name}});
    recorder_.shot(name);
    if (message != nullptr) {
        *message = "shot " + path;
    }
    return true;
}

bool PlaySession::writeDumpFile(std::string* message) {
    const std::string name = outputFile("dump", ++dumps_, "json");
    const std::string path = (fs::path(options_.outDir) / name).string();
    std::string error;
    if (!writeDump(driver_.scene(), path, &error)) {
        if (message != nullptr) {
            *message = error;
        }
        return false;
    }
    driver_.record("dump", {{"file", name}});
    recorder_.dump(name);
    if (message != nullptr) {
        *message = "dump " + path;
    }
    return true;
}

void PlaySession::frame() {
    if (!started_ || finished_) {
        return;
    }
    recorder_.frame();
    driver_.frames(1);
    ++framesRun_;
}

// Returns true and leaves `error` alone when there is nothing to finish. Otherwise `error` must
// not be null. A failed close does not stop the later ones, and their messages are joined: trace
// failure A and movie failure B give "A; B".
bool PlaySession::finish(std::string* error) {
    if (!started_ || finished_) {
        return true;
    }
    // A finger still down is lifted where it was last seen, so that the recording does not end in
    // the middle of a touch.
    if (pressed_) {
        pressed_ = false;
        recorder_.up(lastPoint_);
        driver_.touchUp(0, lastPoint_);
    }
    finished_ = true;
    // The end event needs the listener to reach the trace, so it is recorded before the listener
    // is removed and the trace closed.
    driver_.recordEnd(driver_.sceneName());
    driver_.setEventListener(nullptr);
    bool ok = outputs_.trace().close(error);
    if (Movie* movie = outputs_.movie(); movie != nullptr) {
        std::string movieError;
        if (!movie->finish(driver_.view(), &movieError)) {
            *error = ok ? movieError : *error + "; " + movieError;
            ok = false;
        }
    }
    if (!options_.recordPath.empty()) {
        std::string recordError;
        if (!recorder_.closeStream(&recordError)) {
            *error = ok ? recordError : *error + "; " + recordError;
            ok = false;
        }
    }
    return ok;
}

}  // namespace player
