// The Tecplot plan export: a plan view of one grid block as a Tecplot ASCII
// data file of one ordered zone (POINT packing), on the plan points of the
// depth-averaged ParaView file: a point at the centre of every column of
// the block, framed by a row of points on each block edge that shows the
// nearest column of the block.
//
// Each record of G 24 takes its cell quantity at the vertical level its
// first integer names (the bottom cell is level 1), so one file can hold a
// quantity at several levels; the grid-point quantities are the mean over
// the four grid points that place the plan point. The height and the
// velocity of a point are those of the level the map view shows (P 3).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "results/exports/export_fields.h"
#include "results/exports/export_points.h"
#include "results/exports/exports.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// The block the plan shows: block 1, or the block F 268 numbers (2 or
// more) when that block has cells.
const Block& planBlock(const Model& m) {
  const GridState& g = m.grid;
  const int chosen = m.ctl.NestedBlockView;
  const bool nested = chosen >= 2 && chosen <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  return g.blocks[nested && g.blocks[chosen].cellend >= 2 ? chosen : 1];
}

// The value of a record at the plan point (i, j), whose values come from
// column (i.c, j.c).
double planValue(Model& m, const OutputVarRec& var, const PlanLine& i, const PlanLine& j, double sieveFraction) {
  const int b = valueAt(m.BcellIJ, i.c, j.c);
  if (tecplotGridLetter(var.letter))
    return gridMean(i, j, [&](int a, int c) { return gridOutputValue(m, var.letter, a, c); });
  switch (var.letter) {
    case 'N':
      m.view.OutputVarIndex1 = var.int1;
      return valueAt(m.Bsolidfraction, var.int1, b);
    case 'm': return bedShear(valueAt(m.Ckinen, bottomCell(m, i.c, j.c)));
    case 'o': return dominantSize(m, 1, b);
    default: break;
  }
  selectOutputVariable(m, var);
  const int cell = levelCell(m, i.c, j.c, var.int1);
  if (var.letter == 'q') return m.mesh.isCell(cell) ? valueAt(m.Cquality, 0, cell) : 0.0;
  if (var.letter == 'Z') return 0.0;
  return cellOutputValue(m, var, cell, sieveFraction);
}

// The height of a plan point: the water level with P 3 at the level above
// the top cells, the bed at level 1 or without a cell, else the centre of
// the cell at that level.
double planHeight(const Model& m, const PlanLine& i, const PlanLine& j, int cell) {
  const int K = m.ctl.MaxK, level = m.ctl.PlotLevel;
  if (level == K + 1) return gridMean(i, j, [&](int a, int b) { return valueAt(m.Zgrid, a, b, K); });
  if (level == 1 || !m.mesh.isCell(cell))
    return gridMean(i, j, [&](int a, int b) { return valueAt(m.Zgrid, a, b, 1); });
  return valueAt(m.Czcenter, cell);
}

void writeHeader(const Model& m, const std::vector<OutputVarRec>& records, const Block& B, double sieveFraction,
                 FILE* f) {
  std::fprintf(f, "TITLE = \"PLAN-%d_%s %s\"\n", m.ctl.ProfileDirection.load(), titleText(m.ctl).c_str(),
               m.ResultLabel.c_str());
  std::fprintf(f, "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\"");
  for (const OutputVarRec& var : records) std::fprintf(f, ",\"%s\"", tecplotPlanFieldName(var, sieveFraction).c_str());
  std::fprintf(f, "\n");
  // The counts of the plan points written below.
  std::fprintf(f, "ZONE I=%d,J=%d,F=POINT\n", B.iend - B.istart + 3, B.jend - B.jstart + 3);
  std::fprintf(f, "SOLUTIONTIME=%lf\n", m.flow.stime);
}

void writePoints(Model& m, const std::vector<OutputVarRec>& records, const Block& B, double sieveFraction, FILE* f) {
  const std::vector<PlanLine> is = planLines(B.istart, B.iend), js = planLines(B.jstart, B.jend);
  for (const PlanLine& j : js)
    for (const PlanLine& i : is) {
      const int cell = levelCell(m, i.c, j.c, m.ctl.PlotLevel);
      const bool wet = m.mesh.isCell(cell);
      std::fprintf(f, "%lf %lf %lf %lf %lf", gridMean(i, j, [&](int a, int b) { return valueAt(m.Xgrid, a, b); }),
                   gridMean(i, j, [&](int a, int b) { return valueAt(m.Ygrid, a, b); }), planHeight(m, i, j, cell),
                   wet ? valueAt(m.Cxvel, cell) : 0.0, wet ? valueAt(m.Cyvel, cell) : 0.0);
      for (const OutputVarRec& var : records) std::fprintf(f, " %le", planValue(m, var, i, j, sieveFraction));
      std::fprintf(f, "\n");
    }
}

}  // namespace

int writeTecplot2D(Model& m, int /*mode*/, int level) {
  const OutputFamily family = level > 0 ? OutputFamily::TecplotPlanNested : OutputFamily::TecplotPlan;
  const std::string name = outputFileName(m, family, {.level = level});
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, family, {.level = level}));
  if (!f) cannotWrite(m, name);
  const ControlVars& c = m.ctl;
  const std::vector<OutputVarRec> records(
      c.OutputVar.begin(), c.OutputVar.begin() + std::clamp(c.NoOutputVars, 0, static_cast<int>(c.OutputVar.size())));
  const double sieveFraction = c.ResultSieveFraction;
  const Block& B = planBlock(m);
  {
    CLocaleScope cLocale;
    writeHeader(m, records, B, sieveFraction, f.get());
    writePoints(m, records, B, sieveFraction, f.get());
  }
  commitOrEnd(m, f, name);
  return 0;
}

}  // namespace nivra
