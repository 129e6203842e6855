// The cross-section export: the cells of one grid line i of one block as a
// legacy VTK polygon file, drawn in the vertical plane of the line. Each
// cell becomes a quadrilateral whose horizontal axis is the distance along
// the grid line and whose vertical axis is the elevation of its corners.
// The velocity drawn is the flow across the section (the component normal
// to the mean flow of the section; for the extra block of a slide or
// groundwater run, the component through the cell's north face) with the
// vertical velocity; every G 24 record adds one cell field.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "results/exports/export_fields.h"
#include "results/exports/exports.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// The columns (I, j) of the section, j = jstart..jend of block B (none for
// a number that names no block), and their cells from the bottom up.
struct Section {
  int I = 0, jstart = 1, jend = 0;
  bool extra = false;
  std::vector<int> first;  // the cells of column jstart + k are cells[first[k]] .. cells[first[k + 1] - 1]
  std::vector<int> cells;
};

Section sectionOf(const Model& m, int B, int I) {
  Section s;
  s.I = I;
  if (B >= 1 && B <= std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber)) {
    const Block& b = m.grid.blocks[B];
    s.jstart = b.jstart, s.jend = b.jend, s.extra = b.extra != 0;
  }
  s.first.push_back(0);
  for (int j = s.jstart; j <= s.jend; ++j) {
    for (int c : cellsUp(m.mesh, bottomCell(m, I, j))) s.cells.push_back(c);
    s.first.push_back(static_cast<int>(s.cells.size()));
  }
  return s;
}

// Calls visit(c) for the cells of each column and end() after each column.
template <class Visit, class End>
void forColumns(const Section& s, Visit visit, End end) {
  for (size_t k = 0; k + 1 < s.first.size(); ++k) {
    for (int e = s.first[k]; e < s.first[k + 1]; ++e) visit(s.cells[static_cast<size_t>(e)]);
    end();
  }
}

// Corners 1, 4, 8 and 5 of every cell at the distances along the line of
// grid points (I, j - 1) and (I, j); a column without cells adds its length.
void writeGeometry(const Model& m, const Section& s, FILE* f) {
  const int n = static_cast<int>(s.cells.size());
  std::fprintf(f, "POINTS %d float\n", 4 * n);
  double s0 = 0.0;
  for (int j = s.jstart; j <= s.jend; ++j) {
    const double dx = valueAt(m.Xgrid, s.I, j) - valueAt(m.Xgrid, s.I, j - 1);
    const double dy = valueAt(m.Ygrid, s.I, j) - valueAt(m.Ygrid, s.I, j - 1);
    const double s1 = s0 + std::sqrt(dx * dx + dy * dy);
    const size_t k = static_cast<size_t>(j - s.jstart);
    for (int e = s.first[k]; e < s.first[k + 1]; ++e) {
      const int c = s.cells[static_cast<size_t>(e)];
      auto z = [&](int K) { return valueAt(m.Pz, m.mesh.corner[K][c]); };
      std::fprintf(f, "%lf %lf %lf  %lf %lf %lf  %lf %lf %lf  %lf %lf %lf\n", s0, 0.0, z(1), s1, 0.0, z(4), s1, 0.0,
                   z(8), s0, 0.0, z(5));
    }
    s0 = s1;
  }
  std::fprintf(f, "\nPOLYGONS %d %d\n", n, 5 * n);
  for (int k = 0; k < n; ++k) std::fprintf(f, "4 %d %d %d %d\n", 4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3);
}

// The horizontal velocity in the plane of the section: across the mean
// flow of the section, or through the north face for the extra block.
void writeVelocity(const Model& m, const Section& s, FILE* f) {
  double su = 0.0, sv = 0.0;
  for (int c : s.cells) su += valueAt(m.Cxvel, c), sv += valueAt(m.Cyvel, c);
  const double norm = std::sqrt(su * su + Tiny + sv * sv), eu = su / norm, ev = sv / norm;
  std::fprintf(f, "\nCELL_DATA %d\n", static_cast<int>(s.cells.size()));
  std::fprintf(f, "VECTORS Velocity float\n");
  forColumns(
      s,
      [&](int c) {
        const double u = valueAt(m.Cxvel, c), v = valueAt(m.Cyvel, c);
        const int north = m.mesh.surf[MeshView::North] ? m.mesh.surf[MeshView::North][c] : 0;
        const double across = s.extra ? u * valueAt(m.Fvec_x, north) + v * valueAt(m.Fvec_y, north) : v * eu - u * ev;
        std::fprintf(f, "%lf 0.0 %lf   ", across, valueAt(m.Czvel, c));
      },
      [&] { std::fprintf(f, "\n"); });
}

void writeField(Model& m, const Section& s, const OutputVarRec& var, double sieveFraction, FILE* f) {
  selectOutputVariable(m, var);
  std::fprintf(f, "\nSCALARS %s float\nLOOKUP_TABLE default\n", crossSectionFieldName(m, var, sieveFraction).c_str());
  forColumns(
      s,
      [&](int c) {
        const double value = var.letter == 'Z' ? 0.0 : cellOutputValue(m, var, c, sieveFraction);
        if (std::fabs(value) < 1e-14)
          std::fprintf(f, "0.0 ");
        else
          std::fprintf(f, "%lg ", value);
      },
      [&] { std::fprintf(f, "\n"); });
}

}  // namespace

std::string crossSectionFieldName(const Model& m, const OutputVarRec& var, double sieveFraction) {
  return var.letter == 'Z' ? "Error" : paraView3DFieldName(m, var, sieveFraction);
}

int writeParaCross(Model& m, int B, int I) {
  const OutputNameParts parts{.block = B, .line = I};
  const std::string name = outputFileName(m, OutputFamily::CrossSection, parts);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::CrossSection, parts));
  if (!f) cannotWrite(m, name);
  const double sieveFraction = m.ctl.ResultSieveFraction;
  const Section s = sectionOf(m, B, I);
  {
    CLocaleScope cLocale;
    std::fprintf(f.get(), "# vtk DataFile Version 2.0\n");
    std::fprintf(f.get(), "NIVRA 3 2D cross-section file %s \n", titleText(m.ctl).c_str());
    std::fprintf(f.get(), "ASCII\nDATASET POLYDATA\n");
    writeGeometry(m, s, f.get());
    writeVelocity(m, s, f.get());
    const ControlVars& c = m.ctl;
    for (int r = 0; r < std::min(c.NoOutputVars, static_cast<int>(c.OutputVar.size())); ++r)
      writeField(m, s, c.OutputVar[static_cast<size_t>(r)], sieveFraction, f.get());
  }
  commitOrEnd(m, f, name);
  m.WarningText.set("have written ParaCross file  ");
  return 0;
}

}  // namespace nivra
