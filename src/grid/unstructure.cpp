// Generation of the unstructured grid from the structured blocks.
//
// Unstructure rebuilds every cell, surface and point from nothing: it saves
// the bottom cells of the previous grid, finds the largest depth, runs the
// grid algorithm of F 64 (or the nested loop of F 137) block by block, and
// then collects the nested-block elements, links connected blocks and the
// non-matching interface of blocks 1 and 2, numbers the columns
// provisionally, fits the shoreline, makes one point of the points that
// share a place, marks dead-end cells and adds up the bed statistics. The
// arrays are made once per process; nothing here allocates.
//
// Result: 1 for a grid (also one without cells), -1 when the arrays cannot
// be had, -max(NoCells, NoSurfaces, NoPoints) when a capacity of F 65 is
// reached, -46 when the nested elements do not fit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "grid/cells.h"
#include "grid/column_cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/extra_block_river.h"
#include "model/fatal.h"
#include "model/grid_algorithms.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

constexpr int NestedElementsFull = -46;

// ---- small helpers ----

template <class T>
void zero(Array<T>& a) {
  std::fill(a.data(), a.data() + a.size(), T{});
}
template <class T>
void zero(Array2<T>& a) {
  if (!a.null()) std::fill(a.row(0), a.row(0) + a.rows() * a.cols(), T{});
}
template <class T>
void zero(Array3<T>& a) {
  if (a.null()) return;
  T* p = &a(0, 0, 0);
  std::fill(p, p + a.extent(0) * a.extent(1) * a.extent(2), T{});
}

// A nested grid (F 137) lists up to MaxK - 1 neighbours of a cell per side.
bool nestedListsFit(const Model& m) {
  if (m.ctl.NestedGrids < 1) return true;
  const size_t cells = m.Csurfe.size();
  for (const Array<int>* a : {&m.CnoSouth, &m.CnoEast, &m.CnoNorth, &m.CnoWest})
    if (a->size() < cells) return false;
  for (const Array2<int>* a : {&m.CsouthList, &m.CeastList, &m.CnorthList, &m.CwestList})
    if (a->rows() < cells || a->cols() + 1 < static_cast<size_t>(m.ctl.MaxK)) return false;
  return true;
}

// The structured arrays the generator walks must hold the grid of G 1.
bool gridArraysFit(const Model& m) {
  const ControlVars& c = m.ctl;
  const size_t ni = c.MaxI + 2, nj = c.MaxJ + 2, nk = c.MaxK + 2;
  auto fits2 = [&](const auto& a) { return !a.null() && a.extent(0) >= ni && a.extent(1) >= nj; };
  auto fits3 = [&](const auto& a) { return fits2(a) && a.extent(2) >= nk; };
  return c.MaxI >= 1 && c.MaxJ >= 1 && c.MaxK >= 2 && fits2(m.Xgrid) && fits2(m.Ygrid) && fits3(m.Zgrid) &&
         fits2(m.OutblockedIJ) && fits2(m.OldBottomCellIJ) && fits2(m.NoLevelsIJ) && fits2(m.NoCellsIJ) &&
         fits3(m.CellIJK) && fits2(m.ColumnFlag1) && fits2(m.ColumnFlag2) && fits2(m.ColumnFlag3) &&
         nestedListsFit(m);
}

