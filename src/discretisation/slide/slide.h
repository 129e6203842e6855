#pragma once
// Sliding blocks: which cells of a sliding block move, and the water
// stopped or slowed in the cells that do not.

namespace nivra {

struct Model;

// ---- sliding blocks (slide_ratios.cpp, slide_states.cpp, slide_velocities.cpp) ----
// Which cells of the sliding block `block` move, by the variant of F 289
// value 1: the stability ratio of each cell (driving over resisting stress)
// in Cdebug, its state in Cmark (2 or more: moving) and the level of the
// slide surface of each column in Bthixolevel. 0 walks the lateral pressure
// force down each column and counts the states up and down; 1 solves the
// ratio as a potential over the block's cells (its face coefficients from
// DiffusionCoefficients over the block's surfaces, the solve with `solver`
// over the block's cells with Cf at Cdebug; the range and Cf are given back
// after it); 2 smooths the ratios and clips their peaks; 3 takes the ratio
// from the pressure integrated down the neighbouring columns. Variants 1
// and 2 then make every cell above the slide surface move. Without the
// slide arrays the computation ends with 1. On one thread; 0.
int updateSlideState0(Model& m, int block);
int updateSlideState1(Model& m, int block);
int updateSlideState2(Model& m, int block);
int updateSlideState3(Model& m, int block);
// The pressure (Pa) integrated over the height of the column of cell c
// above the level z (m), from c down through the cells below: whole cells
// above z, the part above z of the cell z cuts. 0 for c below 1.
double columnPressureIntegral(const Model& m, int c, double z);
// Stops or slows the water in the cells of the sliding block (block 1 when
// it is the extra block, else block 2 when it is, else none) that do not
// move, by F 289 value 4: 1 state 0 or below, 2 ratio below 0, 3 ratio
// below 1, 6 centre below the slide surface, 7 bed cells: U = V = W = 0;
// 4 scaled by the ratio, 5 by the fourth power of the smallest ratio of the
// cell, its upstream neighbour along x and its neighbours along y (each
// factor held to 0..1); any other value: nothing.
void zeroVelocitiesOutsideSlide(Model& m);

}  // namespace nivra
