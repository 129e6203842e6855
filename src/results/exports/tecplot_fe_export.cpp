// The Tecplot finite-element export: the three-dimensional grid with its
// results as one Tecplot ASCII data file of a single zone of bricks
// (FEPOINT packing). One record per grid point holds its coordinates, the
// two horizontal velocity components, a flag for the points of nested
// blocks and one value per G 24 record; then one record of eight corner
// points per cell.
//
// A cell quantity at a point is its mean over the cells that have the
// point as a corner, found as in the 3-D ParaView file; where the column
// table lacks a column around a point (a block edge in a grid of several
// blocks) the column is reached through the neighbour links of the
// diagonally opposite column. The grid-point quantities (bed movement,
// sediment thickness, water level, depth, bed level) come from the nearest
// structured grid point, or are interpolated between the two nearest.
//
// The zone is the whole grid, or with F 268 = 1 the ordinary blocks, or
// with F 268 = 2 the nested blocks.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "results/exports/export_fields.h"
#include "results/exports/export_points.h"
#include "results/exports/exports.h"
#include "results/exports/grid_point_search.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// The points and cells the zone holds, and what its connectivity records
// subtract from a point number.
struct Zone {
  int firstPoint = 1, lastPoint = 0;
  int firstCell = 1, lastCell = 0;
  int offset = 0;
  int points() const { return std::max(lastPoint - firstPoint + 1, 0); }
  int cells() const { return std::max(lastCell - firstCell + 1, 0); }
};

int blockLevel(const GridState& g, int k) { return k >= 1 ? g.blocks[k].level : 0; }

int blockCount(const GridState& g) { return std::clamp(g.NoBlocks, 0, BlockTable::MaxBlockNumber); }

// The last block of level 0; 0 when there is none.
int lastOrdinaryBlock(const GridState& g) {
  int last = 0;
  for (int k = 1; k <= blockCount(g); ++k)
    if (g.blocks[k].level == 0) last = k;
  return last;
}

// The zone of the nested blocks: from the last nested block that follows
// an ordinary one (record 0 counts as ordinary) to the last nested block.
// False when there is no nested block.
bool nestedZone(const GridState& g, Zone& z) {
  int start = 0, end = 0;
  for (int k = 1; k <= blockCount(g); ++k) {
    if (g.blocks[k].level <= 0) continue;
    if (blockLevel(g, k - 1) == 0) start = k;
    end = k;
  }
  if (start == 0) return false;
  z = {g.blocks[start].pointstart, g.blocks[end].pointend, g.blocks[start].cellstart, g.blocks[end].cellend, 0};
  return true;
}

Zone chooseZone(Model& m) {
  const GridState& g = m.grid;
  Zone z{1, g.NoPoints, 1, g.NoCells, 0};
  const int view = m.ctl.NestedBlockView;
  if (view == 1) {
    const int last = lastOrdinaryBlock(g);
    z = last ? Zone{1, g.blocks[last].pointend, 1, g.blocks[last].cellend, 0} : Zone{};
    if (!last) m.log.tryText("Tecplot file: F 268 = 1 but no block of level 0, the zone is empty\n");
  } else if (view == 2) {
    if (!nestedZone(g, z)) {
      z = Zone{};
      m.log.tryText("Tecplot file: F 268 = 2 but no nested block, the zone is empty\n");
    }
  }
  // Never beyond the grid the arrays hold.
  z.firstPoint = std::max(z.firstPoint, 1), z.lastPoint = std::min({z.lastPoint, g.NoPoints, m.mesh.pointSlots - 1});
  z.firstCell = std::max(z.firstCell, 1), z.lastCell = std::min(z.lastCell, std::min(g.NoCells, m.mesh.cellSlots - 1));
  if (view == 2 && z.cells() > 0) z.offset = m.mesh.corner[1][z.firstCell] - 1;
  return z;
}

// The value of a record in cell c: the cell value with the layer the views
// chose, the first water-quality component for q, nothing for Z.
double feCellValue(const Model& m, const OutputVarRec& var, int c, double sieveFraction) {
  if (var.letter == 'q') return valueAt(m.Cquality, 0, c);
  if (var.letter == 'Z') return 0.0;
  return cellOutputValue(m, var, c, sieveFraction);
}

// A grid-point letter at a plan position: the value of the nearest
// structured grid point when the position lies on it, otherwise the two
// nearest weighted by their distances; 0 with no grid point within reach.
double nearGridValue(const Model& m, char letter, const GridPointSearch::Found& a, const GridPointSearch::Found& b) {
  if (a.i == 0) return 0.0;
  const double va = gridOutputValue(m, letter, a.i, a.j);
  if (b.i == 0) return va;  // on the grid point, or no second one within reach
  const double w = a.distance / (b.distance + a.distance);
  return (1.0 - w) * va + w * gridOutputValue(m, letter, b.i, b.j);
}

