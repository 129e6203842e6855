#pragma once
// What the main window asks of the program behind it: the title, the
// paint of the view, the close request, and the view widget to ask for
// repaints through.
#include "gui/platform/canvas.h"
#include "gui/platform/modal_runner.h"

namespace nivra::gui {

class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual const char* title() const = 0;
  virtual void onDraw(Canvas& canvas) = 0;
  virtual void onCloseRequest() = 0;
  virtual void setHost(ViewHost* host) = 0;
};

}  // namespace nivra::gui
