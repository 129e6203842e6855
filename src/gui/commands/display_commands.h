#pragma once
// The commands that change what the views show: view mode, display
// variable and its companions, level and profile, pan and zoom, the
// drawing toggles and the geodata interval. They change the display state
// (and the profile choice kept with the control values) and ask for a
// repaint; none shows a message, writes a file or starts a thread.
#include <functional>

#include "gui/platform/command_router.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

struct Repaint {
  std::function<void()> soon;  // the document's update of all views
  std::function<void()> now;   // the view's own redraw at once
};

// The handlers keep `m` and `repaint`: both must live as long as `router`.
void addDisplayCommands(CommandRouter& router, Model& m, const Repaint& repaint);

}  // namespace nivra::gui
