/*
 * Creates the item and marker sprites of the side panel and turns page requests into delayed scale
 * actions on them. build must run first, since the page requests use the sprites it stores by
 * category. Items are shown and hidden through scalePage, which numbers the changes of each item.
 * Taps come in from the other side: pulseEnds hands out an end callback, pulsing records the
 * running action, and the callback at the end of a hide decides from both records whether that
 * pulse must be stopped.
 */
#include "dressup/dressup_panel_items.h"

#include "app/game_log.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {

using dressup::Category;

void logLine(const char* text) {
    if (text != nullptr) {
        engine::logf(gs::kLogTag, "%s", text);
    }
}

engine::Sprite* addInSlot(engine::Node* layer, const std::string& image, int slot, float factorX,
                          float factorY, int z) {
    engine::Sprite* s = layer->add(engine::Sprite::create(image), z);
    const engine::Vec2 at = dressup::kSlots[static_cast<size_t>(slot - 1)];
    s->setPosition(at.x * factorX, at.y * factorY);
    s->setScale(0);
    return s;
}

}  // namespace

void DressupPanelItems::build(engine::Node* layer, float factorX, float factorY, int z) {
    using panel_items::kPageSize;
    for (const dressup::Step& step : dressup::kPanelItemOrder) {
        logLine(step.logBefore);
        const dressup::CategoryRow& row = dressup::row(step.category);
        auto& items = items_[static_cast<size_t>(dressup::index(step.category))];
        for (int n = 1; n <= panel_items::kItemCount; ++n) {
            // Items 1 to 5 take slots 1 to 5 and items 6 to 10 the same again: item 8 gives (7 %
            // 5) + 1 = slot 3.
            items[static_cast<size_t>(n - 1)] =
                addInSlot(layer, panel_items::itemImage(row.panelPattern, n),
                          ((n - 1) % kPageSize) + 1, factorX, factorY, z);
        }
        logLine(step.logAfter);
    }
    for (const dressup::Step& step : dressup::kLockMarkerOrder) {
        logLine(step.logBefore);
        auto& markers = markers_[static_cast<size_t>(dressup::index(step.category))];
        for (int k = 1; k <= panel_items::kMarkerCount; ++k) {
            markers[static_cast<size_t>(k - 1)] =
                addInSlot(layer, panel_items::kLockMarkerImage, k, factorX, factorY, z);
        }
        logLine(step.logAfter);
    }
}

engine::Sprite* DressupPanelItems::item(Category c, int n) const {
    if (n < 1 || n > panel_items::kItemCount) {
        return nullptr;
    }
    return items_[static_cast<size_t>(dressup::index(c))][static_cast<size_t>(n - 1)];
}

engine::Sprite* DressupPanelItems::marker(Category c, int k) const {
    if (k < 1 || k > panel_items::kMarkerCount) {
        return nullptr;
    }
    return markers_[static_cast<size_t>(dressup::index(c))][static_cast<size_t>(k - 1)];
}

void DressupPanelItems::pulsing(Category c, int n, engine::Action* pulse) {
    const auto ci = static_cast<size_t>(dressup::index(c));
    pulses_[ci][static_cast<size_t>(n - 1)] = pulse;
}

// Raises the item's count and binds the new value to the callback. After two quick first taps the
// callbacks hold 1 and 2: the first finds the count at 2 and leaves the entry, the second clears
// it. The callback captures this, so the object must outlive the action.
std::function<void()> DressupPanelItems::pulseEnds(Category c, int n) {
    const auto ci = static_cast<size_t>(dressup::index(c));
    const auto ni = static_cast<size_t>(n - 1);
    const uint32_t count = ++pulseCount_[ci][ni];
    return [this, ci, ni, count] {
        if (pulseCount_[ci][ni] == count) {
            pulses_[ci][ni] = nullptr;
        }
    };
}

void DressupPanelItems::scalePage(int category, int first, int last, bool withMarkers, double wait,
                                  float scale) {
    const auto run = [wait, scale](engine::Sprite* s) {
        s->runAction(engine::act::seq(engine::act::delay(wait),
                                      engine::act::scaleTo(dressup::kPageScaleSeconds, scale)));
    };
    const auto c = static_cast<size_t>(category);
    for (int n = first; n <= last; ++n) {
        const auto ni = static_cast<size_t>(n - 1);
        engine::Sprite* item = items_[c][ni];
        // Shows count as well as hides. If a hide is change 4 and a show makes it 5 before the
        // hide's 0.5 s wait and 0.5 s shrink are over, the hide's callback finds 5 and leaves the
        // pulse alone.
        const uint32_t change = ++pageChanges_[c][ni];
        if (scale != 0) {
            run(item);
            continue;
        }
        // A hide: a pulse still running when the shrink ends is stopped there.
        item->runAction(engine::act::seq(
            engine::act::delay(wait), engine::act::scaleTo(dressup::kPageScaleSeconds, 0.0f),
            engine::act::callFunc([this, c, ni, change, item] {
                engine::Action*& pulse = pulses_[c][ni];
                if (pageChanges_[c][ni] != change || pulse == nullptr) {
                    return;
                }
                item->stopAction(pulse);
                // A stopped pulse does not reach its own end callback, so the entry is cleared
                // here; otherwise a later hide would try to stop the same action again.
                pulse = nullptr;
                // The pulse may have left any scale behind, and the shrink is already over, so
                // nothing else would bring the item to 0.
                item->setScale(0);
            })));
    }
    if (withMarkers) {
        for (engine::Sprite* m : markers_[c]) {
            run(m);
        }
    }
}

void DressupPanelItems::showFirstPage(int category) {
    const auto& row = dressup::kCatalogue[static_cast<size_t>(category)];
    scalePage(category, 1, 5, false, dressup::kShowFirstPageWait, row.pageScaleOnOpen);
}

void DressupPanelItems::hideCategory(int category, int) {
    // Markers first, then the items; both wait and shrink alike.
    const auto c = static_cast<size_t>(category);
    for (engine::Sprite* m : markers_[c]) {
        m->runAction(engine::act::seq(engine::act::delay(dressup::kPageWait),
                                      engine::act::scaleTo(dressup::kPageScaleSeconds, 0.0f)));
    }
    // All ten items shrink, whichever page was showing; those already at 0 stay there.
    scalePage(category, 1, 10, false, dressup::kPageWait, 0);
}

void DressupPanelItems::pageForward(int category) {
    const auto& row = dressup::kCatalogue[static_cast<size_t>(category)];
    // Marker k shares its slot with item k + 5, so the markers grow with items 6 to 10 here and
    // shrink with them in pageBack.
    scalePage(category, 6, 10, true, dressup::kPageWait, row.pageScaleAfterArrow);
    scalePage(category, 1, 5, false, dressup::kPageWait, 0);
}

void DressupPanelItems::pageBack(int category) {
    const auto& row = dressup::kCatalogue[static_cast<size_t>(category)];
    scalePage(category, 1, 5, false, dressup::kPageWait, row.pageScaleAfterArrow);
    scalePage(category, 6, 10, true, dressup::kPageWait, 0);
}
