/*
 * Turns touches into button presses. While a menu is in a running scene it has one touch listener,
 * added in onEnter and removed in onExit, whose handlers share selectedItem_ and trackedTouch_. A
 * touch that begins on a button selects it, moves reselect whatever lies under the finger, and the
 * end clears both fields before running the button's callback. The selected button is a raw
 * pointer, so it is checked against the current children before it is used.
 */
#include "engine/menu.h"

#include <algorithm>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/events.h"

namespace engine {

// ---- MenuItem ------------------------------------------------------------------------------

void MenuItem::activate() {
    if (callback_) {
        Callback cb = callback_;  // the callback may replace itself
        cb(this);
    }
}

const std::string& MenuItem::getImage() const {
    static const std::string kNone;
    return kNone;
}

std::unique_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal,
                                                     const std::string& pressed, Callback cb) {
    auto item = std::make_unique<MenuItemImage>();
    item->setNormalImage(normal);
    item->setSelectedImage(pressed);
    item->setCallback(std::move(cb));
    return item;
}

void MenuItemImage::setNormalImage(const std::string& image) {
    normal_ = image;
    // The touch area follows the normal image, even while a pressed image of another size is
    // shown.
    setContentSize(imageSize(image));
}

void MenuItemImage::setSelectedImage(const std::string& image) {
    pressed_ = image;
    if (!image.empty()) {
        imageSize(image);  // resolves (and, when missing, logs) it now
    }
}

const std::string& MenuItemImage::getImage() const {
    // A button without a pressed image keeps showing its normal one while selected.
    return selected_ && !pressed_.empty() ? pressed_ : normal_;
}

// ---- Menu ----------------------------------------------------------------------------------

std::unique_ptr<Menu> Menu::create(std::vector<std::unique_ptr<MenuItem>> items) {
    auto menu = std::make_unique<Menu>();
    for (auto& item : items) {
        if (item != nullptr) {
            item->setPosition(0, 0);
            menu->addChild(std::move(item));
        }
    }
    return menu;
}

std::unique_ptr<Menu> Menu::createWithItem(std::unique_ptr<MenuItem> item) {
    // An initializer list would have to copy its elements, which unique_ptr forbids, so the vector
    // is filled by hand.
    std::vector<std::unique_ptr<MenuItem>> items;
    items.push_back(std::move(item));
    return create(std::move(items));
}

bool Menu::isShown() const {
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Menu::holds(const MenuItem* item) const {
    // Compares addresses without reading through `item`, so it can be asked about a button that
    // may already have left the menu.
    return std::any_of(getChildren().begin(), getChildren().end(),
                       [item](const std::unique_ptr<Node>& c) { return c.get() == item; });
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const {
    const auto& drawn = sortedChildren();
    // Walks the draw order backwards, so where buttons overlap the one drawn last wins. Hidden and
    // disabled buttons are skipped rather than blocking, which lets a touch reach an enabled
    // button beneath them.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        const Size size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height)
                .containsPoint(item->convertToNodeSpace(worldPoint))) {
            return item;
        }
    }
    return nullptr;
}

void Menu::select(MenuItem* item) {
    // The old button may have been removed from the menu during the press; then it must not be
    // called.
    if (selectedItem_ != nullptr && holds(selectedItem_)) {
        selectedItem_->unselected();
    }
    selectedItem_ = item;
    if (item != nullptr) {
        item->selected();
    }
}

void Menu::dropSelection() {
    select(nullptr);
    // -1 stands for no touch, so later moves, ends and cancels of the dropped touch fail their id
    // check.
    trackedTouch_ = -1;
}

void Menu::onEnter() {
    Node::onEnter();
    if (listener_ != nullptr) {
        return;
    }
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!enabled_ || !isShown()) {
            return false;
        }
        MenuItem* item = itemForTouch(touch->getLocation());
        if (item == nullptr) {
            return false;  // a press in progress stays as it is
        }
        select(item);  // takes over from a touch whose end was lost
        trackedTouch_ = touch->getId();
        return true;
    };
    listener->onTouchMoved = [this](Touch* touch, Event*) {
        if (touch->getId() != trackedTouch_) {
            return;
        }
        // Leaving every button selects none but keeps tracking the touch, so sliding back, or onto
        // another button, selects again.
        MenuItem* item = itemForTouch(touch->getLocation());
        if (item != selectedItem_) {
            select(item);
        }
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        if (touch->getId() != trackedTouch_) {
            return;
        }
        MenuItem* pressed =
            selectedItem_ != nullptr && holds(selectedItem_) ? selectedItem_ : nullptr;
        // Worked out before dropSelection, which clears selectedItem_. The hit test is repeated at
        // the end point because the finger may have left the button without a move being reported.
        const bool fires = pressed != nullptr && enabled_ && isShown() &&
                           itemForTouch(touch->getLocation()) == pressed;
        dropSelection();
        if (fires) {
            pressed->activate();  // last: the callback may do anything, even destroy this menu
        }
    };
    listener->onTouchCancelled = [this](Touch* touch, Event*) {
        if (touch->getId() == trackedTouch_) {
            dropSelection();
        }
    };
    listener_ =
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            std::move(listener), this);
}

void Menu::onExit() {
    // The listener captures this menu, so it is taken out on exit; clearing the pointer lets the
    // next onEnter add a new one. Dropping the selection afterwards means a press cut short by the
    // exit does not fire.
    if (listener_ != nullptr) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_ = nullptr;
    }
    dropSelection();
    Node::onExit();
}

}  // namespace engine