// Every block's grid points must lie on the grid lines of G 1 before any of
// them is read: a block reaching beyond them ends the run as a block too
// wide for G 1 does.
void checkBlocksFitGrid(Model& m) {
  const BlockTable& t = m.grid;
  if (t.NoBlocks > BlockTable::MaxBlockNumber)
    fatal(m.log, -44, "Error in allocation of blocks: %d blocks, at most %d can be used\n\n", t.NoBlocks,
          BlockTable::MaxBlockNumber);
  for (int b = 1; b <= t.NoBlocks; ++b) {
    const Block& blk = t.blocks[b];
    if (blk.istart < 1 || blk.jstart < 1)
      fatal(m.log, -44, "Error in allocation of blocks: block %d starts before the first grid line\n\n", b);
    if (blk.iend > m.ctl.MaxI)
      fatal(m.log, -44, "Error in allocation of blocks: increase 1st integer on G 1 data set\n\n");
    if (blk.jend > m.ctl.MaxJ)
      fatal(m.log, -44, "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
  }
}

// ---- before generation ----

void clearPreviousGrid(Model& m) {
  const ControlVars& c = m.ctl;
  zero(m.NoLevelsIJ);
  zero(m.NoCellsIJ);
  zero(m.ColumnFlag1);
  zero(m.ColumnFlag2);
  zero(m.ColumnFlag3);
  zero(m.CellIJK);
  if (slopeMarkedColumns(c.GridAlgorithm)) {
    zero(m.ColumnWork1);
    zero(m.ColumnWork2);
    zero(m.ColumnWork3);
  }
  zero(m.ExtraSurface);
  for (Array<int>* a : {&m.Csurfe, &m.Csurfw, &m.Csurfn, &m.Csurfs, &m.Csurft, &m.Csurfb, &m.Ccelle, &m.Ccellw,
                        &m.Ccelln, &m.Ccells, &m.Ccellt, &m.Ccellb, &m.C2Dlayer, &m.Cwallflag, &m.Ctrekant})
    zero(*a);
  if (c.NestedGrids > 0) {
    for (Array<int>* a : {&m.CnoSouth, &m.CnoEast, &m.CnoWest, &m.CnoNorth}) zero(*a);
    for (Array2<int>* a : {&m.CsouthList, &m.CeastList, &m.CwestList, &m.CnorthList}) zero(*a);
  }
  for (Array<int>* a : {&m.Fcell1, &m.Fcell2, &m.Fcell1back, &m.Fcell2back, &m.Fgroup}) zero(*a);
}

// The largest depth over the grid points of the ordinary blocks; with
// F 369 = 1 a level that is no number or lies far outside any river stops
// at pause point 40 for inspection.
double largestDepth(Model& m) {
  const ControlVars& c = m.ctl;
  const int MaxK = c.MaxK;
  double largest = 0.0;
  for (int b = 1; b <= m.grid.NoBlocks; ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.skip != 0 || blk.coarse != 0) continue;
    for (int i = blk.istart - 1; i <= blk.iend; ++i)
      for (int j = blk.jstart - 1; j <= blk.jend; ++j) {
        const double bed = m.Zgrid(i, j, 1), surface = m.Zgrid(i, j, MaxK);
        const double d = surface - bed;
        if (d > largest) largest = d;
        if (c.F369Option != 1) continue;
        auto bad = [](double z) { return !(z >= -1000.0 && z <= 10000.0); };
        if (bad(bed) || bad(surface)) {
          const std::string reason =
              cformat("Bug found for z values in grid: (%d,%d), Iter = %d\nZ levels: %lf %lf\nIter = %d\n", i, j,
                      m.flow.Iter, bed, surface, m.flow.Iter);
          m.log.text(reason);
          haltOnFault(m, 40, "Bug in grid found", reason);
        }
      }
  }
  return largest;
}

void saveOldBottomCells(Model& m) {
  for (int i = 0; i <= m.ctl.MaxI; ++i)
    for (int j = 0; j <= m.ctl.MaxJ; ++j) {
      const double cell = m.Zgrid(i, j, 0);
      m.OldBottomCellIJ(i, j) = cell >= 0.0 && cell < 2147483647.0 ? static_cast<int>(cell) : 0;
      m.Zgrid(i, j, 0) = 0.0;
    }
}

// ---- the capacity stop ----

}  // namespace

// The arrays of F 65 are full: the plan grid and the fixed points are saved
// so the user can start again with larger capacities.
int capacityOverflow(Model& m) {
  const GridTopology& t = m.grid;
  const ControlVars& c = m.ctl;
  const int result = -std::max({t.NoCells, t.NoSurfaces, t.NoPoints, 1});
  if (!m.log.tryText("")) return result;  // nothing is saved while the log cannot be opened
  writeKoosurf(m);
  writeControlNew(m);
  m.log.write(
      "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
      "NoPoints=%d, MaxPoints=%d\n"
      "NoSurface=%d, MaxFlater=%d\n"
      "NoCells=%d, MaxCeller=%d\n"
      "The coordinates are written to the koosurf file. This can be imported in \n"
      "the Grid Editor (Add block from koosurf)\n"
      "The NoMovePoints are written to the control.new file on the W 6 data sets.\n"
      "You may copy the W 6 data sets from control.new file into your control file.\n"
      "The control.new file does not contain all data sets, so don't use it to replace \n"
      "the control file.\n\n",
      t.NoPoints, c.MaxPoints, t.NoSurfaces, c.MaxFlater, t.NoCells, c.MaxCeller);
  return result;
}

