#pragma once
// The surface-source areas of the water-quality components: groups of top
// cells through whose surface a component is released. Edited in the
// discharge editor and kept with the grid and model-state files.
#include <array>

namespace nivra {

struct SurfaceSource {
  static constexpr int Areas = 10;      // areas 0..9
  static constexpr int MaxCells = 100;  // cells of one area

  int component = 0;                  // the component the area feeds
  int noCells = 0;                    // cells of the area, 0..MaxCells
  double value = 0.0;                 // the amount released (kg/s)
  std::array<int, MaxCells> cells{};  // entries 0..noCells - 1
};

}  // namespace nivra
