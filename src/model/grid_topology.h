#pragma once
// Counts of the unstructured grid and the scratch record that every grid
// builder fills before it creates a cell.
namespace nivra {

struct GridTopology {
  int NoCells = 0;
  int NoSurfaces = 0;
  int NoPoints = 0;
  int NoColumns = 0;
};

}  // namespace nivra