namespace {

// ---- generation ----

// The builder of F 64 for one block.
BlockBuild generateBlock(Model& m, int b, GridBuilder builder) {
  const int algorithm = m.ctl.GridAlgorithm;
  switch (builder) {
    case GridBuilder::Main: return generateMainAlgorithmBlock(m, b);
    case GridBuilder::ZLevelSnapped: return generateZLevelBlock(m, b, true);
    case GridBuilder::ZLevelCut: return generateZLevelBlock(m, b, false);
    case GridBuilder::Variant: return generateVariantBlock(m, b, gridVariant(algorithm));
    case GridBuilder::None: break;
  }
  return BlockBuild::Done;
}

// Runs the algorithm of F 64, or the nested loop of F 137, over the
// blocks. 0 when done, else the result Unstructure returns.
int generateBlocks(Model& m) {
  const ControlVars& c = m.ctl;
  GridState& g = m.grid;
  const bool nested = c.NestedGrids >= 1;
  const GridBuilder builder = gridBuilder(c.GridAlgorithm);
  if (!nested && builder == GridBuilder::None) return 0;  // no cells, block ranges as they were
  for (int b : ordinaryBlocks(g)) {
    Block& blk = g.blocks[b];
    blk.cellstart = g.NoCells + 1;
    blk.surfstart = g.NoSurfaces + 1;
    blk.pointstart = g.NoPoints + 1;
    const BlockBuild built = nested ? generateNestedBlock(m, b) : generateBlock(m, b, builder);
    if (built == BlockBuild::Full) return capacityOverflow(m);
    blk.cellend = g.NoCells;
    blk.surfend = g.NoSurfaces;
    blk.pointend = g.NoPoints;
  }
  if (nested) listNestedNeighbours(m);
  return 0;
}

// ---- after generation ----

// F 114 = 20: a cell without a lateral neighbour is led to the neighbour of
// the lowest cell of its column on that side (Clink1..4: east, west, north,
// south).
void setAlternativeLinks(Model& m) {
  if (m.Clink1.null() || m.Clink2.null() || m.Clink3.null() || m.Clink4.null()) return;
  zero(m.Clink1);
  zero(m.Clink2);
  zero(m.Clink3);
  zero(m.Clink4);
  const MeshView& v = m.mesh;
  const struct {
    Array<int>* link;
    int side;
  } sides[4] = {{&m.Clink1, East}, {&m.Clink2, West}, {&m.Clink3, North}, {&m.Clink4, South}};
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (isBottomCell(v, c)) continue;
    const int low = columnBottom(v, c);
    for (const auto& s : sides)
      if (v.nbr[s.side][c] == 0) (*s.link)[c] = v.nbr[s.side][low];
  }
}

// The cells of nested blocks and their free sides on the block edge, where
// the parent grid hands its values over. 0, or -46 when the elements do not
// fit the arrays of F 65.
int collectNestedElements(Model& m) {
  GridState& g = m.grid;
  const ControlVars& c = m.ctl;
  g.NoNestedElements = 0;
  const long long room = std::min<long long>(
      {c.MaxNestedElements, static_cast<long long>(m.NestCell.size()), static_cast<long long>(m.NestInt2.size()),
       static_cast<long long>(m.NestInt4.size())});
  const MeshView& v = m.mesh;
  for (int b = 1; b <= g.NoBlocks; ++b) {
    const Block& blk = g.blocks[b];
    if (blk.level <= 0) continue;
    for (int j = blk.jstart; j <= blk.jend; ++j)
      for (int i = blk.istart; i <= blk.iend; ++i)
        for (int cell : cellsUp(v, static_cast<int>(m.Zgrid(i, j, 0)))) {
          m.C2Dlayer[cell] = 2;
          // Elements are numbered from 1; the arrays hold elements 0..room-1.
          auto element = [&](int surface) {
            if (g.NoNestedElements + 1 >= room) return false;
            const int e = ++g.NoNestedElements;
            m.NestCell[e] = cell;
            m.NestInt2[e] = surface;
            m.NestInt4[e] = b;
            return true;
          };
          // An element on each free side of the cell that lies on the block edge.
          auto full = [&](bool onEdge, int side) {
            return onEdge && v.nbr[side][cell] == 0 && !element(v.surf[side][cell]);
          };
          const bool sides = c.F280Option != 3;
          if (full(sides && i == blk.iend, East) || full(sides && j == blk.jstart, South) ||
              full(i == blk.istart, West) || full(sides && j == blk.jend, North) || full(c.F241Option == 1, Top))
            return NestedElementsFull;
        }
  }
  return 0;
}

