// Differences of a cell field across a cell for the elastic computation of
// the bed. Sideways, a neighbour that an upper cell lacks is taken from the
// neighbouring column of its column's bottom cell, read at the cell's own
// height; vertically, a central difference inside the column and a one-sided
// one at its ends.
#include "grid/columns.h"
#include "model/model.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// Difference across a cell from the value on its minus side to the one on
// its plus side: halved between two neighbours, one-sided against the
// cell's own value with one, 0 with none.
double across(double own, int plus, double plusValue, int minus, double minusValue) {
  if (plus > 0 && minus > 0) return (plusValue - minusValue) * 0.5;
  if (plus > 0) return plusValue - own;
  if (minus > 0) return own - minusValue;
  return 0.0;
}

double vertical(const Model& m, const double* f, int c) {
  const int t = m.mesh.nbr[Top][c], b = m.mesh.nbr[Bottom][c];
  return across(f[c], t, t > 0 ? f[t] : 0.0, b, b > 0 ? f[b] : 0.0);
}

// Neighbour on side d, completed from the column's bottom cell.
int completed(const Model& m, int c, int d) {
  const int own = m.mesh.nbr[d][c];
  if (own > 0) return own;
  const int bottom = columnBottom(m.mesh, c);
  return bottom > 0 ? m.mesh.nbr[d][bottom] : 0;
}

// Difference between the completed neighbours of sides plus and minus,
// read at the height of c.
double completedDifference(const Model& m, const double* f, int c, int plus, int minus) {
  const int p = completed(m, c, plus), q = completed(m, c, minus);
  return across(f[c], p, p > 0 ? columnValueAtLevel(m, f, c, p) : 0.0, q, q > 0 ? columnValueAtLevel(m, f, c, q) : 0.0);
}

double plainDifference(const Model& m, const double* f, int c, int plus, int minus) {
  const int p = m.mesh.nbr[plus][c], q = m.mesh.nbr[minus][c];
  return across(f[c], p, p > 0 ? f[p] : 0.0, q, q > 0 ? f[q] : 0.0);
}

// Sum over the four side faces of the weight w: east and west with the
// difference along i, north and south with the one along j.
double weighted(const Model& m, const double* w, int c, double di, double dj) {
  const MeshView& v = m.mesh;
  return ((w[v.surf[East][c]] + w[v.surf[West][c]]) * di + (w[v.surf[North][c]] + w[v.surf[South][c]]) * dj) * 0.5;
}

}  // namespace

double cellGradient(const Model& m, const double* f, int d, int c) {
  if (d == 3) return vertical(m, f, c) * m.Fareaz[m.mesh.surf[Top][c]];
  if (d != 1 && d != 2) return 0.0;
  const double di = completedDifference(m, f, c, East, West);
  // Only a cell inside its column completes its north and south sides.
  const bool inside = m.mesh.nbr[Top][c] > 0 && m.mesh.nbr[Bottom][c] > 0;
  const double dj = inside ? completedDifference(m, f, c, North, South) : plainDifference(m, f, c, North, South);
  return weighted(m, d == 1 ? m.Fareax.data() : m.Fareay.data(), c, di, dj);
}

double cellDifference(const Model& m, const double* f, int d, int c) {
  if (d == 3) return vertical(m, f, c);
  if (d != 1 && d != 2) return 0.0;
  const double di = completedDifference(m, f, c, East, West);
  const double dj = completedDifference(m, f, c, North, South);
  return weighted(m, d == 1 ? m.Fvec_x.data() : m.Fvec_y.data(), c, di, dj);
}

int stressRatioClass(double r) {
  if (r > 1.1) return 2;
  if (r < 0.9) return 0;
  return 1;
}

}  // namespace nivra
