#pragma once
// The commands of the document that act on the grid and on files rather
// than on the display:
// - Blocks: select a block (all, 1..9), delete the last block, rotate the
//   selected block about its middle grid point, start a new block (its
//   corners clicked, or the first two from the partition seam), add a
//   block read from a surface-grid file (ordinary or nested);
// - Generate: the kernels that shape the plan grid and the bed, and the
//   three-dimensional grid with its geometry and boundary surfaces;
// - Define: the two geodata modes of the mouse
// (the File menu: gui/commands/file_commands.h).
// Every command runs on the window thread, where no pause point waits, and
// through keptOrTold (gui/commands/kept_command.h): however it ends, it is
// whole or told with its reason and the case is as before it. A command
// that changes the grid or the blocks is refused in the message dialog
// while a computation holds the compute slot: the worker computes on those
// same arrays.
#include <functional>
#include <string>

#include "gui/commands/display_commands.h"
#include "gui/commands/editor_messages.h"
#include "gui/platform/command_router.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// One rotation step of Blocks > Rotate+ and Rotate- (5 degrees), in radians.
inline constexpr double RotationStep = 0.087266463;

// What the document commands need of the window besides the model.
struct DocumentHost {
  Repaint repaint;
  std::function<void(const std::string&)> showMessage;  // the message dialog
};

// The handlers keep `m` and `host`: both must live as long as `router`.
void addDocumentCommands(CommandRouter& router, Model& m, const DocumentHost& host);

// Turns the grid points of block b (istart-1..iend, jstart-1..jend) by
// `angle` radians about grid point (iend/2 + 1, jend/2 + 1); the levels stay.
// false, and nothing moves, for a block that is not in the table or whose
// points leave the structured arrays.
bool rotateBlock(Model& m, int b, double angle);

}  // namespace nivra::gui
