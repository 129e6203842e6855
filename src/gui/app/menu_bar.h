#pragma once
// The window's menu bar and keys: the sixteen menus with their items as
// the window starts, the key table, and the rewrite of the bar for the
// view mode that every paint does.
#include <vector>

#include "gui/platform/accelerator_table.h"
#include "gui/platform/menu_model.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// Positions of the top-level menus.
namespace menu_slot {
inline constexpr int File = 0, View = 1, Compute = 2, Move = 3, Scale = 4, Level = 5, Sediment = 6, Variable = 7,
                     Blocks = 8, Define = 9, Generate = 10, SideDischarge = 11, SurfaceSource = 12, Print = 13,
                     Help = 14, Roughness = 15;
}

MenuModel startMenuBar();
AcceleratorTable windowKeys();
// The commands of the File, Blocks, Define and Generate menus, submenus
// included, but File > Exit: the window keeps the case around every one of
// them (a command whose table keeps it itself, or the window's runner).
std::vector<int> keptMenuCommands(const MenuModel& bar);
// Commands of the bar that nothing handles: shown disabled.
inline constexpr int UnhandledMenuCommands[] = {32939, 32930, 32898};

// The bar for the view mode: the line-style item, the menus of the mode,
// the water-quality items named after the components (blank and disabled
// until the control file has been read).
void rewriteMenuBar(MenuModel& bar, const Model& m, bool controlRead);

}  // namespace nivra::gui
