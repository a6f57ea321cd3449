#pragma once
// A shot compared with its baseline picture: how many pixels changed, by how much, and a diff
// picture that shows where.
#include <cstdint>
#include <string>

namespace player {

// How much a shot may differ from its baseline and still hold: at most `pixels` pixels may
// change, a pixel counting as changed when one of its channels (red, green, blue, alpha) differs
// by more than `channel` (0 to 255).
struct ShotTolerance {
    int64_t pixels = 0;
    int channel = 0;
};

// Reads "PIXELS" or "PIXELS/CHANNEL" (expect-shot menu 40/8). False with a message.
bool parseShotTolerance(const std::string& word, ShotTolerance* out, std::string* error);
// The tolerance as a script writes it ("40/8"; "0" when exact).
std::string shotToleranceText(const ShotTolerance& t);

struct ShotComparison {
    bool sameSize = false;
    int width = 0, height = 0;                     // the shot
    int baselineWidth = 0, baselineHeight = 0;     // the baseline
    int64_t changed = 0;                           // pixels beyond the channel tolerance
    int largest = 0;                               // largest channel difference of any pixel
    int minX = 0, minY = 0, maxX = -1, maxY = -1;  // box of the changed pixels (image pixels)
    bool holds = false;
};

// Compares the PNG files `shot` and `baseline`. When `diffName` is not empty and a pixel changed,
// writes a diff picture as the file `diffName` inside `diffDir` (whole or not at all, as shots
// are): the baseline faded to grey, the changed pixels magenta. False with a message when a file
// cannot be read or the diff cannot be written.
bool compareShotFiles(const std::string& shot, const std::string& baseline,
                      const ShotTolerance& tolerance, const std::string& diffDir,
                      const std::string& diffName, ShotComparison* out, std::string* error);

// What a comparison found, for the failure message: "412 pixels changed (at most 40 may), by up
// to 255 in a channel, within x 10 to 30, y 20 to 40", or the two sizes.
std::string describeComparison(const ShotComparison& c, const ShotTolerance& tolerance);

}  // namespace player
