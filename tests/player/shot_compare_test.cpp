// A shot against its baseline: a planted block of changed pixels fails, a tolerance holds it,
// and the diff picture marks exactly the changed pixels.
#include <cairo.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "player/native_libs.h"
#include "player/shot_compare.h"
#include "temp_dir.h"

namespace player {
namespace {

using player_test::TempDir;

// A 40 x 30 picture of one colour with an optional block of another, written as a PNG file.
std::string picture(const std::filesystem::path& dir, const std::string& name, int blockX,
                    int blockY, int blockSize, double red, int width = 40, int height = 30) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
    // A size of 0 leaves the plain ground and makes red irrelevant, which is why the baseline
    // calls pass 0 for both.
    if (blockSize > 0) {
        cairo_set_source_rgb(cr, red, 0.4, 0.6);
        cairo_rectangle(cr, blockX, blockY, blockSize, blockSize);
        cairo_fill(cr);
    }
    // The context holds its own reference to the surface, so s stays valid here until its own
    // destroy below.
    cairo_destroy(cr);
    const std::string path = (dir / name).string();
    // An ASSERT would not compile in a function that returns a value, so a failed write is
    // reported and the path is still returned.
    EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    return path;
}

TEST(ShotCompare, AToleranceCountsChangedPixelsBeyondAChannelDifference) {
    TempDir dir;
    const std::string base = picture(dir.path(), "base.png", 0, 0, 0, 0);
    // A 3 x 3 block whose red is 0.2 + 0.8: 204 apart; another whose red is 0.2 + 4/255: 4 apart.
    const std::string bright = picture(dir.path(), "bright.png", 10, 5, 3, 1.0);
    // 0.2 is 51 of 255 and this red is 55, both whole channel values, so rounding does not disturb
    // the difference of 4.
    const std::string faint = picture(dir.path(), "faint.png", 10, 5, 3, 0.2 + 4.0 / 255);
    const struct {
        const std::string* shot;
        const char* tolerance;
        bool holds;
        // Counted after the channel difference is applied: bright gives 9 under "9", which holds
        // because 9 pixels may change, but 0 under "0/204", because 204 is not beyond 204.
        int64_t changed;
    } cases[] = {
        {&base, "0", true, 0},   {&bright, "0", false, 9},     {&bright, "8", false, 9},
        {&bright, "9", true, 9}, {&bright, "0/203", false, 9}, {&bright, "0/204", true, 0},
        {&faint, "0", false, 9}, {&faint, "0/4", true, 0},     {&faint, "0/3", false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.shot + " " + c.tolerance);
        ShotTolerance t;
        std::string error;
        ASSERT_TRUE(parseShotTolerance(c.tolerance, &t, &error)) << error;
        ShotComparison r;
        // The return value tells whether the files could be compared, not whether they match:
        // bright against "0" returns true here and has holds false.
        ASSERT_TRUE(compareShotFiles(*c.shot, base, t, "", "", &r, &error)) << error;
        EXPECT_TRUE(r.sameSize);
        EXPECT_EQ(r.holds, c.holds) << describeComparison(r, t);
        EXPECT_EQ(r.changed, c.changed);
    }
}

TEST(ShotCompare, TheDiffMarksTheChangedBlockAndTheMessageSaysWhere) {
    TempDir dir;
    const std::string base = picture(dir.path(), "base.png", 0, 0, 0, 0);
    // A 4 x 4 block at 12, 7 covers columns 12 to 15 and rows 7 to 10, so 16 pixels change, with
    // red going from 51 to 255.
    const std::string shot = picture(dir.path(), "shot.png", 12, 7, 4, 1.0);
    ShotComparison r;
    std::string error;
    // The test does not make the folder "d", so the comparison has to create it for the diff
    // picture to load below.
    ASSERT_TRUE(
        compareShotFiles(shot, base, {}, dir.path().string(), "d/shot.diff.png", &r, &error))
        << error;
    EXPECT_EQ(r.changed, 16);
    EXPECT_EQ(describeComparison(r, {}),
              "16 pixels changed (at most 0 may), by up to 204 in a channel, within x 12 to 15, y "
              "7 to 10");
    cairo_surface_t* diff =
        cairo_image_surface_create_from_png((dir.path() / "d/shot.diff.png").c_str());
    // Cairo returns a surface object even when loading fails, so the status has to be checked
    // before the pixels are read.
    ASSERT_EQ(cairo_surface_status(diff), CAIRO_STATUS_SUCCESS);
    int magenta = 0;
    const unsigned char* data = cairo_image_surface_get_data(diff);
    const int stride = cairo_image_surface_get_stride(diff);
    // The bounds repeat the default size of picture(), and rows are stepped by the stride because
    // cairo may pad them beyond 40 * 4 bytes.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const unsigned char* p = data + y * stride + x * 4;  // B G R A in memory
            const bool isMagenta = p[0] == 255 && p[1] == 0 && p[2] == 255;
            magenta += isMagenta ? 1 : 0;
            EXPECT_EQ(isMagenta, x >= 12 && x < 16 && y >= 7 && y < 11) << x << ", " << y;
        }
    }
    EXPECT_EQ(magenta, 16);
    cairo_surface_destroy(diff);

    // No change, no diff picture.
    ASSERT_TRUE(compareShotFiles(base, base, {}, dir.path().string(), "same.diff.png", &r, &error));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "same.diff.png"));
}

TEST(ShotCompare, OtherSizesAndBadFilesAreToldApart) {
    TempDir dir;
    const std::string base = picture(dir.path(), "base.png", 0, 0, 0, 0);
    const std::string wide = picture(dir.path(), "wide.png", 0, 0, 0, 0, 41, 30);
    ShotComparison r;
    std::string error;
    // A size mismatch is a finished comparison that does not hold, so the call returns true; the
    // missing baseline below returns false and fills error instead.
    ASSERT_TRUE(compareShotFiles(wide, base, {}, "", "", &r, &error));
    EXPECT_FALSE(r.sameSize);
    EXPECT_FALSE(r.holds);
    EXPECT_EQ(describeComparison(r, {}),
              "a picture of 41 x 30 pixels against a baseline of 40 x 30");
    EXPECT_FALSE(
        compareShotFiles(base, (dir.path() / "none.png").string(), {}, "", "", &r, &error));
    EXPECT_NE(error.find("cannot read the baseline"), std::string::npos) << error;

    // The form is a pixel count, optionally followed by a slash and a channel difference of at
    // most 255. Signs, fractions and an empty half on either side of the slash are refused.
    const struct {
        const char* word;
        bool ok;
    } tolerances[] = {{"0", true},    {"40/8", true}, {"40/255", true}, {"40/256", false},
                      {"-1", false},  {"x", false},   {"4/", false},    {"/4", false},
                      {"1.5", false}, {"", false}};
    for (const auto& t : tolerances) {
        SCOPED_TRACE(t.word);
        ShotTolerance parsed;
        EXPECT_EQ(parseShotTolerance(t.word, &parsed, &error), t.ok);
    }
}

}  // namespace
}  // namespace player
