// The small files the result-writer dispatcher writes itself: the values
// of every cell ("VorkePkt.dat"), the bed under every column ("beddata.sim"),
// the outline of the grid ("vadrum"), the areas of depth and velocity
// classes ("habitat"), and the diagnostics of "boogie.spe" (the fraction of
// sloping bed, a discharge check across block 1, the water surface and the
// sliding layer along the slide blocks).
//
// Columns are walked through the top and bottom links of the mesh view; a
// link that leaves the grid ends the walk.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "grid/cells.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "results/dispatch/dispatch.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// Cells 1..NoCells as far as the mesh view reaches.
int lastCell(const Model& m) { return std::min(m.grid.NoCells, m.mesh.cellSlots - 1); }

// The column of bottom cell c: 2 x the summed half heights (the depth) and
// the depth-averaged horizontal speed.
struct ColumnFlow {
  double depth = 0.0, speed = 0.0;
};
ColumnFlow columnFlow(const Model& m, int bottom) {
  const MeshView& v = m.mesh;
  double half = 0.0, weighted = 0.0;
  for (int c : cellsUp(v, bottom)) {
    const double h = valueAt(m.Ckdist, c);
    half += h;
    weighted += std::hypot(valueAt(m.Cxvel, c), valueAt(m.Cyvel, c)) * h;
  }
  return {2.0 * half, half > 0.0 ? weighted / half : 0.0};
}

// Class 0..19 of a value among twenty equal classes up to the largest; a
// largest value of 0 puts everything in class 0.
int habitatClass(double value, double largest) {
  if (!(largest > 0.0)) return 0;
  const double x = 20.0 * value / largest - 0.01;
  if (!(x > 0.0)) return 0;
  return std::min(static_cast<int>(x), 19);
}

// The bottom cell of grid point (i, j), stored in Zgrid as a number; 0 when
// there is none or the point is outside the arrays.
int bottomCellAt(const Model& m, int i, int j) {
  if (i < 0 || j < 0 || static_cast<size_t>(i) >= m.Zgrid.extent(0) || static_cast<size_t>(j) >= m.Zgrid.extent(1) ||
      m.Zgrid.extent(2) == 0)
    return 0;
  const double z = m.Zgrid(i, j, 0);
  return z >= 1.0 && z < m.mesh.cellSlots ? static_cast<int>(z) : 0;
}

// The profile lines along the middle grid line of every slide block:
// x, water surface, sliding layer and groundwater level per column.
std::string profileLines(const Model& m) {
  std::string s;
  const GridState& g = m.grid;
  for (int k = 1; k <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber); ++k) {
    const Block& B = g.blocks[k];
    if (B.extra != 1) continue;
    const int j = (B.jstart + B.jend) / 2;
    for (int i = B.istart; i <= B.iend; ++i) {
      const int c = bottomCellAt(m, i, j);
      const int b = valueAt(m.Cbedcell, c);
      const int t = columnTop(m.mesh, c);
      appendf(s, "%lf %lf %lf %lf\n", valueAt(m.Cxcenter, t), valueAt(m.Czcenter, t) + valueAt(m.Ckdist, t),
              valueAt(m.Bthixolevel, b), valueAt(m.Bgroundwater, b));
    }
  }
  return s;
}

std::string profileHeader() { return "X, Zsurf, Zthixo, Zgroundwater\n\n"; }

}  // namespace

int writeCellPoints(Model& m) {
  const std::string name = outputFileName(m, OutputFamily::CellPoints);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::CellPoints));
  if (!f) cannotWrite(m, name);
  writeCellPointLines(m, f.get());
  commitOrEnd(m, f, name);
  return 0;
}

