/*
 * Builds the dress-up scene and turns each touch into its reactions. init adds the sprites, then
 * the side panel, overlays, schedules and helpers, and wires input at the end. A touch goes
 * through bubbles, arrows, category buttons and panel items in turn. A button opens its category
 * in panel_, which is given items_ as its pages, while an item either asks for an unlock or
 * changes its use sprite and starts a celebration at that sprite's position.
 */
#include "dressup/dressup_playarea.h"

#include <cmath>

#include "app/admob_helper.h"
#include "app/button_menu.h"
#include "app/game_log.h"
#include "app/sound_effect.h"
#include "app/sprite_layout.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {

constexpr double kMoreGamesDelay = 1.0;
constexpr int kSceneZ = 10;  // the scene's normal layer, over the bubbles
constexpr int kVideoZ = 100;
constexpr int kPanelZ = 550;  // the settings overlay lies over everything
constexpr engine::Vec2 kVideoButtonAt{200, 820};
constexpr float kFaceScale = 0.23f;  // of the makeup face sprites, times the design factors
constexpr const char* kTouchLog = "Dressup_playarea touch began";

// The fixed makeup on the face, in the order of adding, with the log line written before each.
struct FaceSprite {
    const char* logBefore;
    layout::SpriteRow row;
};
// The last two rows set no scale of their own, so kFaceScale does not apply to them and
// SpriteRow's defaults hold.
const std::array<FaceSprite, Dressup_playarea::kFaceSpriteCount> kFace{{
    {nullptr,
     {.image = "Eye-Brow-1_Use.png",
      .position = {412.952f, 840.461f},
      .scaleX = kFaceScale,
      .scaleY = kFaceScale}},
    {nullptr,
     {.image = "Eye-Shadow-8_Use.png",
      .position = {413.950f, 827.482f},
      .scaleX = kFaceScale,
      .scaleY = kFaceScale}},
    {"Main lash",
     {.image = "Eye Lash 1_Use.png",
      .position = {411.954f, 827.482f},
      .scaleX = kFaceScale,
      .scaleY = kFaceScale}},
    {nullptr,
     {.image = "Blusher 1_Use.png",
      .position = {411.954f, 799.528f},
      .scaleX = kFaceScale,
      .scaleY = kFaceScale}},
    {"D3", {.image = "Dressupeyes_Use.png", .position = {412.952f, 826.483f}}},
    {"D4", {.image = "Dressuplips_Use.png", .position = {411.954f, 788.546f}}},
}};

void logLine(const char* text) {
    if (text != nullptr) {
        engine::logf(gs::kLogTag, "%s", text);
    }
}

}  // namespace

bool Dressup_playarea::init() {
    if (!Screen::init()) {
        return false;
    }
    commonOpening();
    scheduleOnce(
        "moreapps", [this](float dt) { moreapps(dt); }, kMoreGamesDelay);

    engine::logf(gs::kLogTag, "Main Dressup");
    addBackground("Dressup_bg.png");

    engine::logf(gs::kLogTag, "D1");
    addCharacter("dress_Character.png", {408.959f, 685.715f}, kSceneZ);

    engine::logf(gs::kLogTag, "D2");
    addFaceSprites();
    engine::logf(gs::kLogTag, "Main useitem");
    addUseSprites();
    engine::logf(gs::kLogTag, "D6");
    addCategoryButtons();

    engine::logf(gs::kLogTag, "D9");
    // items_ is handed over while its sprite pointers are still null. A page change before
    // items_.build below would run actions on null sprites, so nothing may open a category until
    // then.
    panel_.emplace(this, dressup::kSidePanel, dressup::kCategoryCount, items_, factor_x, factor_y);
    panel_->build();
    engine::logf(gs::kLogTag, "Main panel");
    items_.build(this, factor_x, factor_y, kSceneZ);

    engine::logf(gs::kLogTag, "D15");
    addVideoButton(kVideoButtonAt, kVideoZ);
    engine::logf(gs::kLogTag, "Main Setting_Playarea");
    addSettingsPanel(kPanelZ);

    startBannerChain();
    schedule("lock_open", [this](float dt) { lock_open(dt); });
    celebration_.emplace(*this, kDressupCelebration);
    bubbles_.emplace(this, kDressupBubbles, factor_x, factor_y);
    schedule(
        "tag_genarate", [this](float dt) { tag_genarate(dt); }, kDressupBubbles.interval);

    // Input comes last: onTouchBegan uses bubbles_, panel_, the buttons and the items without
    // checking them, and a free item uses celebration_, so all of them must exist by now.
    wireTouch();
    wireBackKey();
    return true;
}

void Dressup_playarea::addFaceSprites() {
    for (size_t i = 0; i < kFace.size(); ++i) {
        logLine(kFace[i].logBefore);
        face_[i] = layout::addSprite(this, kFace[i].row, factor_x, factor_y, kSceneZ);
    }
}

