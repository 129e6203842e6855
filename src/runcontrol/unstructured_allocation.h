#pragma once
// The families of unstructured model arrays: per cell, surface, point,
// column, nested element, size, layer, component and time-series record.
namespace nivra {

struct Model;
class ArrayAllocator;

// Creates every unstructured array whose condition holds, family by family
// in the order of creation; false at the first block that cannot be had.
bool createUnstructuredArrays(Model& m, ArrayAllocator& a);
// Start values after creation: the initial bed composition of every column
// and the per-column marks that start at -1000.
void initialiseUnstructuredArrays(Model& m);

}  // namespace nivra
