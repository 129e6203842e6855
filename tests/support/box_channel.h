#pragma once
// A straight rectangular channel made by the program's own grid generator:
// one block of columns on a regular plan grid (grid point (i, j) at
// x = dx (i - 1), y = dy (j - 1)), a sloping or flat bed, a flat
// water surface, the geometry and the column tables computed. The fixture
// the solver and discretisation tests assemble their equations on.
#include <functional>
#include <memory>

#include "support/sized_model.h"

namespace nivra::test {

struct BoxChannelShape {
  int columnsX = 6;         // cell columns along x (the flow direction)
  int columnsY = 4;         // cell columns across
  int cellsPerColumn = 3;   // cells in each water column (every column has the full depth)
  double dx = 1.0, dy = 1.0;
  double bedLevel = 0.0;    // bed at x = 0
  double bedSlope = 0.0;    // bed drop per metre of x
  double waterLevel = 1.0;  // flat water surface
  int capacityFactor = 2;   // array capacities as multiples of what the grid needs
  // Sets control variables that decide which arrays exist (F 137, a
  // transient time step, water-quality components ...). They are in force
  // when the arrays are made and after the grid is made; the grid itself is
  // generated without them (the generator refuses some, such as F 137).
  std::function<void(Model&)> beforeAllocation;
};

// A shape of columnsX x columnsY columns of `cells` cells on a dx by dy plan
// grid, water from the bed at 0 up to `waterLevel`; `controls` sets control
// variables before allocation (beforeAllocation).
BoxChannelShape boxShape(int columnsX, int columnsY, int cells, double dx, double dy, double waterLevel,
                         std::function<void(ControlVars&)> controls = {});

// A small channel for dumps: 3 x 2 columns of 2 cells of 2 m x 1 m x 0.5 m,
// cells 1..12 numbered column by column from the bed, along x first.
BoxChannelShape dumpShape(std::function<void(ControlVars&)> controls = {});

// Gives the flow fields, the coefficient set, CinvAp and the face fluxes of
// every cell and surface of the grid values that tell cell and array apart
// (cell c: Cxvel c + 0.5, Cyvel -c, Czvel c/100, Ckinen c/1000, Cepsilon
// c/10000, Cgamma c/10, Cgammaz c/5, Pres 100 c, CinvAp 1/(10 + c), Cap
// 20 + c, Csource c/2, the neighbour coefficient of side d d + c/100, the
// second neighbour one d/10 + c/1000, Cf c/4; surface s: Fflux s/2), so a
// dump shows which value went where.
void fillDistinctValues(Model& m);

// Turns on every optional table that a display letter reads: two sizes,
// three bed layers, three water-quality components, stresses, groundwater,
// the bed angles, cohesion, vegetation and the bed planes of averaged and
// slide movement.
void everyLetterTable(ControlVars& c, int sizes = 2);

struct BoxChannel : SizedModel {
  explicit BoxChannel(const BoxChannelShape& shape = {});
  BoxChannelShape shape;

 private:
  // `generation`: the control values before beforeAllocation, kept by the
  // set-up for the grid generator.
  BoxChannel(const BoxChannelShape& shape, std::shared_ptr<ControlVars> generation);
};

}  // namespace nivra::test
