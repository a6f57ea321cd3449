/*
 * Builds the makeup scene and turns touches into its reactions. init creates the sprites, connects
 * the side panel with the item holder and schedules lock_open; after that onTouchBegan tests the
 * targets and calls a reaction for each one hit. tool_row_ selects the jumps of the down panel,
 * while the side panel knows which category is open. A tapped item ends either in an unlock
 * request or in a new look with the celebration. init has to succeed first, because the other
 * methods use the pointers and optionals it fills.
 */
#include "makeup/makeup_screen_playarea.h"

#include <cassert>

#include "app/button_menu.h"
#include "app/panel_items.h"
#include "app/sound_effect.h"
#include "app/sprite_layout.h"
#include "engine/sprite.h"

namespace {

// One above the panel items, which are built at z 0, so a marker lies over the item it locks.
constexpr int kMarkerZ = 1;
constexpr int kPanelZ = 5;
constexpr int kCelebrationZ = 5;
// The other use sprites stay at z 0; the earring alone is raised, above the panel and celebration
// level of 5 too.
constexpr int kEarringUseZ = 10;
constexpr int kVideoZ = 100;

constexpr engine::Vec2 kCharacterPosition{365, 523};
constexpr engine::Vec2 kVideoPosition{60.431f, 850.251f};
// The celebration shows here whatever was put on (design point).
constexpr engine::Vec2 kCelebrationPoint{358, 560};
constexpr double kCelebrationPauseSeconds = 0.7;

}  // namespace

bool Makeup_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    tool_row_ = 1;

    const auto sprite = [this](const std::string& image, engine::Vec2 design, int z = 0) {
        return layout::addSprite(this, {.image = image.c_str(), .position = design}, factor_x,
                                 factor_y, z);
    };
    addBackground("Makeup_Bg.png");
    addCharacter("makeup_Character.png", kCharacterPosition);
    for (const Category c : makeup::kUseSpriteOrder) {
        const makeup::CategoryRow& row = makeup::row(c);
        // The starting image is named by the same pattern as in item_tapped, with the item worn at
        // the start in place of the tapped one.
        use_[slot(c)] = sprite(panel_items::itemImage(row.usePattern, row.wornAtStart),
                               row.usePosition, c == Category::Earring ? kEarringUseZ : 0);
    }
    down_panel_ = sprite("Penal.png", makeup::kDownPanelPosition);
    row_next_ = sprite("down_panal_next_button.png", makeup::kRowNextStart);
    row_back_ = sprite("down_panal_back_button.png", makeup::kRowBackStart);
    for (const Category c : makeup::kCategoryButtonOrder) {
        buttons_[slot(c)] =
            sprite(makeup::row(c).buttonImage, makeup::kCategoryButtonStart[slot(c)]);
    }
    // The side panel is given items_ as its page handler. items_ is declared before side_panel_ in
    // the class, so it is destroyed after it; keep that order.
    side_panel_.emplace(this, makeup::kSidePanel, makeup::kCategoryCount, items_, factor_x,
                        factor_y);
    side_panel_->build();
    // Items come before markers: buildItems receives the scale factors, and buildMarkers has no
    // parameter for them.
    items_.buildItems(this, factor_x, factor_y, 0);
    items_.buildMarkers(this, kMarkerZ);
    addSettingsPanel(kPanelZ);
    celebration_.emplace(*this, CelebrationValues{.inputPause = kCelebrationPauseSeconds,
                                                  .drawOrder = kCelebrationZ});

    startBannerChain();
    wireTouch();
    wireBackKey();
    addVideoButton(kVideoPosition, kVideoZ);
    schedule("lock_open", [this](float dt) { lock_open(dt); });
    return true;
}

// ---- touches ---------------------------------------------------------------------------------

