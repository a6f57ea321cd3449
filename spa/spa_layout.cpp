/*
 * Two compile-time tables describe where the spa's sprites and particle systems start and how they
 * look before play begins. Small helpers fill in the settings that tools, probes, face layers,
 * drops and buttons share, so a table entry states just what differs. The scene walks the first
 * table and its tool panel walks the second, creating nodes in table order. Positions are design
 * points and scales are multiplied by the design factors at creation, so the numbers here are
 * independent of the window size.
 */
#include "spa/spa_layout.h"

#include <array>

#include "spa/spa_stages.h"

namespace {

using N = SpaNode;
using S = StartState;
using engine::Vec2;
using spa::kParking;
using spa::kSteamZ;
using spa::kToolZ;

constexpr const char* kProbeStar = "1471709227_Star Red.png";
constexpr const char* kPimple = "Pimple-Dots'.png";
constexpr const char* kDrop = "Water_Drop.png";
constexpr const char* kShower = "Shower-use.png";
constexpr const char* kSpray = "shower_particle.plist";
constexpr const char* kTowel = "Towel-use.png";
constexpr const char* kCucumber = "Right Cuce Use.png";
// The three shower probes wait far below the face. wash() moves the probe onto the held shower
// before it tests any contact, so this point never decides what gets washed.
constexpr Vec2 kShowerProbeStart{414.949f, -2000};
// The node's position lies four fifths of the way up the image. As a held shower is set to the
// touch point, most of its picture, and of its bounding box, hangs below the finger.
constexpr Vec2 kShowerAnchor{0.5f, 0.8f};
constexpr Vec2 kFaceLayerAt{383.001f, 578.89f};

// Parked until bringIn() or bringInCucumber() flies it to its stage's rest point. kToolZ (500)
// keeps it above the panel container at 100, so a tool is not covered by the buttons it passes.
constexpr SpaNodeRow tool(N node, const char* image) {
    return {.node = node, .file = image, .position = kParking, .z = kToolZ};
}

// Hiding affects drawing alone: touching() compares bounding boxes without looking at visibility,
// so a hidden probe still registers contact. Its scale therefore sets the size of the contact
// area, not just a look.
constexpr SpaNodeRow hiddenProbe(N node, const char* image, Vec2 at, float scale) {
    return {.node = node,
            .file = image,
            .position = at,
            .scale = scale,
            .z = kToolZ,
            .start = S::Hidden};
}

// Starts at opacity 0 and keeps z 0, below the tools. coat() adds 2 on each contact move and jumps
// to 255 once past 239, so a fresh layer needs 120 such moves (120 x 2 = 240).
constexpr SpaNodeRow faceLayer(N node, const char* image) {
    return {.node = node, .file = image, .position = kFaceLayerAt, .start = S::Transparent};
}

constexpr SpaNodeRow pimple(N node, Vec2 at) {
    return {.node = node, .file = kPimple, .position = at};
}

// Scale 0 is what the towel stages count as dry. Washing and steaming grow the drops to
// dropFullScale(), and wipe() ends its stage when all ten are back at 0.
constexpr SpaNodeRow drop(N node, Vec2 at) {
    return {.node = node, .file = kDrop, .position = at, .start = S::ScaleZero};
}

// The particles flag makes addRow() load the file as a particle definition instead of an image;
// without it the plist name would go to Sprite::create().
constexpr SpaNodeRow spray(N node) {
    return {.node = node, .file = kSpray, .position = kParking, .z = kToolZ, .particles = true};
}

constexpr SpaNodeRow shower(N node) {
    return {
        .node = node, .file = kShower, .position = kParking, .anchor = kShowerAnchor, .z = kToolZ};
}

// Unlike the other probes this one stays shown. Its row stands before its mask's row at the same
// z, so keep that order if the mask is to be drawn over it.
constexpr SpaNodeRow maskProbe(N node) {
    return {.node = node, .file = kPimple, .position = kParking, .scale = 0.8f, .z = kToolZ};
}

// Rows with equal z are drawn in the order they are added, so moving a row changes what covers
// what. Here foam and masks follow the drops, and each shower follows its spray.
constexpr auto kSceneRows = std::to_array<SpaNodeRow>({
    {.node = N::Background, .file = "spa_I Pad Size.png", .position = {384, 512}},
    {.node = N::Character, .file = "spa_character.png", .position = {381.004f, 474.062f}},
    {.node = N::ClosedEyes,
     .file = "Close-eyes.png",
     .position = {375.014f, 621.82f},
     .start = S::Hidden},
    {.node = N::HeadTowel, .file = "Towel.png", .position = {369.024f, 819.495f}},
    {.node = N::Hair1, .file = "Hair-1_Left-Eye-Brow'.png", .position = {302.134f, 688.71f}},
    {.node = N::Hair2, .file = "hair-3_Left-Eye-Brow.png", .position = {246.226f, 698.693f}},
    {.node = N::Hair3,
     .file = "Hair-3_Right-Eye-Brow.png",
     .position = {501.806f, 699.692f},
     .rotation = 180},
    {.node = N::Hair4, .file = "Hair-1_Right-Wyw-Brow.png", .position = {445.898f, 699.554f}},
    pimple(N::Pimple1, {253.214f, 550.715f}),
    pimple(N::Pimple2, {296.144f, 440.831f}),
    pimple(N::Pimple3, {496.814f, 550.729f}),
    pimple(N::Pimple4, {436.913f, 445.905f}),
    pimple(N::Pimple5, {392.985f, 590.674f}),
    pimple(N::Pimple6, {407.96f, 740.415f}),
    // The dirt layer is built at scale 0: the face shows no dirt, and the first wash hides it in
    // the move that takes the foam off. Real art keeps its place in the draw order.
    {.node = N::Dirt,
     .file = "Dirty_Mask.png",
     .position = {376.013f, 581.885f},
     .start = S::ScaleZero},
    {.node = N::Blackheads, .file = "Blackheads-use-1.png", .position = {377.011f, 533.964f}},
    {.node = N::PanelBar, .file = "Penal.png", .position = {384, 89.694f}},
    drop(N::Drop1, {318.108f, 708.513f}),
    drop(N::Drop2, {384, 705.518f}),
    drop(N::Drop3, {454.883f, 714.503f}),
    drop(N::Drop4, {505.8f, 504.848f}),
    drop(N::Drop5, {463.868f, 436.959f}),
    drop(N::Drop6, {330.088f, 409.005f}),
    drop(N::Drop7, {270.187f, 464.913f}),
    drop(N::Drop8, {299.139f, 532.802f}),
    drop(N::Drop9, {381.004f, 530.805f}),
    drop(N::Drop10, {377.011f, 626.647f}),
    faceLayer(N::SoapFoam, "Soap_Mask.png"),
    {.node = N::SoapProbe, .file = kProbeStar, .position = kParking, .start = S::Hidden},
    {.node = N::Soap, .file = "Soap-use.png", .position = kParking},
    hiddenProbe(N::Shower1Probe, kProbeStar, kShowerProbeStart, 0.6f),
    spray(N::Spray1),
    shower(N::Shower1),
    tool(N::Towel1, kTowel),
    tool(N::Strip, "Blackheads-use-2.png"),
    hiddenProbe(N::RemoverProbe, kPimple, kParking, 1),
    tool(N::Remover, "Pimple Remover_Use.png"),
    hiddenProbe(N::TweezersProbe, kPimple, kParking, 0.8f),
    tool(N::Tweezers, "Twizzer_use 1.png"),
    faceLayer(N::Mask1Layer, "Mask-1.png"),
    maskProbe(N::Mask1Probe),
    tool(N::Mask1, "Mask-1-use.png"),
    hiddenProbe(N::Shower2Probe, kProbeStar, kShowerProbeStart, 0.6f),
    spray(N::Spray2),
    shower(N::Shower2),
    tool(N::Towel2, kTowel),
    faceLayer(N::Mask2Layer, "Mask-2.png"),
    maskProbe(N::Mask2Probe),
    tool(N::Mask2, "Mask-2-use.png"),
    hiddenProbe(N::Shower3Probe, kProbeStar, kShowerProbeStart, 0.6f),
    spray(N::Spray3),
    shower(N::Shower3),
    tool(N::Towel3, kTowel),
    hiddenProbe(N::EyeCucumber1, kCucumber, {279.172f, 616.828f}, 1),
    hiddenProbe(N::EyeCucumber2, kCucumber, {474.85f, 616.828f}, 1),
    tool(N::Cucumber1, kCucumber),
    tool(N::Cucumber2, kCucumber),
    tool(N::Steamer, "Stemer.png"),
    // 200 below the steamer
    {.node = N::Steam,
     .file = "steam.plist",
     .position = {kParking.x, kParking.y - 200},
     .z = kSteamZ,
     .particles = true},
    tool(N::Towel4, kTowel),
});

constexpr SpaNodeRow button(N node, const char* image, Vec2 at) {
    return {.node = node, .file = image, .position = at};
}

// The x values run over several pages of 768, and the panel is scrolled one page at a time. After
// one scroll the strip button at 913 appears at 913 - 768 = 145; the first Mask-1 button at 1681
// gets there after two. A button moved here must still fit its page. The plate precedes the slices
// that lie on it.
constexpr auto kPanelRows = std::to_array<SpaNodeRow>({
    button(N::SoapButton1, "Soap-button-1.png", {140.4f, 150.599f}),
    button(N::SoapButton2, "Soap-button-2.png", {140.4f, 95.599f}),
    button(N::Shower1Button, "Shower-Button.png", {415.949f, 130}),
    button(N::Towel1Button, "Towel-button.png", {665.537f, 130}),
    button(N::StripButton, "Blackheads-button.png", {913, 130.549f}),
    button(N::RemoverButton, "Pimple Remover Penal.png", {1183, 130}),
    button(N::TweezersButton, "Twizzer.png", {1433, 130}),
    button(N::Mask1Button1, "Mask-1-button1.png", {1681, 160}),
    button(N::Mask1Button2, "Mask-1-button2.png", {1696, 100}),
    button(N::Shower2Button, "Shower-Button.png", {1951, 130}),
    button(N::Towel2Button, "Towel-button.png", {2201, 130}),
    button(N::Mask2Button1, "Mask-2-button1.png", {2449, 160}),
    button(N::Mask2Button2, "Mask-2-button2.png", {2464, 100}),
    button(N::Shower3Button, "Shower-Button.png", {2719, 130}),
    button(N::Towel3Button, "Towel-button.png", {2969, 130}),
    button(N::Plate, "Plate.png", {3222, 130.417f}),
    button(N::PlateCucumber1, "Cuce 1 Plate.png", {3182, 140.417f}),
    button(N::PlateCucumber2, "Cuce 2 Plate -.png", {3257, 140.417f}),
    button(N::SteamerButton, "Stemer-button.png", {3472, 150}),
    button(N::Towel4Button, "Towel-button.png", {3737, 130}),
});

// Adding a SpaNode without a row stops the build here: today 60 scene rows and 20 panel rows make
// up the 80 names. The scene looks nodes up by name and uses them without a null check, so a name
// with no row would fail at run time.
static_assert(kSceneRows.size() + kPanelRows.size() == kSpaNodeCount,
              "every spa node has one layout row");

}  // namespace

// The span points into a constant with static storage, so callers may keep it for the whole run.
std::span<const SpaNodeRow> spaSceneRows() {
    return kSceneRows;
}

std::span<const SpaNodeRow> spaToolPanelRows() {
    return kPanelRows;
}
