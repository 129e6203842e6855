// The outputs along the line that the measuring points of "interpol" form:
// the discharge profile (the flow per metre of line crossing it at each
// point, "interres14") and the vertical section through the water columns
// under the points as a VTK structured grid, with the horizontal speed
// ("ParaView2c.vtk") or the sediment concentrations at the cell levels or
// at evenly spaced levels between bed and surface ("ParaView2cc.vtk").
// A point farther than 10 000 m from every top cell gives 0 in all of them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "results/points/point_stencil.h"
#include "results/points/points.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// ---- the discharge profile ----

// The unit direction of the line at point p (none for a single point).
void lineDirection(const InterpolPoints& p, int k, int n, double& tx, double& ty) {
  tx = ty = 0.0;
  if (n < 2) return;
  const int a = k == 0 ? 0 : k == n - 1 ? n - 2 : k - 1, b = k == 0 ? 1 : k == n - 1 ? n - 1 : k + 1;
  const double half = k == 0 || k == n - 1 ? 1.0 : 0.5;
  const double dx = half * (p.x[b] - p.x[a]), dy = half * (p.y[b] - p.y[a]), d = std::hypot(dx, dy) + Tiny;
  tx = dx / d, ty = dy / d;
}

// The velocity across the line times the cell height, summed down the columns.
double flowAcross(const Model& m, PointStencil s, double tx, double ty) {
  double sum = 0.0;
  for (int level = 0; level <= m.ctl.MaxK; ++level) {
    double term = 0.0;
    for (int j = 0; j < 4; ++j)
      if (s.c[j])
        term += s.w[j] * (valueAt(m.Cxvel, s.c[j]) * ty - valueAt(m.Cyvel, s.c[j]) * tx) * valueAt(m.Ckdist, s.c[j]);
    sum += term / (Tiny + s.weightSum());
    const int stuck = s.moveDown(m.mesh);
    for (int j = 0; j < 4; ++j)
      if (stuck & (1 << j)) s.w[j] = 0.0;
  }
  return 2.0 * std::fabs(sum);
}

void writeDischargeProfile(const Model& m, FILE* f) {
  const InterpolPoints& p = m.pointFiles.interpol;
  const int n = interpolPointCount(m);
  for (int k = 0; k < n; ++k) {
    double tx, ty;
    lineDirection(p, k, n, tx, ty);
    const PointStencil s = stencilOf(m, nearestTopCell(m, p.x[k], p.y[k]), p.x[k], p.y[k]);
    const double q = s.found() && n > 1 ? flowAcross(m, s, tx, ty) : 0.0;
    std::fprintf(f, "Q %lf %lf %lf\n", p.x[k], p.y[k], q);
  }
}

// ---- the vertical sections ----

enum class Section { Velocities = 12, CellConcentrations = 16, EvenConcentrations = 20 };

int levelsOf(const Model& m, Section kind) {
  return kind == Section::EvenConcentrations ? 3 * m.ctl.MaxK / 2 + 1 : m.ctl.MaxK + 1;
}

double weighted(const PointStencil& s, double W, auto value) {
  double sum = 0.0;
  for (int j = 0; j < 4; ++j)
    if (s.c[j]) sum += s.w[j] * value(s.c[j]);
  return sum / W;
}

// The elevations of the levels at the cell centres: the surface, the centres
// of the top cells, then one cell lower per level (the bed under c0 once c0
// has reached the bed).
void cellLevels(const Model& m, PointStencil s, double* z, int L) {
  const double W = s.weightSum();
  auto zc = [&](int c) { return valueAt(m.Czcenter, c); };
  auto dk = [&](int c) { return valueAt(m.Ckdist, c); };
  bool c0AtBed = false;
  for (int level = 0; level < L; ++level) {
    if (level == 0) {
      z[level] = weighted(s, W, [&](int c) { return zc(c) + dk(c); });
      continue;
    }
    z[level] = weighted(s, W, zc) - (c0AtBed ? s.w[0] * dk(s.c[0]) / W : 0.0);
    if (s.moveDown(m.mesh) & 1) c0AtBed = true;
  }
}

// Surface and bed under the stencil, and the cells at the bed.
void surfaceAndBed(const Model& m, PointStencil& s, double& zs, double& zb) {
  const double W = Tiny + s.weightSum();
  zs = weighted(s, W, [&](int c) { return valueAt(m.Czcenter, c) + valueAt(m.Ckdist, c); });
  for (int j = 0; j < 4; ++j) s.c[j] = s.c[j] ? columnBottom(m.mesh, s.c[j]) : 0;
  zb = weighted(s, W, [&](int c) { return valueAt(m.Czcenter, c) - valueAt(m.Ckdist, c); });
}

void evenLevels(const Model& m, PointStencil s, double* z, int L) {
  double zs, zb;
  surfaceAndBed(m, s, zs, zb);
  const int NZ = L - 1;
  for (int k = 0; k <= NZ; ++k) {
    const double f = NZ > 0 ? static_cast<double>(k) / NZ : 0.0;
    z[k] = f * zb + (1.0 - f) * zs;
  }
}

// The values of one field at the cell levels: a cell at the bed keeps its
// weight (concentrations) or leaves the mean (speed).
void cellValues(const Model& m, PointStencil s, bool keepAtBed, auto value, double* out, int L) {
  for (int level = 0; level < L; ++level) {
    const double W = Tiny + s.weightSum();
    out[level] = weighted(s, W, value);
    if (level == 0) continue;
    const int stuck = s.moveDown(m.mesh);
    if (!keepAtBed)
      for (int j = 0; j < 4; ++j)
        if (stuck & (1 << j)) s.w[j] = 0.0;
  }
}

