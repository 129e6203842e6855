#pragma once
// The commands of the discharge and roughness editors that ask no dialog:
// the states that add boundary sides or surface-source cells, the removal
// of sides and cells, and the brush sizes. The commands with a dialog
// (Group no., Values, Roughness > Set) are in gui/dialogs/flow_dialog_commands.
//
// A command that changes the groups, the surface sources or the roughness
// is refused in the message dialog while a computation holds the compute
// slot; choosing a group, a state or a brush size stays free.
#include "gui/commands/editor_commands.h"

namespace nivra {
struct DischargeGroup;
struct SurfaceSource;
}  // namespace nivra

namespace nivra::gui {

void addFlowEditorCommands(CommandRouter& router, EditorContext& ctx);

// The record of side-discharge group g (0..9), none for another number.
DischargeGroup* groupRecord(Model& m, int g);
// The surface-source area the commands work on, none when out of range.
SurfaceSource* currentSource(Model& m);

}  // namespace nivra::gui
