#pragma once
// Menus hold menu buttons and hit-test them themselves.
//
// A menu claims and swallows a touch that begins on one of its enabled, visible buttons (the
// menu and all its ancestors visible too, the menu enabled); the button shows its pressed image
// while the touch is over it and fires when the touch ends still over it. A disabled menu
// ignores touches. Hit tests are made in the button's own space, so scaled parents are honoured;
// a button's content rectangle counts with its borders. Moves select the button under the finger
// (or none). A touch ending on its button while the menu or the button has been switched off or
// hidden (or an ancestor of the menu hidden) does not fire. A new touch starting on one of its
// buttons takes over from one whose end was lost; a touch starting elsewhere leaves a press in
// progress alone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class EventListener;

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;
    NodeKind kind() const override { return NodeKind::MenuItem; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    // Runs the callback (as a completed press does).
    virtual void activate();
    // The image shown now (the pressed one while selected), "" when none.
    virtual const std::string& getImage() const;

protected:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Its content size is that of its normal image (and follows setNormalImage).
class MenuItemImage : public MenuItem {
public:
    static std::unique_ptr<MenuItemImage> create(const std::string& normal,
                                                 const std::string& pressed, Callback cb);
    void setNormalImage(const std::string& image);
    void setSelectedImage(const std::string& image);
    const std::string& getNormalImage() const { return normal_; }
    const std::string& getSelectedImage() const { return pressed_; }
    const std::string& getImage() const override;

private:
    std::string normal_, pressed_;
};

class Menu : public Node {
public:
    // A menu of the given buttons, each placed at the menu's origin (so a one-button menu at
    // position p shows its button centred on p).
    static std::unique_ptr<Menu> create(std::vector<std::unique_ptr<MenuItem>> items);
    static std::unique_ptr<Menu> createWithItem(std::unique_ptr<MenuItem> item);
    NodeKind kind() const override { return NodeKind::Menu; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void onEnter() override;
    void onExit() override;

    // Whether the menu takes touches now: enabled, and it and all its ancestors visible.
    bool takesTouches() const { return enabled_ && isShown(); }
    // The button a touch at `worldPoint` lands on: the topmost enabled, visible one whose content
    // rectangle holds the point; null for none. Whether the menu takes touches is not asked.
    MenuItem* itemForTouch(Vec2 worldPoint) const;

private:
    bool isShown() const;
    bool holds(const MenuItem* item) const;
    // Shows `item` (or none) as the pressed button, in place of the one shown before.
    void select(MenuItem* item);
    // No button pressed and no touch tracked.
    void dropSelection();
    bool enabled_ = true;
    EventListener* listener_ = nullptr;
    MenuItem* selectedItem_ = nullptr;
    int trackedTouch_ = -1;
};

}  // namespace engine
