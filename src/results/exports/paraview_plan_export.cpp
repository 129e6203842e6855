// The depth-averaged ParaView export: a plan view of one grid block as a
// legacy VTK file (ASCII, a structured grid of one layer of points).
//
// The plan has a point at the centre of every cell column of the block,
// framed by one row of points on each block edge: a point on an edge lies
// at the middle of an edge segment, a point on a corner on the block
// corner. Each point takes its values from the nearest column of the block.
// Column and bed quantities come from the column, grid-point quantities are
// the mean over the (up to four) grid points that place the plan point,
// and cell quantities come from the cell at the level the map view shows
// (P 3), which for the depth-averaged letters means the whole column.
// The velocity of every point is that of its own column's cell at that
// level; an edge point's column lies outside the block (a neighbouring
// block's column, or none and so no flow).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "results/exports/display_letters.h"
#include "results/exports/export_fields.h"
#include "results/exports/export_points.h"
#include "results/exports/exports.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// The block the plan shows: block 1, or with F 268 = 1 the last nested
// block (block 1 when there is none).
const Block& shownBlock(const Model& m) {
  const GridState& g = m.grid;
  int shown = 1;
  if (m.ctl.NestedBlockView == 1)
    for (int k = 1; k <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber); ++k)
      if (g.blocks[k].level > 0) shown = k;
  return g.blocks[shown];
}

// The records written: those of G 24, or without any the letter and size
// the views show, with the first integer of the first record slot.
std::vector<OutputVarRec> planRecords(const Model& m) {
  const ControlVars& c = m.ctl;
  const int n = std::clamp(c.NoOutputVars, 0, static_cast<int>(c.OutputVar.size()));
  if (n > 0) return std::vector<OutputVarRec>(c.OutputVar.begin(), c.OutputVar.begin() + n);
  return {OutputVarRec{c.OutputVar[0].int1, c.PlotSize, 0, m.view.PlotVariable}};
}

bool isColumnLetter(char letter) {
  for (char l : {'D', 'G', 'L', 'N', 'O', 'S', 'U', 'a', 'b', 'f', 'l', 'm', 'r'})
    if (letter == l) return true;
  return false;
}

// The plan of the block and what each of its points reads.
struct Plan {
  std::vector<PlanLine> is, js;  // plan lines in i and j
  std::vector<int> valueCell;    // per point (i fastest): level cell of its value column
  bool columnRule = false;       // the column letters come from the column tables
  double sieveFraction = 0.0;    // F 265 as the export began

  size_t points() const { return is.size() * js.size(); }
};

Plan makePlan(const Model& m) {
  const Block& B = shownBlock(m);
  Plan p;
  p.is = planLines(B.istart, B.iend);
  p.js = planLines(B.jstart, B.jend);
  p.valueCell.reserve(p.points());
  for (const PlanLine& j : p.js)
    for (const PlanLine& i : p.is) p.valueCell.push_back(levelCell(m, i.c, j.c, m.ctl.PlotLevel));
  p.columnRule = m.grid.NoColumns != 0 && valueAt(m.BcellIJ, B.istart, B.jstart) != 0;
  p.sieveFraction = m.ctl.ResultSieveFraction;
  return p;
}

// A column letter from the column tables: column b of the value column.
double columnRuleValue(const Model& m, const OutputVarRec& var, int b, double sieveFraction) {
  const int bottom = valueAt(m.Bcellt, b);
  const bool wet = m.mesh.isCell(bottom);
  switch (var.letter) {
    case 'D': return wet ? cellOutputValue(m, var, bottom, sieveFraction) : 0.0;
    case 'm': return wet ? bedShear(valueAt(m.Ckinen, bottom)) : 0.0;
    case 'r': return valueAt(m.Broughness, b);
    default: return columnOutputValue(m, var, b, sieveFraction);
  }
}

