/*
 * Connects the grid editor's view commands to their dialogs. A command first puts what the dialog
 * needs into the view state (the block number, the attraction type), because the dialog's
 * constructor reads it from the model; it then runs the dialog and on OK writes the answer to the
 * model or shows why it cannot. Some commands also set the editor mode that decides what follows
 * in the window. The commands keep references to the router's editor context, which must outlive
 * them.
 */
#include "gui/dialogs/grid_dialog_commands.h"

#include <algorithm>

#include "gui/commands/editor_messages.h"
#include "gui/dialogs/grid_dialogs.h"
#include "model/model.h"

namespace nivra::gui {

using T = CommandTarget;

namespace {

// ---- block sizing ----

void sizeBlockCommand(EditorContext& c, bool isNew, int level, BlockInterior interior) {
  Model& m = c.m;
  // Resizing works on the last block only: with 3 blocks a new one gets number 4 and a resize
  // takes 3.
  const int block = isNew ? m.grid.NoBlocks + 1 : m.grid.NoBlocks;
  if (block > BlockTable::MaxBlockNumber) return c.message(editor_text::NoRoomBlocks);
  if (block < 1) return c.repaint.now();  // no block to resize
  if (c.refusedWhileComputing()) return;
  // Must be set before the dialog is built, since Cgridline makes its block label from it.
  m.view.GridDialogBlock = block;
  Cgridline dialog(m);
  if (!c.modal.runDialog(dialog)) return;
  const std::string refused =
      sizeBlock(m, {block, isNew, level, interior}, static_cast<int>(dialog.linesI), static_cast<int>(dialog.linesJ));
  if (!refused.empty()) return c.message(refused);
  c.repaint.now();
}

void addBlockSizing(CommandRouter& r, EditorContext& c) {
  struct Sizing {
    int id;
    bool isNew;
    int level;
    BlockInterior interior;
  };
  // The lambda copies its row, as the loop variable is gone when the command runs.
  for (Sizing s : {Sizing{32794, true, 0, BlockInterior::Smooth},
                   {32795, false, 0, BlockInterior::TransfiniteI},
                   {32796, true, 1, BlockInterior::Smooth},
                   {32797, false, 1, BlockInterior::Smooth},
                   {33058, true, 2, BlockInterior::Smooth}})
    r.add(T::View, s.id, [&c, s] { sizeBlockCommand(c, s.isNew, s.level, s.interior); });
}

// ---- levels of new points ----

void addGeodataMode(EditorContext& c) {
  Model& m = c.m;
  CLevel dialog(m);
  if (c.modal.runDialog(dialog)) {
    // The level is kept even when there are no geodata and the mode stays unchanged.
    m.view.NewPointLevel = dialog.level;
    if (!m.geo.GeodataX.null())
      m.view.EditorMode = 21;
    else
      c.message(editor_text::ReadGeodataFirst);
  }
  c.repaint.now();
}

void setSurfacePoint(EditorContext& c) {
  Model& m = c.m;
  if (m.view.SurfacePointCount >= EditorRecords::MaxSurfacePoints) {
    c.message(editor_text::NoRoomSurfacePoints);
    return c.repaint.now();
  }
  CLevel dialog(m);
  if (c.modal.runDialog(dialog)) {
    // Points are stored from slot 1, and a negative count is treated as 0, so -1 leads to slot 1.
    // The count grows only after OK.
    const int n = std::max(0, m.view.SurfacePointCount) + 1;
    m.view.SurfacePointCount = n;
    m.editor.SurfacePoints[n].level = dialog.level;
    m.view.EditorMode = 30;
  }
  c.repaint.now();
}

// ---- circle sector ----

void circleSector(EditorContext& c) {
  Model& m = c.m;
  // Cleared before the refusal and the dialog, so the earlier sector is forgotten even if the
  // command goes no further.
  m.editor.SectorFixedPoints = 0;
  m.editor.SectorRadius = 0.0;
  if (c.refusedWhileComputing()) return;
  CDialogSector dialog;
  if (c.modal.runDialog(dialog)) {
    const std::string text = circleSectorThroughFixedPoints(m, dialog.radius, dialog.fixedPoints == 1);
    if (!text.empty()) c.message(text);
  }
  c.repaint.now();
}

// ---- attraction and coordinates ----

void attract(EditorContext& c, int type) {
  Model& m = c.m;
  // CAttract picks its record and labels by this type, so it must be set first.
  m.view.AttractionType = type;
  CAttract dialog(m);
  if (c.modal.runDialog(dialog) && m.view.PickedI > 0) {
    ControlVars& ctl = m.ctl;
    // Searched again because the user may have changed i and j in the dialog. A match is
    // overwritten, so a full list refuses new records only.
    int k = findAttraction(m, type, dialog.i, dialog.j);
    if (k == 0 && ctl.AttractionCount >= ControlVars::AttractionMax) {
      c.message(editor_text::NoRoomAttraction);
    } else {
      // Slots count from 1: with 4 records the new one goes to slot 5.
      if (k == 0) k = ++ctl.AttractionCount;
      ctl.AttractionList[k] = {dialog.i, dialog.j, type, dialog.coefficient1, dialog.coefficient2};
    }
  }
  c.repaint.now();
}

void giveCoordinates(EditorContext& c) {
  Model& m = c.m;
  CCoordinate dialog(m);
  // Read before the dialog runs, so the answer goes to the point that was picked when it opened.
  const int i = m.view.PickedI, j = m.view.PickedJ;
  if (c.modal.runDialog(dialog) && i > 0 && !c.refusedWhileComputing()) {
    if (j >= 0 && static_cast<size_t>(i) < std::min(m.Xgrid.rows(), m.Ygrid.rows()) &&
        static_cast<size_t>(j) < std::min(m.Xgrid.cols(), m.Ygrid.cols())) {
      m.Xgrid(i, j) = dialog.x;
      m.Ygrid(i, j) = dialog.y;
    }
    // z goes to layer 1, so the third extent must be at least 2; if it is not, x and y are still
    // stored.
    if (!m.Zgrid.null() && static_cast<size_t>(i) < m.Zgrid.extent(0) && j >= 0 &&
        static_cast<size_t>(j) < m.Zgrid.extent(1) && m.Zgrid.extent(2) > 1)
      m.Zgrid(i, j, 1) = dialog.z;
  }
  c.repaint.now();
}

}  // namespace

void addGridDialogCommands(CommandRouter& r, EditorContext& c) {
  addBlockSizing(r, c);
  r.add(T::View, 32907, [&c] { addGeodataMode(c); });
  r.add(T::View, 32981, [&c] { setSurfacePoint(c); });
  r.add(T::View, 32988, [&c] { circleSector(c); });
  // The init capture is needed because C++ before C++20 does not let a lambda capture a structured
  // binding by name.
  for (auto [id, type] : {std::pair{32909, 0}, {32933, 1}, {32885, 2}, {32886, 3}})
    r.add(T::View, id, [&c, type = type] { attract(c, type); });
  r.add(T::View, 32801, [&c] { giveCoordinates(c); });
}

}  // namespace nivra::gui
