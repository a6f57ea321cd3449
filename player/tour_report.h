#pragma once
// What the demo tour leaves behind besides the trace and the shots: a contact sheet of the shots
// and an HTML report that sets each shot beside the trace events that led to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/driver.h"

namespace player {

struct ShotRecord {
    std::string file;   // file name inside the output folder
    double t = 0;       // game clock when it was taken
    uint64_t frame = 0;
    std::string scene;  // screen class of the running scene
    size_t eventCount = 0;  // number of trace events recorded before the shot
};

bool writeContactSheet(const std::string& outDir, const std::vector<ShotRecord>& shots,
                       const std::string& pngPath, std::string* error);
bool writeReport(const std::string& outDir, const std::vector<ShotRecord>& shots,
                 const std::vector<TraceEvent>& events, const std::string& htmlPath,
                 std::string* error);

}  // namespace player