void evenValues(const Model& m, PointStencil s, std::span<const double> field, double* out, int L) {
  double zs, zb;
  surfaceAndBed(m, s, zs, zb);
  const int NZ = L - 1;
  const double W = Tiny + s.weightSum();
  for (int k = 0; k <= NZ; ++k) {
    const double f = NZ > 0 ? static_cast<double>(k) / NZ : 0.0;
    const double zk = f * zb + (1.0 - f) * zs;
    out[k] = weighted(s, W, [&](int c) { return interpolateInColumn(m, field, c, zk); });
  }
}

struct SectionWriter {
  Model& m;
  Section kind;
  int L, N;
  std::vector<double> column;

  PointStencil stencil(int k, bool search) {
    InterpolPoints& p = m.pointFiles.interpol;
    if (search) p.InterpolTopCell[static_cast<size_t>(k)] = nearestTopCell(m, p.x[k], p.y[k]);
    return stencilOf(m, p.InterpolTopCell[static_cast<size_t>(k)], p.x[k], p.y[k]);
  }

  void points(FILE* f) {
    const InterpolPoints& p = m.pointFiles.interpol;
    double s = 0.0;
    for (int k = 0; k < N; ++k) {
      if (k > 0) {
        const bool apart = kind == Section::EvenConcentrations && p.InterpolLineEnd[static_cast<size_t>(k - 1)];
        s += apart ? 0.1 : std::hypot(p.x[k] - p.x[k - 1], p.y[k] - p.y[k - 1]);
      }
      const PointStencil st = stencil(k, true);
      std::fill(column.begin(), column.end(), 0.0);
      if (st.found() && kind == Section::EvenConcentrations) evenLevels(m, st, column.data(), L);
      else if (st.found()) cellLevels(m, st, column.data(), L);
      for (int l = 0; l < L; ++l) std::fprintf(f, "%lf %lf %lf\n", s, 0.0, column[static_cast<size_t>(l)]);
    }
  }

  // One block of point values of a field, "format" per value.
  void values(FILE* f, const char* format, auto fill) {
    for (int k = 0; k < N; ++k) {
      const PointStencil st = stencil(k, false);
      std::fill(column.begin(), column.end(), 0.0);
      if (st.found()) fill(st, column.data());
      for (int l = 0; l < L; ++l) std::fprintf(f, format, column[static_cast<size_t>(l)]);
      std::fprintf(f, "\n");
    }
  }

  void data(FILE* f) {
    if (kind == Section::Velocities) {
      std::fprintf(f, "SCALARS Velocities float\nLOOKUP_TABLE default\n");
      auto speed = [&](int c) { return std::hypot(valueAt(m.Cxvel, c), valueAt(m.Cyvel, c)); };
      values(f, "%lf ", [&](const PointStencil& st, double* out) { cellValues(m, st, false, speed, out, L); });
      return;
    }
    for (int n = 0; n <= m.ctl.NoSizes; ++n) {
      std::fprintf(f, "SCALARS Concentrations_%d float\nLOOKUP_TABLE default\n", n);
      const bool has = !m.Cconc.null() && static_cast<size_t>(n) < m.Cconc.rows();
      const std::span<const double> field = has ? std::span<const double>(m.Cconc.row(static_cast<size_t>(n)), m.Cconc.cols())
                                                : std::span<const double>();
      auto conc = [&](int c) { return static_cast<size_t>(c) < field.size() ? field[static_cast<size_t>(c)] : 0.0; };
      values(f, "%le ", [&](const PointStencil& st, double* out) {
        if (kind == Section::CellConcentrations)
          cellValues(m, st, true, conc, out, L);
        else
          evenValues(m, st, field, out, L);
      });
    }
  }
};

void writeSection(Model& m, Section kind, FILE* f) {
  SectionWriter w{m, kind, levelsOf(m, kind), interpolPointCount(m), {}};
  w.column.assign(static_cast<size_t>(w.L), 0.0);
  m.pointFiles.interpol.InterpolTopCell.resize(m.pointFiles.interpol.x.size(), 0);
  std::fprintf(f, "# vtk DataFile Version 2.0\nNIVRA 2 %s \nASCII\nDATASET STRUCTURED_GRID\n", titleText(m.ctl).c_str());
  std::fprintf(f, "DIMENSIONS %d %d %d\nPOINTS %d float\n", w.L, w.N, 1, w.L * w.N);
  w.points(f);
  std::fprintf(f, "\nPOINT_DATA %d\n", w.L * w.N);
  w.data(f);
}

template <class Write>
void writeLineFile(Model& m, OutputFamily family, const char* shown, Write write) {
  const std::string name = outputFileName(m, family);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, family));
  if (!f) cannotWrite(m, shown);
  {
    CLocaleScope cLocale;
    write(f.get());
  }
  commitOrEnd(m, f, shown);
}

}  // namespace

void writeLineOutputs(Model& m) {
  switch (m.ctl.ResultFormat) {
    case 14:
      writeLineFile(m, OutputFamily::Interres14, "interres14", [&](FILE* f) { writeDischargeProfile(m, f); });
      break;
    case 12:
      writeLineFile(m, OutputFamily::LineVelocities, "ParaView2c.vtk",
                    [&](FILE* f) { writeSection(m, Section::Velocities, f); });
      break;
    case 16:
    case 20: {
      const Section kind = m.ctl.ResultFormat == 16 ? Section::CellConcentrations : Section::EvenConcentrations;
      writeLineFile(m, OutputFamily::LineConcentrations, "ParaView2cc.vtk",
                    [&](FILE* f) { writeSection(m, kind, f); });
      break;
    }
    default: break;
  }
}

}  // namespace nivra
