// Completing the model after a grid file was read, in a fixed order: the
// control file's word on the discharge groups, the blocked areas of G 13,
// the geometry, the automatic inflow and outflow groups along block 1
// (F 314), the companion inputs, the partition seam, the non-erodible bed
// level, roughness, column tables, the time-series cells, flags and the bed
// angles.
#include <algorithm>
#include <string>
#include <vector>

#include "flow/boundaries/boundaries.h"
#include "grid/bed.h"
#include "grid/columns.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/grid_steps.h"
#include "model/model.h"
#include "model/physics.h"
#include "results/exports/exports.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/unstruc_grid.h"

namespace nivra {

void applyGroupControlValues(Model& m) {
  const ControlVars& c = m.ctl;
  for (int g = 1; g <= 9; ++g) {
    DischargeGroup& grp = m.flow.groups[g];
    if (c.GroupDischargeGiven[g] > 0.0) grp.discharge = CubicMetresToLitres * c.GroupDischargeGiven[g];
    if (c.GroupZeroGradientGiven[g] >= 0) grp.zeroGradient = c.GroupZeroGradientGiven[g];
  }
}

namespace {

// ---- discharge groups ----

// Discharges, zero-gradient flags and the inflow group that the
// control file gives replace those of the file.
void applyGroupOverrides(Model& m) {
  applyGroupControlValues(m);
  const ControlVars& c = m.ctl;
  if (c.F340Option >= 1 && c.F340Option <= 9) m.flow.groups[c.F340Option].inflow = 1;
}

struct EdgeMidpoint {
  double x = 0.0, y = 0.0;
};

// The midpoints of the cell edges of the boundary where the river enters
// (group 1) or leaves (group 2): the west edges of the cross-section
// through block 1's first column, or the east edges of the one through
// its last, a cross-section running on through the blocks joined along it.
std::vector<EdgeMidpoint> boundaryEdgeMidpoints(const Model& m, int g) {
  const Block& b = m.grid.blocks[1];
  std::vector<EdgeMidpoint> mids;
  forEachCellOfSection(m, 1, g == 1 ? b.istart : b.iend, b.jstart, [&](GridCell c) {
    const int ie = g == 1 ? c.i - 1 : c.i;
    mids.push_back({0.5 * (m.Xgrid(ie, c.j - 1) + m.Xgrid(ie, c.j)), 0.5 * (m.Ygrid(ie, c.j - 1) + m.Ygrid(ie, c.j))});
  });
  return mids;
}

// Group 1 along the boundary where the river enters the grid, as an
// inflow, group 2 along the one where it leaves, as an outflow, when F 314
// asks: one polyline point in the middle of every cell edge of block 1's
// first or last grid line and of the lines of the blocks joined along it,
// levels 1 to 170.
void automaticGroups(Model& m) {
  const ControlVars& c = m.ctl;
  if ((c.F314Value1 != 1 && c.F314Value2 != 1) || m.grid.NoBlocks < 1) return;
  for (int g = 1; g <= 2; ++g) {
    if ((g == 1 ? c.F314Value1 : c.F314Value2) != 1) continue;
    const std::vector<EdgeMidpoint> mids = boundaryEdgeMidpoints(m, g);
    const int edges = static_cast<int>(mids.size());
    const int xyno = std::clamp(edges, 0, DischargeGroup::MaxPolylinePoints);
    if (edges > xyno)
      m.log.write("Warning: the cross-section of group %d has %d cell edges; the groups of F 314 hold the first %d\n",
                  g, edges, xyno);
    DischargeGroup& grp = m.flow.groups[g];
    grp.levelFrom = 1;
    grp.levelTo = 170;
    grp.inflow = g == 1 ? 1 : 0;
    if (c.GroupZeroGradientGiven[g] < 0) grp.zeroGradient = 0;
    grp.surfaces = 0;
    grp.concentration = 0.0;
    grp.xyno = xyno;
    grp.xPoint.assign(xyno + 1, 0.0);
    grp.yPoint.assign(xyno + 1, 0.0);
    for (int k = 1; k <= xyno; ++k) grp.xPoint[k] = mids[k - 1].x, grp.yPoint[k] = mids[k - 1].y;
    FindGroupSurfaces(m, g);
  }
}

// The groups that carry water.
void logGroups(Model& m) {
  std::string text;
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = m.flow.groups[g];
    if (grp.discharge <= Tiny) continue;
    appendf(text, "In ReadUnstructure:\nGroup %d, surfaces %d, xyno %d, discharge %lf l/s", g, grp.surfaces, grp.xyno,
            grp.discharge);
    if (grp.zeroGradient == 0) text += " Dirichlet boundary condition";
    if (grp.zeroGradient == 1) text += " zero gradient boundary condition";
    text += "\n";
  }
  if (!text.empty()) m.log.text(text);
}

// ---- blocked areas ----

// Marks the G 13 areas in OutblockedIJ; the number of grid points
// marked, raised to 10 with more than one block (the passes of smoothEmptyPoints).
int markOutblocked(Model& m) {
  const ControlVars& c = m.ctl;
  const int ni = static_cast<int>(m.OutblockedIJ.rows()), nj = static_cast<int>(m.OutblockedIJ.cols());
  int marked = 0;
  for (int r = 1; r <= std::min(c.NoOutblocked, ControlsG::MaxOutblocked); ++r) {
    const OutblockedRec& o = c.Outblocked[r];
    for (int i = std::max(o.istart, 0); i <= std::min(o.iend, ni - 1); ++i)
      for (int j = std::max(o.jstart, 0); j <= std::min(o.jend, nj - 1); ++j) {
        m.OutblockedIJ(i, j) = 1;
        ++marked;
      }
  }
  if (m.grid.NoBlocks > 1 && marked < 11) marked = 10;
  return marked;
}

// Grid files of versions 0 to 2: grid points with no cells around them move to
// the mean of their four neighbours, pass after pass, updated in place.
void smoothEmptyPoints(Model& m, int passes) {
  const GridState& g = m.grid;
  auto empty = [&](int i, int j) { return bottomCell(m, i, j) == 0; };
  for (int pass = 0; pass < passes; ++pass)
    for (int b = 1; b <= g.NoBlocks; ++b) {
      const Block& k = g.blocks[b];
      for (int i = k.istart + 1; i <= k.iend - 1; ++i)
        for (int j = k.jstart + 1; j <= k.jend - 1; ++j) {
          if (!empty(i, j) || !empty(i + 1, j) || !empty(i, j + 1) || !empty(i + 1, j + 1)) continue;
          m.Xgrid(i, j) = 0.25 * (m.Xgrid(i - 1, j) + m.Xgrid(i + 1, j) + m.Xgrid(i, j - 1) + m.Xgrid(i, j + 1));
          m.Ygrid(i, j) = 0.25 * (m.Ygrid(i - 1, j) + m.Ygrid(i + 1, j) + m.Ygrid(i, j - 1) + m.Ygrid(i, j + 1));
        }
    }
}

// ---- grid generation ----

// Generates the grid from the blocks and levels and computes its
// geometry; 0, or -1 when no grid could be generated (logged).
int generateGrid(Model& m) {
  if (const int result = Unstructure(m); result != 1) {
    m.log.write("Error: no grid generated from the blocks of the grid file, result %d\n", result);
    m.WarningText.set(" Error in grid generation ");
    return -1;
  }
  refreshMeshView(m);
  metric(m);
  return 0;
}

// ---- companion inputs ----

// "koordina", and the advice that goes with a new water level.
void applyKoordina(Model& m) {
  if (!readKoordina(m)) {
    m.WarningText.set(cformat("have not used %s file ", partitionInputName(m, "koordina").c_str()));
    return;
  }
  if (m.ctl.F112Option == 0)
    m.log.write(
        "\n\nWarning: if you start a computation with a new water level given in the koordina file,\n"
        "you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n"
        "correct initially.\n\n\n");
  if (m.ctl.NestedSurfaceMode == 3 || m.ctl.NestedSurfaceMode == 5) setNestedSurfaceLevels(m);
}

// In a partition run the first two grid lines of block 1 stay
// where they are (they join the partition before).
void fixPartitionSeam(Model& m) {
  ControlVars& c = m.ctl;
  if (c.MpiBlocks < 2 || m.grid.NoBlocks < 1) return;
  const Block& b = m.grid.blocks[1];
  for (int i = b.istart - 1; i <= b.istart; ++i)
    for (int j = b.jstart; j <= b.jend; ++j) {
      bool held = false;
      for (int n = 1; n <= c.NoMovePoints && !held; ++n) held = c.NoMovePointI[n] == i && c.NoMovePointJ[n] == j;
      if (held || c.NoMovePoints >= ControlsLetters::MovePointsMax) continue;
      ++c.NoMovePoints;
      c.NoMovePointI[c.NoMovePoints] = i;
      c.NoMovePointJ[c.NoMovePoints] = j;
    }
}

// ---- after the grid stands ----

// The cell of every time-series entry is followed down to the
// bed; the entry keeps the structured position of its column and the
// number of cells below the cell.
void locateTimeSeriesCells(Model& m) {
  ControlVars& c = m.ctl;
  const MeshView& v = m.mesh;
  const int cells = std::min(m.grid.NoCells, v.cellSlots - 1);
  const int columns = slotsOf(m.Bkooi, m.Bkooj);
  const int requests = std::clamp(c.NoTimeoRequests, 0, static_cast<int>(c.TimeoRequest.size()));
  for (int r = 0; r < requests; ++r) {
    TimeoOutputRequest& q = c.TimeoRequest[r];
    for (int e = 0; e < std::clamp(q.count, 0, TimeoOutputRequest::MaxEntries); ++e) {
      int cell = q.col1[e];
      if (cell < 1 || cell > cells) continue;
      // Down through at most 21 cells below it.
      int steps = 0;
      for (int below : cellsDown(v, v.nbr[MeshView::Bottom][cell])) {
        if (steps == 21 || below > cells) break;
        cell = below;
        ++steps;
      }
      const int b = static_cast<size_t>(cell) < m.Cbedcell.size() ? m.Cbedcell[cell] : 0;
      if (b > 0 && b < columns) {
        q.col2[e] = m.Bkooi[b];
        q.col3[e] = m.Bkooj[b];
      }
      q.col4[e] = steps;
    }
  }
}

// The slide block, the width-averaged view, the plot
// variable of a large grid, and the level coefficients of the inflow zone.
void setFlags(Model& m) {
  const ControlVars& c = m.ctl;
  GridState& g = m.grid;
  if (c.SlideMode == 1 && g.NoBlocks >= 1) g.blocks[1].extra = 1;
  if (c.SlideMode == 2 && c.F159Mode == 1 && g.NoBlocks >= 2) g.blocks[2].visible = 0;
  if (g.NoCells > 100000) m.view.PlotVariable = 'Z';
  if (c.InflowZoneMode >= 1 && !m.Bwork5a0.null()) {
    const int columns = std::min(g.NoColumns, static_cast<int>(m.Bwork5a0.size()) - 1);
    std::fill(m.Bwork5a0.data() + 1, m.Bwork5a0.data() + 1 + std::max(columns, 0), 0.0);
  }
}

}  // namespace

