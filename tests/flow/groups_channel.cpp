/*
 * Lays group polylines and bed shapes on a box channel and reruns the grid steps over them. The
 * polyline builders and setBed only edit the model. Cells and group surfaces follow when
 * regenerate runs, and columnFromTop reads the mesh view which that call refreshes last.
 */
#include "groups_channel.h"

#include <gtest/gtest.h>

#include "grid/grid.h"

namespace nivra::test {

GroupChannel::GroupChannel(const BoxChannelShape& shape)
    : box(shape), m(box.m), ni(shape.columnsX + 1), nj(shape.columnsY + 1) {}

void GroupChannel::alongLineI(int k, int line, double dx, double dy) {
  DischargeGroup& g = m.flow.groups[k];
  // Resetting the count lets a group be laid out again without its earlier points.
  g.xyno = 0;
  for (int j = 2; j <= nj; ++j)
    ASSERT_TRUE(g.appendPolylinePoint(0.5 * (m.Xgrid(line, j - 1) + m.Xgrid(line, j)) + dx,
                                      0.5 * (m.Ygrid(line, j - 1) + m.Ygrid(line, j)) + dy));
}

void GroupChannel::alongLineJ(int k, int line, double dx, double dy) {
  DischargeGroup& g = m.flow.groups[k];
  g.xyno = 0;
  for (int i = 2; i <= ni; ++i)
    ASSERT_TRUE(g.appendPolylinePoint(0.5 * (m.Xgrid(i - 1, line) + m.Xgrid(i, line)) + dx,
                                      0.5 * (m.Ygrid(i - 1, line) + m.Ygrid(i, line)) + dy));
}

void GroupChannel::setBed(const std::function<double(double, double)>& z) {
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) m.Zgrid(i, j, 1) = z(m.Xgrid(i, j), m.Ygrid(i, j));
}

void GroupChannel::regenerate() {
  // A failed assertion returns from this function only, skipping the later steps.
  ASSERT_EQ(Unstructure(m), 1) << log();
  ASSERT_EQ(metric(m), 0) << log();
  rebuildColumnTables(m);
  refreshMeshView(m);
}

std::vector<int> GroupChannel::columnFromTop(int i, int j) const {
  // cellsUp starts at the bottom cell, so the list is reversed.
  std::vector<int> up;
  for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) up.push_back(c);
  return {up.rbegin(), up.rend()};
}

double GroupChannel::depth(int i, int j) const { return m.Zgrid(i, j, m.ctl.MaxK) - m.Zgrid(i, j, 1); }

}  // namespace nivra::test
