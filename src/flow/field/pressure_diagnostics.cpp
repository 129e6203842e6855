// Diagnostics and limits of the pressure field that the drivers and the
// surface computation call at fixed places: the dump of a triangular cell
// whose continuity defect stays, the dump of every cell whose pressure
// correction or centre coefficient is out of range (F 183, which can ask
// the iteration check for a debug stop), the cap on the pressures relative
// to a reference column (F 317 with F 316 = 8) and the shift that brings
// the pressure level of each nested block to that of its parent cells.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "discretisation/equation/equation.h"
#include "flow/field/field.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

using D = MeshView::Direction;

// A pressure correction beyond this size, or a centre coefficient below the
// floor, marks a cell whose equation has gone wrong.
constexpr double CorrectionLimit = 100000.0;
constexpr double CentreFloor = 0.001;
// F 183 = 1 becomes this after the first dump: the iteration check stops the run.
constexpr int DebugStopMode = 99;
// The pressure limit above the reference column's bottom pressure: one
// metre of water (Pa).
constexpr double PressureMargin = WaterWeight;

// The value of a cell or surface table at index n; 0 for no cell or surface
// (n = 0) and for a table that does not exist.
template <class A>
auto at(const A& a, int n) -> typename A::value_type {
  return n > 0 ? valueAt(a, n) : typename A::value_type{};
}

// ---- the triangular-cell dump ----

// A face table's values on the sides of c, in direction order s, e, n, w, b, t.
template <class A>
std::array<typename A::value_type, 6> sidesOf(const Model& m, const A& a, int c) {
  std::array<typename A::value_type, 6> v{};
  for (int d = D::South; d <= D::Top; ++d) v[d - 1] = at(a, m.mesh.surf[d][c]);
  return v;
}

// A line of the dump: its label and the table it shows.
struct Row {
  const char* label;
  const Array<double>* a;
};

std::string trekantDump(const Model& m, int c, int inner) {
  std::string g;
  appendf(g, "\nBugtrap - trekant, Iter = %d, InnerIter = %d, Cellno = %d\n", m.flow.Iter, inner, c);
  appendf(g, "Cpres_res: %lf, MaxResidual[4]: %lf, Ctrekant: %d\n", at(m.Cpres_res, c), m.eq.MaxResidual[4].load(),
          at(m.Ctrekant, c));
  appendf(g, "Croughness: %lf\n", at(m.Croughness, c));
  appendf(g, "Geometry: Cdistances: %lf %lf %lf\n", at(m.Cidist, c), at(m.Cjdist, c), at(m.Ckdist, c));
  appendf(g, "Geometry: Careas: %lf %lf %lf\n", at(m.Careax, c), at(m.Careay, c), at(m.Careaz, c));
  const auto f = sidesOf(m, m.Fflagflow, c);
  appendf(g, "Geometry: Fflagflow (senwbt): %d %d %d %d %d %d\n", f[0], f[1], f[2], f[3], f[4], f[5]);
  const Row faces[] = {{"Geometry: Fareas:", &m.Farea}, {"Surface fluxes:", &m.Fflux}, {"Surface vec_x:", &m.Fvec_x},
                       {"Surface vec_y:", &m.Fvec_y},   {"Surface vec_z:", &m.Fvec_z}};
  for (const Row& r : faces) {
    const auto v = sidesOf(m, *r.a, c);
    appendf(g, "%s %lf %lf %lf %lf %lf %lf\n", r.label, v[0], v[1], v[2], v[3], v[4], v[5]);
  }
  // c and its east, north, west and south neighbours
  const int* const* nbr = m.mesh.nbr;
  const int around[5] = {c, nbr[D::East][c], nbr[D::North][c], nbr[D::West][c], nbr[D::South][c]};
  const Row cross[] = {{"Pressures(penws):", &m.Pres}, {"Velocities,x:", &m.Cxvel},    {"Velocities,y:", &m.Cyvel},
                       {"Velocities,z:", &m.Czvel},    {"Cpres_res:", &m.Cpres_res}, {"CinvAp:", &m.CinvAp}};
  for (const Row& r : cross) {
    const Array<double>& a = *r.a;
    appendf(g, "%s %lf %lf %lf %lf %lf\n", r.label, at(a, around[0]), at(a, around[1]), at(a, around[2]),
            at(a, around[3]), at(a, around[4]));
  }
  return g;
}

