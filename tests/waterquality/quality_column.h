#pragma once
// One water column of three cells for the source terms of the water-quality
// components: a 2 m x 1 m column from the bed at 0 to the water at 3 m,
// cells of 1 m (volume 2 m3, top and bottom faces 2 m2, centres 0.5, 1.5
// and 2.5 m below the surface), four components with distinct values in
// every cell, and a time series of two records for the irradiance.
#include <array>
#include <functional>

#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::test {

struct QualityColumn : BoxChannel {
  static constexpr double Volume = 2.0, Area = 2.0;
  static constexpr int Components = 4;

  QualityColumn();
  // Cells from the bed up, and the depth of each cell's centre (m).
  std::array<int, 3> cells{};
  double depth(int level) const { return 2.5 - level; }  // level 0 bed .. 2 top
  // Component k in the cell of `level`: k 0 the temperature 16, 17, 18 deg C.
  static double value(int k, int level) { return k == 0 ? 16.0 + level : 0.5 * (level + 1) * (k + 1) + 0.1 * k; }
  // Cap and Csource of every cell set to `cap` and 0, the equation of
  // component c selected.
  void assemble(int c, double cap = 7.0);
  // The irradiance series: records at 0 s and 100 s with 200 and 400.
  void irradianceSeries();
};

}  // namespace nivra::test

namespace nivra::test {

// A closed pool of columnsX x columnsY columns of `cells` cells, 2 m x 1 m
// in plan and `depth` deep, with time steps of `dt` and room for the values
// of the step before: the water-quality components are stepped as the
// two-dimensional/hydrostatic driver steps them (the old values copied, as
// F 62 = 1 has it, the time advanced, then the component step).
struct QualityPool : BoxChannel {
  QualityPool(int columnsX, int columnsY, int cells, double depth, double dt, int components,
              std::function<void(ControlVars&)> controls = {});
  // One time step; the result of the component step.
  int step();
  // The weather of the time series: two records far apart with the same
  // air temperature Ta, irradiance Is and wind function W.
  void weather(double Ta, double Is, double W);
  // The volume-weighted mean of component k.
  double mean(int k) const;
};

}  // namespace nivra::test
