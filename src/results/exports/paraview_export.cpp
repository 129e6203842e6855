// The 3-D ParaView export: the whole grid with its results as one legacy
// VTK file (ASCII, an unstructured grid of hexahedra): the points, the
// cells with their eight corners, the velocity at every point and one
// scalar field per output variable of G 24.
//
// Cell values become point values by averaging over the cells that touch
// the point. Those cells are found from the structured position (I, J) of
// the point: the four cell columns around grid point (I, J) are searched,
// each through the two corners by which its cells can touch the point (the
// column north-east of it by corners 1 and 5, south-west by 3 and 7,
// north-west by 2 and 6, south-east by 4 and 8). A point on an interface
// between blocks whose grid lines do not match stands in for the coincident
// point of the other block (its representative), so both sides average the
// same cells. The cells of each point are gathered once per file and serve
// the velocity and every field.
#include <algorithm>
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

void writeGeometry(const Model& m, FILE* f) {
  const MeshView& v = m.mesh;
  const int points = m.grid.NoPoints, cells = m.grid.NoCells;
  std::fprintf(f, "# vtk DataFile Version 2.0\n");
  std::fprintf(f, "NIVRA 2 %s %lf seconds\n", titleText(m.ctl).c_str(), m.flow.stime);
  std::fprintf(f, "ASCII\nDATASET UNSTRUCTURED_GRID\n");
  std::fprintf(f, "POINTS %d float\n", points);
  for (int p = 1; p <= points; ++p)
    std::fprintf(f, "%lf %lf %lf\n", valueAt(m.Px, p), valueAt(m.Py, p), valueAt(m.Pz, p));
  std::fprintf(f, "\nCELLS %d %d\n", cells, 9 * cells);
  for (int c = 1; c <= cells; ++c) {
    std::fprintf(f, "8");
    for (int K = 1; K <= 8; ++K) std::fprintf(f, " %d", (v.isCell(c) ? v.corner[K][c] : 0) - 1);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "CELL_TYPES %d\n", cells);
  for (int c = 1; c <= cells; ++c) std::fprintf(f, "12\n");
  std::fprintf(f, "POINT_DATA %d\n", points);
}

void writeVelocity(const Model& m, const PointCells& pc, FILE* f) {
  std::fprintf(f, "VECTORS Velocity float\n");
  for (int p = 1; p <= m.grid.NoPoints; ++p) {
    const double u = pc.average(p, [&](int c) { return valueAt(m.Cxvel, c); });
    const double v = pc.average(p, [&](int c) { return valueAt(m.Cyvel, c); });
    const double w = pc.average(p, [&](int c) { return valueAt(m.Czvel, c); });
    std::fprintf(f, "%lf %lf %lf\n", u, v, w);
  }
}

// One field: grid-point letters at the point's own grid point, the others
// averaged from the cell values (worked out once per cell into `cellValue`).
void writeField(Model& m, const OutputVarRec& var, const PointCells& pc, std::vector<double>& cellValue,
                double sieveFraction, FILE* f) {
  selectOutputVariable(m, var);
  std::fprintf(f, "\nSCALARS %s float\nLOOKUP_TABLE default\n", paraView3DFieldName(m, var, sieveFraction).c_str());
  const int points = m.grid.NoPoints, slots = pointSlots(m);
  if (paraViewGridLetter(var.letter)) {
    for (int p = 1; p <= points; ++p)
      std::fprintf(f, "%lf\n", p < slots ? gridOutputValue(m, var.letter, m.Pi[p], m.Pj[p]) : 0.0);
    return;
  }
  for (size_t c = 1; c < cellValue.size(); ++c)
    cellValue[c] = cellOutputValue(m, var, static_cast<int>(c), sieveFraction);
  for (int p = 1; p <= points; ++p) std::fprintf(f, "%lg\n", pc.average(p, [&](int c) { return cellValue[c]; }));
}

}  // namespace

// The field name of a record in this file (the record selected), as the
// letter's row names it; a value that puts a blank inside the name (the
// sieve percentage of a under 10) puts an underscore.
std::string paraView3DFieldName(const Model& m, const OutputVarRec& var, double sieveFraction) {
  return vtkFieldName(letterExportName(var, exportChoice(m, var, sieveFraction), ExportFile::ParaView3D));
}

std::string vtkFieldName(std::string name) {
  const size_t end = name.find_last_not_of(' ');
  for (size_t k = 0; k < end && end != std::string::npos; ++k)
    if (name[k] == ' ') name[k] = '_';
  return name;
}

int writeParaView3D(Model& m, int /*mode*/) {
  const double sieveFraction = m.ctl.ResultSieveFraction;
  const std::string name = outputFileName(m, OutputFamily::ParaView3D);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::ParaView3D));
  if (!f) cannotWrite(m, name);
  setPointIndexes(m);
  setRepresentatives(m, 1, m.grid.NoPoints);
  const PointCells pc = gatherPointCells(m, 1, m.grid.NoPoints, ColumnBottoms::GridTable);
  std::vector<double> cellValue(static_cast<size_t>(std::max(m.grid.NoCells, 0)) + 1, 0.0);
  {
    CLocaleScope cLocale;
    writeGeometry(m, f.get());
    writeVelocity(m, pc, f.get());
    const ControlVars& c = m.ctl;
    for (int r = 0; r < std::min(c.NoOutputVars, static_cast<int>(c.OutputVar.size())); ++r)
      writeField(m, c.OutputVar[static_cast<size_t>(r)], pc, cellValue, sieveFraction, f.get());
  }
  commitOrEnd(m, f, name);
  return 0;
}

}  // namespace nivra
