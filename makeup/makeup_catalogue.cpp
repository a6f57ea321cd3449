/*
 * Constant data for the makeup scene, held in two kinds of table. Tables indexed by Category are
 * read by position, so their rows must stay in enum order; the order lists name categories in the
 * sequence in which the scene walks them. Everything is constexpr, which lets the check at the end
 * run while compiling, and the header's extern declarations give the tables the external linkage
 * other files need. Coordinates are unscaled design points, which the users of the tables multiply
 * by the design factors.
 */
#include "makeup/makeup_catalogue.h"

#include "app/game_state.h"

namespace makeup {

using C = Category;

// The image names are spelled irregularly and must match the asset pack letter for letter, because
// a name the pack lacks yields a 0 x 0 sprite that draws nothing. Item 3 of the lips, for example,
// is "Lip 3_Penal.png" in the panel but "Lips-3_Use.png" on the face. wornAtStart may lie in the
// locked range: hair and earring start with item 10.
constexpr std::array<CategoryRow, kCategoryCount> kCatalogue{{
    {.category = C::Lens,
     .buttonImage = "Lence-Tool.png",
     .panelPattern = "Lence %d_Penal.png",
     .panelScale = 1,
     .usePattern = "Lence %d_Use.png",
     .wornAtStart = 1,
     .usePosition = {363.034f, 665.747f},
     .savedKey = "makeuplens",
     .unlockFlag = &gs::get_free_lens_video,
     .openSound = "tap_sound.mp3"},
    {.category = C::Hair,
     .buttonImage = "Comb-Tool.png",
     .panelPattern = "Hair %d_Penal.png",
     .panelScale = 0.6f,
     .usePattern = "makeupHair %d_Use.png",
     .wornAtStart = 10,
     .usePosition = {365.031f, 566.910f},
     .savedKey = "makeuphair",
     .unlockFlag = &gs::get_free_makeuphair_video,
     .openSound = "tap_sound.mp3"},
    {.category = C::EyeLash,
     .buttonImage = "Eye-Lash-Tool.png",
     .panelPattern = "Eye Lash %d_Penal.png",
     .panelScale = 0.8f,
     .usePattern = "Eye Lash %d_Use.png",
     .wornAtStart = 1,
     .usePosition = {363.034f, 679.725f},
     .savedKey = "makeuplash",
     .unlockFlag = &gs::get_free_lash_video,
     .openSound = "tap_sound.mp3"},
    {.category = C::EyeShadow,
     .buttonImage = "Eye-Shadow-Tool.png",
     .panelPattern = "Eye Shadow %d_Penal.png",
     .panelScale = 0.7f,
     .usePattern = "Eye-Shadow-%d_Use.png",
     .wornAtStart = 1,
     .usePosition = {370.023f, 674.733f},
     .savedKey = "makeupshadow",
     .unlockFlag = &gs::get_free_shadow_video,
     .openSound = "tap_sound.mp3"},
    {.category = C::Lips,
     .buttonImage = "Lipstick-tool.png",
     .panelPattern = "Lip %d_Penal.png",
     .panelScale = 1,
     .usePattern = "Lips-%d_Use.png",
     .wornAtStart = 1,
     .usePosition = {364.032f, 511.002f},
     .savedKey = "makeuplips",
     .unlockFlag = &gs::get_free_lips_video,
     .openSound = "tap_sound.mp3"},
    {.category = C::Blusher,
     .buttonImage = "Blusher-Tool-Penal.png",
     .panelPattern = "Blusher %d_Penal.png",
     .panelScale = 1,
     .usePattern = "Blusher %d_Use.png",
     .wornAtStart = 1,
     .usePosition = {366.027f, 566.910f},
     .savedKey = "makeupblush",
     .unlockFlag = &gs::get_free_blush_video,
     .openSound = "tap_sound.mp3"},
    {.category = C::Eyebrow,
     .buttonImage = "Eye-Brow-Tool.png",
     .panelPattern = "Eye Brow %d_Penal.png",
     .panelScale = 1,
     .usePattern = "Eye-Brow-%d_Use.png",
     .wornAtStart = 1,
     .usePosition = {363.036f, 734.634f},
     .savedKey = "makeupeyebrow",
     .unlockFlag = &gs::get_free_eyebrow_video,
     .openSound = "click.mp3"},
    {.category = C::Earring,
     .buttonImage = "Earing-Tool-Penal.png",
     .panelPattern = "Earing %d_Penal.png",
     .panelScale = 1,
     .usePattern = "Earing %d_Use.png",
     .wornAtStart = 10,
     .usePosition = {372.019f, 537.957f},
     .savedKey = "makeupearing",
     .unlockFlag = &gs::get_free_makeupearing_video,
     .openSound = "click.mp3"},
    {.category = C::Necklace,
     .buttonImage = "Neckless-Tool.png",
     .panelPattern = "Neckless %d_Penal.png",
     .panelScale = 0.5f,
     .usePattern = "Neckless %d_Use.png",
     .wornAtStart = 3,
     .usePosition = {383.001f, 262.410f},
     .savedKey = "makeupneckless",
     .unlockFlag = &gs::get_free_makeupneckless_video,
     .openSound = "tap_sound.mp3"},
}};

// The final scale equals the catalogue's panelScale in seven rows, but eyebrow and earring have
// 0.7 against a panelScale of 1, so neither table can be derived from the other.
constexpr std::array<PulseRow, kCategoryCount> kPulses{{
    {.category = C::Lens, .pulse = {.first = 0.8f, .final = 1.0f}},
    {.category = C::Hair, .pulse = {.first = 0.5f, .final = 0.6f}},
    {.category = C::EyeLash, .pulse = {.first = 0.5f, .final = 0.8f}},
    {.category = C::EyeShadow, .pulse = {.first = 0.5f, .final = 0.7f}},
    {.category = C::Lips, .pulse = {.first = 0.5f, .final = 1.0f}},
    {.category = C::Blusher, .pulse = {.first = 0.5f, .final = 1.0f}},
    {.category = C::Eyebrow, .pulse = {.first = 0.5f, .final = 0.7f}},
    {.category = C::Earring, .pulse = {.first = 0.5f, .final = 0.7f}},
    {.category = C::Necklace, .pulse = {.first = 0.3f, .final = 0.5f}},
}};

namespace {

// Items 9 and 10 share y 580, so they wait on the same point until a slide separates them.
constexpr std::array<float, kItemCount> kLensHairStartY{770, 605, 580, 480, 380,
                                                        280, 780, 680, 580, 580};
// Differs from the lens and hair column only in item 10, which waits at 480.
constexpr std::array<float, kItemCount> kEyeLashStartY{770, 605, 580, 480, 380,
                                                       280, 780, 680, 580, 480};
constexpr std::array<float, kItemCount> kLipsStartY{780, 680, 580, 480, 380,
                                                    280, 780, 680, 580, 580};
// The regular column: items 1 to 6 step down by 100 from 780 to 280, then items 7 to 10 start
// again at 780 and end at 480.
constexpr std::array<float, kItemCount> kOtherStartY{780, 680, 580, 480, 380,
                                                     280, 780, 680, 580, 480};

}  // namespace

// These rows carry no category, so the compile-time check below cannot notice a wrong order; a
// change to the enum has to be repeated here by hand.
constexpr std::array<std::array<float, kItemCount>, kCategoryCount> kParkedItemY{{
    kLensHairStartY,  // lens
    kLensHairStartY,  // hair
    kEyeLashStartY,   // eye lash
    kOtherStartY,     // eye shadow
    kLipsStartY,      // lips
    kOtherStartY,     // blusher
    kOtherStartY,     // eyebrow
    kOtherStartY,     // earring
    kOtherStartY,     // necklace
}};

// Marker k waits at the height of item k + 5 in the lens, hair and lips columns. In the other
// columns item 10 waits at 480 while marker 5 waits at 580; paging forward sends both to the same
// slot.
constexpr std::array<float, kMarkerCount> kParkedMarkerY{280, 780, 680, 580, 580};

// Each of these four lists must name every category exactly once, and nothing checks it.
constexpr std::array<Category, kCategoryCount> kUseSpriteOrder{
    C::Eyebrow, C::Lens, C::EyeShadow, C::EyeLash, C::Necklace,
    C::Earring, C::Hair, C::Lips,      C::Blusher,
};
// Follows the button rows: lens, eye lash and eye shadow, then hair, lips and blusher, then
// eyebrow, earring and necklace.
constexpr std::array<Category, kCategoryCount> kCategoryButtonOrder{
    C::Lens,    C::EyeLash, C::EyeShadow, C::Hair,     C::Lips,
    C::Blusher, C::Eyebrow, C::Earring,   C::Necklace,
};
// Catalogue order with eyebrow moved to the end. A category left out here would get no lock
// markers when the panel items are built.
constexpr std::array<Category, kCategoryCount> kLockMarkerOrder{
    C::Lens,    C::Hair,    C::EyeLash,  C::EyeShadow, C::Lips,
    C::Blusher, C::Earring, C::Necklace, C::Eyebrow,
};
constexpr std::array<Category, kCategoryCount> kLockOpenOrder{
    C::Lens, C::EyeLash, C::Eyebrow, C::EyeShadow, C::Hair,
    C::Lips, C::Blusher, C::Earring, C::Necklace,
};

// Only the row 1 buttons start at their own spread-out places; rows 2 and 3 start at x 1500 or
// beyond, five of them on the same point. Like the parked heights, these entries depend on
// position alone.
constexpr std::array<engine::Vec2, kCategoryCount> kCategoryButtonStart{{
    {150, 101.674f},       // lens, row 1
    {1650, 200},           // hair, row 2
    {381.004f, 132.623f},  // eye lash, row 1
    {624.604f, 126.633f},  // eye shadow, row 1
    {1500, 150},           // lips, row 2
    {1500, 150},           // blusher, row 2
    {1500, 150},           // eyebrow, row 3
    {1500, 150},           // earring, row 3
    {1500, 150},           // necklace, row 3
}};

static_assert(
    [] {
        for (int i = 0; i < kCategoryCount; ++i) {
            // row() indexes by category without searching, so a swapped pair would silently hand
            // out the wrong images and keys. With lens and hair exchanged, i = 0 finds index 1 and
            // the build stops. A forgotten last row is caught too: it would be zero-filled, which
            // reads as Lens, index 0 instead of 8.
            if (index(kCatalogue[static_cast<size_t>(i)].category) != i ||
                index(kPulses[static_cast<size_t>(i)].category) != i) {
                return false;
            }
        }
        return true;
    }(),
    "catalogue and pulse rows follow the Category order");

}  // namespace makeup
