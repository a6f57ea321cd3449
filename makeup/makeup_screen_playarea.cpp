#include "makeup/makeup_screen_playarea.h"

#include <cassert>

#include "app/admob_helper.h"
#include "app/button_menu.h"
#include "app/game_log.h"
#include "app/sound_effect.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

using makeup::Category;

namespace {

constexpr int kMarkerZ = 1;
constexpr int kPanelZ = 5;
constexpr int kEarringUseZ = 10;
constexpr int kVideoZ = 100;

constexpr engine::Vec2 kCharacterPosition{365, 523};
constexpr engine::Vec2 kVideoPosition{60.431f, 850.251f};
// Lock markers of an unlocked category wait here (window point).
constexpr engine::Vec2 kUnlockedMarkerPoint{2000, 2000};

constexpr double kPulseStepSeconds = 0.2;

}  // namespace

engine::Sprite* Makeup_screen_playarea::panelItem(Category c, int n) const {
    if (n < 1 || n > makeup::kItemCount) {
        return nullptr;
    }
    return items_[slot(c)][static_cast<size_t>(n - 1)];
}

engine::Sprite* Makeup_screen_playarea::lockMarker(Category c, int k) const {
    if (k < 1 || k > makeup::kMarkerCount) {
        return nullptr;
    }
    return markers_[slot(c)][static_cast<size_t>(k - 1)];
}

bool Makeup_screen_playarea::unlocked(Category c) {
    return engine::SettingsStore::getInstance()->getBoolForKey(makeup::row(c).savedKey, false);
}

bool Makeup_screen_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    tool_row_ = 1;
    moves_.emplace(factor_x, factor_y);

    const auto sprite = [this](const std::string& image, engine::Vec2 design, float scale, int z) {
        auto made = engine::Sprite::create(image);
        made->setPosition(design.x * factor_x, design.y * factor_y);
        made->setScale(scale * factor_x, scale * factor_y);
        return add(std::move(made), z);
    };

    addBackground("Makeup_Bg.png");
    addCharacter("makeup_Character.png", kCharacterPosition);
    for (const Category c : makeup::kUseSpriteOrder) {
        const makeup::CategoryRow& row = makeup::row(c);
        use_[slot(c)] = sprite(makeup::itemImage(row.usePattern, row.wornAtStart), row.usePosition,
                               1, c == Category::Earring ? kEarringUseZ : 0);
    }
    down_panel_ = sprite("Penal.png", makeup::kDownPanelPosition, 1, 0);
    row_next_ = sprite("down_panal_next_button.png", makeup::kRowNextStart, 1, 0);
    row_back_ = sprite("down_panal_back_button.png", makeup::kRowBackStart, 1, 0);
    for (const Category c : makeup::kCategoryButtonOrder) {
        buttons_[slot(c)] =
            sprite(makeup::row(c).buttonImage, makeup::kCategoryButtonStart[slot(c)], 1, 0);
    }
    side_panel_ = sprite("Side-Penal.png", makeup::kSidePanelStart, makeup::kSidePanelScale, 0);
    next_arrow_ = sprite("Next_Arrow.png", makeup::kNextArrowStart, makeup::kArrowScale, 0);
    prev_arrow_ = sprite("Prew_Arrow.png", makeup::kPrevArrowStart, makeup::kArrowScale, 0);
    for (int i = 0; i < makeup::kCategoryCount; ++i) {
        const auto c = static_cast<Category>(i);
        const makeup::CategoryRow& row = makeup::row(c);
        for (int n = 1; n <= makeup::kItemCount; ++n) {
            const float y = makeup::kParkedItemY[slot(c)][static_cast<size_t>(n - 1)];
            items_[slot(c)][static_cast<size_t>(n - 1)] = sprite(
                makeup::itemImage(row.panelPattern, n), {makeup::kParkingX, y}, row.panelScale, 0);
        }
    }
    for (const Category c : makeup::kLockMarkerOrder) {
        for (int k = 1; k <= makeup::kMarkerCount; ++k) {
            engine::Sprite* marker =
                sprite("getitem_free_1.png",
                       {makeup::kParkingX, makeup::kParkedMarkerY[static_cast<size_t>(k - 1)]}, 1,
                       kMarkerZ);
            marker->setTag(k);
            markers_[slot(c)][static_cast<size_t>(k - 1)] = marker;
        }
    }
    addSettingsPanel(kPanelZ);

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
    const auto hit = [&p](const engine::Node* node) {
        return node->getBoundingBox().containsPoint(p);
    };
    if (hit(row_next_)) {
        row_next();
    }
    if (hit(row_back_)) {
        row_back();
    }
    if (hit(next_arrow_)) {
        next_arrow();
    }
    if (hit(prev_arrow_)) {
        previous_arrow();
    }
    for (int i = 0; i < makeup::kCategoryCount; ++i) {
        const auto c = static_cast<Category>(i);
        if (!isOpen(c) && hit(buttons_[slot(c)])) {
            open_category(c);
        }
    }
    for (int i = 0; i < makeup::kCategoryCount; ++i) {
        const auto c = static_cast<Category>(i);
        for (int n = 1; n <= makeup::kItemCount; ++n) {
            if (hit(panelItem(c, n))) {
                item_tapped(c, n);
            }
        }
    }
    return true;
}

