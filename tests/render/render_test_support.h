#pragma once
// Helpers of the render tests: temporary folders and reading pixels back from pictures.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/design_space.h"
#include "player/render.h"
#include "tests/support/files.h"

namespace render_test {

using test_support::readFile;
using test_support::TempDir;

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(Rgb x, Rgb y) { return x.r == y.r && x.g == y.g && x.b == y.b; }
};

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline bool near(Rgb a, Rgb b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The pixel (x, y) of an image surface (premultiplied ARGB32 or RGB24), as straight colour over
// the black the frames start from.
inline Rgb pixel(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    uint32_t v = 0;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
            static_cast<int>(v & 0xff)};
}

// The pixel that shows engine point (x, y) (origin bottom left, y up) in a frame of `scale`.
inline Rgb pixelAtPoint(cairo_surface_t* s, double x, double y, double scale) {
    return pixel(s, static_cast<int>(x * scale),
                 static_cast<int>((double{gs::kDesignHeight} - y) * scale));
}

// A PNG file decoded; the caller destroys it. Null when it is not a readable PNG.
inline cairo_surface_t* loadPng(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// Writes a w x h PNG of one opaque colour.
inline void writeSolidPng(const std::string& path, int w, int h, Rgb c) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(s);
}

}  // namespace render_test
