#pragma once
// What the window programs share once the numerics have started: the Qt
// application named as the window, and the window itself on the model.
#include <QApplication>

#include "gui/app/window_app.h"
#include "gui/qt/main_window.h"
#include "model/model.h"

namespace nivra::gui {

// The application's title is the window's; the program keeps no settings
// of its own under its organisation name.
inline void nameApplication() {
  QApplication::setApplicationName(WindowTitle);
  QApplication::setOrganizationName("NIVRA 2");
}

// The modal runner, the window's commands and paint, and its frame, shown.
struct WindowProgram {
  explicit WindowProgram(Model& m) : window(m, modal), frame(window) {
    frame.show();
  }
  QtModalRunner modal;
  WindowApp window;
  MainWindow frame;
};

}  // namespace nivra::gui
