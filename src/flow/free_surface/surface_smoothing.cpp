// Smoothing of the water surface: each grid point relaxed towards the mean
// of its neighbours (F 154), block by block, in place. Modes 1 and 2 start
// from the present surface and smooth every point (2 also the block's edges
// along j); modes 3 and 4 smooth the copy above the surface where the
// columns around a point have cells (4 also the edges).
#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_corners.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

// The water level (k = MaxK) and its copy (MaxK + 1) of grid point (i, j).
struct SurfaceLevels {
  Model& m;
  int K;
  double& Z(int i, int j) { return m.Zgrid(i, j, K); }
  double& W(int i, int j) { return m.Zgrid(i, j, K + 1); }
  bool column(int i, int j) const { return bottomCell(m, i, j) > 0; }
  // The four columns around grid point (i, j) all have cells.
  bool wetAround(int i, int j) const {
    return column(i, j) && column(i, j + 1) && column(i + 1, j) && column(i + 1, j + 1);
  }
  // W relaxed towards the mean of its four neighbours, Z := W.
  void relaxFour(int i, int j, double alpha) {
    W(i, j) = (1.0 - alpha) * W(i, j) + alpha * 0.25 * (W(i - 1, j) + W(i, j - 1) + W(i + 1, j) + W(i, j + 1));
    Z(i, j) = W(i, j);
  }
  // W relaxed towards the mean of its two neighbours along i, Z := W.
  void relaxAlongI(int i, int j, double alpha) {
    W(i, j) = (1.0 - alpha) * W(i, j) + alpha * 0.5 * (W(i - 1, j) + W(i + 1, j));
    Z(i, j) = W(i, j);
  }
  // W relaxed towards the mean of its two neighbours along j, Z := W.
  void relaxAlongJ(int i, int j, double alpha) {
    W(i, j) = (1.0 - alpha) * W(i, j) + alpha * 0.5 * (W(i, j - 1) + W(i, j + 1));
    Z(i, j) = W(i, j);
  }
};

// Modes 1 and 2: the surface copied into W, then relaxed in place.
void smoothAll(SurfaceLevels& s, const Block& b, double alpha, int mode) {
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j) s.W(i, j) = s.Z(i, j);
  for (int i = b.istart; i <= b.iend - 1; ++i) {
    for (int j = b.jstart; j <= b.jend - 1; ++j) s.relaxFour(i, j, alpha);
    s.relaxAlongI(i, b.jstart - 1, alpha);
    s.relaxAlongI(i, b.jend, alpha);
  }
  if (mode != 2) return;
  for (int j = b.jstart; j <= b.jend - 1; ++j) s.relaxAlongJ(b.istart - 1, j, alpha);
  for (int j = b.jstart; j <= b.jend - 1; ++j) s.relaxAlongJ(b.iend, j, alpha);
}

// Modes 3 and 4: only points whose columns have cells, from W as it stands.
void smoothWet(SurfaceLevels& s, const Block& b, double alpha, int mode) {
  for (int i = b.istart; i <= b.iend - 1; ++i) {
    for (int j = b.jstart; j <= b.jend - 1; ++j)
      if (s.wetAround(i, j)) s.relaxFour(i, j, alpha);
    if (mode != 4) continue;
    if (s.column(i, b.jstart) && s.column(i + 1, b.jstart)) s.relaxAlongI(i, b.jstart - 1, alpha);
    if (s.column(i, b.jend) && s.column(i + 1, b.jend)) s.relaxAlongI(i, b.jend, alpha);
  }
  if (mode != 4) return;
  for (int j = b.jstart; j <= b.jend - 1; ++j)
    if (s.column(b.istart, j) && s.column(b.istart, j + 1)) s.relaxAlongJ(b.istart - 1, j, alpha);
  for (int j = b.jstart; j <= b.jend - 1; ++j)
    if (s.column(b.iend, j) && s.column(b.iend, j + 1)) s.relaxAlongJ(b.iend, j, alpha);
}

}  // namespace

void smoothSurfaceLevels(Model& m) {
  const int mode = m.ctl.F154Value1;
  if (mode >= 5 || m.Zgrid.null()) return;
  const double alpha = m.ctl.F154Value2;
  SurfaceLevels s{m, m.ctl.MaxK};
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& b = m.grid.blocks[k];
    if (!blockTakesPart(m, k)) continue;
    if (!blockPointsInZgrid(m, b) || b.iend < b.istart || b.jend < b.jstart) continue;
    if (mode < 3)
      smoothAll(s, b, alpha, mode);
    else
      smoothWet(s, b, alpha, mode);
  }
}

}  // namespace nivra