// Connected blocks: the free lateral sides of the top cells are linked to
// the top cells of other columns that share their edge.
void linkConnectedBlocks(Model& m) {
  GridState& g = m.grid;
  g.NoExtraSurfaces = 0;
  g.FirstCell = 1;
  g.LastCell = g.NoCells;
  g.FirstSurface = 1;
  g.LastSurface = g.NoSurfaces;
  if (g.NoConnections > 0) linkFreeSidesAcrossEdges(m, 1, g.NoCells);
  g.SavedNoExtraSurfaces = g.NoExtraSurfaces;
}

// Column numbers for the first iterations, before the column tables exist.
void provisionalColumnNumbers(Model& m) {
  const GridState& g = m.grid;
  if (m.flow.Iter < 2 && !m.Cbedcell.null() && !m.Bkooi.null() && !m.Bkooj.null()) {
    const long long columns = std::min(m.Bkooi.size(), m.Bkooj.size());
    const long long cells = static_cast<long long>(m.Cbedcell.size());
    int n = 0;
    for (int b = 1; b <= g.NoBlocks; ++b) {
      const Block& blk = g.blocks[b];
      for (int i = blk.istart; i <= blk.iend; ++i)
        for (int j = blk.jstart; j <= blk.jend && n + 1 < columns; ++j) {
          ++n;
          const int cell = static_cast<int>(m.Zgrid(i, j, 0));
          if (cell >= 0 && cell < cells) m.Cbedcell[cell] = n;
          m.Bkooi[n] = i;
          m.Bkooj[n] = j;
        }
    }
    m.Cbedcell[0] = 0;
    m.Bkooi[0] = 1;
    m.Bkooj[0] = 1;
  }
  m.Zgrid(0, 0, 1) = 0.0;
  m.Zgrid(0, 0, m.ctl.MaxK) = 0.0;
}

void wetDryPostSteps(Model& m) {
  const ControlVars& c = m.ctl;
  if (!runsWetDryPostSteps(c.GridAlgorithm) || m.Cbedcell.null() || c.ShorelineSmoothing <= 0) return;
  if (c.SpecialTreatment < 51) fitShorelineCorners(m);
  if (c.SpecialTreatment < 30)
    setTrekantCells(m);
  else if (c.SpecialTreatment == 50 || c.SpecialTreatment == 51)
    smoothBlockCorners(m);
  if (c.SnapInflowPoints == 1) snapInflowEdgePoints(m);
}

// Cells with at most one open neighbour (none, or one outside a discharge
// group) are dead ends; marking spreads along chains of such cells.
void markDeadEnds(Model& m, const MeshView& v) {
  int* wall = m.Cwallflag.data();
  const int* group = m.Cgroup.data();
  for (int pass = 0; pass < 21; ++pass)
    for (int c = 1; c <= v.NoCells; ++c) {
      int open = 0;
      for (int d = 1; d <= 6; ++d) open += v.nbr[d][c] != 0 && wall[v.nbr[d][c]] == 0;
      if (open == 0 || (open == 1 && group[c] == 0)) wall[c] = 1;
    }
}