// ---- the pressure-correction dump ----

// Whether the correction or the centre coefficient of a cell is out of
// range. Both limits are strict; a value that is not a number is out of
// range too, since a broken cell is what the dump is there to show.
bool outOfRange(double correction, double centre) {
  return !(std::fabs(correction) <= CorrectionLimit) || !(centre >= CentreFloor);
}

// ---- nested blocks ----

// The shift that brings the cells of a nested block with a parent cell to
// the mean pressure of those parents (0 when none has one).
double nestedShift(const Model& m, int first, int last) {
  double own = 0.0, parents = 0.0;
  int count = 0;
  for (int c = first; c <= last; ++c) {
    const int parent = m.Cnest[c];
    if (parent <= 0 || parent > m.grid.NoCells) continue;
    own += m.Pres[c];
    parents += m.Pres[parent];
    ++count;
  }
  return (parents - own) / std::max(count, 1);
}

}  // namespace

int BugtrapTrekant(Model& m, int cell, int innerIteration) {
  if (cell < 1 || cell > m.grid.NoCells) return 0;  // no cell to show
  m.log.text(trekantDump(m, cell, innerIteration));
  return 0;
}

int DebugPressureCorrection(Model& m) {
  int& mode = m.ctl.PressureDebugMode;
  std::string g;
  const int first = std::max(m.grid.FirstCell, 1), last = std::min(m.grid.LastCell, m.grid.NoCells);
  for (int c = first; m.Cf && c <= last; ++c) {
    if (!outOfRange(m.Cf[c], m.Cap[c])) continue;
    appendf(g, "Debug, Pressure-correction, l=%d\n", c);
    g += cellStencilLines(m, c, StencilLines::PressureCorrection);
    if (mode == 1) mode = DebugStopMode;
  }
  m.log.text(g);  // the log is opened even when no cell is out of range
  return 0;
}

int capColumnPressure(Model& m) {
  const int j = m.ctl.F317List[1];
  if (j == 0) return 0;
  const int i = m.grid.blocks[1].istart;
  const int ref = m.grid.NoBlocks >= 1 ? bottomCell(m, i, j) : 0;
  if (ref < 1 || ref > m.grid.NoCells) {
    // No water column there: a pressure of nothing must not become the limit.
    m.log.tryText(cformat("Warning: no reference column at i = %d, j = %d for the pressure limit of F 317, "
                          "pressures not limited\n",
                          i, j),
                  IfUnopened::Drop);
    return 0;
  }
  const double pRef = m.Pres[ref];
  const int first = std::max(m.grid.FirstCell, 1), last = std::min(m.grid.LastCell, m.grid.NoCells);
  double* p = m.Pres.data();
  for (int c = first; c <= last; ++c)
    if (p[c] > pRef + PressureMargin) p[c] = pRef;
  return 0;
}

int alignNestedBlockPressure(Model& m) {
  if (m.Cnest.null()) return 0;  // no nested grid
  const GridState& g = m.grid;
  for (int k = 1; k <= g.NoBlocks; ++k) {
    const Block& b = g.blocks[k];
    if (b.level < 1) continue;
    const int first = std::max(b.cellstart, 1), last = std::min(b.cellend, g.NoCells);
    const double shift = nestedShift(m, first, last);
    for (int c = first; c <= last; ++c) m.Pres[c] += shift;
  }
  return 0;
}

}  // namespace nivra
