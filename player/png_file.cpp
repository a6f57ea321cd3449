#include "player/png_file.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>

#include "player/text_file.h"

namespace player {

namespace {

// libdeflate's fastest level: on game frames about as small as zlib's default level and several
// times faster; the unfiltered rows compress both faster and smaller than the UP or SUB filter.
constexpr int kLevel = 1;
// The most one chunk holds (2^31 - 1 bytes): far above the largest picture of the player.
constexpr size_t kMaxChunk = 0x7fffffff;

uint32_t pixelAt(const unsigned char* row, int x) {
    uint32_t p = 0;
    std::memcpy(&p, row + static_cast<ptrdiff_t>(x) * 4, sizeof p);
    return p;
}

bool isOpaque(const unsigned char* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        uint32_t all = 0xff000000U;
        for (int x = 0; x < width; ++x) {
            all &= pixelAt(row, x);
        }
        if ((all >> 24) != 0xff) {
            return false;
        }
    }
    return true;
}

// Cairo's own conversions, so that a file reads back to the same premultiplied pixels. An opaque
// pixel's red, green and blue are the three low bytes of its byte-swapped value shifted down:
// written four bytes at a time, each pixel's spare byte is overwritten by the next one, so `out`
// needs one byte of room past the row.
void toRgb(const unsigned char* row, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t rgb = __builtin_bswap32(pixelAt(row, x)) >> 8;
        std::memcpy(out, &rgb, sizeof rgb);
        out += 3;
    }
}

void toRgba(const unsigned char* row, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = pixelAt(row, x);
        const uint32_t a = p >> 24;
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
        } else if (a == 0xff) {
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
            out[3] = 0xff;
        } else {
            out[0] = static_cast<unsigned char>((((p >> 16) & 0xff) * 255 + a / 2) / a);
            out[1] = static_cast<unsigned char>((((p >> 8) & 0xff) * 255 + a / 2) / a);
            out[2] = static_cast<unsigned char>(((p & 0xff) * 255 + a / 2) / a);
            out[3] = static_cast<unsigned char>(a);
        }
        out += 4;
    }
}

void putBigEndian(unsigned char* at, uint32_t v) {
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
}

unsigned char* bytesAt(std::string* s, size_t at) {
    return reinterpret_cast<unsigned char*>(s->data() + at);
}

// Closes the chunk whose length field starts at `start` and whose data runs to the end of *out:
// fills in the length and appends the CRC of the type and data.
void closeChunk(std::string* out, size_t start) {
    const size_t length = out->size() - start - 8;
    putBigEndian(bytesAt(out, start), static_cast<uint32_t>(length));
    const uint32_t crc = libdeflate_crc32(0, bytesAt(out, start + 4), length + 4);
    unsigned char tail[4];
    putBigEndian(tail, crc);
    out->append(reinterpret_cast<const char*>(tail), sizeof tail);
}

// Starts a chunk of `type`: a length to fill in by closeChunk, the type. Returns its start.
size_t openChunk(std::string* out, const char* type) {
    const size_t start = out->size();
    out->append(4, '\0');
    out->append(type, 4);
    return start;
}

}  // namespace

void PngFileWriter::Buffer::reserve(size_t size) {
    if (size > capacity_) {
        // Left uninitialised: every byte is written before it is read, and an untouched page of
        // the compressed stream's room is never faulted in.
        bytes_ = std::make_unique_for_overwrite<unsigned char[]>(size);
        capacity_ = size;
    }
}

void PngFileWriter::FreeCompressor::operator()(libdeflate_compressor* c) const {
    libdeflate_free_compressor(c);
}

PngFileWriter::PngFileWriter() = default;
PngFileWriter::~PngFileWriter() = default;

bool PngFileWriter::write(cairo_surface_t* surface, const std::string& path, std::string* error) {
    std::string why;
    if (!encode(surface, &bytes_, &why)) {
        if (error != nullptr) {
            *error = "cannot write " + path + ": " + why;
        }
        return false;
    }
    return writeTextFile(path, bytes_, "", error);
}

bool PngFileWriter::writeInside(cairo_surface_t* surface, const std::string& dir,
                                const std::string& name, std::string* error) {
    std::string why;
    if (!encode(surface, &bytes_, &why)) {
        if (error != nullptr) {
            *error = "cannot write " + name + ": " + why;
        }
        return false;
    }
    return writeFileInside(dir, name, bytes_, "", error);
}

bool PngFileWriter::encode(cairo_surface_t* surface, std::string* out, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    out->clear();
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
        return fail("not a colour picture");
    }
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (width <= 0 || height <= 0 || data == nullptr) {
        return fail("an empty picture");
    }
    const bool opaque = format == CAIRO_FORMAT_RGB24 || isOpaque(data, width, height, stride);
    const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4);

    // Each row: filter type 0 (none), then its pixels.
    const size_t rawSize = (rowBytes + 1) * static_cast<size_t>(height);
    rows_.reserve(rawSize + 1);  // room for toRgb's spare byte after the last row
    for (int y = 0; y < height; ++y) {
        unsigned char* to = rows_.get() + (rowBytes + 1) * static_cast<size_t>(y);
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        to[0] = 0;
        if (opaque) {
            toRgb(row, width, to + 1);
        } else {
            toRgba(row, width, to + 1);
        }
    }

    if (!compressor_) {
        compressor_.reset(libdeflate_alloc_compressor(kLevel));
        if (!compressor_) {
            return fail("out of memory");
        }
    }
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out->append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);

    const size_t ihdr = openChunk(out, "IHDR");
    unsigned char header[13] = {};
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;               // bits per channel
    header[9] = opaque ? 2 : 6;  // RGB or RGB with alpha
    // compression, filter method and interlace: 0 (deflate, adaptive filters, none)
    out->append(reinterpret_cast<const char*>(header), sizeof header);
    closeChunk(out, ihdr);

    // The zlib stream is made whole in a buffer kept for the next picture, then framed.
    const size_t bound = libdeflate_zlib_compress_bound(compressor_.get(), rawSize);
    deflated_.reserve(bound);
    const size_t streamSize =
        libdeflate_zlib_compress(compressor_.get(), rows_.get(), rawSize, deflated_.get(), bound);
    if (streamSize == 0 || streamSize > kMaxChunk) {
        return fail("cannot compress the picture");
    }
    const size_t idat = openChunk(out, "IDAT");
    out->append(reinterpret_cast<const char*>(deflated_.get()), streamSize);
    closeChunk(out, idat);
    closeChunk(out, openChunk(out, "IEND"));
    return true;
}

}  // namespace player
