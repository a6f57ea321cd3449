/*
 * Supplies a flat set of file names for one asset kind, expanded from a compact table in which
 * numbered series take a single row. gameAssets() holds the table, gameAssetNames() filters it by
 * kind and walks the number ranges, and expand() turns a pattern and a number into a concrete
 * name. The only shared state is the table, which is built on first use and is constant
 * afterwards, so calls can come in any order. Everything is inline, so several test sources can
 * include the header without clashing definitions.
 */
#pragma once
// Every asset the game names, screen by screen, written out independently of the manifest:
// plain names, and patterns with one %d and the numbers it takes.
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace asset_test {

// One row of the table. It is filled by position with braces, so the order of the fields is part
// of the format: swapping first and last would still compile but would turn a range such as 1 to
// 10 into an empty one.
struct GameAsset {
    // Decides which call of gameAssetNames() returns the row. A row has exactly one kind, so a
    // file used as two kinds would need two rows.
    engine::AssetKind kind;
    // Not owned. The rows point at string literals, which live as long as the program. It must not
    // be null, because it is converted to std::string during expansion.
    const char* name;  // a name, or a pattern with %d
    // The zero defaults let a plain row stop after its name, as in {AssetKind::Image,
    // "Water.png"}.
    int first = 0;     // numbers of a pattern (both 0 for a plain name)
    // Inclusive: 1 and 3 stand for the three numbers 1, 2 and 3. A pattern needs a last number
    // above zero, because a row with both numbers 0 is taken as a plain name and its %d would stay
    // in the result unexpanded.
    int last = 0;
};

using engine::AssetKind;

// Returns the table by reference, so callers share one copy and can't change it. Since the
// function is inline, its static table is the same object in all sources that include the header.
inline const std::vector<GameAsset>& gameAssets() {
    // Built once, on the first call; C++ makes that initialisation thread-safe. Row order and the
    // grouping by screen serve the reader only, as the names end up in a sorted set. Spelling does
    // count, including case, spaces and apostrophes, because names are compared exactly. A plain
    // file beside a numbered series needs its own row: "bubble%d.png" with 1 to 2 does not cover
    // "bubble.png".
    static const std::vector<GameAsset> assets = {
        // Start-up and main menu
        {AssetKind::Sound, "CoralynSound.mp3"},
        {AssetKind::Sound, "SeaSide (1).mp3"},
        {AssetKind::Sound, "play_btn.mp3"},
        {AssetKind::Sound, "click.mp3"},
        {AssetKind::Font, "fonts/Marker Felt.ttf"},
        // Loading screen
        {AssetKind::Image, "Loading_Background.png"},
        {AssetKind::Image, "Cloud-%d.png", 1, 3},
        {AssetKind::Image, "Tree-%d.png", 1, 3},
        {AssetKind::Image, "Bird-%d.png", 1, 5},
        {AssetKind::Image, "Brightnook_Title.png"},
        {AssetKind::Image, "Loading-%d.png", 1, 4},
        {AssetKind::Image, "boy%d.png", 1, 10},
        {AssetKind::Image, "girl%d.png", 1, 10},
        // Main menu
        {AssetKind::Image, "main_bg.png"},
        {AssetKind::Image, "Tittle.png"},
        {AssetKind::Image, "Character-1.png"},
        {AssetKind::Image, "tail-%d.png", 1, 3},
        {AssetKind::Image, "Water.png"},
        {AssetKind::Image, "Play_Button_Anim_%d.png", 1, 5},
        {AssetKind::Image, "video_ads_button.png"},
        // Activity selection
        {AssetKind::Image, "level_Background.png"},
        {AssetKind::Image, "Level-%d.png", 1, 3},
        {AssetKind::Image, "Level_lock.png"},
        {AssetKind::Image, "Home-Button.png"},
        {AssetKind::Image, "bubble.png"},
        {AssetKind::Image, "bubble%d.png", 1, 2},
        {AssetKind::Sound, "Bubble_pop.mp3"},
        {AssetKind::Sound, "level_viewtap.mp3"},
        {AssetKind::Particle, "ExplodingRing.plist"},
        {AssetKind::Particle, "dress.plist"},
        {AssetKind::Particle, "Complete_Star_Blue_Particle.plist"},
        // Settings panels
        {AssetKind::Image, "Setting-Button.png"},
        {AssetKind::Image, "Rate-Us.png"},
        {AssetKind::Image, "Menu-Button.png"},
        {AssetKind::Image, "Sound-On.png"},
        {AssetKind::Image, "Sound-Off.png"},
        {AssetKind::Image, "main_Share-Button.png"},
        {AssetKind::Image, "More.png"},
        {AssetKind::Sound, "tap_sound.mp3"},
        // Rate popup, description screen, language popup
        {AssetKind::Image, "rate_popup.png"},
        {AssetKind::Image, "rateus_button.png"},
        {AssetKind::Image, "Setting_close.png"},
        {AssetKind::Image, "Description.png"},
        {AssetKind::Image, "black_bg_Tamsora.png"},
        {AssetKind::Image, "popup_Tamsora.png"},
        {AssetKind::Image, "PopUp_Close_Tamsora.png"},
        {AssetKind::Image, "Language_%d_Tamsora.png", 1, 11},
        // Spa face
        {AssetKind::Image, "spa_I Pad Size.png"},
        {AssetKind::Image, "spa_character.png"},
        {AssetKind::Image, "Close-eyes.png"},
        {AssetKind::Image, "Towel.png"},
        {AssetKind::Image, "Hair-1_Left-Eye-Brow'.png"},
        {AssetKind::Image, "hair-3_Left-Eye-Brow.png"},
        {AssetKind::Image, "Hair-3_Right-Eye-Brow.png"},
        {AssetKind::Image, "Hair-1_Right-Wyw-Brow.png"},
        {AssetKind::Image, "Pimple-Dots'.png"},
        {AssetKind::Image, "Dirty_Mask.png"},
        {AssetKind::Image, "Blackheads-use-1.png"},
        {AssetKind::Image, "Penal.png"},
        {AssetKind::Image, "Water_Drop.png"},
        {AssetKind::Image, "Soap_Mask.png"},
        {AssetKind::Image, "1471709227_Star Red.png"},
        {AssetKind::Image, "Mask-1.png"},
        {AssetKind::Image, "Mask-2.png"},
        // Spa tools and tool panel
        {AssetKind::Image, "Soap-use.png"},
        {AssetKind::Image, "Shower-use.png"},
        {AssetKind::Image, "Towel-use.png"},
        {AssetKind::Image, "Blackheads-use-2.png"},
        {AssetKind::Image, "Pimple Remover_Use.png"},
        {AssetKind::Image, "Twizzer_use %d.png", 1, 2},
        {AssetKind::Image, "Mask-1-use.png"},
        {AssetKind::Image, "Mask-2-use.png"},
        {AssetKind::Image, "Right Cuce Use.png"},
        {AssetKind::Image, "Stemer.png"},
        {AssetKind::Image, "Soap-button-%d.png", 1, 2},
        {AssetKind::Image, "Shower-Button.png"},
        {AssetKind::Image, "Towel-button.png"},
        {AssetKind::Image, "Blackheads-button.png"},
        {AssetKind::Image, "Pimple Remover Penal.png"},
        {AssetKind::Image, "Twizzer.png"},
        {AssetKind::Image, "Mask-1-button%d.png", 1, 2},
        {AssetKind::Image, "Mask-2-button%d.png", 1, 2},
        {AssetKind::Image, "Plate.png"},
        {AssetKind::Image, "Cuce 1 Plate.png"},
        {AssetKind::Image, "Cuce 2 Plate -.png"},
        {AssetKind::Image, "Stemer-button.png"},
        {AssetKind::Particle, "shower_particle.plist"},
        {AssetKind::Particle, "steam.plist"},
        {AssetKind::Particle, "attrection_star.plist"},
        {AssetKind::Particle, "eyebrow.plist"},
        {AssetKind::Sound, "ohono.mp3"},
        {AssetKind::Sound, "ohwow.mp3"},
        {AssetKind::Sound, "cool.mp3"},
        {AssetKind::Sound, "nice1.mp3"},
        {AssetKind::Sound, "Particle_sound.mp3"},
        {AssetKind::Sound, "Cream_playing.mp3"},
        {AssetKind::Sound, "shower.mp3"},
        {AssetKind::Sound, "towel_playing.mp3"},
        {AssetKind::Sound, "steam_playing.mp3"},
        // Makeup
        {AssetKind::Image, "Makeup_Bg.png"},
        {AssetKind::Image, "makeup_Character.png"},
        {AssetKind::Image, "down_panal_next_button.png"},
        {AssetKind::Image, "down_panal_back_button.png"},
        {AssetKind::Image, "Side-Penal.png"},
        {AssetKind::Image, "Next_Arrow.png"},
        {AssetKind::Image, "Prew_Arrow.png"},
        {AssetKind::Image, "getitem_free_1.png"},
        {AssetKind::Image, "Lence-Tool.png"},
        {AssetKind::Image, "Comb-Tool.png"},
        {AssetKind::Image, "Eye-Lash-Tool.png"},
        {AssetKind::Image, "Eye-Shadow-Tool.png"},
        {AssetKind::Image, "Lipstick-tool.png"},
        {AssetKind::Image, "Blusher-Tool-Penal.png"},
        {AssetKind::Image, "Eye-Brow-Tool.png"},
        {AssetKind::Image, "Earing-Tool-Penal.png"},
        {AssetKind::Image, "Neckless-Tool.png"},
        {AssetKind::Image, "Lence %d_Penal.png", 1, 10},
        {AssetKind::Image, "Hair %d_Penal.png", 1, 10},
        {AssetKind::Image, "Eye Lash %d_Penal.png", 1, 10},
        {AssetKind::Image, "Eye Shadow %d_Penal.png", 1, 10},
        {AssetKind::Image, "Lip %d_Penal.png", 1, 10},
        {AssetKind::Image, "Blusher %d_Penal.png", 1, 10},
        {AssetKind::Image, "Eye Brow %d_Penal.png", 1, 10},
        {AssetKind::Image, "Earing %d_Penal.png", 1, 10},
        {AssetKind::Image, "Neckless %d_Penal.png", 1, 10},
        {AssetKind::Image, "Lence %d_Use.png", 1, 10},
        {AssetKind::Image, "makeupHair %d_Use.png", 1, 10},
        {AssetKind::Image, "Eye Lash %d_Use.png", 1, 10},
        {AssetKind::Image, "Eye-Shadow-%d_Use.png", 1, 10},
        {AssetKind::Image, "Lips-%d_Use.png", 1, 10},
        {AssetKind::Image, "Blusher %d_Use.png", 1, 10},
        {AssetKind::Image, "Eye-Brow-%d_Use.png", 1, 10},
        {AssetKind::Image, "Earing %d_Use.png", 1, 10},
        {AssetKind::Image, "Neckless %d_Use.png", 1, 10},
        {AssetKind::Sound, "texture_change.mp3"},
        // Dress-up (its face sprites are makeup use images)
        {AssetKind::Image, "Dressup_bg.png"},
        {AssetKind::Image, "dress_Character.png"},
        {AssetKind::Image, "Dressupeyes_Use.png"},
        {AssetKind::Image, "Dressuplips_Use.png"},
        {AssetKind::Image, "Hair Button.png"},
        {AssetKind::Image, "Top Button.png"},
        {AssetKind::Image, "Earings Button.png"},
        {AssetKind::Image, "Necklace Button.png"},
        {AssetKind::Image, "Bracelet Button.png"},
        {AssetKind::Image, "Prop Button.png"},
        {AssetKind::Image, "Tail Button.png"},
        {AssetKind::Image, "DressupHair %d_Penal.png", 1, 10},
        {AssetKind::Image, "Top %d_Penal.png", 1, 10},
        {AssetKind::Image, "Dressupearing %d_Penal.png", 1, 10},
        {AssetKind::Image, "Dressupnecklace %d_Penal.png", 1, 10},
        {AssetKind::Image, "Braclate %d_Penal.png", 1, 10},
        {AssetKind::Image, "Prop %d_Penal.png", 1, 10},
        {AssetKind::Image, "Tail %d_Penal.png", 1, 10},
        {AssetKind::Image, "DressupHair %d_Use.png", 1, 10},
        {AssetKind::Image, "Top %d_Use.png", 1, 10},
        {AssetKind::Image, "Dressupearings %d_Use.png", 1, 10},
        {AssetKind::Image, "DressupNecklace %d_Use.png", 1, 10},
        {AssetKind::Image, "Braclate %d_Use.png", 1, 10},
        {AssetKind::Image, "Prop %d_Use.png", 1, 10},
        {AssetKind::Image, "Tail %d_Use.png", 1, 10},
        // Celebrations
        {AssetKind::Sound, "pretty.mp3"},
        {AssetKind::Sound, "Perfect.mp3"},
        {AssetKind::Particle, "like.plist"},
        {AssetKind::Particle, "ToolCompleteParticle.plist"},
    };
    // The reference stays valid after the return because the vector is static.
    return assets;
}

// Puts n in place of the first %d; a later one would stay as it is, hence one mark per pattern.
// This is a plain text replacement, not printf formatting, so other percent signs have no special
// meaning.
inline std::string expand(const std::string& pattern, int n) {
    // Work on a copy, as the pattern is reused for the next number of its range.
    std::string name = pattern;
    const size_t mark = name.find("%d");
    // Without a mark the text comes back unchanged, whatever n is.
    if (mark != std::string::npos) {
        // The 2 is the length of "%d". The number is written without padding and may be longer
        // than the mark: "boy%d.png" with 10 gives "boy10.png".
        name.replace(mark, 2, std::to_string(n));
    }
    return name;
}

// The names of one kind, patterns expanded.
inline std::set<std::string> gameAssetNames(engine::AssetKind kind) {
    // A set, so a name listed under two screens or reached through two rows counts once.
    std::set<std::string> names;
    for (const GameAsset& a : gameAssets()) {
        if (a.kind != kind) {
            continue;
        }
        // Both numbers must be 0 for a plain name. A series starting at 0, say 0 to 3, is still a
        // pattern, because its last number is not 0.
        if (a.first == 0 && a.last == 0) {
            names.insert(a.name);
        }
        // Skipped for plain rows, where last is 0; without that check the loop would run once with
        // n = 0 and insert the same name again. For "Twizzer_use %d.png" with 1 and 2 it adds
        // "Twizzer_use 1.png" and "Twizzer_use 2.png". A range whose last number is below its
        // first adds nothing.
        for (int n = a.first; a.last != 0 && n <= a.last; ++n) {
            names.insert(expand(a.name, n));
        }
    }
    // Empty if no row has the requested kind.
    return names;
}

}  // namespace asset_test
