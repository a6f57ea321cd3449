#pragma once
// The contact sheet of a run's shots: a grid of thumbnails with their times and scenes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace player {

struct ShotRecord {
    std::string file;  // file name inside the output folder
    double t = 0;      // game clock when it was taken
    uint64_t frame = 0;
    std::string scene;      // screen class of the running scene
    size_t eventCount = 0;  // number of trace events recorded before the shot
};

// Where the contact sheet puts shot `index` of `count`: its thumbnail box in sheet pixels
// (captions go below it), and the size of the whole sheet.
struct SheetBox {
    int x = 0, y = 0, width = 0, height = 0;
};
SheetBox contactSheetThumb(size_t index, size_t count);
SheetBox contactSheetSize(size_t count);

// A grid of thumbnails of the shots (files inside `outDir`), each with its time and scene name
// written under it. A shot that cannot be read leaves a marked cell: the sheet is still written
// and the result is false with a message naming it.
bool writeContactSheet(const std::string& outDir, const std::vector<ShotRecord>& shots,
                       const std::string& pngPath, std::string* error);
}  // namespace player