// ---- down panel ------------------------------------------------------------------------------

void Makeup_screen_playarea::applyRowChange(const makeup::RowChange& change) {
    moves_->jump(change.button == makeup::RowButton::Next ? row_next_ : row_back_, change.buttonTo);
    const makeup::DownRow& leaving = makeup::kDownRows[static_cast<size_t>(change.leavingRow - 1)];
    for (size_t i = 0; i < leaving.places.size(); ++i) {
        moves_->jump(buttons_[slot(leaving.places[i].category)], change.leavingTo[i]);
    }
    const makeup::DownRow& arriving =
        makeup::kDownRows[static_cast<size_t>(change.arrivingRow - 1)];
    for (const makeup::RowPlace& place : arriving.places) {
        moves_->jump(buttons_[slot(place.category)], place.position);
    }
}

void Makeup_screen_playarea::row_next() {
    playScreenEffect("click.mp3");
    ++tool_row_;
    for (const makeup::RowChange& change : makeup::kRowNextChanges) {
        if (change.newRow == tool_row_) {
            applyRowChange(change);
        }
    }
}

void Makeup_screen_playarea::row_back() {
    playScreenEffect("click.mp3");
    --tool_row_;
    for (const makeup::RowChange& change : makeup::kRowBackChanges) {
        if (change.newRow == tool_row_) {
            applyRowChange(change);
        }
    }
}

// ---- side panel ------------------------------------------------------------------------------

void Makeup_screen_playarea::open_category(Category c) {
    for (int i = 0; i < makeup::kCategoryCount; ++i) {
        category_open_[static_cast<size_t>(i)] = i == makeup::index(c) ? 1 : 0;
    }
    panel_page_ = 0;
    pauseInput(makeup::kOpenPauseSeconds);
    playScreenEffect(makeup::row(c).openSound);

    moves_->slide(side_panel_, makeup::kSidePanelOpen, makeup::kPanelSlideSeconds);
    moves_->slide(next_arrow_, makeup::kArrowsOnOpen.next, makeup::kPanelSlideSeconds);
    moves_->slide(prev_arrow_, makeup::kArrowsOnOpen.previous, makeup::kPanelSlideSeconds);

    const makeup::SlotTable& slots = makeup::kSlots[slot(c)];
    for (int n = 1; n <= makeup::kPageSize; ++n) {
        moves_->slide(panelItem(c, n),
                      {makeup::kSlotX, slots.page1OnOpen[static_cast<size_t>(n - 1)]},
                      makeup::kItemSlideSeconds);
    }
    for (int i = 0; i < makeup::kCategoryCount; ++i) {
        const auto other = static_cast<Category>(i);
        if (other == c) {
            continue;
        }
        const makeup::AwayRow& away = makeup::awayRow(c, other);
        for (int n = 1; n <= makeup::kItemCount; ++n) {
            const engine::Vec2 to{makeup::kParkingX, away.y[static_cast<size_t>(n - 1)]};
            if (away.motion == makeup::Motion::Jump) {
                moves_->jump(panelItem(other, n), to);
            } else {
                moves_->slide(panelItem(other, n), to, makeup::kItemSlideSeconds);
            }
        }
        for (int k = 1; k <= makeup::kMarkerCount; ++k) {
            moves_->jump(lockMarker(other, k), makeup::kMarkerAwayOnOpen);
        }
    }
}

void Makeup_screen_playarea::next_arrow() {
    moves_->slide(next_arrow_, makeup::kArrowsOnNext.next, makeup::kPanelSlideSeconds);
    moves_->slide(prev_arrow_, makeup::kArrowsOnNext.previous, makeup::kPanelSlideSeconds);
    ++panel_page_;
    playScreenEffect("click.mp3");
    if (panel_page_ != 1) {
        return;
    }
    for (int i = 0; i < makeup::kCategoryCount; ++i) {
        if (category_open_[static_cast<size_t>(i)] == 1) {
            pageForward(static_cast<Category>(i));
        }
    }
}

