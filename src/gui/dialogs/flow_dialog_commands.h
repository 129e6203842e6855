#pragma once
// The discharge and roughness editors' commands that ask a dialog first:
// Side discharge > Group no. 1 to 9 and Values (CDischarg), Surface source
// > Values (CSurfDis) and Roughness > Set (CRough).
#include "gui/commands/editor_commands.h"

namespace nivra::gui {

void addFlowDialogCommands(CommandRouter& router, EditorContext& ctx);

}  // namespace nivra::gui
