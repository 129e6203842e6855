#pragma once
// The commands of the discharge and roughness editors: the Side discharge
// menu (group choice, values, the states that add boundary sides, removal
// of sides), the Surface source menu, Roughness > Set and the brush sizes.
//
// A command that changes the groups, the surface sources or the roughness
// is refused on the message line while a computation holds the compute
// slot; choosing a group, a state or a brush size stays free.
#include "gui/commands/editor_commands.h"

namespace nivra::gui {

void addFlowEditorCommands(CommandRouter& router, EditorContext& ctx);

}  // namespace nivra::gui
