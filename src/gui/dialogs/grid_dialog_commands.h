#pragma once
// The grid editor's commands that ask a dialog first: block sizing
// (Cgridline), the add-geodata and surface-point states (CLevel), the
// circle sector through the last two fixed points (CDialogSector), the
// four attraction commands (CAttract) and Give coordinates (CCoordinate).
#include "gui/commands/editor_commands.h"

namespace nivra::gui {

void addGridDialogCommands(CommandRouter& router, EditorContext& ctx);

}  // namespace nivra::gui
