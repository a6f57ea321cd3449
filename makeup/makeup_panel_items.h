#pragma once
// The makeup side panel's 90 panel items and 45 lock markers. They move between places: items
// wait in the parking column outside the screen and slide (hair, and eye lash when hair opens:
// jump) into the panel's slots when their category opens or their page comes, and back out
// when it goes. Lock marker k travels with item k + 5.
#include <array>
#include <optional>

#include "app/panel_items.h"
#include "app/side_panel.h"
#include "makeup/makeup_catalogue.h"
#include "makeup/place_moves.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class MakeupPanelItems final : public PanelPages {
public:
    // Panel items of every category (catalogue order) at `itemZ`, then the lock markers
    // (lock-marker order, marker k tagged k) at `markerZ`, all in the parking column.
    void buildItems(engine::Node* layer, float factorX, float factorY, int itemZ);
    void buildMarkers(engine::Node* layer, int markerZ);

    // Item n (1 to 10) and lock marker k (1 to 5) of c; null out of range.
    [[nodiscard]] engine::Sprite* item(makeup::Category c, int n) const;
    [[nodiscard]] engine::Sprite* marker(makeup::Category c, int k) const;
    const std::array<engine::Sprite*, panel_items::kMarkerCount>& markers(
        makeup::Category c) const {
        return markers_[static_cast<size_t>(makeup::index(c))];
    }

    void showFirstPage(int category) override;
    void hideCategory(int category, int opening) override;
    void pageForward(int category) override;
    void pageBack(int category) override;

private:
    std::array<std::array<engine::Sprite*, panel_items::kItemCount>, makeup::kCategoryCount>
        items_{};
    std::array<std::array<engine::Sprite*, panel_items::kMarkerCount>, makeup::kCategoryCount>
        markers_{};
    float factor_x_ = 1, factor_y_ = 1;
    std::optional<PlaceMoves> moves_;
};
