#pragma once
// PNG files of cairo image surfaces, written straight through libpng with a fast filter and
// compression: the pixels read back exactly as the cairo writer's, the file is somewhat larger.
#include <string>
#include <vector>

#include <cairo.h>

namespace player {

class PngFileWriter {
public:
    // Writes an ARGB32 or RGB24 image surface (opaque pictures as RGB, others as RGBA with the
    // alpha taken out of the colours, as cairo does). False with a message.
    bool write(cairo_surface_t* surface, const std::string& path, std::string* error);

private:
    std::vector<unsigned char> row_;  // one converted row, reused from file to file
};

}  // namespace player