// Time-averaged bed statistics over the F 358 window of columns.
void accumulateBedStatistics(Model& m) {
  const ControlVars& c = m.ctl;
  GridState& g = m.grid;
  const double now = m.flow.stime;
  if (c.StatisticsStart <= 0 || !(c.F358Value5 < now && now < c.F358Value6)) return;
  if (m.BedStatDepth.null() || m.BedStatLevel.null() || m.BedStatDev.null() || m.BedStatVel.null()) return;
  const int MaxK = c.MaxK;
  const int i0 = std::max(c.StatisticsStart, 0), j0 = std::max(c.StatisticsParam3, 0);
  const int i1 = std::min({c.StatisticsParam2, static_cast<int>(m.BedStatDepth.rows()) - 1, c.MaxI + 1});
  const int j1 = std::min({c.StatisticsParam4, static_cast<int>(m.BedStatDepth.cols()) - 1, c.MaxJ + 1});
  if (g.GridGenerationCount == 0)
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j)
        m.BedStatDepth(i, j) = m.BedStatLevel(i, j) = m.BedStatDev(i, j) = m.BedStatVel(i, j) = 0.0;
  const MeshView& v = m.mesh;
  const bool flows = !m.Fflux.null() && !m.Fareaz.null() && !m.Cxvel.null() && !m.Cyvel.null();
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      const double bed = m.Zgrid(i, j, 1);
      m.BedStatDepth(i, j) += m.Zgrid(i, j, MaxK) - bed;
      m.BedStatLevel(i, j) += bed;
      if (!m.BedIJ.null()) m.BedStatDev(i, j) += std::abs(bed - m.BedIJ(0, i, j));
      // Vertical against horizontal speed below the top cell; a column of
      // fewer than two cells adds nothing.
      double vertical = 0.0, horizontal = 0.0;
      if (flows)
        for (int cell : cellsUp(v, static_cast<int>(m.Zgrid(i, j, 0)))) {
          if (v.nbr[Top][cell] == 0) break;  // the top cell adds nothing
          const int s = v.surf[Top][cell];
          if (s > 0 && static_cast<size_t>(s) < m.Fflux.size() && std::abs(m.Fareaz[s]) > Tiny)
            vertical += std::abs(m.Fflux[s] / m.Fareaz[s]);
          horizontal += std::sqrt(m.Cxvel[cell] * m.Cxvel[cell] + m.Cyvel[cell] * m.Cyvel[cell]);
        }
      if (horizontal > 0.0) m.BedStatVel(i, j) += vertical / horizontal;
    }
  ++g.GridGenerationCount;
}

// Makes the model's mesh view anew when the generator ends, by any way
// out: the kernels after it address the grid it left behind.
struct RefreshMeshViewAtEnd {
  Model& m;
  ~RefreshMeshViewAtEnd() { refreshMeshView(m); }
};

void closingMessages(Model& m) {
  const ControlVars& c = m.ctl;
  const GridState& g = m.grid;
  if (c.RunLetter == 'Q' || c.MergeFlatCorners > 0) {
    long long levels = 0;
    if (g.NoBlocks >= 1) {
      const Block& b = g.blocks[1];
      for (int i = b.istart - 1; i <= b.iend; ++i)
        for (int j = b.jstart - 1; j <= b.jend; ++j) levels += m.NoLevelsIJ(i, j);
    }
    m.log.write("End of Unstructure, Iter = %d, NoCells = %d\nNumber of antlin points: %d, NoPoints: %d\n",
                m.flow.Iter, g.NoCells, static_cast<int>(levels), g.NoPoints);
  } else if (c.RunLetter == 'D') {
    m.log.write("End of Unstructure, Iter = %d, NoCells = %d\n", m.flow.Iter, g.NoCells);
  }
  if (g.NoCells == 0) {
    m.log.write("Warning: No cells generated in grid\n");
    if (c.F159Mode == 1)
      m.log.write("If you are generating a 2D width-averaged grid, you need need to modify the F 159 data set\n");
  }
}

}  // namespace

