#pragma once
// What the main window asks of the program behind it: the title, the
// paint of the view, the close request, the view widget to ask for
// repaints through, the menu bar and keys with the commands they send,
// and the printer and clipboard the print commands use.
#include <functional>

#include "gui/platform/accelerator_table.h"
#include "gui/platform/canvas.h"
#include "gui/platform/menu_model.h"
#include "gui/platform/modal_runner.h"
#include "gui/platform/print_service.h"

namespace nivra::gui {

class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual const char* title() const = 0;
  virtual void onDraw(Canvas& canvas) = 0;
  virtual void onCloseRequest() = 0;
  // The left mouse button went down or up at client pixel (x, y), y from
  // the top, in a client area of `client`.
  virtual void onLeftButtonDown(int /*x*/, int /*y*/, Size /*client*/) {}
  virtual void onLeftButtonUp(int /*x*/, int /*y*/, Size /*client*/) {}
  virtual void setHost(ViewHost* host) = 0;
  // The bar as the last paint left it, and the keys.
  virtual const MenuModel& menuBar() const = 0;
  virtual const AcceleratorTable& keys() const = 0;
  // A command of a menu item or a key.
  virtual void command(int id) = 0;
  // Called by every paint once the bar is rewritten: shows it.
  virtual void setMenuHook(std::function<void()> hook) = 0;
  virtual void setPrintService(PrintService* service) = 0;
  // What the printer and the clipboard draw.
  virtual PictureSource& pictureSource() = 0;
  // Called on the window thread several times a second: what a worker
  // left for the window to do.
  virtual void serve() {}
};

}  // namespace nivra::gui
