#pragma once
// The dress-up side panel's 70 panel items and 35 lock markers. They never move: each stays in
// its slot for the scene's whole life and is shown and hidden by scaling it between 0 (where its
// box is empty and nothing can hit it) and its page scale, after a wait.
//
// A tapped item pulses, and a tap may come while its page is shrinking away (page changes do not
// pause input). The hide has the last word: when an item's shrink ends and no later page change
// has asked for the item again, its pulse (still running, it would leave the item showing under
// the other page) is stopped and the item stays at 0.
#include <array>
#include <cstdint>
#include <functional>

#include "app/panel_items.h"
#include "app/side_panel.h"
#include "dressup/dressup_catalogue.h"

namespace engine {
class Action;
class Node;
class Sprite;
}  // namespace engine

class DressupPanelItems final : public PanelPages {
public:
    // Items and markers of every category at scale 0 in their slots, items first (so each
    // marker draws over its item), writing the catalogue walks' log lines on the way.
    void build(engine::Node* layer, float factorX, float factorY, int z);

    // Item n (1 to 10) and lock marker k (1 to 5) of c; null out of range.
    [[nodiscard]] engine::Sprite* item(dressup::Category c, int n) const;
    [[nodiscard]] engine::Sprite* marker(dressup::Category c, int k) const;
    const std::array<engine::Sprite*, panel_items::kMarkerCount>& markers(
        dressup::Category c) const {
        return markers_[static_cast<size_t>(dressup::index(c))];
    }

    // Item n of c pulses after a tap: the pulse putOn started, made with pulseEnds(c, n), the
    // callback its last step calls.
    void pulsing(dressup::Category c, int n, engine::Action* pulse);
    [[nodiscard]] std::function<void()> pulseEnds(dressup::Category c, int n);

    void showFirstPage(int category) override;
    void hideCategory(int category, int opening) override;
    void pageForward(int category) override;
    void pageBack(int category) override;

private:
    // Items first..last of c (and, with `withMarkers`, its markers) scale to `scale` after `wait`.
    void scalePage(int category, int first, int last, bool withMarkers, double wait, float scale);

    std::array<std::array<engine::Sprite*, panel_items::kItemCount>, dressup::kCategoryCount>
        items_{};
    std::array<std::array<engine::Sprite*, panel_items::kMarkerCount>, dressup::kCategoryCount>
        markers_{};
    // Per item: the running pulse (null when none), a count of the pulses started, so that the
    // end of an older one leaves a newer one's entry alone, and a count of the page changes that
    // have scaled the item, so that a shrink ends a pulse only when no change came after it.
    template <class T>
    using PerItem = std::array<std::array<T, panel_items::kItemCount>, dressup::kCategoryCount>;
    PerItem<engine::Action*> pulses_{};
    PerItem<uint32_t> pulseCount_{};
    PerItem<uint32_t> pageChanges_{};
};