void Makeup_screen_playarea::previous_arrow() {
    moves_->slide(prev_arrow_, makeup::kArrowsOnPrevious.previous, makeup::kPanelSlideSeconds);
    moves_->slide(next_arrow_, makeup::kArrowsOnPrevious.next, makeup::kPanelSlideSeconds);
    --panel_page_;
    playScreenEffect("click.mp3");
    if (panel_page_ != 0) {
        return;
    }
    for (int i = 0; i < makeup::kCategoryCount; ++i) {
        if (category_open_[static_cast<size_t>(i)] == 1) {
            pageBack(static_cast<Category>(i));
        }
    }
}

void Makeup_screen_playarea::pageForward(Category c) {
    const makeup::SlotTable& slots = makeup::kSlots[slot(c)];
    for (int k = 1; k <= makeup::kPageSize; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        const engine::Vec2 slotPoint{makeup::kSlotX, slots.page2[i]};
        moves_->slide(panelItem(c, k + makeup::kPageSize), slotPoint, makeup::kItemSlideSeconds);
        moves_->slide(lockMarker(c, k), slotPoint, makeup::kItemSlideSeconds);
        moves_->slide(panelItem(c, k), {makeup::kParkingX, slots.forwardLeaveY[i]},
                      makeup::kItemSlideSeconds);
    }
}

void Makeup_screen_playarea::pageBack(Category c) {
    const makeup::SlotTable& slots = makeup::kSlots[slot(c)];
    for (int k = 1; k <= makeup::kPageSize; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        moves_->slide(panelItem(c, k + makeup::kPageSize), {slots.backLeaveX, slots.backLeaveY[i]},
                      makeup::kItemSlideSeconds);
        moves_->slide(lockMarker(c, k), {makeup::kMarkerBackLeaveX, slots.page2[i]},
                      makeup::kItemSlideSeconds);
        moves_->slide(panelItem(c, k), {makeup::kSlotX, slots.page1OnBack[i]},
                      makeup::kItemSlideSeconds);
    }
}

// ---- items -----------------------------------------------------------------------------------

void Makeup_screen_playarea::item_tapped(Category c, int n) {
    engine::Sprite* item = panelItem(c, n);
    assert(item != nullptr);
    if (item == nullptr) {
        return;
    }
    const makeup::CategoryRow& row = makeup::row(c);
    selected_item_[slot(c)] = n;
    if (!unlocked(c) && n >= makeup::kFirstLocked) {
        engine::logf(gs::kLogTag, "videos%d", n);
        AdmobHelper::hint_rewarded();
        *row.unlockFlag = 1;
        return;
    }
    playScreenEffect("texture_change.mp3");
    const float m = buttonScale(factor_x, factor_y);
    const makeup::Pulse& pulse = makeup::kPulses[slot(c)];
    item->runAction(engine::act::seq(engine::act::scaleTo(kPulseStepSeconds, pulse.first * m),
                                     engine::act::scaleTo(kPulseStepSeconds, pulse.final * m)));
    engine::Sprite* use = use_[slot(c)];
    use->setTexture(makeup::itemImage(row.usePattern, n));
    use->setVisible(true);
    finel_particle(0);
}

void Makeup_screen_playarea::lock_open(float) {
    for (const Category c : makeup::kLockOpenOrder) {
        if (!unlocked(c)) {
            continue;
        }
        for (engine::Sprite* marker : markers_[slot(c)]) {
            marker->setPosition(kUnlockedMarkerPoint);
        }
    }
}

void Makeup_screen_playarea::finel_particle(float) {
    struct Pair {
        const char* log;
        const char* sound;
        const char* particle;
    };
    static constexpr std::array<Pair, 3> kPairs{{
        {"case1", "pretty.mp3", "like.plist"},
        {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
        {"case3", "Perfect.mp3", "dress.plist"},
    }};
    pauseInput(0.7);
    const Pair& pair = kPairs[engine::random32() % 3u];
    engine::logf(gs::kLogTag, "%s", pair.log);
    playScreenEffect(pair.sound);
    auto system = engine::ParticleSystem::create(pair.particle);
    if (system == nullptr) {
        return;
    }
    system->setPosition(358 * factor_x, 560 * factor_y);
    system->setScale(factor_x, factor_y);
    last_particle_ = add(std::move(system), kPanelZ);
}
