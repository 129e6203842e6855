#pragma once
// The cells of a sliding block and the stability ratios of its cells
// (internal to the slide-state kernels of this folder).
//
// A ratio is the driving stress on a cell over the stress that resists it,
// SlideValue3 (F 236 value 3) plus SlideFactor (F 236 value 4) times the
// pressure: above 1 the cell wants to move. The cells of a column carry
// consecutive numbers from the bed upwards; a cell whose top neighbour lies
// before the block (0 included) is the top of its column within the block.
#include <algorithm>

#include "model/model.h"

namespace nivra::slide {

// Cells first..last of a block, held to the cell arrays the kernels use.
struct SlideBlock {
  int first = 1, last = 0;
};
// Block k (1..99) with its cellstart..cellend; empty for any other k.
SlideBlock slideBlock(const Model& m, int k);

inline bool topInBlock(const Model& m, int c, const SlideBlock& blk) {
  return m.mesh.nbr[MeshView::Top][c] < blk.first;
}

// ---- ratios (slide_ratios.cpp) ----
// How the driving force of each column turns into the cells' values.
enum class RatioRule {
  Blended,    // 0: Cdebug 0.9 old + 0.1 new, with the inertia of U, then smoothed sideways
  Potential,  // 1: Cap the neighbour sum and Csource the ratio less 1, for a solve of the potential
  Smoothed,   // 2: Cdebug 0.95 old + 0.05 new, pressure differences over wider steps, smoothed sideways
};
// Walks every column of the block from its top cell to the bed summing the
// lateral pressure force of the cells above and sets each cell's value by
// the rule.
void drivingForceRatios(Model& m, const SlideBlock& blk, RatioRule rule);
// Variant 3: Cdebug of every cell from the difference of the pressure
// integrated down the west and east neighbour columns to its level.
void pressureIntegralRatios(Model& m, const SlideBlock& blk);

}  // namespace nivra::slide
