#pragma once
// The parts of a legacy VTK text file (an unstructured or structured grid
// with point data) that the export tests look at, read with the plain
// stream reader.
#include <array>
#include <string>
#include <vector>

namespace nivra::test {

struct VtkText {
  std::vector<std::array<double, 3>> points;  // POINTS, in file order (id 0 first)
  std::vector<std::vector<int>> cells;        // CELLS: the point ids of each cell
  std::vector<int> cellTypes;                 // CELL_TYPES
  std::vector<std::array<double, 3>> velocity;       // the VECTORS field, one per point
  std::vector<std::string> fieldLines;               // every SCALARS line as written
  std::vector<std::vector<double>> fields;           // the values of each SCALARS field
};

// Reads the text of a file the 3-D export wrote; a section that does not
// parse leaves its table short, which the tests see in the counts.
VtkText parseVtk(const std::string& text);

// The id (from 0) of the point at (x, y, z) within `tolerance`; -1 when none.
int pointAt(const VtkText& vtk, double x, double y, double z, double tolerance = 1e-6);

}  // namespace nivra::test
