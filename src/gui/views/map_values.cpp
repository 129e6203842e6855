// The values of the display letters at a cell or a grid position, and the
// title lines of the plan pictures.
#include "gui/views/map_values.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "gui/views/array_entry.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

using Value = std::optional<double>;
constexpr double Gravity = 9.81;             // m/s2, as in the Froude number of the pictures
constexpr double PerViscosity = 1e6;         // s/m2: 1 / the kinematic viscosity of water
constexpr double Tiny = 1e-20;               // keeps a quotient of empty sums finite
constexpr double BedShearPerK = 300.0;       // bed shear stress (Pa) per unit of k in a bed cell

// ---- columns ----
// Sums over the whole column of cell c, from its bottom cell up.
struct ColumnSums {
  int cells = 0;
  double depth = 0.0;         // sum of 2 Ckdist (m)
  double speeds = 0.0;        // sum of the horizontal speeds
  double weightedSpeed = 0.0; // sum of Ckdist x speed
  double halfHeights = 0.0;   // sum of Ckdist
};

std::optional<ColumnSums> columnSums(const Model& m, int c) {
  ColumnSums s;
  for (int x : cellsUp(m.mesh, columnBottom(m.mesh, c))) {
    const auto h = entry(m.Ckdist, x);
    const auto v = horizontalSpeed(m, x);
    if (!h || !v) return std::nullopt;
    ++s.cells;
    s.depth += 2.0 * *h;
    s.speeds += *v;
    s.weightedSpeed += *h * *v;
    s.halfHeights += *h;
  }
  if (s.cells == 0) return std::nullopt;
  return s;
}

// Depth of cell c and the cells above it.
Value depthFrom(const Model& m, int c) {
  double d = 0.0;
  int n = 0;
  for (int x : cellsUp(m.mesh, c)) {
    const auto h = entry(m.Ckdist, x);
    if (!h) return std::nullopt;
    d += 2.0 * *h;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return d;
}

// The largest k of cell c and the cells above it (starting from 0).
Value largestKAbove(const Model& m, int c) {
  double k = 0.0;
  int n = 0;
  for (int x : cellsUp(m.mesh, c)) {
    const auto v = entry(m.Ckinen, x);
    if (!v) return std::nullopt;
    k = std::max(k, *v);
    ++n;
  }
  if (n == 0) return std::nullopt;
  return k;
}

// The angle between the velocity at the bed and at the surface (degrees).
Value secondaryCurrentAngle(const Model& m, int c) {
  const int b = columnBottom(m.mesh, c), t = columnTop(m.mesh, c);
  const auto ub = entry(m.Cxvel, b), vb = entry(m.Cyvel, b), ut = entry(m.Cxvel, t), vt = entry(m.Cyvel, t);
  if (!ub || !vb || !ut || !vt) return std::nullopt;
  const double cross = *ub * *vt - *vb * *ut;
  const double norms = (*ub * *ub + *vb * *vb) * (*ut * *ut + *vt * *vt);
  return std::asin(cross / std::sqrt(norms + Tiny)) * DegreesPerRadian;
}

// Bed slope (degrees) from the normal of the bed surface of the column.
Value bedSlope(const Model& m, int c) {
  const auto nz = entry(m.Fvec_z, link(m.Csurfb, columnBottom(m.mesh, c)));
  if (!nz) return std::nullopt;
  return std::acos(*nz) * DegreesPerRadian;
}

// Water-quality component 0 weighted over the cells below the surface: a
// vertical difference near the surface for grids of 12 or 20 levels.
Value surfaceDifference(const Model& m, int c) {
  static constexpr double Weights12[8] = {-0.222, -0.639, 0.444, 0.417, 0, 0, 0, 0};
  static constexpr double Weights20[8] = {0, -0.1667, -0.5, -0.3333, 0.4167, 0.0833, 0.4167, 0.0833};
  const double* w = m.ctl.MaxK == 12 ? Weights12 : m.ctl.MaxK == 20 ? Weights20 : nullptr;
  if (!w) return 0.0;
  if (m.Cquality.null()) return std::nullopt;
  // Q(n) is read n - 1 cells below the top; past the bottom it is 0.
  double sum = 0.0;
  int n = 0;
  for (int x : cellsDown(m.mesh, columnTop(m.mesh, c))) {
    if (n == 8) break;
    sum += w[n++] * entry(m.Cquality, 0, x).value_or(0.0);
  }
  return sum;
}

// The size whose fraction in bed layer 1 is largest (the first of equal
// ones); 0 when no fraction is above 0.
Value dominantSize(const Model& m, int b) {
  int best = 0;
  double largest = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const auto f = entry(m.BSedDistrib, 1, s, b);
    if (!f) return std::nullopt;
    if (*f > largest) largest = *f, best = s;
  }
  return best;
}

