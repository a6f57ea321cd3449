// The contact sheet of a run's shots.
#include <gtest/gtest.h>

#include "player/render_font.h"
#include "player/tour_report.h"
#include "render_test_support.h"

namespace {

using render_test::near;
using render_test::Rgb;
using render_test::TempDir;

player::ShotRecord shot(const std::string& file, double t, const std::string& scene,
                        size_t eventCount) {
    player::ShotRecord r;
    r.file = file;
    r.t = t;
    // The frame number follows from 60 frames a second and is cut to a whole number: a time of 1.5
    // gives frame 90.
    r.frame = static_cast<uint64_t>(t * 60);
    r.scene = scene;
    r.eventCount = eventCount;
    return r;
}

TEST(ContactSheet, EveryShotIsAThumbnailInItsCell) {
    TempDir dir;
    // Every shot has its own colour, so a thumbnail placed in the wrong cell shows up as a wrong
    // colour.
    const Rgb colours[] = {
        {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200}};
    std::vector<player::ShotRecord> shots;
    for (size_t i = 0; i < std::size(colours); ++i) {
        std::string name = "s";  // appended: "s" + std::string&& trips GCC 12's -Wrestrict at -O3
        name += std::to_string(i);
        name += ".png";
        render_test::writeSolidPng(dir.file(name), 384, 512, colours[i]);
        shots.push_back(shot(name, 1.5 * static_cast<double>(i), "HelloWorld", i));
    }
    std::string error;
    ASSERT_TRUE(player::writeContactSheet(dir.path().string(), shots, dir.file("tour.png"), &error))
        << error;
    cairo_surface_t* sheet = render_test::loadPng(dir.file("tour.png"));
    ASSERT_NE(sheet, nullptr);
    const player::SheetBox size = player::contactSheetSize(shots.size());
    EXPECT_EQ(cairo_image_surface_get_width(sheet), size.width);
    EXPECT_EQ(cairo_image_surface_get_height(sheet), size.height);
    for (size_t i = 0; i < shots.size(); ++i) {
        const player::SheetBox cell = player::contactSheetThumb(i, shots.size());
        ASSERT_LE(cell.x + cell.width, size.width);
        ASSERT_LE(cell.y + cell.height, size.height);
        // The centre of the cell is sampled to stay away from edges that scaling may blend, and
        // the tolerance of 3 allows for rounding.
        const Rgb got =
            render_test::pixel(sheet, cell.x + cell.width / 2, cell.y + cell.height / 2);
        EXPECT_TRUE(near(got, colours[i], 3)) << i << ": " << got;
    }
    // Five shots do not fit in one row: the fifth starts the second.
    EXPECT_EQ(player::contactSheetThumb(4, 5).x, player::contactSheetThumb(0, 5).x);
    // In the sheet y grows downwards, so a larger y is a lower row. The fourth shot is still in
    // the row above, which makes four shots to a row.
    EXPECT_GT(player::contactSheetThumb(4, 5).y, player::contactSheetThumb(3, 5).y);
    cairo_surface_destroy(sheet);
}

TEST(ContactSheet, AMissingShotIsMarkedAndReported) {
    TempDir dir;
    render_test::writeSolidPng(dir.file("a.png"), 40, 40, {255, 0, 0});
    {
        // The inner block closes the stream, so the text is on the disk before the sheet's writer
        // opens the file.
        std::ofstream junk(dir.file("junk.png"));
        junk << "not a png";
    }
    // One shot is readable, one has no file and one has a file that is not a picture. The last two
    // must both be named in the error, so the writer may not stop at the first failure.
    const std::vector<player::ShotRecord> shots = {shot("a.png", 0, "Loading_Screen", 0),
                                                   shot("gone.png", 1, "HelloWorld", 0),
                                                   shot("junk.png", 2, "HelloWorld", 0)};
    std::string error;
    EXPECT_FALSE(
        player::writeContactSheet(dir.path().string(), shots, dir.file("tour.png"), &error));
    EXPECT_NE(error.find("gone.png"), std::string::npos) << error;
    EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
    EXPECT_EQ(error.find("a.png,"), std::string::npos) << error;
    cairo_surface_t* sheet = render_test::loadPng(dir.file("tour.png"));
    ASSERT_NE(sheet, nullptr) << "the sheet is still written";
    cairo_surface_destroy(sheet);

    // Cleared so that the text checked below comes from the next call alone.
    error.clear();
    // With no shots there is no missing picture to blame: the call fails because the directory
    // "nope" was never created and the sheet cannot be written there.
    EXPECT_FALSE(
        player::writeContactSheet(dir.path().string(), {}, dir.file("nope/tour.png"), &error));
    EXPECT_NE(error.find("nope/tour.png"), std::string::npos) << error;
}

}  // namespace
