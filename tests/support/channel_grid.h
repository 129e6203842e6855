#pragma once
// A straight channel laid on a model that kread has read: what a reader of
// a case's input files finds after a grid was made.
namespace nivra {
struct Model;
}

namespace nivra::test {

// The unstructured arrays and the grid of a straight channel of columnsX x
// columnsY columns of 1 x 1 m (block 1 at cells 2.., a flat bed at 0, the
// water surface at 1 m), with its geometry and columns. False when the
// case cannot hold that grid.
bool makeChannelGrid(Model& m, int columnsX, int columnsY);

}  // namespace nivra::test
