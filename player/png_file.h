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
    // The same into the file `name` inside the folder `dir` (player/text_file.h: whole or not at
    // all, following no link on the way).
    bool writeInside(cairo_surface_t* surface, const std::string& dir, const std::string& name,
                     std::string* error);
    // The bytes of the PNG file into *png (its buffer is reused from picture to picture).
    bool encode(cairo_surface_t* surface, std::string* png, std::string* error);

private:
    std::vector<unsigned char> row_;  // one converted row, reused from file to file
    std::string bytes_;               // the file, reused from file to file
};

}  // namespace player
