#pragma once
// A box channel for the two-dimensional water-level equations: columns of
// one or more cells on a 1 m plan grid, the surface arrays the level
// equations read made (corner coefficients, the floors of the surface
// field and of the cross-sections), the computation range set and no
// reference column unless a test names one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "flow/flow.h"
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::test {

struct LevelChannel : BoxChannel {
  // x by y columns of `cells` cells, water from 0 up to `level`; `more`
  // sets further controls before the arrays are made.
  LevelChannel(int x, int y, int cells = 1, double level = 1.0, const std::function<void(ControlVars&)>& more = {})
      : BoxChannel(boxShape(x, y, cells, 1.0, 1.0, level, [more](ControlVars& c) {
          c.FreeSurfaceAlgorithm = 8;  // the corner coefficients exist
          c.SurfaceField2D = 1;        // BlevelFloor
          c.LevelRegions = 1;          // BregionDepthMargin
          if (more) more(c);
        })) {
    ComputeRange(m);
    m.ctl.FreeSurfaceAlgorithm = 4;
    m.ctl.SurfaceField2D = 0;
    m.ctl.LevelRegions = 0;
    m.ctl.iPres = m.ctl.jPres = 0;  // no reference column
    m.flow.ZRef = 0.0;
  }
  // The bottom cell of column (x, y), both counted from 1.
  int column(int x, int y = 1) const { return bottomCell(m, x + 1, y + 1); }
  int columns() const { return shape.columnsX * shape.columnsY; }
  // The top cell of the column of cell c.
  int top(int c) const { return columnTop(m.mesh, c); }
  // Holds the column of bottom cell b at v.
  void hold(int b, double v) {
    m.Cap[b] = LevelHoldCoefficient;
    m.Csource[b] = LevelHoldCoefficient * v;
  }
  // Sets the level of the top face of every cell of column b by shifting
  // the cells' centres (a test surface; the geometry is not made anew).
  void setLevel(int b, double z) {
    const double shift = z - (m.Czcenter[top(b)] + m.Ckdist[top(b)]);
    for (int c : cellsUp(m.mesh, b)) m.Czcenter[c] += shift;
  }
  // Every column's top-face level plus its solved change is z.
  void expectSolvedLevels(double z) const {
    for (int j = 1; j <= shape.columnsY; ++j)
      for (int i = 1; i <= shape.columnsX; ++i) {
        const int b = column(i, j);
        EXPECT_NEAR(topFaceLevel(m, top(b)) + m.Cf[b], z, 1e-9) << i << " " << j;
      }
  }
};

}  // namespace nivra::test