struct FeFile {
  Zone zone;
  PointCells cells;
  std::vector<OutputVarRec> records;
  double sieveFraction = 0.0;
  int nestedFrom = 0;  // points beyond the last ordinary block's are flagged 1
  bool gridLetters = false;
};

void writeHeader(const Model& m, const FeFile& fe, FILE* f) {
  std::fprintf(f, "TITLE = \"FE_%s %lf sec. \"\n", titleText(m.ctl).c_str(), m.flow.stime);
  std::fprintf(f, "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"No\"");
  for (const OutputVarRec& var : fe.records)
    std::fprintf(f, ",\"%s\"", tecplotFEFieldName(m, var, fe.sieveFraction).c_str());
  std::fprintf(f, "\n");
  std::fprintf(f, "ZONE T=\"Discharge: %lf l/s, time: %lf sec\" N=%d,E=%d,F=FEPOINT, ET=BRICK\n",
               m.flow.GroupDischarge[1], m.flow.stime, fe.zone.points(), fe.zone.cells());
}

void writePoints(Model& m, const FeFile& fe, const GridPointSearch* search, FILE* f) {
  std::vector<double> values(fe.records.size());
  for (int p = fe.zone.firstPoint; p <= fe.zone.lastPoint; ++p) {
    const double u = fe.cells.average(p, [&](int c) { return valueAt(m.Cxvel, c); });
    const double v = fe.cells.average(p, [&](int c) { return valueAt(m.Cyvel, c); });
    for (size_t r = 0; r < fe.records.size(); ++r) {
      const OutputVarRec& var = fe.records[r];
      m.view.OutputVarIndex2 = var.int2;
      values[r] = fe.cells.average(p, [&](int c) { return feCellValue(m, var, c, fe.sieveFraction); });
    }
    if (search) {
      GridPointSearch::Found a, b;
      search->nearest(valueAt(m.Px, p), valueAt(m.Py, p), a, b);
      for (size_t r = 0; r < fe.records.size(); ++r)
        if (tecplotGridLetter(fe.records[r].letter)) values[r] = nearGridValue(m, fe.records[r].letter, a, b);
    }
    std::fprintf(f, "%lf %lf %lf %lf %lf %d", valueAt(m.Px, p), valueAt(m.Py, p), valueAt(m.Pz, p), u, v,
                 p > fe.nestedFrom ? 1 : 0);
    for (double x : values) std::fprintf(f, " %le", x);
    std::fprintf(f, "\n");
  }
}

void writeBricks(const Model& m, const Zone& z, FILE* f) {
  const MeshView& v = m.mesh;
  for (int c = z.firstCell; c <= z.lastCell; ++c) {
    for (int K = 1; K <= 8; ++K) std::fprintf(f, K < 8 ? "%d " : "%d\n", v.corner[K][c] - z.offset);
  }
}

}  // namespace

int writeTecplotFE(Model& m, int /*mode*/) {
  const std::string name = outputFileName(m, OutputFamily::TecplotFE);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::TecplotFE));
  if (!f) cannotWrite(m, name);
  FeFile fe;
  const ControlVars& c = m.ctl;
  const int records = std::clamp(c.NoOutputVars, 0, static_cast<int>(c.OutputVar.size()));
  fe.records.assign(c.OutputVar.begin(), c.OutputVar.begin() + records);
  fe.sieveFraction = c.ResultSieveFraction;
  setPointIndexes(m);
  fe.zone = chooseZone(m);
  setRepresentatives(m, fe.zone.firstPoint, fe.zone.lastPoint);
  fe.cells = gatherPointCells(m, fe.zone.firstPoint, fe.zone.lastPoint, ColumnBottoms::LinkedAcrossBlocks);
  const int ordinary = lastOrdinaryBlock(m.grid);
  fe.nestedFrom = ordinary ? m.grid.blocks[ordinary].pointend : 0;
  for (const OutputVarRec& var : fe.records) fe.gridLetters = fe.gridLetters || tecplotGridLetter(var.letter);
  std::optional<GridPointSearch> search;
  if (fe.gridLetters) search.emplace(m);
  {
    CLocaleScope cLocale;
    writeHeader(m, fe, f.get());
    writePoints(m, fe, search ? &*search : nullptr, f.get());
    writeBricks(m, fe.zone, f.get());
  }
  commitOrEnd(m, f, name);
  // The views go on with the size of the last record, also after an empty zone.
  if (!fe.records.empty()) m.view.OutputVarIndex2 = fe.records.back().int2;
  return 0;
}

}  // namespace nivra
