/*
 * Builds a button and its menu, passes both to the scene tree and returns raw, non-owning pointers
 * to them.
 */
#include "app/button_menu.h"

#include "engine/node.h"

ButtonMenu addButtonMenu(engine::Node* parent, const ButtonLayout& layout,
                         engine::MenuItem::Callback callback) {
    auto item = engine::MenuItemImage::create(layout.image, layout.image, std::move(callback));
    ButtonMenu made;
    // Taken before the std::move below, which leaves `item` empty.
    made.item = item.get();
    item->setTag(layout.tag);
    item->setScale(layout.scaleX, layout.scaleY);
    auto menu = engine::Menu::createWithItem(std::move(item));
    menu->setPosition(layout.menuPosition);
    made.menu = parent->add(std::move(menu), layout.z);
    return made;
}
