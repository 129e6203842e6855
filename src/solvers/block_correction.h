#pragma once
// One direction of the block correction (internal to the solvers; the tests
// reach it to look at one direction by itself).
namespace nivra {

struct Model;

// The grid-line index along which a line system runs: j (each slab a line
// j across the block's i range) or i (each slab a line i across j).
enum class Along { J, I };

// Solves the line system along `along` of block `block` (for 0, the system
// joined over the blocks, F 98 = 1) and adds each line's correction to Cf
// of every cell of its slab. Afterwards the residual of the assembled
// equation summed over every slab of the system is zero. A system whose
// lines do not fit the work arrays ends the computation with 1.
void correctLines(Model& m, Along along, int block);

}  // namespace nivra
