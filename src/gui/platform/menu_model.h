#pragma once
// The menu bar as data: sixteen top-level menus addressed by position, each
// with a title, an enabled flag and its items (a command, a separator or a
// nested list). A hidden menu keeps its slot with an empty title and is
// disabled. Items are addressed by their command number. The Qt side
// (QtMenuBinder) shows it; tests compare it whole.
#include <string>
#include <vector>

namespace nivra::gui {

struct MenuItem {
  enum Kind { Command, Separator, Submenu } kind = Command;
  int id = 0;        // command number (Command)
  std::string text;  // item text, a tab before the key label; submenu title
  bool enabled = true;
  std::vector<MenuItem> items;  // the nested list (Submenu)
  bool checked = false;         // a check mark before the item
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
  std::string title;
  bool enabled = true;
  std::vector<MenuItem> items;
  friend bool operator==(const Menu&, const Menu&) = default;
};

class MenuModel {
 public:
  static constexpr int Slots = 16;
  MenuModel() : menus_(Slots) {}
  explicit MenuModel(std::vector<Menu> menus) : menus_(std::move(menus)) {}

  int size() const { return static_cast<int>(menus_.size()); }
  const Menu& menu(int position) const { return menus_[position]; }
  Menu& menu(int position) { return menus_[position]; }
  // A menu with `title`, enabled; or hidden: an empty title, disabled.
  void show(int position, const std::string& title);
  void hide(int position);
  // The first item with command `id` anywhere in the bar, or null.
  MenuItem* item(int id);
  const MenuItem* item(int id) const;
  friend bool operator==(const MenuModel&, const MenuModel&) = default;

 private:
  std::vector<Menu> menus_;
};

// The command numbers of `items` in menu order, their submenus' included.
std::vector<int> commandsIn(const std::vector<MenuItem>& items);

// Item builders for the menu tables.
inline MenuItem command(const std::string& text, int id) { return {MenuItem::Command, id, text, true, {}}; }
inline MenuItem separator() { return {MenuItem::Separator, 0, {}, true, {}}; }
inline MenuItem submenu(const std::string& text, std::vector<MenuItem> items) {
  return {MenuItem::Submenu, 0, text, true, std::move(items)};
}

}  // namespace nivra::gui
