#pragma once
// Writes what was played in the window as a script that `vellumire run` replays to the same
// trace: the start (seed, the settings the session began with, launch), then every event in
// order with the frames stepped between them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "player/text_file.h"

namespace player {

class Recorder {
public:
    // Engine coordinates as the script carries them: rounded to 3 decimals, and read back the
    // way the script parser reads them, so the game gets exactly what a replay will give it.
    static engine::Vec2 rounded(engine::Vec2 p);
    // "X Y" with 3 decimals.
    static std::string pointText(engine::Vec2 p);

    void seed(uint32_t seed);
    void storeInt(const std::string& key, int value);
    void storeBool(const std::string& key, bool value);
    void launch() { line("launch"); }
    // One frame stepped; consecutive frames become one "frames N" line.
    void frame() { ++pendingFrames_; }
    void down(engine::Vec2 p) { line("down " + pointText(p)); }
    void move(engine::Vec2 p) { line("move " + pointText(p)); }
    void up(engine::Vec2 p) { line("up " + pointText(p)); }
    void back() { line("back"); }
    void background() { line("background"); }
    void foreground() { line("foreground"); }
    void reward() { line("reward"); }
    void shot(const std::string& file) { line("shot " + quoted(file)); }
    void dump(const std::string& file) { line("dump " + quoted(file)); }

    // The script so far (frames not yet written included).
    std::string text() const;
    // Writes text() to `path`. False with a message when it cannot be written.
    bool write(const std::string& path, std::string* error) const;

    // Writes the recording to `path` as it goes: what is recorded so far at once, then every
    // command as it comes, flushed, with the frames stepped before it. A session that dies
    // loses only the frames after its last command. False with a message.
    bool stream(const std::string& path, std::string* error);
    // Adds the frames stepped since the last command and closes the file; false with a message
    // when any write failed.
    bool closeStream(std::string* error);

private:
    static std::string quoted(const std::string& word);
    void line(std::string command);
    // Appends the lines not yet in the streamed file.
    void writeNew();
    std::vector<std::string> lines_;
    int64_t pendingFrames_ = 0;
    StreamedTextFile file_;
    size_t written_ = 0;  // lines already in the streamed file
};

}  // namespace player
