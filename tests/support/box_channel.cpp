/*
 * Builds the channel with two sets of control values. The public constructor hands an empty shared
 * copy to the private one, whose set-up step fills it and then lets beforeAllocation change the
 * model. The constructor body puts the kept values back, lays out the grid points, runs the
 * generator and the geometry, and applies beforeAllocation again. The shape builders only fill in
 * a BoxChannelShape, while fillDistinctValues needs a finished grid, as it loops over the cells
 * and surfaces.
 */
#include "support/box_channel.h"

#include <gtest/gtest.h>

#include "grid/grid.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace nivra::test {

namespace {

// Grid points, levels and array capacities of a channel of shape `s`: the
// generator makes MaxK - 2 cells in a column of full depth.
ModelSizes sizesOf(const BoxChannelShape& s) {
  const int ni = s.columnsX + 1, nj = s.columnsY + 1, levels = s.cellsPerColumn + 2;
  const int cells = s.columnsX * s.columnsY * s.cellsPerColumn;
  // For 3 x 2 columns of 2 cells and a factor of 2 there are 12 cells, ni = 4, nj = 3 and 4
  // levels, which gives room for 34 cells, 106 surfaces and 202 points.
  return {.maxI = ni + 2,
          .maxJ = nj + 3,
          .maxK = levels,
          .cells = s.capacityFactor * cells + 10,
          .surfaces = s.capacityFactor * 4 * cells + 10,
          .points = s.capacityFactor * 2 * ni * nj * levels + 10};
}

}  // namespace

void everyLetterTable(ControlVars& c, int sizes) {
  c.NoSizes = sizes;
  c.NoLayers = 3;
  c.NoComponents = 3;
  c.StressMode = 1;
  c.GroundwaterMode = 1;
  c.BedAngleMode = 1;
  c.F277Option = 1;
  c.CohesionMode = 1;
  c.VegetationMode = 1;
  c.F255Option = 2;
  c.F404Mode = 1;  // the bed planes of averaged and slide movement
}

// The shared copy is made here because the set-up step runs while the SizedModel base is built,
// before a member of this struct would exist.
BoxChannel::BoxChannel(const BoxChannelShape& s) : BoxChannel(s, std::make_shared<ControlVars>()) {}

BoxChannel::BoxChannel(const BoxChannelShape& s, std::shared_ptr<ControlVars> generation)
    : SizedModel(sizesOf(s), Arrays::All,
                 [&s, generation](Model& m) {
                   wireServices(m);
                   m.ctl.MinDepth = 0.05;
                   m.ctl.MinDepth2 = 0.1;
                   m.log.create();
                   *generation = m.ctl;
                   if (s.beforeAllocation) s.beforeAllocation(m);
                 }),
      shape(s) {
  m.ctl = *generation;
  const int ni = s.columnsX + 1, nj = s.columnsY + 1;  // grid points
  const int levels = m.ctl.MaxK;
  // Columns 2..ni by 2..nj between grid points 1..ni by 1..nj.
  EXPECT_GT(appendBlock(m, 2, ni, 2, nj, 0), 0);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double x = s.dx * (i - 1), y = s.dy * (j - 1);
      m.Xgrid(i, j) = x;
      m.Ygrid(i, j) = y;
      m.Zgrid(i, j, 1) = s.bedLevel - s.bedSlope * x;
      m.Zgrid(i, j, levels) = s.waterLevel;
    }
  EXPECT_EQ(Unstructure(m), 1) << log();
  EXPECT_EQ(metric(m), 0) << log();
  // The column tables are complete even while the boundary surfaces of the
  // discharge groups cannot be found yet (that service reports itself).
  rebuildColumnTables(m);
  // Called a second time because restoring the kept values dropped its changes, so the function
  // must bear being run twice on one model.
  if (s.beforeAllocation) s.beforeAllocation(m);
  refreshMeshView(m);
}

BoxChannelShape boxShape(int columnsX, int columnsY, int cells, double dx, double dy, double waterLevel,
                         std::function<void(ControlVars&)> controls) {
  BoxChannelShape s;
  s.columnsX = columnsX, s.columnsY = columnsY, s.cellsPerColumn = cells;
  s.dx = dx, s.dy = dy, s.waterLevel = waterLevel;
  if (controls) s.beforeAllocation = [controls](Model& m) { controls(m.ctl); };
  return s;
}

BoxChannelShape dumpShape(std::function<void(ControlVars&)> controls) {
  return boxShape(3, 2, 2, 2.0, 1.0, 1.0, std::move(controls));
}

void fillDistinctValues(Model& m) {
  Array<double>* side[7] = {nullptr, &m.Cas, &m.Cae, &m.Can, &m.Caw, &m.Cab, &m.Cat};
  Array<double>* second[7] = {nullptr, &m.Cass, &m.Caee, &m.Cann, &m.Caww, &m.Cabb, &m.Catt};
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = c + 0.5;
    m.Cyvel[c] = -c;
    m.Czvel[c] = c / 100.0;
    m.Ckinen[c] = c / 1000.0;
    m.Cepsilon[c] = c / 10000.0;
    m.Cgamma[c] = c / 10.0;
    m.Cgammaz[c] = c / 5.0;
    m.Pres[c] = 100.0 * c;
    m.CinvAp[c] = 1.0 / (10.0 + c);
    m.Cap[c] = 20.0 + c;
    m.Csource[c] = c / 2.0;
    m.Cf[c] = c / 4.0;
    // Side 2 of cell 3 gets 2.03 and its second neighbour 0.203. The sides stay apart up to cell
    // 100: side 1 of cell 101 would give 2.01, the same as side 2 of cell 1.
    for (int d = 1; d <= 6; ++d) {
      (*side[d])[c] = d + c / 100.0;
      if (!second[d]->null()) (*second[d])[c] = d / 10.0 + c / 1000.0;
    }
  }
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = s / 2.0;
}

}  // namespace nivra::test
