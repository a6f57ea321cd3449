// Node transforms, bounding boxes and point conversion.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// Compares the lower left corner and the size. The tolerance absorbs float rounding from rotation
// and scaling.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3);
    EXPECT_NEAR(r.minY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

// Rotation is in degrees, clockwise when positive, and box is the expected result in the parent's
// space.
struct BoxCase {
    const char* name;
    Size content;
    Vec2 anchor;
    Vec2 position;
    float scaleX, scaleY, rotation;
    Rect box;
};

// An anchored node (sprite-like) of every shape the game uses.
const BoxCase kBoxCases[] = {
    {"centred", {100, 50}, {0.5f, 0.5f}, {200, 300}, 1, 1, 0, {150, 275, 100, 50}},
    {"scale_zero_is_empty_at_position",
     {100, 50},
     {0.5f, 0.5f},
     {200, 300},
     0,
     0,
     0,
     {200, 300, 0, 0}},
    {"rotated_90_clockwise", {100, 50}, {0.5f, 0.5f}, {200, 300}, 1, 1, 90, {175, 250, 50, 100}},
    {"rotated_180", {100, 50}, {0.5f, 0.5f}, {200, 300}, 1, 1, 180, {150, 275, 100, 50}},
    {"rotated_90_about_corner", {100, 50}, {0, 0}, {200, 300}, 1, 1, 90, {200, 200, 50, 100}},
    {"rotated_minus_90_about_corner",
     {100, 50},
     {0, 0},
     {200, 300},
     1,
     1,
     -90,
     {150, 300, 50, 100}},
    {"bottom_anchor", {100, 200}, {0.5f, 0}, {252, 108}, 1, 1, 0, {202, 108, 100, 200}},
    {"scaled_from_corner", {100, 50}, {0, 0}, {200, 300}, 2, 3, 0, {200, 300, 200, 150}},
    {"mirrored", {100, 50}, {0, 0}, {200, 300}, -1, 1, 0, {100, 300, 100, 50}},
};

class BoundingBox : public EngineTest, public ::testing::WithParamInterface<BoxCase> {};

// The box is the smallest upright rectangle around the transformed content. For the corner case
// turned by 90 degrees, the 100 wide side points down from (200, 300), so y runs from 200 to 300
// and x from 200 to 250. In the mirrored case x runs from 200 back to 100, and the box still has a
// positive width.
TEST_P(BoundingBox, MatchesContentRectMappedToParent) {
    const BoxCase& c = GetParam();
    auto n = engine::Node::create();
    n->setContentSize(c.content);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    const Rect box = n->getBoundingBox();
    expectRect(box, c.box.minX(), c.box.minY(), c.box.size.width, c.box.size.height);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BoundingBox, ::testing::ValuesIn(kBoxCases),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// The node keeps its default anchor in the centre, so its box starts at 50 - 5 = 45.
TEST_F(EngineTest, HiddenNodeKeepsItsBox) {
    auto n = engine::Node::create();
    n->setContentSize({10, 10});
    n->setPosition(50, 50);
    n->setVisible(false);
    expectRect(n->getBoundingBox(), 45, 45, 10, 10);
}

// A layer's position places its unscaled lower left corner, and the anchor serves only as the
// pivot for scaling. At 0.9 the height is 921.6, so with the pivot on the top edge the bottom
// rises by 102.4.
TEST_F(EngineTest, LayerScaledAboutTopEdgeKeepsTopEdge) {
    auto layer = engine::Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(768, 1024));
    EXPECT_TRUE(layer->ignoresAnchorPointForPosition());
    layer->setAnchorPoint({0.5f, 1});
    layer->setPosition(0, 0);
    expectRect(layer->getBoundingBox(), 0, 0, 768, 1024);
    layer->setScaleY(0.9f);
    expectRect(layer->getBoundingBox(), 0, 102.4f, 768, 921.6f);
    // A point at the top of the layer stays at the top of the screen.
    const Vec2 top = layer->getNodeToParentTransform().apply({100, 1024});
    EXPECT_NEAR(top.y, 1024, 1e-3);
}

// Relies on the layer's default anchor in the centre: half of 768 is 384, which leaves 192 on each
// side, and half of 1024 leaves 256 above and below.
TEST_F(EngineTest, LayerScaledAboutCentre) {
    auto layer = engine::Layer::create();
    layer->setScale(0.5f);
    expectRect(layer->getBoundingBox(), 192, 256, 384, 512);
}

TEST_F(EngineTest, NestedConvertToNodeSpaceRoundTrips) {
    auto scene = engine::Scene::create();
    engine::Layer* layer = scene->add(engine::Layer::create());
    layer->setAnchorPoint({0.5f, 1});
    layer->setScaleY(0.5f);  // (x, y) -> (x, 512 + y / 2)
    engine::Node* inner = layer->add(engine::Node::create());
    inner->setContentSize({100, 100});
    inner->setPosition(100, 200);
    inner->setScale(2);  // (x, y) -> (2x, 2y + 100)
    engine::Node* leaf = inner->add(engine::Node::create());
    leaf->setContentSize({20, 20});
    leaf->setPosition(30, 40);
    leaf->setRotation(90);  // (x, y) -> (30 + (y - 10), 40 - (x - 10))

    // Going inwards undoes the outer transform first: y 612 becomes (612 - 512) * 2 = 200 in the
    // layer, then (200 - 100) / 2 = 50 in the inner node, while x 200 is halved to 100.
    const Vec2 p = inner->convertToNodeSpace({200, 612});
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
    const Vec2 w = inner->convertToWorldSpace({100, 50});
    EXPECT_NEAR(w.x, 200, 1e-3);
    EXPECT_NEAR(w.y, 612, 1e-3);

    // leaf (0, 0) -> inner (20, 50) -> layer (40, 200) -> world (40, 612)
    const Vec2 corner = leaf->convertToWorldSpace({0, 0});
    EXPECT_NEAR(corner.x, 40, 1e-3);
    EXPECT_NEAR(corner.y, 612, 1e-3);
    const Vec2 back = leaf->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

// A scale of zero has no inverse, so there is no true answer here. The converted point only has to
// fall outside the content, so that a hit test on a collapsed node fails.
TEST_F(EngineTest, CollapsedNodeContainsNoPoint) {
    auto n = engine::Node::create();
    n->setContentSize({100, 100});
    n->setScale(0);
    const Vec2 p = n->convertToNodeSpace({0, 0});
    EXPECT_FALSE(Rect(0, 0, 100, 100).containsPoint(p));
}

// The argument of concat is applied first: (1, 1) is scaled to (2, 3), then moved to (12, 23). The
// other order would give (22, 63). The inverse takes the move off before the scale.
TEST(AffineTransform, ConcatAppliesInnerFirstAndInverseUndoes) {
    engine::AffineTransform scale{2, 0, 0, 3, 0, 0};
    engine::AffineTransform move{1, 0, 0, 1, 10, 20};
    const Vec2 p = move.concat(scale).apply({1, 1});
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    const Vec2 q = move.concat(scale).inverted().apply(p);
    EXPECT_FLOAT_EQ(q.x, 1);
    EXPECT_FLOAT_EQ(q.y, 1);
}

// Edges belong to the rectangle, so two that share just the corner (10, 10) intersect, while a gap
// of 0.5 separates them.
TEST(RectTest, BordersCountForContainsAndIntersects) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_TRUE(r.containsPoint({0, 5}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
}

}  // namespace
}  // namespace enginetest
