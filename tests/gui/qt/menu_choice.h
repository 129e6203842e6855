#pragma once
// A menu item of the real window chosen as a user chooses it: its QAction,
// found by its command number wherever it sits in the bar as the present
// view mode lays it out, and triggered.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "gui/qt/main_window.h"

namespace nivra::gui {

// The item of command `id` in the bar as it stands; null when the bar has
// none.
inline QAction* menuItem(MainWindow& frame, int id) {
  frame.view()->repaint();  // the bar as the present view mode has it
  std::vector<QMenu*> menus;
  for (QAction* a : frame.menuBar()->actions())
    if (a->menu()) menus.push_back(a->menu());
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* a : menu->actions()) {
      if (a->menu()) menus.push_back(a->menu());
      if (!a->menu() && a->data().toInt() == id) return a;
    }
  }
  return nullptr;
}

// Chooses the item of command `id`; a missing or disabled item fails the
// test.
inline void chooseItem(MainWindow& frame, int id) {
  QAction* found = menuItem(frame, id);
  ASSERT_NE(found, nullptr) << id;
  ASSERT_TRUE(found->isEnabled()) << id;
  found->trigger();
}

}  // namespace nivra::gui