bool Makeup_screen_playarea::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = correctedLocation(touch);
    // These are separate tests, not an else chain, so one touch can run several reactions, and
    // later tests see what earlier ones changed. After a hit on the next button in row 1, the row
    // 2 buttons already stand in their places when the loop below tests them.
    if (panel_items::hit(*row_next_, p)) {
        row_next();
    }
    if (panel_items::hit(*row_back_, p)) {
        row_back();
    }
    side_panel_->touchArrows(p);
    for (const makeup::CategoryRow& row : makeup::kCatalogue) {
        // Without the isOpen test, a second tap on the same button would repeat the sound, the
        // input pause and the opening moves.
        if (!isOpen(row.category) && panel_items::hit(*buttons_[slot(row.category)], p)) {
            open_category(row.category);
        }
    }
    for (const makeup::CategoryRow& row : makeup::kCatalogue) {
        // Items of every category are tested, open or not. What keeps the waiting ones from being
        // hit is their place outside the screen, not a flag.
        for (int n = 1; n <= makeup::kItemCount; ++n) {
            if (panel_items::hit(*panelItem(row.category, n), p)) {
                item_tapped(row.category, n);
            }
        }
    }
    return true;
}

// ---- down panel ------------------------------------------------------------------------------

void Makeup_screen_playarea::applyRowChange(const makeup::RowChange& change) {
    const auto jump = [this](engine::Node* node, engine::Vec2 design) {
        node->setPosition(design.x * factor_x, design.y * factor_y);
    };
    jump(change.button == makeup::RowButton::Next ? row_next_ : row_back_, change.buttonTo);
    // Row numbers start at 1 and the array at 0, so leavingRow 3 reads kDownRows[2].
    const makeup::DownRow& leaving = makeup::kDownRows[static_cast<size_t>(change.leavingRow - 1)];
    for (size_t i = 0; i < leaving.places.size(); ++i) {
        jump(buttons_[slot(leaving.places[i].category)], change.leavingTo[i]);
    }
    const makeup::DownRow& arriving =
        makeup::kDownRows[static_cast<size_t>(change.arrivingRow - 1)];
    for (const makeup::RowPlace& place : arriving.places) {
        jump(buttons_[slot(place.category)], place.position);
    }
}

// The counter steps first because the table is keyed by the row being entered. In row 3 the next
// button is off the screen, which keeps touches from counting past the last row.
void Makeup_screen_playarea::row_next() {
    playScreenEffect("click.mp3");
    ++tool_row_;
    for (const makeup::RowChange& change : makeup::kRowNextChanges) {
        if (change.newRow == tool_row_) {
            applyRowChange(change);
        }
    }
}

// Needs its own table: entering row 2 from row 3 sends row 3 away, while entering it from row 1
// sends row 1 away.
void Makeup_screen_playarea::row_back() {
    playScreenEffect("click.mp3");
    --tool_row_;
    for (const makeup::RowChange& change : makeup::kRowBackChanges) {
        if (change.newRow == tool_row_) {
            applyRowChange(change);
        }
    }
}

// ---- side panel and items --------------------------------------------------------------------

void Makeup_screen_playarea::open_category(Category c) {
    // Input is off for 0.7 s, slightly less than the 0.8 s an item slide takes.
    pauseInput(makeup::kOpenPauseSeconds);
    playScreenEffect(makeup::row(c).openSound);
    side_panel_->open(makeup::index(c), makeup::kNextArrowOnOpen);
}

void Makeup_screen_playarea::item_tapped(Category c, int n) {
    engine::Sprite* item = panelItem(c, n);
    // The assert disappears in builds with NDEBUG; the test after it then makes an n outside 1 to
    // 10 do nothing.
    assert(item != nullptr);
    if (item == nullptr) {
        return;
    }
    const makeup::CategoryRow& row = makeup::row(c);
    // Stored before the lock test, so selected_item also reports a locked item that was tapped but
    // not put on.
    selected_item_[slot(c)] = n;
    if (panel_items::locked(row.savedKey, n)) {
        panel_items::askForUnlock(n, row.unlockFlag);
        return;
    }
    panel_items::putOn(item, use_[slot(c)], panel_items::itemImage(row.usePattern, n),
                       makeup::kPulses[slot(c)].pulse, buttonScale(factor_x, factor_y));
    finel_particle(0);
}

// Asks again on every call instead of waiting for an event, so a category unlocked while the
// screen is open loses its markers without further wiring.
void Makeup_screen_playarea::lock_open(float) {
    for (const Category c : makeup::kLockOpenOrder) {
        panel_items::parkMarkersWhenUnlocked(makeup::row(c).savedKey, items_.markers(c));
    }
}

void Makeup_screen_playarea::finel_particle(float) {
    celebration_->play({kCelebrationPoint.x * factor_x, kCelebrationPoint.y * factor_y}, factor_x,
                       factor_y);
}
