#pragma once
// The plan area a grid point stands for, the one rule every step asks that
// weighs a point by its area (the bed's moves and slides, the corner
// weights and the variants of the bed change, the bed-change record of a
// fixed grid, the slide block's surface): a quarter of each column around
// the point, the columns of the four grid cells (i .. i + 1, j .. j + 1),
// and where blocks are joined the columns around every copy of it too (the
// copies are the grid's join table's, model/bed_level_moves.h). What
// differs between the steps is only what a column weighs, which the caller
// passes as `columnArea(ci, cj)` of grid cell (ci, cj) (0 for none), and
// the order the four columns are taken in, which the caller names so that
// each step sums its areas in the order its equations always did (the last
// bits of a sum depend on it).
#include "model/bed_level_moves.h"

namespace nivra {

// The order the four columns around a point are taken in: the column
// (i + di, j + dj) first (di, dj 0 or 1), then the one beside it across
// the grid line between them along i, then the one across the line along
// j, then the diagonal; with `jFirst` the one across j before the one
// across i. The default starts at column (i, j), whose upper corner the
// point is.
struct AroundOrder {
  int di = 0, dj = 0;
  bool jFirst = false;
};

// Calls fn(ci, cj) for the four grid cells around grid point (i, j), in
// `order`.
template <class Fn>
void forColumnsAround(int i, int j, AroundOrder order, Fn&& fn) {
  const int fi = i + order.di, fj = j + order.dj, oi = i + 1 - order.di, oj = j + 1 - order.dj;
  fn(fi, fj);
  if (order.jFirst) {
    fn(fi, oj);
    fn(oi, fj);
  } else {
    fn(oi, fj);
    fn(fi, oj);
  }
  fn(oi, oj);
}

// Calls fn(ci, cj) for the grid cells around grid point (i, j) and then
// for those around each of its copies where blocks are joined, each
// point's four in `order`: every column the point stands for a quarter of.
template <class Fn>
void forColumnsAroundPoint(const Model& m, int i, int j, AroundOrder order, Fn&& fn) {
  forColumnsAround(i, j, order, fn);
  const JoinedCopies copies = joinedCopies(m, i, j);
  for (int k = 0; k < copies.n; ++k) forColumnsAround(copies.at[k].i, copies.at[k].j, order, fn);
}

// The summed weight of the four columns around point (i, j) in its own
// block alone.
template <class ColumnArea>
double ownAreaAround(int i, int j, ColumnArea&& columnArea, AroundOrder order = {}) {
  double a = 0.0;
  forColumnsAround(i, j, order, [&a, &columnArea](int ci, int cj) { a += columnArea(ci, cj); });
  return a;
}

// Four times the plan area point (i, j) stands for: the summed weight of
// the columns around it and around every copy of it (the columns around
// each copy are summed before the copies are).
template <class ColumnArea>
double areaAroundPoint(const Model& m, int i, int j, ColumnArea&& columnArea, AroundOrder order = {}) {
  double a = ownAreaAround(i, j, columnArea, order);
  const JoinedCopies copies = joinedCopies(m, i, j);
  for (int k = 0; k < copies.n; ++k) a += ownAreaAround(copies.at[k].i, copies.at[k].j, columnArea, order);
  return a;
}

}  // namespace nivra
