#include "player/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace player {

namespace {

struct PngError {
    std::string message;
};

void onError(png_structp png, png_const_charp message) {
    static_cast<PngError*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

uint32_t pixelAt(const unsigned char* row, int x) {
    uint32_t p = 0;
    std::memcpy(&p, row + static_cast<ptrdiff_t>(x) * 4, sizeof p);
    return p;
}

bool isOpaque(cairo_surface_t* surface) {
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) {
        return true;
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            if ((pixelAt(row, x) >> 24) != 0xff) {
                return false;
            }
        }
    }
    return true;
}

// Cairo's own conversions, so that a file reads back to the same premultiplied pixels.
void toRgb(const unsigned char* row, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = pixelAt(row, x);
        out[0] = static_cast<unsigned char>(p >> 16);
        out[1] = static_cast<unsigned char>(p >> 8);
        out[2] = static_cast<unsigned char>(p);
        out += 3;
    }
}

void toRgba(const unsigned char* row, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = pixelAt(row, x);
        const uint32_t a = p >> 24;
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
        } else {
            out[0] = static_cast<unsigned char>((((p >> 16) & 0xff) * 255 + a / 2) / a);
            out[1] = static_cast<unsigned char>((((p >> 8) & 0xff) * 255 + a / 2) / a);
            out[2] = static_cast<unsigned char>(((p & 0xff) * 255 + a / 2) / a);
            out[3] = static_cast<unsigned char>(a);
        }
        out += 4;
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool PngFileWriter::write(cairo_surface_t* surface, const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = "cannot write " + path + ": " + why;
        }
        return false;
    };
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
    const bool opaque = isOpaque(surface);
    const int channels = opaque ? 3 : 4;
    row_.resize(static_cast<size_t>(width) * static_cast<size_t>(channels));

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return fail(std::strerror(errno));
    }
    PngError pngError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return fail("out of memory");
    }
    // NOLINTNEXTLINE(cert-err52-cpp): libpng reports its errors by longjmp.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return fail(pngError.message);
    }
    png_init_io(png, file.get());
    // The UP filter at zlib's fastest level: a few times faster than the defaults.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        if (opaque) {
            toRgb(row, width, row_.data());
        } else {
            toRgba(row, width, row_.data());
        }
        png_write_row(png, row_.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) {
        return fail("the write failed");
    }
    if (std::fclose(file.release()) != 0) {
        return fail("the write failed");
    }
    return true;
}

}  // namespace player