void writeCellPointLines(const Model& m, FILE* f) {
  CLocaleScope cLocale;
  const int last = std::min(m.grid.NoCells, slotsOf(m.Cxcenter) - 1);
  for (int c = 1; c <= last; ++c)
    std::fprintf(f, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %le\n", m.Cxcenter[c], valueAt(m.Cycenter, c),
                 valueAt(m.Czcenter, c), valueAt(m.Cxvel, c), valueAt(m.Cyvel, c), valueAt(m.Czvel, c),
                 valueAt(m.Pres, c), valueAt(m.Ckinen, c), valueAt(m.Cepsilon, c), valueAt(m.Cgamma, c),
                 m.Cconc.null() ? 0.0 : m.Cconc(0, static_cast<size_t>(c) < m.Cconc.cols() ? c : 0));
}

int writeBedPoints(Model& m) {
  std::string s;
  for (int c = 1; c <= lastCell(m); ++c)
    if (isBottomCell(m.mesh, c))
      appendf(s, "%lf %lf %lf\n", valueAt(m.Cxcenter, c), valueAt(m.Cycenter, c),
              valueAt(m.Czcenter, c) - valueAt(m.Ckdist, c));
  replaceOrEnd(m, OwnName::made(outputFileName(m, OutputFamily::BedPoints)), s);
  return 0;
}

int writeOutline(Model& m) {
  const MeshView& v = m.mesh;
  auto coordinate = [&](const double* p, int point) { return p && v.isPoint(point) ? p[point] : 0.0; };
  std::string s;
  for (int c = 1; c <= lastCell(m); ++c) {
    if (!isBottomCell(v, c)) continue;
    for (int d = MeshView::South; d <= MeshView::West; ++d) {
      if (!v.nbr[d] || v.nbr[d][c] != 0) continue;
      const int a = v.corner[SideEdgeCorner[d][0]] ? v.corner[SideEdgeCorner[d][0]][c] : 0;
      const int b = v.corner[SideEdgeCorner[d][1]] ? v.corner[SideEdgeCorner[d][1]][c] : 0;
      appendf(s, "%lf %lf\n", 0.5 * (coordinate(v.px, a) + coordinate(v.px, b)),
              0.5 * (coordinate(v.py, a) + coordinate(v.py, b)));
    }
  }
  replaceOrEnd(m, OwnName::made(outputFileName(m, OutputFamily::Outline)), s);
  return 0;
}

int writeHabitat(Model& m) {
  const MeshView& v = m.mesh;
  const int first = std::max(m.grid.FirstCell, 1), last = std::min(m.grid.LastCell, v.cellSlots - 1);
  double Dmax = 0.0, Vmax = 0.0;
  for (int c = first; c <= last; ++c) {
    if (!isBottomCell(v, c)) continue;
    const ColumnFlow f = columnFlow(m, c);
    Dmax = std::max(Dmax, f.depth);
    Vmax = std::max(Vmax, f.speed);
  }
  std::array<double, 20> depthArea{}, speedArea{};
  for (int c = first; c <= last; ++c) {
    if (!isBottomCell(v, c)) continue;
    const ColumnFlow f = columnFlow(m, c);
    const double area = valueAt(m.Farea, v.surf[MeshView::Bottom] ? v.surf[MeshView::Bottom][c] : 0);
    depthArea[static_cast<size_t>(habitatClass(f.depth, Dmax))] += area;
    speedArea[static_cast<size_t>(habitatClass(f.speed, Vmax))] += area;
  }
  std::string s = "Depth (m), area (m2), velocity (m/s), area(m2)\n";
  for (int n = 1; n <= 20; ++n)
    appendf(s, "%lf %lf %lf %lf\n", n * Dmax / 20.0, depthArea[static_cast<size_t>(n - 1)], n * Vmax / 20.0,
            speedArea[static_cast<size_t>(n - 1)]);
  replaceOrEnd(m, OwnName::made(outputFileName(m, OutputFamily::Habitat)), s);
  return 0;
}

