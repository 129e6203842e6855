#pragma once
// The four water columns around a measuring point that the results at the
// point are interpolated from (not part of the subsystem's interface):
// c0 the top cell whose corner point 1 lies nearest to the point (within
// 10 000 m), c1 its south neighbour, c2 its west neighbour, c3 the south
// neighbour of c2 or, missing that, the west neighbour of c1. Each present
// cell weighs 1 / (plan distance from its centre to the point + 1e-6); a
// missing cell weighs 0.
#include <algorithm>

#include "model/mesh_view.h"
#include "model/model.h"

namespace nivra {

struct PointStencil {
  static constexpr double Reach = 10000.0;  // a point farther from every top cell has no stencil
  int c[4] = {0, 0, 0, 0};
  double w[4] = {0.0, 0.0, 0.0, 0.0};
  bool found() const { return c[0] > 0; }
  double weightSum() const { return w[0] + w[1] + w[2] + w[3]; }
  // Moves every cell to the cell below it; a cell at the bed stays and
  // reports that it could not move (bit j set for cell j).
  int moveDown(const MeshView& v);
};

// The top cell whose corner point 1 lies nearest to (x, y), 0 when none lies
// within the reach.
int nearestTopCell(const Model& m, double x, double y);
// The stencil of c0 (0 gives an empty stencil) for the point (x, y).
PointStencil stencilOf(const Model& m, int c0, double x, double y);

// The measuring points read from "interpol" (none when there are none).
inline int interpolPointCount(const Model& m) {
  const int n = m.view.InterpolCount + 1;
  return n > 0 ? std::min(n, static_cast<int>(m.pointFiles.interpol.x.size())) : 0;
}

// The line outputs along the measuring points chosen by F 48 (14 the
// discharge profile, 12, 16 and 20 the vertical sections) (line_sections.cpp).
void writeLineOutputs(Model& m);

}  // namespace nivra
