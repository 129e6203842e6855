#pragma once
// The initial bed of a block (BedIJ row 0): the level its bed change, the
// block-edge resets of F 222, the dune height and the profile's original
// bed line measure from.
namespace nivra {

struct Model;

// The initial bed of every grid point of block b taken from its bed level
// (Zgrid level 1), for a block a command adds or sizes: it starts from the
// bed it is given. Points outside the arrays, and a block not in the
// table, are left (blocks.cpp).
void setInitialBed(Model& m, int b);

}  // namespace nivra