int completeGridAfterRead(Model& m, const PlanExtent& extent) {
  const ControlVars& c = m.ctl;
  GridState& g = m.grid;
  const int version = g.UnstrucVersion;
  m.gridTies.read.reset();  // kept again once the files read with the grid are in

  requireJoinsThatMeet(m);
  // The non-matching interface of blocks 1 and 2 is linked as the
  // generation links it, whatever the control of the run that wrote the
  // file asked; a version-4 file's grid is generated below.
  if (version != 4 && c.InterfaceFluxMode > 0) linkInterfaceBlocks(m);
  applyGroupOverrides(m);
  const int outblocked = markOutblocked(m);
  if (version <= 2 && outblocked > 0) smoothEmptyPoints(m, outblocked);
  // A version-4 file holds no cells: its grid is generated here, so the
  // reference cells and the groups below are found in a grid that exists.
  if (version == 4) {
    if (const int result = generateGrid(m); result != 0) return result;
  } else {
    metric(m);
  }
  m.WarningText.set(" Have read unstruc file       ");
  // The groups of F 314 come before the reference cells: G 6 may name one
  // of them, and its polyline and surfaces must exist to be searched.
  automaticGroups(m);
  findReferenceCellIndexes(m);
  logGroups(m);

  applyKoordina(m);
  fixPartitionSeam(m);
  if (const int result = readNonErodibleLevels(m, extent); result != 0) return result;
  if (c.F349Option == 1) {
    metric(m);
    readAlpha1(m);
  }
  readBedrough(m);
  computeBlockCellAreas(m);
  if (version == 4 || c.F112Option == 1) {
    if (const int result = generateGrid(m); result != 0) return result;
  }
  rebuildColumnTables(m);
  locateTimeSeriesCells(m);
  setFlags(m);
  if (c.BedAngleMode > 0) readBedangle(m);

  g.BlockFieldMax = 0;
  for (int b = 1; b <= g.NoBlocks; ++b) g.BlockFieldMax = std::max(g.BlockFieldMax, g.blocks[b].level);
  keepGridRead(m);
  return 0;
}

}  // namespace nivra
