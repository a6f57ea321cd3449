/*
 * Decides whether a screenshot still matches its baseline by loading both PNG files through cairo
 * and comparing them channel by channel. The sizes are settled first, and only pictures of equal
 * size are walked pixel by pixel, which gathers the counts, the box of changes and the diff
 * picture in one pass. A mismatch is a result, not an error: compareShotFiles then returns true
 * with `holds` false, and false is kept for files that cannot be read or written. The tolerance
 * that parseShotTolerance reads is needed again by describeComparison, which words the finished
 * result.
 */
#include "player/shot_compare.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>

#include <cairo.h>

#include "player/native_libs.h"
#include "player/png_file.h"

namespace player {

namespace {

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// Cairo hands back a surface object even when loading fails, so the status is what tells, not a
// null pointer. `s` frees that object on the failing path, and `*out` is set only on success.
bool loadPng(const std::string& path, const char* what, Surface* out, std::string* error) {
    Surface s(cairo_image_surface_create_from_png(path.c_str()));
    const cairo_status_t status = cairo_surface_status(s.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        *error =
            std::string("cannot read ") + what + " " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    // Cairo asks for a flush before the pixel memory is read directly, as pixelAt does.
    cairo_surface_flush(s.get());
    *out = std::move(s);
    return true;
}

// One pixel as four channels 0..255, alpha 255 for a picture without one.
struct Pixel {
    int c[4];
};

// Reads one 32-bit pixel; x and y must lie inside the picture. Cairo stores ARGB32 colours already
// multiplied by alpha, so half-transparent pure red comes out as about {128, 0, 0, 128}, and the
// comparison works on those values.
Pixel pixelAt(cairo_surface_t* s, int x, int y) {
    // Rows are a stride apart, which may be more than width * 4.
    const unsigned char* row = cairo_image_surface_get_data(s) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
    uint32_t v = 0;
    // Cairo's pixels are 32-bit integers in the machine's own byte order, so copying the bytes
    // into one lets the shifts below work on any machine.
    std::copy(row + static_cast<ptrdiff_t>(x) * 4, row + static_cast<ptrdiff_t>(x) * 4 + 4,
              reinterpret_cast<unsigned char*>(&v));
    // The top byte of an RGB24 pixel has no defined content; a fixed 255 keeps it from counting as
    // a difference.
    const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    return {{static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
             static_cast<int>(v & 0xff), alpha ? static_cast<int>(v >> 24) : 255}};
}

// The whole text must be one number in 0..max. from_chars stops at the first foreign character, so
// "40x" is caught by the pointer check; it accepts a minus sign, hence the test for >= 0.
bool parseCount(std::string_view text, int64_t max, int64_t* out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && *out >= 0 &&
           *out <= max;
}

}  // namespace

bool parseShotTolerance(const std::string& word, ShotTolerance* out, std::string* error) {
    const size_t slash = word.find('/');
    const std::string_view all(word);
    int64_t pixels = 0, channel = 0;
    // Without a slash, substr(0, npos) is the whole word and the channel stays 0. "40/8" gives 40
    // and 8; "40/" fails on its empty second part, and "40/8/1" because "8/1" is no number.
    if (!parseCount(all.substr(0, slash), 1'000'000'000, &pixels) ||
        (slash != std::string::npos && !parseCount(all.substr(slash + 1), 255, &channel))) {
        *error = "the tolerance '" + word +
                 "' is not PIXELS or PIXELS/CHANNEL (changed pixels allowed, 0 to 1000000000; a "
                 "channel difference that does not count, 0 to 255)";
        return false;
    }
    out->pixels = pixels;
    out->channel = static_cast<int>(channel);
    return true;
}

std::string shotToleranceText(const ShotTolerance& t) {
    // A channel of 0 is left off, so "40/0" comes back as "40", which parses to the same
    // tolerance.
    return std::to_string(t.pixels) + (t.channel > 0 ? "/" + std::to_string(t.channel) : "");
}

bool compareShotFiles(const std::string& shot, const std::string& baseline,
                      const ShotTolerance& tolerance, const std::string& diffDir,
                      const std::string& diffName, ShotComparison* out, std::string* error) {
    Surface a, b;
    if (!loadPng(shot, "the shot", &a, error) || !loadPng(baseline, "the baseline", &b, error)) {
        return false;
    }
    ShotComparison c;
    c.width = cairo_image_surface_get_width(a.get());
    c.height = cairo_image_surface_get_height(a.get());
    c.baselineWidth = cairo_image_surface_get_width(b.get());
    c.baselineHeight = cairo_image_surface_get_height(b.get());
    c.sameSize = c.width == c.baselineWidth && c.height == c.baselineHeight;
    // No pixel is compared and no diff drawn here; `holds` keeps its default false.
    if (!c.sameSize) {
        *out = c;
        return true;
    }
    Surface diff;
    if (!diffName.empty()) {
        diff.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width, c.height));
    }
    unsigned char* diffData = diff ? cairo_image_surface_get_data(diff.get()) : nullptr;
    const int diffStride = diff ? cairo_image_surface_get_stride(diff.get()) : 0;
    // The box starts inside out (min past the far edge, max at -1), so the first changed pixel
    // sets all four sides.
    c.minX = c.width;
    c.minY = c.height;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const Pixel p = pixelAt(a.get(), x, y);
            const Pixel q = pixelAt(b.get(), x, y);
            // A pixel is judged by its worst channel, not the sum: {10, 20, 30, 255} against {12,
            // 15, 30, 255} gives 5, which is changed at tolerance 4 but not at 5.
            int worst = 0;
            for (int i = 0; i < 4; ++i) {
                worst = std::max(worst, std::abs(p.c[i] - q.c[i]));
            }
            // Taken before the tolerance is applied, so it can be above 0 with no pixel changed;
            // describeComparison tells the two cases apart by it.
            c.largest = std::max(c.largest, worst);
            const bool changed = worst > tolerance.channel;
            if (changed) {
                ++c.changed;
                c.minX = std::min(c.minX, x);
                c.minY = std::min(c.minY, y);
                c.maxX = std::max(c.maxX, x);
                c.maxY = std::max(c.maxY, y);
            }
            // Grey runs from 160 for black to 255 for white; a mean of 128 gives 160 + 128 * 95 /
            // 255 = 207.
            if (diffData != nullptr) {
                // The baseline's brightness, faded towards white; a changed pixel magenta.
                const int grey = 160 + (q.c[0] + q.c[1] + q.c[2]) / 3 * 95 / 255;
                const uint32_t v = changed ? 0xff00ffu
                                           : (static_cast<uint32_t>(grey) << 16) |
                                                 (static_cast<uint32_t>(grey) << 8) |
                                                 static_cast<uint32_t>(grey);
                unsigned char* at = diffData + static_cast<ptrdiff_t>(y) * diffStride +
                                    static_cast<ptrdiff_t>(x) * 4;
                std::copy(reinterpret_cast<const unsigned char*>(&v),
                          reinterpret_cast<const unsigned char*>(&v) + 4, at);
            }
        }
    }
    c.holds = c.changed <= tolerance.pixels;
    *out = c;
    // Written whenever a pixel changed, even if the tolerance still holds. Cairo must be told that
    // its memory was altered directly. `*out` is already filled, so the numbers survive a failed
    // write.
    if (diff && c.changed > 0) {
        cairo_surface_mark_dirty(diff.get());
        PngFileWriter png;
        return png.writeInside(diff.get(), diffDir, diffName, error);
    }
    return true;
}

std::string describeComparison(const ShotComparison& c, const ShotTolerance& tolerance) {
    if (!c.sameSize) {
        return "a picture of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
               " pixels against a baseline of " + std::to_string(c.baselineWidth) + " x " +
               std::to_string(c.baselineHeight);
    }
    if (c.changed == 0) {
        return c.largest == 0 ? "the same pixels"
                              : "no pixel changed by more than " +
                                    std::to_string(tolerance.channel) + " in a channel";
    }
    return std::to_string(c.changed) + (c.changed == 1 ? " pixel" : " pixels") +
           " changed (at most " + std::to_string(tolerance.pixels) + " may), by up to " +
           std::to_string(c.largest) + " in a channel, within x " + std::to_string(c.minX) +
           " to " + std::to_string(c.maxX) + ", y " + std::to_string(c.minY) + " to " +
           std::to_string(c.maxY);
}

}  // namespace player
