/*
 * Rebuilds the Qt menu bar from a MenuModel and sends menu choices and shortcuts through one
 * dispatch call with the command id. The model last shown is remembered and an equal one is
 * skipped, so apply is cheap enough to run at every paint. Binding keys forgets that model, which
 * forces the next apply to rebuild.
 */
#include "gui/qt/qt_menu_binder.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>

namespace nivra::gui {

bool QtMenuBinder::apply(const MenuModel& model) {
  if (shown_ && *shown_ == model) return false;
  // The old lists go once the event that changed the bar has returned: a
  // command chosen from one of them may still be on its way out.
  for (QAction* a : bar_.actions())
    if (a->menu()) a->menu()->deleteLater();
  bar_.clear();
  // Hidden menus are added too, untitled and disabled, so positions follow the model's slots.
  for (int p = 0; p < model.size(); ++p) {
    const Menu& m = model.menu(p);
    QMenu* menu = bar_.addMenu(title(m.title));
    fill(*menu, m.items);
    menu->menuAction()->setEnabled(m.enabled);
  }
  bar_.addSeparator();
  shown_ = model;
  ++rebuilds_;
  return true;
}

void QtMenuBinder::fill(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& it : items) {
    switch (it.kind) {
      case MenuItem::Separator:
        menu.addSeparator();
        break;
      case MenuItem::Submenu:
        // The submenu is a child of this menu, so deleting a top-level menu frees its whole tree.
        fill(*menu.addMenu(QString::fromStdString(it.text)), it.items);
        break;
      case MenuItem::Command: {
        QAction* action = menu.addAction(QString::fromStdString(it.text));
        action->setEnabled(it.enabled);
        if (it.checked) {
          action->setCheckable(true);
          action->setChecked(true);
        }
        action->setData(it.id);
        // With the menu as context, the connection ends when the menu is deleted.
        QObject::connect(action, &QAction::triggered, &menu, [this, id = it.id] { dispatch_(id); });
        break;
      }
    }
  }
}

QString QtMenuBinder::title(const std::string& text) const {
  QString t = QString::fromStdString(text);
  const int mark = t.indexOf('&');
  // A title with no mark, or with the mark at its very end, stays as it is.
  if (mark < 0 || mark + 1 >= t.size()) return t;
  const std::string alt = "Alt+" + t.mid(mark + 1, 1).toUpper().toStdString();
  // When Alt+F is a bound key, "&File" becomes "File", so the menu does not compete with the
  // shortcut for it; without such a key the mark stays.
  for (const std::string& key : keyTexts_)
    if (key == alt) return t.remove(mark, 1);
  return t;
}

void QtMenuBinder::bindKeys(QWidget& window, const AcceleratorTable& table) {
  for (const Accelerator& a : table.bindings()) {
    auto* shortcut = new QShortcut(QKeySequence::fromString(QString::fromStdString(a.key)), &window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    QObject::connect(shortcut, &QShortcut::activated, &window, [this, id = a.id] { dispatch_(id); });
    keyTexts_.push_back(a.key);
  }
  shown_.reset();  // titles may lose their letter marks
}

}  // namespace nivra::gui