int Unstructure(Model& m) {
  ControlVars& c = m.ctl;
  GridState& g = m.grid;
  const RefreshMeshViewAtEnd refreshAtEnd{m};
  // Before anything of the grid or the block table changes.
  if (const std::string river = extraBlockRiverFault(c, g); !river.empty()) fatalText(m.log, 1, river);

  if (m.flow.stime < 0.001 || c.RunLetter == 'D') m.log.write("Generating grid with F 64 %d algorithm\n", c.GridAlgorithm);
  if (c.MpiBlocks > 0 && c.MaxDepthGiven < 0.0)
    m.log.write("Error: the F 209 data set has to be used when generating mpi grids\n");

  // The model arrays; the blocks must fit them before any grid line is read.
  if (m.Csurfe.null() && allocateUnstructuredArrays(m) < -0.01) {
    m.log.write(
        "Error in allocation of arrays. The array size is probably\n"
        "larger than what is available of memory on your computer\n\n");
    m.WarningText.set(" Error in array allocation       ");
    return -1;
  }
  if (!gridArraysFit(m)) {
    m.log.write(
        "Error in allocation of arrays. The array size is probably\n"
        "larger than what is available of memory on your computer\n\n");
    m.WarningText.set(" Error in array allocation       ");
    return -1;
  }
  // Coarse grid levels behind the blocks belong to the grid they were made
  // for; the levels of the new grid are made anew after it.
  while (g.NoBlocks >= 1 && g.NoBlocks <= BlockTable::MaxBlockNumber && g.blocks[g.NoBlocks].coarse != 0)
    --g.NoBlocks;
  checkBlocksFitGrid(m);
  requireJoinsThatMeet(m);

  g.BlockFieldMax = 0;
  for (int b = 1; b <= g.NoBlocks; ++b) g.BlockFieldMax = std::max(g.BlockFieldMax, g.blocks[b].level);

  pausePoint(m, 1, "PauseFlag = 1");
  pausePoint(m, 30, "PauseFlag = 30");

  g.NoCells = g.NoSurfaces = g.NoPoints = 0;
  g.BoundaryInterpolationNeeded = 1;
  g.GridRegenerated = 1;
  clearPreviousGrid(m);
  refreshMeshView(m);  // no grid yet; the builders read the counts from m.grid as they grow

  g.LargestDepth = largestDepth(m);
  g.MaxDepth = std::max(g.MaxDepth, g.LargestDepth);
  if (c.MaxDepthGiven > 0.0) g.MaxDepth = c.MaxDepthGiven;
  saveOldBottomCells(m);

  computeBlockCellAreas(m);
  if (c.MinDepth < 0.0) m.services.computeF94Parameters(m);
  if (extraBlockRun(c) && g.NoBlocks > 1) --g.NoBlocks;  // the previous grid's extra block
  if (c.ModifyGridParams[0] > 0 && g.NoBlocks < 9) {
    requireWindowInsideBlock(m);
    refineBlockRegion(m);
  }

  if (const int result = generateBlocks(m); result != 0) return result;

  if (c.PressureGradientMode == 20) setAlternativeLinks(m);
  // The connections join first: a side they join to another block carries
  // its flow through that link, so it is no nested element that would take
  // values from the coarse grid as well (the refined window of F 130 is
  // joined to the river this way at every third edge column). The
  // non-matching interface of F 348 links after the elements, as before.
  linkConnectedBlocks(m);
  if (collectNestedElements(m) == NestedElementsFull) return NestedElementsFull;
  if (c.InterfaceFluxMode > 0) linkInterfaceBlocks(m);
  provisionalColumnNumbers(m);
  wetDryPostSteps(m);
  if (g.MergeCoincidentPoints) mergeCoincidentPoints(m);

  if (extraBlockRun(c)) {
    const int built = c.F289Value2 != 0 ? buildExtraBlockAlt(m, 1) : buildExtraBlock(m, 1);
    if (built != 0) fatalText(m.log, -1, "");  // the capacity stop's message is the reason
  }

  g.SavedNoBlocks = g.NoBlocks;
  g.NoCellsBase = g.NoCells;
  g.SavedNoSurfaces = g.NoSurfaces;
  g.SavedNoConnections = g.NoConnections;
  // A layer that does not fit the arrays leaves no usable grid.
  BlockBuild layer = BlockBuild::Done;
  if (c.Hydrostatic == 1 || c.Hydrostatic > 2)
    layer = addColumnCellLayer(m);
  else if (c.ShallowWater2D == 1)
    layer = addColumnCellLayerFirstBlock(m);
  else if (g.NoBlocks >= 1 && g.blocks[g.NoBlocks].skip == 1)
    --g.NoBlocks;
  if (layer == BlockBuild::Full) return -std::max({g.NoCells, g.NoSurfaces, g.NoPoints, 1});

  refreshMeshView(m);  // the grid stands, column layer included
  markDeadEnds(m, m.mesh);
  accumulateBedStatistics(m);

  pausePoint(m, 2, "PauseFlag = 2");
  closingMessages(m);

  for (int b = 1; b <= g.NoBlocks; ++b)
    if (g.blocks[b].jend >= c.MaxJ)
      fatal(m.log, -44, "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
  return 1;
}

}  // namespace nivra
