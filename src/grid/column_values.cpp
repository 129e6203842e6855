// Values of a cell field read across the water columns of the grid.
//
// Neighbouring columns need not have their cells at the same heights (their
// cell counts differ), so a horizontal difference between a cell and its
// neighbour is taken at the cell's own height, by linear interpolation
// between the two cells of the neighbour's column that enclose that height
// (or extrapolation from the two end cells of that column).
#include "grid/columns.h"
#include "model/model.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// Walks down the column from x to the first cell whose centre lies below z,
// or to the lowest cell.
int downTo(const Model& m, int x, double z) {
  int c = x;
  for (int y : cellsDown(m.mesh, x)) {
    c = y;
    if (!(m.Czcenter[y] >= z)) break;
  }
  return c;
}
// Walks up the column from x to the first cell whose centre lies above z,
// or to the top cell.
int upTo(const Model& m, int x, double z) {
  int c = x;
  for (int y : cellsUp(m.mesh, x)) {
    c = y;
    if (!(m.Czcenter[y] <= z)) break;
  }
  return c;
}

}  // namespace

double columnValueAtLevel(const Model& m, const double* f, int c, int x) {
  const MeshView& v = m.mesh;
  const double zc = m.Czcenter[c], zx = m.Czcenter[x];
  if (zx > zc) {
    if (v.nbr[Bottom][x] == 0) return f[x];
    const int low = downTo(m, x, zc);
    const int high = v.nbr[Top][low];  // the cell the walk came from
    const double t = (zc - m.Czcenter[low]) / (m.Ckdist[low] + m.Ckdist[high]);
    return t * f[high] + (1.0 - t) * f[low];
  }
  if (zx < zc) {
    if (v.nbr[Top][x] == 0) return f[x];
    const int high = upTo(m, x, zc);
    const int low = v.nbr[Bottom][high];
    const double w = (m.Czcenter[high] - zc) / (m.Ckdist[high] + m.Ckdist[low]);
    return w * f[low] + (1.0 - w) * f[high];
  }
  return f[x];
}

double columnPressureAtLevel(const Model& m, int c, int x) {
  const MeshView& v = m.mesh;
  const double zc = m.Czcenter[c], zx = m.Czcenter[x];
  const double* P = m.Pres.data();
  if (zx > zc) {
    if (v.nbr[Bottom][x] == 0) return P[x];
    const int low = downTo(m, x, zc);
    const int high = v.nbr[Top][low] != 0 ? v.nbr[Top][low] : low;
    const double t = (zc - m.Czcenter[low]) / (m.Ckdist[low] + m.Ckdist[high]);
    return t * P[high] + (1.0 - t) * P[low];
  }
  if (zc > zx) {
    // Above the top cell the pressure falls linearly to 0 at the water
    // surface, half a cell above its centre, and stays 0 higher up.
    if (v.nbr[Top][x] == 0) {
      const double k = m.Ckdist[x];
      const double left = k - (zc - zx);
      return P[x] * (left > 0.0 ? left : 0.0) / k;
    }
    const int high = upTo(m, x, zc);
    const int low = v.nbr[Bottom][high] != 0 ? v.nbr[Bottom][high] : high;
    const double w = (m.Czcenter[high] - zc) / (m.Ckdist[high] + m.Ckdist[low]);
    return w * P[low] + (1.0 - w) * P[high];
  }
  return P[x];
}

double columnGradient(const Model& m, const double* f, int dir, int c) {
  const MeshView& v = m.mesh;
  if (dir == 3) {
    const int b = v.nbr[Bottom][c], t = v.nbr[Top][c];
    if (b > 0 && t > 0) return (f[t] - f[b]) / (2.0 * m.Ckdist[c] + m.Ckdist[b] + m.Ckdist[t]);
    if (b > 0) return (f[c] - f[b]) / (m.Ckdist[c] + m.Ckdist[b]);
    if (t > 0) return (f[t] - f[c]) / (m.Ckdist[c] + m.Ckdist[t]);
    return 0.0;
  }
  if (dir != 1 && dir != 2) return 0.0;

  int e = v.nbr[East][c], w = v.nbr[West][c], n = v.nbr[North][c], s = v.nbr[South][c];
  // The column beside may have fewer cells than this one: a side without a
  // neighbour at this level uses the neighbour of the column's lowest cell.
  if (e == 0 || w == 0 || n == 0 || s == 0) {
    const int lowest = m.Bcellt[m.Cbedcell[c]];
    if (e == 0) e = v.nbr[East][lowest];
    if (w == 0) w = v.nbr[West][lowest];
    if (n == 0) n = v.nbr[North][lowest];
    if (s == 0) s = v.nbr[South][lowest];
  }
  auto difference = [&](int plus, int minus) {
    if (plus > 0 && minus > 0) return (columnValueAtLevel(m, f, c, plus) - columnValueAtLevel(m, f, c, minus)) / 2.0;
    if (plus > 0) return columnValueAtLevel(m, f, c, plus) - f[c];
    if (minus > 0) return f[c] - columnValueAtLevel(m, f, c, minus);
    return 0.0;
  };
  const double dEW = difference(e, w), dNS = difference(n, s);
  const double* area = dir == 1 ? m.Fareax.data() : m.Fareay.data();
  return ((area[v.surf[East][c]] + area[v.surf[West][c]]) * dEW +
          (area[v.surf[North][c]] + area[v.surf[South][c]]) * dNS) /
         2.0 / m.Cvol[c];
}

}  // namespace nivra