// The value of a record at the plan point (i, j), whose value column's
// level cell is `cell`.
double planValue(const Model& m, const Plan& p, const OutputVarRec& var, const PlanLine& i, const PlanLine& j,
                 int cell) {
  if (p.columnRule && isColumnLetter(var.letter))
    return columnRuleValue(m, var, valueAt(m.BcellIJ, i.c, j.c), p.sieveFraction);
  if (var.letter == 'X') return gridOutputValue(m, var.letter, i.c, j.c);
  if (paraViewGridLetter(var.letter))
    return gridMean(i, j, [&](int a, int b) { return gridOutputValue(m, var.letter, a, b); });
  if (var.letter == 'Z') return 0.0;
  return cellOutputValue(m, var, cell, p.sieveFraction);
}

void writeHeader(const Model& m, const Plan& p, FILE* f) {
  std::fprintf(f, "# vtk DataFile Version 2.0\n");
  std::fprintf(f, "NIVRA 2 %s %lf seconds.\n", titleText(m.ctl).c_str(), m.flow.stime);
  std::fprintf(f, "ASCII\nDATASET STRUCTURED_GRID\n");
  std::fprintf(f, "DIMENSIONS %d %d %d\n", static_cast<int>(p.is.size()), static_cast<int>(p.js.size()), 1);
  std::fprintf(f, "POINTS %d float\n", static_cast<int>(p.points()));
  for (const PlanLine& j : p.js)
    for (const PlanLine& i : p.is) {
      const double x = gridMean(i, j, [&](int a, int b) { return valueAt(m.Xgrid, a, b); });
      const double y = gridMean(i, j, [&](int a, int b) { return valueAt(m.Ygrid, a, b); });
      const double z = gridMean(i, j, [&](int a, int b) { return valueAt(m.Zgrid, a, b, 1); });
      std::fprintf(f, "%lf %lf %lf\n", x, y, z);
    }
  std::fprintf(f, "\nPOINT_DATA %d\n", static_cast<int>(p.points()));
}

// One field: a text line per plan row; magnitudes below 1e-14 are written 0.0.
void writeField(Model& m, const Plan& p, const OutputVarRec& var, FILE* f) {
  selectOutputVariable(m, var);
  const LetterChoice choice = exportChoice(m, var, p.sieveFraction);
  const std::string name = vtkFieldName(letterExportName(var, choice, ExportFile::ParaViewPlan));
  std::fprintf(f, "\nSCALARS %s float\nLOOKUP_TABLE default\n", name.c_str());
  size_t point = 0;
  for (const PlanLine& j : p.js) {
    for (const PlanLine& i : p.is) {
      const double value = planValue(m, p, var, i, j, p.valueCell[point++]);
      if (std::fabs(value) < 1e-14)
        std::fprintf(f, " 0.0");
      else
        std::fprintf(f, " %lg", value);
    }
    std::fprintf(f, "\n");
  }
}

// The velocity of each point's own column at the level shown; cell 0 (no
// column) stands at rest.
void writeVelocities(Model& m, const Plan& p, FILE* f) {
  for (Array<double>* u : {&m.Cxvel, &m.Cyvel, &m.Czvel})
    if (!u->null()) (*u)[0] = 0.0;
  std::fprintf(f, "\nVECTORS Velocities float\n");
  for (const PlanLine& j : p.js)
    for (const PlanLine& i : p.is) {
      const int c = levelCell(m, i.index, j.index, m.ctl.PlotLevel);
      std::fprintf(f, "%lf %lf %lf\n", valueAt(m.Cxvel, c), valueAt(m.Cyvel, c), valueAt(m.Czvel, c));
    }
}

}  // namespace

int writeParaView2D(Model& m, int mode, int level) {
  const OutputFamily family = level > 0 ? OutputFamily::ParaView2DNested : OutputFamily::ParaView2D;
  const std::string name = outputFileName(m, family, {.mode = mode, .level = level});
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, family, {.mode = mode, .level = level}));
  if (!f) cannotWrite(m, name);
  const Plan plan = makePlan(m);
  {
    CLocaleScope cLocale;
    writeHeader(m, plan, f.get());
    for (const OutputVarRec& var : planRecords(m)) writeField(m, plan, var, f.get());
    writeVelocities(m, plan, f.get());
  }
  commitOrEnd(m, f, name);
  m.WarningText.set("have written ParaView 2D file  ");
  return 0;
}

}  // namespace nivra
