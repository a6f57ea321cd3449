// PNG files of the fast writer read back to exactly the pixels that cairo's own writer gives, for
// a game frame, a picture with every alpha and pictures of odd sizes, also when one writer makes
// many pictures of different sizes and kinds in turn; failures are reported.
#include "player/png_file.h"

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/driver.h"
#include "player/render.h"
#include "render_test_support.h"

namespace {

using render_test::TempDir;

// The pixels of a PNG file as cairo reads it; empty when it cannot.
std::vector<unsigned char> decoded(const std::string& path, int* format) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    std::vector<unsigned char> out;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        *format = cairo_image_surface_get_format(s);
        const int w = cairo_image_surface_get_width(s);
        const int h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < h; ++y) {
            out.insert(out.end(), data + y * stride, data + y * stride + w * 4);
        }
    }
    cairo_surface_destroy(s);
    return out;
}

// The surface's own pixels, row by row without the stride's padding.
std::vector<unsigned char> pixelsOf(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out;
    for (int y = 0; y < h; ++y) {
        out.insert(out.end(), data + y * stride, data + y * stride + w * 4);
    }
    return out;
}

void expectSamePixelsAsCairo(cairo_surface_t* surface, const TempDir& dir,
                             player::PngFileWriter& writer) {
    const std::string ours = dir.file("ours.png");
    const std::string theirs = dir.file("cairo.png");
    std::string error;
    ASSERT_TRUE(writer.write(surface, ours, &error)) << error;
    ASSERT_EQ(cairo_surface_write_to_png(surface, theirs.c_str()), CAIRO_STATUS_SUCCESS);
    int ourFormat = -1, theirFormat = -2;
    const std::vector<unsigned char> a = decoded(ours, &ourFormat);
    const std::vector<unsigned char> b = decoded(theirs, &theirFormat);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(ourFormat, theirFormat) << "opaque pictures read back without alpha, as cairo's";
    EXPECT_TRUE(a == b) << "the pixels differ";
}

void expectSamePixelsAsCairo(cairo_surface_t* surface, const TempDir& dir) {
    player::PngFileWriter writer;
    expectSamePixelsAsCairo(surface, dir, writer);
}

// A picture of w x h with pixels from a fixed pseudo-random sequence; opaque or with every kind
// of alpha (premultiplied: no colour above its alpha).
cairo_surface_t* noise(int w, int h, bool opaque, uint32_t seed) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    uint32_t state = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            state = state * 1664525U + 1013904223U;
            const uint32_t a = opaque ? 255 : state >> 24;
            const auto part = [&](int shift) { return ((state >> shift) & 0xff) * a / 255; };
            const uint32_t p = (a << 24) | (part(16) << 16) | (part(8) << 8) | part(0);
            std::memcpy(data + y * stride + x * 4, &p, sizeof p);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

TEST(PngFile, AGameFrameReadsBackAsCairosOwnFile) {
    TempDir dir;
    player::Driver driver;
    driver.launch();
    ASSERT_TRUE(driver.gotoScreen("HelloWorld"));
    driver.wait(3);
    for (const double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        std::string error;
        auto renderer = player::Renderer::create(scale, &error);
        ASSERT_NE(renderer, nullptr) << error;
        renderer->draw(driver.view());
        expectSamePixelsAsCairo(renderer->surface(), dir);
    }
}

TEST(PngFile, EveryAlphaAndColourReadsBackAsCairosOwnFile) {
    TempDir dir;
    // Each row one alpha, each column one colour value (premultiplied: colour <= alpha).
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int a = 0; a < 256; ++a) {
        for (int x = 0; x < 256; ++x) {
            const uint32_t c = static_cast<uint32_t>(x * a / 255);
            const uint32_t p = (static_cast<uint32_t>(a) << 24) | (c << 16) |
                               (static_cast<uint32_t>((255 - x) * a / 255) << 8) | (c / 2);
            std::memcpy(data + a * stride + x * 4, &p, sizeof p);
        }
    }
    cairo_surface_mark_dirty(s);
    expectSamePixelsAsCairo(s, dir);
    cairo_surface_destroy(s);
}

TEST(PngFile, AShotReadsBackToTheRenderersOwnPixels) {
    TempDir dir;
    player::Driver driver;
    driver.launch();
    ASSERT_TRUE(driver.gotoScreen("HelloWorld"));
    driver.wait(3);
    std::string error;
    auto renderer = player::Renderer::create(1, &error);
    ASSERT_NE(renderer, nullptr) << error;
    renderer->draw(driver.view());
    const std::string path = dir.file("shot.png");
    ASSERT_TRUE(renderer->writePng(path, &error)) << error;
    int format = -1;
    const std::vector<unsigned char> back = decoded(path, &format);
    EXPECT_EQ(format, CAIRO_FORMAT_RGB24) << "a game frame is opaque";
    // Cairo reads an RGB file back with its unused byte at 0xff, as the frame's opaque alpha.
    EXPECT_TRUE(back == pixelsOf(renderer->surface()));
}

TEST(PngFile, OneWriterGivesEachOfManyPicturesItsOwnPixels) {
    TempDir dir;
    player::PngFileWriter writer;
    // Large then small, opaque and not, widths whose rows end on every byte boundary.
    const struct {
        int w, h;
        bool opaque;
    } cases[] = {{97, 61, true},  {1, 1, true}, {2, 3, false}, {3, 2, true},
                 {64, 64, false}, {5, 7, true}, {1, 9, false}, {300, 4, true}};
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                     (c.opaque ? " opaque" : " with alpha"));
        cairo_surface_t* s = noise(c.w, c.h, c.opaque, ++seed);
        expectSamePixelsAsCairo(s, dir, writer);
        cairo_surface_destroy(s);
    }
}

TEST(PngFile, AnUnwritablePathOrAPictureWithoutColourIsReported) {
    TempDir dir;
    player::PngFileWriter writer;
    std::string error;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    const std::string bad = dir.file("no-such-folder/x.png");
    EXPECT_FALSE(writer.write(s, bad, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    cairo_surface_destroy(s);

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    EXPECT_FALSE(writer.write(mask, dir.file("mask.png"), &error));
    EXPECT_NE(error.find("not a colour picture"), std::string::npos) << error;
    cairo_surface_destroy(mask);
}

}  // namespace
