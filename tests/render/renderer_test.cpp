// The renderer on scenes built by hand: where nodes land, in which order, with which opacity,
// and that odd nodes cannot spoil a frame.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "player/art_cache.h"
#include "player/driver.h"
#include "player/render.h"
#include "render_test_support.h"

namespace {

using render_test::near;
using render_test::pixelAtPoint;
using render_test::Rgb;
using render_test::TempDir;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

// Channel values must lie in 0..255, since the casts would wrap anything larger.
engine::Color4B opaque(Rgb c) {
    return {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
}

// What a placeholder of `look` shows over black, away from its edge and label.
Rgb expectedFill(const engine::PlaceholderLook& look) {
    // Integer division rounds down: a channel of 200 at alpha 128 gives 25600 / 255 = 100. The
    // renderer may round differently, so callers compare with near().
    return {look.color.r * look.color.a / 255, look.color.g * look.color.a / 255,
            look.color.b * look.color.a / 255};
}

// Any image of the built-in manifest with a look.
std::string someImage() {
    const auto names = engine::AssetPack::getInstance()->manifestNames(engine::AssetKind::Image);
    // An empty manifest gives "", which the tests assert against before they use the name.
    return names.empty() ? "" : *names.begin();
}

TEST(RendererCreate, FrameSizeFollowsTheScale) {
    struct Case {
        double scale;
        int width, height;
    };
    // The last case has fractional sizes: 768 * 0.3 = 230.4 gives 230 and 1024 * 0.3 = 307.2 gives
    // 307.
    const Case cases[] = {{0.25, 192, 256}, {0.5, 384, 512}, {1, 768, 1024}, {0.3, 230, 307}};
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("frame-" + std::to_string(c.width) + ".png");
        std::string error;
        // An empty view stands for no scene at all; it still gives a complete frame, which is
        // black.
        ASSERT_TRUE(player::writeShot({}, c.scale, path, &error)) << error;
        cairo_surface_t* png = render_test::loadPng(path);
        ASSERT_NE(png, nullptr) << path;
        EXPECT_EQ(cairo_image_surface_get_width(png), c.width) << c.scale;
        EXPECT_EQ(cairo_image_surface_get_height(png), c.height) << c.scale;
        EXPECT_EQ(render_test::pixel(png, c.width / 2, c.height / 2), kBlack);
        cairo_surface_destroy(png);
    }
}

TEST(RendererCreate, RefusesScalesItCannotDraw) {
    // NaN needs a case of its own because every ordered comparison with it is false, so a plain
    // "too small or too large" test would let it through. The last value lies just above the
    // permitted maximum.
    const double bad[] = {0, -1, std::nan(""), std::numeric_limits<double>::infinity(),
                          player::kMaxScale * 1.01};
    TempDir dir;
    for (double scale : bad) {
        std::string error;
        EXPECT_EQ(player::Renderer::create(scale, &error), nullptr) << scale;
        EXPECT_FALSE(error.empty()) << scale;
        // The message left by create() is cleared, otherwise it would satisfy the check after
        // writeShot().
        error.clear();
        EXPECT_FALSE(player::writeShot({}, scale, dir.file("bad.png"), &error)) << scale;
        EXPECT_FALSE(error.empty()) << scale;
        // A refused scale must not leave even an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("bad.png"))) << scale;
    }
}

TEST(RendererCreate, AShotThatCannotBeWrittenIsAnError) {
    TempDir dir;
    const std::string path = dir.file("no-such-folder/shot.png");
    std::string error;
    EXPECT_FALSE(player::writeShot({}, 0.5, path, &error));
    // The message has to name the path that could not be written.
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// Scenes built by hand on a freshly reset engine, drawn at scale 0.5.
class SceneRender : public ::testing::Test {
protected:
    // One pixel covers two engine points and the frame is 384 x 512 pixels. Sample points are
    // therefore kept well inside or outside a shape, not on its edge.
    static constexpr double kScale = 0.5;

    void SetUp() override {
        std::string error;
        renderer_ = player::Renderer::create(kScale, &error);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use renderer_ without checking it.
        ASSERT_NE(renderer_, nullptr) << error;
        scene_ = engine::Scene::create();
    }

    // Adds a solid rectangle given in the parent's coordinates. The parent takes ownership and the
    // returned pointer is only for adjusting the layer; it dangles once scene_ is replaced.
    engine::LayerColor* layer(engine::Node* parent, Rgb c, engine::Rect r, int z = 0) {
        auto l = engine::LayerColor::create(opaque(c), r.size.width, r.size.height);
        l->setPosition(r.origin);
        return parent->add(std::move(l), z);
    }

    // Draws the whole scene afresh on each call, so a change made to a node or to bannerScale_
    // between two calls shows in the second. The point (100, 100) is read from pixel column 50,
    // row (1024 - 100) / 2 = 462.
    Rgb at(double x, double y) {
        renderer_->draw({scene_.get(), bannerScale_});
        return pixelAtPoint(renderer_->surface(), x, y, kScale);
    }

    // Declared first, so it is built before the scene and destroyed after it: nodes never outlive
    // the engine state they were created in.
    player::Driver driver_;  // a fresh engine and game state, put back at the end
    std::unique_ptr<player::Renderer> renderer_;
    // Owns every node added to it; assigning a new scene frees the old tree.
    std::unique_ptr<engine::Scene> scene_;
    double bannerScale_ = 1;  // the game's banner scale given with the scene
};

TEST_F(SceneRender, EngineYUpBecomesImageYDown) {
    layer(scene_.get(), kRed, {50, 50, 100, 100});
    layer(scene_.get(), kBlue, {600, 900, 100, 100});
    EXPECT_EQ(at(100, 100), kRed);
    EXPECT_EQ(at(650, 950), kBlue);
    // If the flip were missing, this point would read engine height 1024 - 950 = 74, which is
    // inside the red layer, and the next one would hit the blue layer in the same way.
    EXPECT_EQ(at(100, 950), kBlack);
    EXPECT_EQ(at(650, 100), kBlack);
}

TEST_F(SceneRender, DrawOrderIsNegativeChildrenThenNodeThenTheRest) {
    struct Case {
        const char* what;
        int childZ;
        Rgb onTop;
    };
    const Case cases[] = {
        {"child below its parent", -1, kBlue},
        {"child at order 0 over its parent", 0, kRed},
        {"child above its parent", 3, kRed},
    };
    for (const Case& c : cases) {
        scene_ = engine::Scene::create();
        engine::LayerColor* parent = layer(scene_.get(), kBlue, {100, 100, 200, 200});
        layer(parent, kRed, {50, 50, 100, 100}, c.childZ);  // parent space: covers (150..250)
        // The first sample lies where parent and child overlap, the second only in the parent,
        // which proves that the parent was drawn even where the child wins.
        EXPECT_EQ(at(200, 200), c.onTop) << c.what;
        EXPECT_EQ(at(120, 120), kBlue) << c.what;
    }
    // Siblings of equal order: the later one is drawn over the earlier one.
    scene_ = engine::Scene::create();
    layer(scene_.get(), kGreen, {100, 100, 100, 100}, 2);
    layer(scene_.get(), kRed, {150, 150, 100, 100}, 2);
    // Added last but with the lower order, so it must still end up beneath the other two. All
    // three layers cover (175, 175): order decides first, and the order of adding only between
    // equals.
    layer(scene_.get(), kBlue, {150, 150, 100, 100}, 1);
    EXPECT_EQ(at(175, 175), kRed);
}

TEST_F(SceneRender, OpacityIsEachNodesOwn) {
    engine::LayerColor* faded = layer(scene_.get(), kRed, {0, 0, 200, 200});
    faded->setOpacity(128);
    engine::LayerColor* clear = layer(scene_.get(), kBlue, {400, 0, 200, 200});
    clear->setOpacity(0);
    layer(clear, kGreen, {50, 50, 100, 100});  // not faded by its transparent parent
    // The colour's own alpha and the node's opacity multiply: 255 * 128/255 * 128/255 is about 64,
    // the grey expected below.
    auto halfAlpha = engine::LayerColor::create({255, 255, 255, 128}, 100, 100);
    halfAlpha->setPosition(engine::Vec2(0, 600));
    halfAlpha->setOpacity(128);
    scene_->addChild(std::move(halfAlpha));

    // A tolerance of one level leaves room for rounding in the blending.
    EXPECT_TRUE(near(at(100, 100), {128, 0, 0}, 1)) << at(100, 100);
    // This point is in the transparent parent but outside its green child, so nothing may show
    // there.
    EXPECT_EQ(at(410, 10), kBlack);
    EXPECT_EQ(at(500, 100), kGreen);
    EXPECT_TRUE(near(at(50, 650), {64, 64, 64}, 1)) << at(50, 650);
}

TEST_F(SceneRender, AHiddenAncestorHidesTheWholeSubtree) {
    auto group = engine::Node::create();
    engine::Node* g = scene_->add(std::move(group));
    layer(g, kRed, {100, 100, 100, 100});
    g->setVisible(false);
    EXPECT_EQ(at(150, 150), kBlack);
    g->setVisible(true);
    // Showing the group again brings its child back without touching the child, so hiding is
    // decided from the ancestors at draw time.
    EXPECT_EQ(at(150, 150), kRed);
}

TEST_F(SceneRender, OddNodesDoNotSpoilTheRestOfTheFrame) {
    const std::string image = someImage();
    ASSERT_FALSE(image.empty());
    engine::Sprite* flat = scene_->add(engine::Sprite::create(image));
    flat->setPosition(engine::Vec2(384, 512));
    // A scale of zero gives a matrix that cannot be inverted. Cairo answers such a matrix with an
    // error that sticks to the context and silences all later drawing, so these sprites must never
    // reach it in that form.
    flat->setScale(0);
    engine::Sprite* squashed = scene_->add(engine::Sprite::create(image));
    squashed->setPosition(engine::Vec2(384, 512));
    // Flat in one direction only: the width is intact, but the matrix is just as impossible to
    // invert.
    squashed->setScale(1, 0);
    // Parked as far away as the game parks its language popup.
    layer(scene_.get(), kRed, {0, 0, 3072, 1024})->setPosition(engine::Vec2(564654592, 56456456));
    // This one lies just outside the 768 x 1024 frame at an ordinary distance, while the one
    // before is beyond the range of cairo's fixed-point coordinates, where a wrapped value could
    // land back inside the picture.
    layer(scene_.get(), kRed, {0, 0, 3072, 1024})->setPosition(engine::Vec2(2000, 2000));
    // The bytes ff and fe never occur in UTF-8, and the final c3 starts a character that is cut
    // off.
    auto bad = engine::Label::createWithTTF("bad \xff\xfe text \xc3", "fonts/Marker Felt.ttf", 40);
    bad->setPosition(engine::Vec2(384, 900));
    scene_->addChild(std::move(bad));
    // Added last, so it is drawn after all the odd nodes and would be missing if one of them had
    // broken the drawing state.
    layer(scene_.get(), kGreen, {300, 300, 100, 100});

    EXPECT_EQ(at(350, 350), kGreen);
    // The middle point is where both flattened sprites sit; the others would turn red if a distant
    // layer leaked into the frame.
    for (const engine::Vec2 p : {engine::Vec2(50, 50), engine::Vec2(700, 100),
                                 engine::Vec2(384, 512), engine::Vec2(700, 1000)}) {
        EXPECT_EQ(at(p.x, p.y), kBlack) << p.x << ", " << p.y;
    }
}

TEST_F(SceneRender, RotationTurnsClockwise) {
    const std::string image = someImage();
    ASSERT_FALSE(image.empty());
    const engine::PlaceholderLook look = engine::AssetPack::getInstance()->peek(image)->look;
    engine::Sprite* bar = scene_->add(engine::Sprite::create(image));
    bar->setContentSize(engine::Size(200, 40));
    // The anchor is the middle of the left edge, so the bar turns about that end. Unrotated it
    // covers x 384..584 and y 492..532, and the sample at 554 is near its far end, clear of the
    // label.
    bar->setAnchorPoint(engine::Vec2(0, 0.5f));
    bar->setPosition(engine::Vec2(384, 512));
    EXPECT_TRUE(near(at(384 + 170, 512), expectedFill(look))) << at(384 + 170, 512);
    bar->setRotation(90);  // clockwise: the bar now points down the screen
    EXPECT_TRUE(near(at(384, 512 - 170), expectedFill(look))) << at(384, 512 - 170);
    // A counter-clockwise turn would put the bar here. The last check makes sure that nothing
    // remains at the old place.
    EXPECT_EQ(at(384, 512 + 170), kBlack);
    EXPECT_EQ(at(384 + 170, 512), kBlack);
}

TEST_F(SceneRender, RealArtIsDrawnScaledToTheContentSize) {
    const std::string image = someImage();
    ASSERT_FALSE(image.empty());
    TempDir art;
    // Image names may contain folders, which must exist before the file can be written.
    std::filesystem::create_directories(std::filesystem::path(art.file(image)).parent_path());
    render_test::writeSolidPng(art.file(image), 4, 4, {10, 200, 30});
    std::string error;
    ASSERT_TRUE(engine::AssetPack::getInstance()->setOverrideFolder(art.path().string(), &error))
        << error;
    engine::Sprite* s = scene_->add(engine::Sprite::create(image));
    // The 4 x 4 picture has to be stretched to 200 x 200 points, covering x 284..484 and y
    // 412..612. The samples are its centre and two points near opposite corners, and (384, 640)
    // lies just above it.
    s->setContentSize(engine::Size(200, 200));
    s->setPosition(engine::Vec2(384, 512));
    for (const engine::Vec2 p :
         {engine::Vec2(384, 512), engine::Vec2(300, 430), engine::Vec2(470, 600)}) {
        EXPECT_TRUE(near(at(p.x, p.y), {10, 200, 30})) << p.x << ", " << p.y << " " << at(p.x, p.y);
    }
    EXPECT_EQ(at(384, 640), kBlack);
}

TEST_F(SceneRender, RealArtIsDecodedOncePerRunAndAHugeImageNever) {
    const auto names = engine::AssetPack::getInstance()->manifestNames(engine::AssetKind::Image);
    ASSERT_GE(names.size(), 2u);
    const std::string small = *names.begin();
    const std::string huge = *std::next(names.begin());
    TempDir art;
    for (const std::string& image : {small, huge}) {
        std::filesystem::create_directories(std::filesystem::path(art.file(image)).parent_path());
    }
    render_test::writeSolidPng(art.file(small), 4, 4, {10, 200, 30});
    // A few hundred bytes that claim 23000 x 23000 pixels (2 GB decoded).
    render_test::writePngHeader(art.file(huge), 23000, 23000);
    std::string error;
    ASSERT_TRUE(engine::AssetPack::getInstance()->setOverrideFolder(art.path().string(), &error))
        << error;
    // The oversized file is expected to fall back to the placeholder, so its look is needed for
    // the comparison.
    const engine::PlaceholderLook hugeLook = engine::AssetPack::getInstance()->peek(huge)->look;
    engine::Sprite* a = scene_->add(engine::Sprite::create(small));
    a->setContentSize(engine::Size(200, 200));
    a->setPosition(engine::Vec2(200, 512));
    engine::Sprite* b = scene_->add(engine::Sprite::create(huge));
    b->setContentSize(engine::Size(200, 200));
    b->setPosition(engine::Vec2(560, 512));
    // The cache is shared by the whole process and earlier tests may have used it, so only the
    // difference from this count means anything.
    const uint64_t before = player::ArtCache::instance().decodes();
    for (int shot = 0; shot < 3; ++shot) {
        // Each shot is a new renderer, as the runner makes one per shot.
        std::unique_ptr<player::Renderer> r = player::Renderer::create(kScale, &error);
        ASSERT_NE(r, nullptr) << error;
        r->draw({scene_.get(), bannerScale_});
        EXPECT_TRUE(near(pixelAtPoint(r->surface(), 200, 512, kScale), {10, 200, 30}));
        // The point is 20 points in from the lower left corner of the square, which spans x
        // 460..660 and y 412..612, so neither the placeholder's edge nor its label is hit.
        EXPECT_TRUE(near(pixelAtPoint(r->surface(), 480, 432, kScale), expectedFill(hugeLook)));
    }
    // Three shots with three renderers cost a single decode, that of the small file. The huge one
    // must be turned down without being decoded at all.
    EXPECT_EQ(player::ArtCache::instance().decodes() - before, 1u);
    // The decoded small picture needs only 4 * 4 * 4 = 64 bytes, so a megabyte is exceeded only if
    // the huge one was kept.
    EXPECT_LT(player::ArtCache::instance().bytes(), size_t{1} << 20);
    // A file changed on disk is decoded again.
    render_test::writeSolidPng(art.file(small), 8, 8, {200, 10, 30});
    renderer_->draw({scene_.get(), bannerScale_});
    // The same renderer notices the new content, so a path alone is not enough to identify a
    // cached picture.
    EXPECT_EQ(player::ArtCache::instance().decodes() - before, 2u);
}

TEST_F(SceneRender, AnImageThePackDoesNotKnowDrawsNothing) {
    engine::Sprite* s = scene_->add(engine::Sprite::create("no such image.png"));
    // The size is set by hand so that a placeholder, if one were drawn, would cover the sampled
    // point.
    s->setContentSize(engine::Size(200, 200));
    s->setPosition(engine::Vec2(384, 512));
    EXPECT_EQ(at(384, 512), kBlack);
}

// Counts pixels of a box in engine points whose colour is near `c`.
int countNear(cairo_surface_t* s, engine::Rect box, Rgb c, double scale, int tolerance) {
    int n = 0;
    // The step of 1 / scale points moves by exactly one pixel, so each pixel of the box is counted
    // once: at scale 0.5 a box of 400 x 100 points gives 200 x 50 samples.
    for (double y = box.minY(); y < box.maxY(); y += 1 / scale) {
        for (double x = box.minX(); x < box.maxX(); x += 1 / scale) {
            n += near(pixelAtPoint(s, x, y, scale), c, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// The file of a bold DejaVu Serif face, "" when fontconfig finds none.
std::string serifFontFile() {
    FILE* match = popen("fc-match -f '%{file}' 'DejaVu Serif:style=Bold'", "r");
    if (match == nullptr) {
        // Callers assert that the name is not empty, so a machine without the tool gets a clear
        // failure and not a misleading picture comparison.
        return "";
    }
    char file[4096] = {};
    const size_t n = fread(file, 1, sizeof file - 1, match);
    pclose(match);
    // The length comes from fread, and the format string adds no newline, so the result can be
    // used as a path unchanged.
    return std::string(file, n);
}

class LabelRender : public SceneRender {
protected:
    // Centred on the label's position (384, 512), with room on all sides for the text.
    static constexpr engine::Rect kBox{184, 462, 400, 100};

    // The frame of a green "Hello" label in `font`.
    std::string draw(const std::string& font) {
        // Starts from an empty scene each time, so two frames can differ only through the font.
        scene_ = engine::Scene::create();
        auto l = engine::Label::createWithTTF("Hello", font, 60);
        l->setColor({0, 255, 0});
        l->setPosition(engine::Vec2(384, 512));
        scene_->addChild(std::move(l));
        renderer_->draw({scene_.get(), bannerScale_});
        const unsigned char* data = cairo_image_surface_get_data(renderer_->surface());
        // The length is passed explicitly because pixel data contains zero bytes, at which a plain
        // C string would end.
        return std::string(
            reinterpret_cast<const char*>(data),
            cairo_image_surface_get_stride(renderer_->surface()) * renderer_->height());
    }
};

TEST_F(LabelRender, LabelsWriteTheirTextInTheirColourAndFont) {
    // Drawn before any real-art folder is set; it is the reference for the built-in face in the
    // comparisons below.
    const std::string fallback = draw("fonts/Marker Felt.ttf");
    // Smoothed glyph edges are blends of green and black and mostly miss the tolerance of 30, so
    // the count rests on solid strokes.
    EXPECT_GT(countNear(renderer_->surface(), kBox, kGreen, kScale, 30), 40);
    EXPECT_EQ(countNear(renderer_->surface(), kBox, kRed, kScale, 100), 0);

    // With the font file in the real-art folder the label uses it (here a serif face).
    const std::string serif = serifFontFile();
    ASSERT_FALSE(serif.empty()) << "fc-match found no DejaVu Serif (package fonts-dejavu)";
    TempDir art;
    std::filesystem::create_directories(art.path() / "fonts");
    // The serif face is stored under the very name that the label asks for, so the label's own
    // request is unchanged between the two frames.
    std::filesystem::copy_file(serif, art.file("fonts/Marker Felt.ttf"));
    std::string error;
    ASSERT_TRUE(engine::AssetPack::getInstance()->setOverrideFolder(art.path().string(), &error))
        << error;
    const std::string real = draw("fonts/Marker Felt.ttf");
    EXPECT_GT(countNear(renderer_->surface(), kBox, kGreen, kScale, 30), 40);
    EXPECT_NE(real, fallback);
    // A font file that is not a font falls back without harm.
    {
        // The inner block closes the stream, so the text is on disk before the font is loaded.
        std::ofstream junk(art.file("fonts/junk.ttf"));
        junk << "not a font";
    }
    EXPECT_EQ(draw("fonts/junk.ttf"), fallback);
}

// The real-art folder refuses files that lead outside it, fonts as much as images: a link to a
// font elsewhere leaves the label in the fallback face.
TEST_F(LabelRender, AFontLinkedFromOutsideTheRealArtFolderIsNotUsed) {
    const std::string fallback = draw("fonts/Marker Felt.ttf");
    const std::string serif = serifFontFile();
    ASSERT_FALSE(serif.empty()) << "fc-match found no DejaVu Serif (package fonts-dejavu)";
    TempDir elsewhere;
    std::filesystem::copy_file(serif, elsewhere.file("serif.ttf"));
    TempDir art;
    std::filesystem::create_directories(art.path() / "fonts");
    // The link has the name the label asks for and its target is a valid font, so only its
    // location can be the reason for refusing it.
    std::filesystem::create_symlink(elsewhere.file("serif.ttf"), art.file("fonts/Marker Felt.ttf"));
    std::filesystem::copy_file(serif, art.file("fonts/inside.ttf"));
    std::string error;
    ASSERT_TRUE(engine::AssetPack::getInstance()->setOverrideFolder(art.path().string(), &error))
        << error;
    // Comparing inside EXPECT_TRUE keeps the raw bytes of two whole frames out of a failure
    // message.
    EXPECT_TRUE(draw("fonts/Marker Felt.ttf") == fallback) << "the linked face was drawn";
    // The same face from inside the folder is used, so the picture above is the refusal's.
    EXPECT_TRUE(draw("fonts/inside.ttf") != fallback) << "the face inside was not drawn";
}

TEST_F(SceneRender, TheBannerStripShowsUnderASqueezedScreen) {
    bannerScale_ = 0.9;  // the host's banner takes the bottom 10 % (102.4 points)
    const Rgb strip = at(384, 20);
    // The strip is a fairly light neutral grey: all three channels are equal and above 100.
    EXPECT_TRUE(strip.r > 100 && strip.r == strip.g && strip.g == strip.b) << strip;
    // At height 95 the sample is still below the strip's top edge at 102.4, and it is near the
    // left side, so the strip spans the width in one colour. Height 110 is already above it.
    EXPECT_EQ(at(5, 95), strip);
    EXPECT_EQ(at(384, 110), kBlack);
    bannerScale_ = 1;
    // At scale 1 the screen fills the frame and no strip is drawn.
    EXPECT_EQ(at(384, 20), kBlack);
}

}  // namespace