void Dressup_playarea::addUseSprites() {
    // The walk sets the order of adding and logging, while slot() files each sprite by category,
    // so reordering kUseSpriteOrder leaves lookups intact.
    for (const dressup::Step& step : dressup::kUseSpriteOrder) {
        logLine(step.logBefore);
        const dressup::CategoryRow& row = dressup::row(step.category);
        const std::string image = panel_items::itemImage(row.usePattern, 1);
        use_[slot(step.category)] =
            layout::addSprite(this, {.image = image.c_str(), .position = row.usePosition}, factor_x,
                              factor_y, kSceneZ);
        logLine(step.logAfter);
    }
}

void Dressup_playarea::addCategoryButtons() {
    for (const dressup::Step& step : dressup::kCategoryButtonOrder) {
        logLine(step.logBefore);
        const dressup::CategoryRow& row = dressup::row(step.category);
        engine::Sprite* button =
            layout::addSprite(this, {.image = row.buttonImage, .position = row.buttonStart},
                              factor_x, factor_y, row.buttonZ);
        button->runAction(
            engine::act::moveTo(dressup::kButtonSlideSeconds,
                                {row.buttonPlace.x * factor_x, row.buttonPlace.y * factor_y}));
        buttons_[slot(step.category)] = button;
        logLine(step.logAfter);
    }
}

void Dressup_playarea::moreapps(float) {
    AdmobHelper::moreGames();
}

void Dressup_playarea::tag_genarate(float) {
    bubbles_->make();
}

void Dressup_playarea::lock_open(float) {
    // Repeated every frame, so when a category's saved key turns true during the visit its markers
    // go without any other signal.
    for (const Category c : dressup::kLockOpenOrder) {
        panel_items::parkMarkersWhenUnlocked(dressup::row(c).savedKey, items_.markers(c));
    }
}

void Dressup_playarea::finel_particle(float) {
    celebration_->play(celebration_point(), factor_x, factor_y);
}

engine::Vec2 Dressup_playarea::celebration_point() const {
    return {static_cast<float>(celebration_x_), static_cast<float>(celebration_y_)};
}

bool Dressup_playarea::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 p = correctedLocation(touch);
    engine::logf(gs::kLogTag, "%s", kTouchLog);
    // The bubbles are the first test of every touch; every test that hits reacts.
    bubbles_->pop(p);
    panel_->touchArrows(p);
    for (const dressup::CategoryRow& row : dressup::kCatalogue) {
        // The open category's button is skipped, which keeps a second tap from repeating the
        // pause, the sound and the opening.
        if (!isOpen(row.category) &&
            buttons_[slot(row.category)]->getBoundingBox().containsPoint(p)) {
            category_clicked(row.category);
        }
    }
    // All 7 x 10 items are tested, whatever category or page is open; scale 0 is what keeps the
    // hidden ones out. An item still shrinking can therefore be hit and start a pulse, which the
    // hide in scalePage then ends.
    for (const dressup::CategoryRow& row : dressup::kCatalogue) {
        for (int n = 1; n <= panel_items::kItemCount; ++n) {
            if (panel_items::hit(*items_.item(row.category, n), p)) {
                item_tapped(row.category, n);
            }
        }
    }
    return true;
}

void Dressup_playarea::category_clicked(Category c) {
    const dressup::CategoryRow& row = dressup::row(c);
    engine::logf(gs::kLogTag, "%s", row.openLog);
    pauseInput(dressup::kOpenPauseSeconds);
    playScreenEffect(dressup::kOpenSound);
    // rotateBy is relative, so a full turn of -360 degrees ends at the angle it began with. It
    // takes 0.5 s, inside the 1.0 s input pause.
    buttons_[slot(c)]->runAction(
        engine::act::rotateBy(dressup::kButtonTurnSeconds, dressup::kButtonTurnDegrees));
    panel_->open(dressup::index(c), row.nextArrowOnOpen);
}

void Dressup_playarea::item_tapped(Category c, int n) {
    const dressup::CategoryRow& row = dressup::row(c);
    if (c == Category::Hair) {
        engine::logf(gs::kLogTag, "Main sidepanel_hair");
    }
    engine::Sprite* use = use_[slot(c)];
    // Cut to whole numbers toward zero: 412.95 gives 412 and -3.7 gives -3. This comes before the
    // lock test, so tapping a locked item moves celebration_point too, though no celebration
    // plays.
    celebration_x_ = static_cast<int>(std::trunc(use->getPositionX()));
    celebration_y_ = static_cast<int>(std::trunc(use->getPositionY()));
    if (panel_items::locked(row.savedKey, n)) {
        panel_items::askForUnlock(n, row.unlockFlag);
        return;
    }
    // The arguments run first: pulseEnds raises the item's count, putOn starts the pulse with that
    // callback, and only then does pulsing record it.
    items_.pulsing(
        c, n,
        panel_items::putOn(items_.item(c, n), use, panel_items::itemImage(row.usePattern, n),
                           row.pulse, buttonScale(factor_x, factor_y), items_.pulseEnds(c, n)));
    finel_particle(0.1f);
}
