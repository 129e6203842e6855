#pragma once
// The grid editor's commands: geodata display and editing states, block
// connections, fixed points, surface points with the water surface made
// from them, the removal of geodata inside a triangle, and the effects of
// the commands that first ask a dialog (block sizing, the circle sector
// through the last two fixed points), which the dialog commands call with
// the answers.
//
// While a computation holds the compute slot, a command that would change
// what the worker regenerates from (the grid, the blocks, the connections,
// the geodata) is refused in the message dialog.
#include <functional>
#include <string>

#include "gui/commands/display_commands.h"
#include "gui/platform/command_router.h"
#include "gui/platform/modal_runner.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// What the editor commands work with; it must live as long as the router.
struct EditorContext {
  Model& m;
  ModalRunner& modal;
  const Repaint& repaint;
  std::function<void(const std::string&)> message;  // the message dialog

  // True, with the refusal in the message dialog, while a computation holds the slot.
  bool refusedWhileComputing() const;
};

void addEditorCommands(CommandRouter& router, EditorContext& ctx);

// ---- effects of the dialog commands ----

// The interior of a block after its boundary lines.
enum class BlockInterior { Smooth, TransfiniteI };

struct BlockSizing {
  int block = 0;   // the block made or resized
  bool isNew = true;
  int level = 0;   // nesting level 0, 1 or 2
  BlockInterior interior = BlockInterior::Smooth;
};

// Lays block `s.block` beside the one before it in j with `linesI` x
// `linesJ` grid lines, puts its corners on the new-block corners, fills it
// and returns the editor to picking grid points. An empty text when done;
// otherwise the refusal, with nothing written.
std::string sizeBlock(Model& m, const BlockSizing& s, int linesI, int linesJ);

// The grid points between the last two fixed points, which must lie on one
// grid line, on the shorter circular arc of `radius` (metres, at least half
// the chord) through them; a negative radius puts the arc on the other
// side. With `fixedPoints` the points on the arc become fixed points. An
// empty text when done; otherwise the message (the editor then waits for
// the corners of a new block).
std::string circleSectorThroughFixedPoints(Model& m, double radius, bool fixedPoints);

// Water-surface levels (MaxK and MaxK + 1) of every block grid point inside
// the triangle strip of the surface points, from the plane of its triangle.
void generateSurface(Model& m);

}  // namespace nivra::gui
