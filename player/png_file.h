#pragma once
// PNG files of cairo image surfaces: the rows unfiltered, compressed at once by libdeflate at
// its fastest level. The pixels read back exactly as the cairo writer's; for game frames (large
// areas of one colour) the file is a little smaller than cairo's, and it is written several
// times faster.
#include <cstddef>
#include <memory>
#include <string>

#include <cairo.h>

struct libdeflate_compressor;

namespace player {

class PngFileWriter {
public:
    PngFileWriter();
    ~PngFileWriter();
    PngFileWriter(const PngFileWriter&) = delete;
    PngFileWriter& operator=(const PngFileWriter&) = delete;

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
    struct FreeCompressor {
        void operator()(libdeflate_compressor* c) const;
    };
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
    // Bytes kept from picture to picture, grown but never cleared.
    class Buffer {
    public:
        void reserve(size_t size);
        unsigned char* get() const { return bytes_.get(); }

    private:
        std::unique_ptr<unsigned char[]> bytes_;
        size_t capacity_ = 0;
    };
    Buffer rows_;        // the converted rows with their filter bytes
    Buffer deflated_;    // their compressed stream
    std::string bytes_;  // the file, reused from file to file
};

}  // namespace player
