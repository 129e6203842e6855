// The layer-tracking sand slide: with several grain sizes a slide takes
// the material of the top layers around the higher point of a too steep
// edge and lays it, with its composition, on the bed cells around the lower
// point. The slide store holds the volume of every size taken by one slide
// (entry 0 their sum); it is one buffer of the model, sized once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/physics.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/slides/sand_slide.h"

namespace nivra {

namespace {

// A slide lower than this is no slide.
constexpr double LeastSlideHeight = 1e-12;
// Guard of the sum of the store's volumes when they become fractions.
constexpr double StoreGuard = 1e-30;

double& thickness(Model& m, int l, int b) { return m.BSedDistrib(l, 0, b); }
double& fraction(Model& m, int l, int s, int b) { return m.BSedDistrib(l, s, b); }

// Sizes the store for the run's grain sizes (once: the size count is fixed
// for the process) and tells whether the layer tables hold two layers of
// every size.
bool prepareStore(Model& m) {
  std::vector<double>& store = m.slides.SlideStore;
  if (m.ctl.NoSizes < 1) return false;
  if (store.size() < static_cast<size_t>(m.ctl.NoSizes + 1)) store.assign(m.ctl.NoSizes + 1, 0.0);
  return !m.BSedDistrib.null() && m.BSedDistrib.extent(0) >= 2 &&
         static_cast<long long>(m.BSedDistrib.extent(1)) >= m.ctl.NoSizes + 1;
}

// The bed cells of a slide over the edge of cell c from `high` to `low`:
// a2 across the edge, and for each point the two further cells around it
// (its neighbour of c on the side the edge does not cross, and the
// diagonal between).
SlideCells slideCells(const Model& m, const SlideEdge& e, GridPoint high, GridPoint low) {
  const bool alongI = e.P.j == e.Q.j;  // the edge joins two i lines: it crosses to the j side
  const int across = alongI ? (e.P.j == e.j ? MeshView::North : MeshView::South)
                            : (e.P.i == e.i ? MeshView::East : MeshView::West);
  const auto others = [&](GridPoint p, int& x, int& y) {
    const int di = p.i == e.i ? MeshView::East : MeshView::West;
    const int dj = p.j == e.j ? MeshView::North : MeshView::South;
    x = bedCellOf(m, sideCell(m, alongI ? di : dj, e.c));
    y = bedCellOf(m, diagonalCell(m, dj, di, e.c));
  };
  SlideCells s;
  s.a1 = bedCellOf(m, e.c);
  s.a2 = bedCellOf(m, sideCell(m, across, e.c));
  others(high, s.a3, s.a4);
  others(low, s.d3, s.d4);
  return s;
}

void slideEdge(Model& m, const SlideEdge& e) {
  const double zP = bedLevel(m, e.P), zQ = bedLevel(m, e.Q);
  const double x = (std::fabs(zP - zQ) - m.ctl.ReposeAngle * e.length) * 0.5;
  if (!(x > 0.0)) return;
  const GridPoint high = zP > zQ ? e.P : e.Q, low = zP > zQ ? e.Q : e.P;
  const double h = std::min(x, bedLevel(m, high) - m.BedIJ(3, high.i, high.j));
  if (!(h > LeastSlideHeight)) return;
  const SlideCells cells = slideCells(m, e, high, low);
  if (cells.a1 > 0) slideMove(m, h, cells, high, low);
}

}  // namespace

void slideTake(Model& m, int b, double d) {
  std::vector<double>& store = m.slides.SlideStore;
  const double T1 = thickness(m, 1, b), T0 = thickness(m, 0, b);
  const double e = std::min(d, T1);
  if (!(e > 0.0)) return;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) store[s] += m.Barea[b] * e * fraction(m, 1, s, b);
  // Layer 0 refills layer 1 as far as it holds material; layer 1 becomes
  // the mix by volume of what it keeps and what comes up.
  const double e0 = std::min(e, T0);
  const double kept = T1 - e, T1new = kept + e0;
  if (T1new > 0.0)
    for (int s = 1; s <= m.ctl.NoSizes; ++s)
      fraction(m, 1, s, b) = (fraction(m, 1, s, b) * kept + fraction(m, 0, s, b) * e0) / (T1new + ThicknessGuard);
  thickness(m, 1, b) = T1new;
  thickness(m, 0, b) = T0 - e0;
}

void slideDeposit(Model& m, int b, double d) {
  const std::vector<double>& S = m.slides.SlideStore;
  const double T0 = thickness(m, 0, b), T1 = thickness(m, 1, b);
  const double T = T0 + T1 + d;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    fraction(m, 0, s, b) = (fraction(m, 0, s, b) * T0 + fraction(m, 1, s, b) * T1 + S[s] * d) / (T + Tiny);
    fraction(m, 1, s, b) = S[s];
  }
  thickness(m, 0, b) = T;
  thickness(m, 1, b) = 0.0;
}

void slideMove(Model& m, double h, const SlideCells& cells, GridPoint high, GridPoint low) {
  if (!prepareStore(m)) return;
  std::vector<double>& store = m.slides.SlideStore;
  const int sizes = m.ctl.NoSizes;
  for (int s = 0; s <= sizes; ++s) store[s] = 0.0;

  const double part = 0.25 * h;
  slideTake(m, cells.a1, part);
  for (int b : {cells.a2, cells.a3, cells.a4})
    if (b > 0) slideTake(m, b, part);
  for (int s = 1; s <= sizes; ++s) store[0] += store[s];
  const double V = store[0];

  double A = m.Barea[cells.a1];
  for (int b : {cells.a2, cells.d3, cells.d4})
    if (b > 0) A += m.Barea[b];
  bedLevel(m, high) -= h;
  if (!(A > 0.0)) return;
  bedLevel(m, low) += 4.0 * V / A;

  // The deposit has the composition of what was taken, and the thickness
  // that lays the whole taken volume on the cells around the lower point.
  for (int s = 1; s <= sizes; ++s) store[s] /= store[0] + StoreGuard;
  const double d = V / A;
  slideDeposit(m, cells.a1, d);
  for (int b : {cells.a2, cells.d3, cells.d4})
    if (b > 0) slideDeposit(m, b, d);
}

void layerSlideSweeps(Model& m) {
  if (!prepareStore(m)) return;
  forEachSlideEdge(m, [&m](const SlideEdge& e) { slideEdge(m, e); });
}

}  // namespace nivra