int writeSlopingArea(Model& m) {
  const MeshView& v = m.mesh;
  const int first = std::max(m.grid.FirstCell, 1), last = std::min(m.grid.LastCell, v.cellSlots - 1);
  double sloping = 0.0, flat = 0.0;
  for (int c = first; c <= last;) {
    if (!isBottomCell(v, c)) {
      ++c;
      continue;
    }
    const int t = columnTop(v, c);
    const int s = v.surf[MeshView::Bottom] ? v.surf[MeshView::Bottom][c] : 0;
    const double nx = valueAt(m.Fvec_x, s), ny = valueAt(m.Fvec_y, s);
    const double nz = std::clamp(valueAt(m.Fvec_z, s), -1.0, 1.0);
    const double u = valueAt(m.Cxvel, t), w = valueAt(m.Cyvel, t);
    // The bed slope angle times the cosine between the surface flow and the
    // horizontal direction of the bed normal.
    const double value = std::acos(nz) * (nx * u + ny * w) / std::sqrt((u * u + w * w) * (nx * nx + ny * ny) + Tiny);
    (value > 0.2967 ? sloping : flat) += valueAt(m.Farea, s);
    c = std::max(t, c) + 1;  // on after the column's top cell
  }
  const std::string s = cformat("Fraction of sloping area: %lf\n", sloping / (Tiny + sloping + flat));
  replaceOrEnd(m, OwnName::made(outputFileName(m, OutputFamily::DiagnosticSpe)), s);
  return 0;
}

int writeDischargeCheck(Model& m) {
  const MeshView& v = m.mesh;
  const Block& b1 = m.grid.blocks[1];
  double flux = 0.0, velocityArea = 0.0;
  int c = columnTop(v, bottomCellAt(m, b1.iend / 2 - 1, b1.jend / 2 - 1));
  if (c > 0 && v.nbr[MeshView::South] && v.nbr[MeshView::North]) {
    // South along the line to its last cell, then north across it column by column.
    for (int steps = 0; steps < v.NoCells && v.isCell(v.nbr[MeshView::South][c]); ++steps)
      c = v.nbr[MeshView::South][c];
    for (int columns = 0; columns < v.NoCells && v.isCell(c); ++columns, c = v.nbr[MeshView::North][c]) {
      c = columnTop(v, c);
      for (int x : cellsDown(v, c)) {
        const int e = v.surf[MeshView::East] ? v.surf[MeshView::East][x] : 0;
        flux += valueAt(m.Fflux, e);
        velocityArea += valueAt(m.Cxvel, x) * valueAt(m.Farea, e);
      }
    }
  }
  const std::string s =
      cformat("Discharge (l/s): flux: %lf, velocity*area: %lf\n", flux, CubicMetresToLitres * velocityArea);
  replaceOrEnd(m, OwnName::made(outputFileName(m, OutputFamily::DiagnosticSpe)), s);
  return 0;
}

int writeProfiles(Model& m) {
  std::string s = cformat("%s time: %lf seconds\n", titleText(m.ctl).c_str(), m.flow.stime);
  s += profileHeader() + profileLines(m);
  replaceOrEnd(m, OwnName::made(outputFileName(m, OutputFamily::Profile)), s,
               nextOutputName(m, OutputFamily::Profile));
  return 0;
}

// The series of profiles in one file: the first of a process starts the file
// afresh with the title and the header; every one adds its time and lines
// in one write.
int appendProfiles(Model& m) {
  const std::string name = outputFileName(m, OutputFamily::DiagnosticSpe);
  const std::string block = cformat("\nTime: %lf seconds\n", m.flow.stime) + profileLines(m);
  if (m.results.ProfileSeriesStarted == 0) {
    replaceOrEnd(m, OwnName::made(name), titleText(m.ctl) + "\n" + profileHeader() + block);
  } else {
    if (!appendFile(m.path(name), block)) cannotWrite(m, name, WriteFailure::Write);
  }
  m.results.ProfileSeriesStarted = 1;
  return 0;
}

}  // namespace nivra
