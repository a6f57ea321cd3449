#pragma once
// The interactive session behind `vellumire play`, without the window: the driver with its trace,
// the mouse as touch 0 (window pixels turned into engine points), the keys' commands, shots and
// dumps into the output folder, and the recording. The window feeds it SDL events; tests feed it
// synthetic ones.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "player/driver.h"
#include "player/options.h"
#include "player/recorder.h"
#include "player/render.h"
#include "player/run_outputs.h"

namespace engine {
class Scene;
}

namespace player {

class Movie;

// What the keyboard asks for.
enum class PlayKey { Back, Background, Foreground, Reward, Shot, Dump };

class PlaySession {
public:
    explicit PlaySession(Options options);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Sets up the outputs as every run does (RunOutputs, keeping the settings file), opens it,
    // restates the settings the session starts from (as the recording's store lines will on replay)
    // and launches the game. False with a message.
    bool start(std::string* error);

    // The left mouse button as touch 0, in window pixels (origin top left). Moves count only
    // while the button is down; points outside the window are held at its edge.
    void mouseDown(double px, double py);
    void mouseMove(double px, double py);
    void mouseUp(double px, double py);
    bool isPressed() const { return pressed_; }

    // A key's command. Shot and dump write shot-NNN.png / dump-NNN.json into the output folder;
    // `message` (may be null) says what was written or why it failed. False on failure.
    bool key(PlayKey key, std::string* message);

    // One frame of 1/60 s.
    void frame();
    uint64_t framesRun() const { return framesRun_; }

    // Ends the session: lifts a touch still held, writes the end event, closes the trace and
    // writes the recording when one was asked for. False with a message when a file failed.
    bool finish(std::string* error);

    // Where the trace, the recording and the shots and dumps go, one "name: path" line each.
    std::string whereText() const;

    // Window pixels to engine points (y up), held inside the screen and rounded as recorded.
    engine::Vec2 toEngine(double px, double py) const;
    engine::Scene* scene() const { return driver_.scene(); }
    GameView view() const { return driver_.view(); }
    const Driver& driver() const { return driver_; }

private:
    // After each command: the trace so far reaches the file, as the recording's line did.
    void checkpoint() { outputs_.trace().flush(); }
    bool writeShotFile(std::string* message);
    bool writeDumpFile(std::string* message);
    std::string outputFile(const char* stem, int number, const char* extension) const;

    Options options_;
    Driver driver_;
    RunOutputs outputs_;  // the trace and the movie
    Recorder recorder_;
    ShotWriter shotWriter_;
    bool started_ = false;
    bool finished_ = false;
    bool pressed_ = false;
    engine::Vec2 lastPoint_;
    uint64_t framesRun_ = 0;
    int shots_ = 0;
    int dumps_ = 0;
};

}  // namespace player
