/*
 * Changes and searches the menu tree: show and hide rewrite a slot's title and flag but leave its
 * items alone, and lookups walk submenus depth first.
 */
#include "gui/platform/menu_model.h"

namespace nivra::gui {

namespace {

template <class Item>
Item* findIn(std::vector<Item>& items, int id) {
  for (Item& it : items) {
    if (it.kind == MenuItem::Command && it.id == id) return &it;
    // A submenu is never a match itself, whatever its id; only its contents are searched.
    if (it.kind == MenuItem::Submenu)
      if (Item* found = findIn(it.items, id)) return found;
  }
  return nullptr;
}

}  // namespace

void MenuModel::show(int position, const std::string& title) {
  menus_[position].title = title;
  menus_[position].enabled = true;
}

void MenuModel::hide(int position) {
  menus_[position].title.clear();
  menus_[position].enabled = false;
}

MenuItem* MenuModel::item(int id) {
  for (Menu& menu : menus_)
    if (MenuItem* found = findIn(menu.items, id)) return found;
  return nullptr;
}

// The cast lets both overloads share one search, which changes nothing.
const MenuItem* MenuModel::item(int id) const { return const_cast<MenuModel*>(this)->item(id); }

std::vector<int> commandsIn(const std::vector<MenuItem>& items) {
  std::vector<int> ids;
  for (const MenuItem& it : items) {
    // Commands with id 0 are left out; repeated ids stay.
    if (it.kind == MenuItem::Command && it.id != 0) ids.push_back(it.id);
    if (it.kind == MenuItem::Submenu) {
      const std::vector<int> nested = commandsIn(it.items);
      ids.insert(ids.end(), nested.begin(), nested.end());
    }
  }
  return ids;
}

}  // namespace nivra::gui