Value totalBedThickness(const Model& m, int b) {
  double sum = 0.0;
  for (int l = 0; l < m.ctl.NoLayers; ++l) {
    const auto t = entry(m.BSedDistrib, l, 0, b);
    if (!t) return std::nullopt;
    sum += *t;
  }
  return sum;
}

Value angleOfRepose(const Model& m, int b) {
  auto degrees = [](Value v) -> Value { return v ? Value(*v * DegreesPerRadian) : std::nullopt; };
  switch (m.view.AngleOfReposeKind) {
    case 1: {
      const auto t = entry(m.BShieldsUp, b);
      return t ? degrees(std::atan(1.0 / *t)) : std::nullopt;
    }
    case 2: {
      const auto t = entry(m.BShieldsDown, b);
      return t ? degrees(std::atan(1.0 / *t)) : std::nullopt;
    }
    case 3: return entry(m.BLimiter, b);
    case 4: {
      const auto t = entry(m.BSandslide, b);
      return t ? degrees(std::atan(*t)) : std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Letter Z: the special field chosen by PlotOption100.
Value specialField(const Model& m, int c, int b) {
  const int i = link(m.Bkooi, b), j = link(m.Bkooj, b);
  switch (m.view.PlotOption100) {
    case 100: return entry(m.BedIJ, 6, i, j);
    case 101: return entry(m.BedIJ, 7, i, j);
    case 102: {
      const auto part = entry(m.Cconc, m.view.OutputVarIndex2, c), total = entry(m.Cconc, 0, c);
      if (!part || !total) return std::nullopt;
      return *part / (*total + Tiny);
    }
    default: return std::nullopt;
  }
}

Value bedRoughness(const Model& m, int c, int b) {
  const auto r = m.Cbedcell.null() ? std::nullopt : entry(m.Broughness, b);
  if (r && *r >= 1e-15) return r;
  return entry(m.Croughness, c);
}

Value roughnessOverDepth(const Model& m, int c, int b) {
  const auto r = entry(m.Broughness, b);
  const auto d = depthFrom(m, c);
  if (!r || !d) return std::nullopt;
  return *r / (*d + Tiny);
}

Value structuredValue(const Model& m, char letter, int i, int j) {
  const int top = m.ctl.MaxK;
  switch (letter) {
    case 'M': return entry(m.BedIJ, 6, i, j);
    case 's': return entry(m.BedIJ, 1, i, j);
    case 't': {
      const auto bed = entry(m.Zgrid, i, j, 1), fixed = entry(m.BedIJ, 3, i, j);
      return bed && fixed ? Value(*bed - *fixed) : std::nullopt;
    }
    case 'v': return entry(m.Zgrid, i, j, top);
    case 'y': {
      const auto surface = entry(m.Zgrid, i, j, top), bed = entry(m.Zgrid, i, j, 1);
      return surface && bed ? Value(*surface - *bed) : std::nullopt;
    }
    case 'z': return entry(m.Zgrid, i, j, 1);
    default: return std::nullopt;
  }
}

// The column letters: values of the bed cell b of the column.
Value columnValue(const Model& m, char letter, int c, int b) {
  const int size = m.ctl.PlotSize, layer = m.view.PlotBedLayer;
  switch (letter) {
    case 'G': return entry(m.Bgroundwater, b);
    case 'L': return entry(m.BSedDistrib, layer, 0, b);
    case 'N': return entry(m.Bsolidfraction, layer, b);
    case 'O': return entry(m.Bconc, size, b);
    case 'Q': return entry(m.Bdefect, b);
    case 'S': return angleOfRepose(m, b);
    case 'X': return entry(m.BedIJ, 5, link(m.Bkooi, b), link(m.Bkooj, b));
    case 'Y': {
      const auto d = entry(m.Bdebug, b);
      return d ? Value(std::fabs(*d)) : std::nullopt;
    }
    case 'Z': return specialField(m, c, b);
    case 'a': return grainDiameterAt(m, layer, b, m.view.SieveFraction);
    case 'b': return entry(m.Bformheight, b);
    case 'f': return entry(m.BSedDistrib, layer, size, b);
    case 'h': return roughnessOverDepth(m, c, b);
    case 'j': return entry(m.Bcohesion, layer, b);
    case 'l': return totalBedThickness(m, b);
    case 'o': return dominantSize(m, b);
    case 'r': return bedRoughness(m, c, b);
    default: return std::nullopt;
  }
}

bool isColumnLetter(char letter) { return std::strchr("GLNOQSXYZabfhjlor", letter) != nullptr; }

Value columnMeans(const Model& m, char letter, int c) {
  const auto s = columnSums(m, c);
  if (!s) return std::nullopt;
  switch (letter) {
    case 'A': return s->depth * (s->speeds * PerViscosity / (s->cells + Tiny));
    case 'D': return s->weightedSpeed / (s->halfHeights + Tiny);
    case 'F': return s->speeds / (std::sqrt(Gravity * s->depth) * s->cells + Tiny);
    default: return std::nullopt;
  }
}

Value residualSpeed(const Model& m, int c) {
  const auto x = entry(m.Cxvel_res, c), y = entry(m.Cyvel_res, c);
  return x && y ? Value(std::sqrt(*x * *x + *y * *y)) : std::nullopt;
}

Value cellValue(const Model& m, char letter, int c) {
  switch (letter) {
    case 'A': case 'D': case 'F': return columnMeans(m, letter, c);
    case 'B': return bedSlope(m, c);
    case 'C': return secondaryCurrentAngle(m, c);
    case 'E': return entry(m.Cepsilon_res, c);
    case 'H': return residualSpeed(m, c);
    case 'I': return entry(m.Cgammaz, c);
    case 'J': return largestKAbove(m, c);
    case 'K': return entry(m.Ckinen_res, c);
    case 'P': return entry(m.Cporosity, c);
    case 'R': return entry(m.Cpres_res, c);
    case 'T': return entry(m.Cstress, m.view.StressComponent, c);
    case 'W': return entry(m.Czvel_res, c);
    case 'c': return entry(m.Cconc, m.ctl.PlotSize, c);
    case 'd': return entry(m.Cgamma, c);
    case 'e': return entry(m.Cepsilon, c);
    case 'i': {
      const int n = cellsAbove(m.mesh, c);
      return n > 0 ? Value(n) : std::nullopt;
    }
    case 'k': return entry(m.Ckinen, c);
    case 'm': {
      const auto k = entry(m.Ckinen, c);
      if (!k || !m.mesh.isCell(c)) return std::nullopt;
      return isBottomCell(m.mesh, c) ? BedShearPerK * *k : 0.0;
    }
    case 'p': return entry(m.Pres, c);
    case 'q': return entry(m.Cquality, m.view.WqComponent, c);
    case 'u': return horizontalSpeed(m, c);
    case 'w': return entry(m.Czvel, c);
    case 'x': return surfaceDifference(m, c);
    default: return std::nullopt;
  }
}

// ---- titles ----
std::string bounded(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string bounded(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vcformat(format, ap);
  va_end(ap);
  if (text.size() > TitleBuffer - 1) text.resize(TitleBuffer - 1);
  return text;
}

struct Range {
  double lo, hi;
};

std::string componentName(const Model& m) {
  constexpr int NameLength = 40;
  const int slots = static_cast<int>(m.ctl.ComponentName.size()) / NameLength;
  const int comp = std::clamp(m.view.WqComponent, 0, slots - 1);
  const char* p = m.ctl.componentName(comp);
  return std::string(p, strnlen(p, NameLength - 1));
}

// Titles that carry a level, a size or a layer besides the range.
std::string titleWithIndex(const Model& m, char letter, Range r) {
  const int level = m.ctl.PlotLevel, size = m.ctl.PlotSize, layer = m.view.PlotBedLayer + 1;
  switch (letter) {
    case 'E': return bounded("Residual, epsilon, level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
    case 'H': return bounded("Residual, horiz. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", level, r.lo, r.hi);
    case 'I': return bounded("Vert. diffusivity, level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
    case 'K': return bounded("Residual, turb. kin. en., level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
    case 'L': return bounded("Thickness of bed layer %d, min=%8.3lf m, max=%8.3lf m", layer, r.lo, r.hi);
    case 'N': return bounded("Bed sediment solid fraction layer %d, min=%12e, max=%12e", layer, r.lo, r.hi);
    case 'O':
      return bounded("Potential bed sediment concentration, size %d, min=%10.3e , max=%10.3e ", size, r.lo, r.hi);
    case 'P': return bounded("Vegetation, level %d, min=%10.4le, max=%11.4le", level, r.lo, r.hi);
    case 'R': return bounded("Residual, pressure, level %d, min=%7.4lf kg/s, max=%7.4lf kg/s", level, r.lo, r.hi);
    case 'W': return bounded("Residual, vert. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", level, r.lo, r.hi);
    case 'a':
      return bounded("Bed grain size distribution, D%2d, layer %d, min=%8.2lf mm, max=%8.2lf mm",
                     static_cast<int>(m.ctl.ResultSieveFraction * 100.0), layer, r.lo * 1000.0, r.hi * 1000.0);
    case 'c': return bounded("Concentration, level %d, size %d, min=%10.3e, max=%10.3e", level, size, r.lo, r.hi);
    case 'd': return bounded("Horiz. diffusivity, level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
    case 'e':
      if (m.ctl.TurbulenceModel == 15 || m.ctl.TurbulenceModel == 16)
        return bounded("Omega, level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
      return bounded("Epsilon, level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
    case 'f':
      return bounded("Bed sediment fraction, layer %d, size %d, min=%7.3lf %c, max=%7.3lf %c", layer, size,
                     r.lo * 100.0, '%', r.hi * 100.0, '%');
    case 'j': return bounded("Bed sediment cohesion, layer %d, min=%7.3lf Pa, max=%7.3lf Pa", layer, r.lo, r.hi);
    case 'k': return bounded("Turb. kin. en., level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
    case 'p': return bounded("Pressure, level %d, min=%10.3e, max=%10.3e", level, r.lo, r.hi);
    case 'q': return bounded("%30s, level %d, min=%12e, max=%12e", componentName(m).c_str(), level, r.lo, r.hi);
    case 'u': return bounded("Horiz. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", level, r.lo, r.hi);
    case 'w': return bounded("Vert. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", level, r.lo, r.hi);
    default: return {};
  }
}

std::string plainTitle(char letter, Range r) {
  switch (letter) {
    case 'A': return bounded("Reynolds number, min=%7.2lg, max=%7.2lg ", r.lo, r.hi);
    case 'B': return bounded("Bed slope, min=%6.2lf deg., max=%7.2lf deg.", r.lo, r.hi);
    case 'C': return bounded("Secondary current angle, min=%7.4lf , max=%7.4lf ", r.lo, r.hi);
    case 'D': return bounded("Depth-averaged velocity, min=%6.2lf m/s, max=%7.2lf m/s", r.lo, r.hi);
    case 'F': return bounded("Froude number, min=%7.2lf, max=%7.2lf ", r.lo, r.hi);
    case 'G': return bounded("Groundwater level, min=%8.5lf m, max=%8.5lf m", r.lo, r.hi);
    case 'M': return bounded("Slide movement, min=%8.5lf m, max=%8.5lf m", r.lo, r.hi);
    case 'Q': return bounded("Bed change defect, min=%8.5lf m, max=%8.5lf m", r.lo, r.hi);
    case 'S': return bounded("Angle of repose at bed, min=%8.5lf , max=%8.5lf ", r.lo, r.hi);
    case 'Y': return bounded("Debugging information, min=%8.5lf m, max=%8.5lf m", r.lo, r.hi);
    case 'b': return bounded("Bed form height, min=%8.2lf mm, max=%8.2lf mm", r.lo * 1000.0, r.hi * 1000.0);
    case 'h': return bounded("Roughness/Depth, min=%7.3lf, max=%7.3lf ", r.lo, r.hi);
    case 'i': return bounded("Vertical number of cells, min=%7.3lf, max=%7.3lf ", r.lo, r.hi);
    case 'l': return bounded("Bed layer thickness, min=%8.3lf m, max=%8.3lf m", r.lo, r.hi);
    case 'm': return bounded("Bed shear stress, min=%12e, max=%12e", r.lo, r.hi);
    case 'r': return bounded("Roughness, min=%8.2lf mm, max=%8.2lf mm", r.lo * 1000.0, r.hi * 1000.0);
    case 's': return bounded("Bed level changes, min=%7.4lf m, max=%7.4lf m", r.lo, r.hi);
    case 't': return bounded("Bed sediment thickness, min=%8.3lf m, max=%8.3lf m", r.lo, r.hi);
    case 'v': return bounded("Water levels, min=%7.2lf m, max=%7.2lf m", r.lo, r.hi);
    case 'y': return bounded("Depth, min=%8.3lf m, max=%8.3lf m", r.lo, r.hi);
    case 'z': return bounded("Bed levels, min=%8.3lf m, max=%8.3lf m", r.lo, r.hi);
    default: return {};
  }
}

}  // namespace

bool isStructuredLetter(char letter) { return letter != 0 && std::strchr("Mstvyz", letter) != nullptr; }

bool needsBedCellTable(char letter) { return letter != 0 && std::strchr("bfjah", letter) != nullptr; }

std::optional<double> horizontalSpeed(const Model& m, int c) {
  const auto u = entry(m.Cxvel, c), v = entry(m.Cyvel, c);
  return u && v ? Value(std::sqrt(*u * *u + *v * *v)) : std::nullopt;
}

std::optional<double> grainDiameterAt(const Model& m, int layer, int b, double p) {
  const int n = m.ctl.NoSizes;
  if (n < 1 || n >= static_cast<int>(m.ctl.SedDiameter.size())) return std::nullopt;
  const auto& d = m.ctl.SedDiameter;
  if (n == 1) return d[1];
  double sum = 0.0;
  int s = n;
  for (;; --s) {
    const auto f = entry(m.BSedDistrib, layer, s, b);
    if (!f) return std::nullopt;
    sum += *f * 0.5;
    if (sum > p || s == 1) break;
    sum += *f * 0.5;
  }
  if (s == n) return d[n];
  if (s == 1 && !(sum > p)) return d[1];
  const double fs = m.BSedDistrib(layer, s, b), fnext = m.BSedDistrib(layer, s + 1, b);
  const double t = std::clamp((sum - p) * 2.0 / (fs + fnext + Tiny), 0.0, 1.0);
  return t * d[s + 1] + (1.0 - t) * d[s];
}

std::optional<double> mapValue(const Model& m, char letter, int c, int i, int j) {
  if (isStructuredLetter(letter)) return structuredValue(m, letter, i, j);
  if (isColumnLetter(letter)) {
    // without the column table only the roughness has a value (the cell's)
    if (m.Cbedcell.null() && letter != 'r') return std::nullopt;
    return columnValue(m, letter, c, link(m.Cbedcell, c));
  }
  return cellValue(m, letter, c);
}

std::string mapTitle(const Model& m) {
  const auto& values = m.ctl.ContourValues;
  const int last = std::clamp(m.view.ContourLevels, 1, static_cast<int>(values.size())) - 1;
  const Range r{values[0], values[static_cast<size_t>(last)]};
  const char letter = m.view.PlotVariable;
  std::string title = titleWithIndex(m, letter, r);
  return title.empty() ? plainTitle(letter, r) : title;
}

}  // namespace nivra::gui
