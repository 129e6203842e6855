#pragma once
// The menu bar and keys on Qt. The binder shows a MenuModel in a QMenuBar
// and rebuilds it only when the model differs from what is shown, so a
// paint that rewrites an unchanged bar touches no widget. The keys are
// window-level shortcuts that send their command straight to the window's
// dispatch, apart from the menus: Qt fires neither of two actions that
// share a key, and the keys of hidden menus keep working.
#include <QString>
#include <functional>
#include <optional>

#include "gui/platform/accelerator_table.h"
#include "gui/platform/menu_model.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace nivra::gui {

class QtMenuBinder {
 public:
  using Dispatch = std::function<void(int)>;
  QtMenuBinder(QMenuBar& bar, Dispatch dispatch) : bar_(bar), dispatch_(std::move(dispatch)) {}
  // Shows `model`; false when it was shown already and nothing changed.
  bool apply(const MenuModel& model);
  // Binds the table's keys (the first entry of each key) on `window`.
  // A menu title whose Alt+letter is one of these keys loses its letter
  // mark: the key wins, as it does over a menu's letter.
  void bindKeys(QWidget& window, const AcceleratorTable& table);
  int rebuilds() const { return rebuilds_; }

 private:
  void fill(QMenu& menu, const std::vector<MenuItem>& items);
  QString title(const std::string& text) const;
  QMenuBar& bar_;
  Dispatch dispatch_;
  std::optional<MenuModel> shown_;
  std::vector<std::string> keyTexts_;
  int rebuilds_ = 0;
};

}  // namespace nivra::gui
