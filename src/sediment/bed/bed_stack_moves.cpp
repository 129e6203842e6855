// The moves of the bed that carry the layer stacks: a slide takes the
// material of the top layers around the higher point of a too steep edge
// and lays it, with its composition, on the bed cells around the lower
// point (with one size as with several: a bed that runs out gives what it
// holds); a point move and a column move do the same between neighbours. The
// slide store holds the solid volume of every size taken by one slide
// (entry 0 their sum); it is one buffer of the model, sized once.
// What the stacks give and take is what the grid's levels move by, so the
// bed the grid holds and the bed the stacks hold stay the same sand, and
// every level a move changes changes the bed-change record with it. A
// deposit leaves the top layer of a column able to give sand again: it
// fills the top to its unit thickness and sends the older top material
// down, as the two-layer bed lays any deposit.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "model/physics.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_moves.h"
#include "sediment/bed/bed_stack_moves.h"

namespace nivra {

namespace {

// Guard of the sum of the store's volumes when they become fractions.
constexpr double StoreGuard = 1e-30;

double& thickness(Model& m, int l, int b) { return m.BSedDistrib(l, 0, b); }
double& fraction(Model& m, int l, int s, int b) { return m.BSedDistrib(l, s, b); }
// Solid volume per bulk volume of layer l: F 26 where the layers keep no
// packing of their own.
double packing(const Model& m, int l, int b) {
  const double phi = m.Bsolidfraction.null() ? 0.0 : m.Bsolidfraction(l, b);
  return phi > 0.0 ? phi : m.ctl.F26Value;
}

// Per size 1..NoSizes, a solid volume per unit area.
using SizeSolids = std::array<double, MaxBedLayerSizes + 1>;

// Solid volume per unit area of every size in the thickness t of layer l.
SizeSolids layerSolids(const Model& m, int l, int b, double t) {
  SizeSolids v{};
  for (int s = 1; s <= m.ctl.NoSizes; ++s) v[s] = t * packing(m, l, b) * m.BSedDistrib(l, s, b);
  return v;
}

// Adds the bulk thickness t holding the solids `add` (per size, per unit
// area) to layer l: the fractions mix by solid volume, and a layer that
// keeps a packing of its own takes that of the mix (one packed at F 26
// stays so).
void mixInto(Model& m, int l, int b, double t, const SizeSolids& add) {
  const double T = thickness(m, l, b), phi = packing(m, l, b);
  double solids = T * phi;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) solids += add[s];
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    fraction(m, l, s, b) = (fraction(m, l, s, b) * T * phi + add[s]) / (solids + ThicknessGuard);
  thickness(m, l, b) = T + t;
  const bool ownPacking = !m.Bsolidfraction.null() && m.Bsolidfraction(l, b) > 0.0;
  if (ownPacking && solids > 0.0) m.Bsolidfraction(l, b) = solids / (T + t);
}

}  // namespace

// Sizes the store for the run's grain sizes (once: the size count is fixed
// for the process) and tells whether the layer tables hold two layers of
// every size.
bool prepareStore(Model& m) {
  std::vector<double>& store = m.slides.SlideStore;
  if (m.ctl.NoSizes < 1 || m.ctl.NoSizes > MaxBedLayerSizes) return false;
  if (store.size() < static_cast<size_t>(m.ctl.NoSizes + 1)) store.assign(m.ctl.NoSizes + 1, 0.0);
  return !m.BSedDistrib.null() && m.BSedDistrib.extent(0) >= 2 &&
         static_cast<long long>(m.BSedDistrib.extent(1)) >= m.ctl.NoSizes + 1;
}

namespace {

// The store emptied for the next move.
void clearStore(Model& m) {
  std::vector<double>& store = m.slides.SlideStore;
  for (int s = 0; s <= m.ctl.NoSizes; ++s) store[s] = 0.0;
}

// What a move took into the store becomes the deposit's composition: entry
// 0 the sum of the sizes' solid volumes, which it returns, and entries
// 1..NoSizes their fractions of it.
double storeToFractions(Model& m) {
  std::vector<double>& store = m.slides.SlideStore;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) store[0] += store[s];
  const double solids = store[0];
  for (int s = 1; s <= m.ctl.NoSizes; ++s) store[s] /= solids + StoreGuard;
  return solids;
}

}  // namespace

namespace {

// The order the columns around an end p of slide s are taken in: the
// slide's cell, the one across the edge (across j where the edge runs
// along i), the other one beside the cell, the diagonal.
AroundOrder slideOrder(const SlideOver& s, GridPoint p) {
  return AroundOrder{s.i - p.i, s.j - p.j, s.high.j == s.low.j};
}

// Calls fn(b) for the bed cell b of every column around end p of slide s
// that has one, in the slide's order.
template <class Fn>
void forSlideColumns(const Model& m, const SlideOver& s, GridPoint p, Fn&& fn) {
  forColumnsAroundPoint(m, p.i, p.j, slideOrder(s, p), [&m, &fn](int ci, int cj) {
    if (const int b = bedCellAt(m, ci, cj); b > 0) fn(b);
  });
}

}  // namespace

SlideAreas slideAreas(const Model& m, const SlideOver& s) {
  const auto bedArea = [&m](int ci, int cj) { return bedColumnArea(m, ci, cj); };
  return {areaAroundPoint(m, s.high.i, s.high.j, bedArea, slideOrder(s, s.high)),
          areaAroundPoint(m, s.low.i, s.low.j, bedArea, slideOrder(s, s.low))};
}

double slideTake(Model& m, int b, double d) {
  std::vector<double>& store = m.slides.SlideStore;
  const int top = m.Bnolayers[b];
  const double topBefore = thickness(m, top, b);
  double taken = 0.0;
  for (int l = top; l >= 0 && taken < d; --l) {
    const double e = std::min(d - taken, thickness(m, l, b));
    if (!(e > 0.0)) continue;
    for (int s = 1; s <= m.ctl.NoSizes; ++s) store[s] += m.Barea[b] * e * packing(m, l, b) * fraction(m, l, s, b);
    thickness(m, l, b) -= e;
    taken += e;
  }
  // The layer under the top refills it as far as it holds material.
  if (top >= 1) {
    const double refill = std::min(topBefore - thickness(m, top, b), thickness(m, top - 1, b));
    if (refill > 0.0) {
      const SizeSolids up = layerSolids(m, top - 1, b, refill);
      thickness(m, top - 1, b) -= refill;
      mixInto(m, top, b, refill, up);
    }
  }
  return m.Barea[b] * taken;
}

void slideDeposit(Model& m, int b, double d, double solidFraction) {
  const std::vector<double>& S = m.slides.SlideStore;
  const auto deposit = [&](double t) {
    SizeSolids v{};
    for (int s = 1; s <= m.ctl.NoSizes; ++s) v[s] = t * solidFraction * S[s];
    return v;
  };
  const int top = m.Bnolayers[b];
  if (top < 1) return mixInto(m, 0, b, d, deposit(d));
  // The deposit lies on the bed: the top layer, the one the water takes
  // from, fills up to its unit thickness with it, and the rest of it takes
  // the place of as much of the older top material, which goes down into
  // the layer under the top with what the top cannot hold.
  const double fill = std::clamp(unitLayerThickness(m) - thickness(m, top, b), 0.0, d);
  if (fill > 0.0) mixInto(m, top, b, fill, deposit(fill));
  const double rest = d - fill;
  if (!(rest > 0.0)) return;
  const double down = std::min(rest, thickness(m, top, b));
  const SizeSolids older = layerSolids(m, top, b, down);
  thickness(m, top, b) -= down;
  mixInto(m, top - 1, b, down, older);
  if (rest > down) mixInto(m, top - 1, b, rest - down, deposit(rest - down));
  mixInto(m, top, b, down, deposit(down));
}

void slideMove(Model& m, double h, const SlideOver& s) {
  if (!prepareStore(m)) return;
  clearStore(m);

  const SlideAreas A = slideAreas(m, s);
  if (!(A.high > 0.0 && A.low > 0.0)) return;

  // Each column around the higher point gives a quarter of the slide height
  // from its stack; the point goes down by what they gave, so the bed the
  // grid's levels hold loses what the stacks lost.
  const double part = 0.25 * h;
  double taken = 0.0;
  forSlideColumns(m, s, s.high, [&m, &taken, part](int b) { taken += slideTake(m, b, part); });
  if (!(taken > 0.0)) return;
  moveBedLevel(m, s.high.i, s.high.j, -4.0 * taken / A.high);
  moveBedLevel(m, s.low.i, s.low.j, 4.0 * taken / A.low);

  // The deposit has the composition and the packing of what was taken, and
  // the thickness that lays the whole taken volume on the columns around
  // the lower point.
  const double solids = storeToFractions(m);
  const double d = taken / A.low, solidFraction = solids / taken;
  forSlideColumns(m, s, s.low, [&m, d, solidFraction](int b) { slideDeposit(m, b, d, solidFraction); });
}

namespace {

// The edge between the neighbouring grid points p and q as an edge of one
// of the two grid cells along it that has a column; c is 0 when neither has.
SlideEdge edgeBetween(const Model& m, const Block& blk, GridPoint p, GridPoint q) {
  const bool alongI = p.j == q.j;
  const int i = alongI ? std::max(p.i, q.i) : p.i, j = alongI ? p.j : std::max(p.j, q.j);
  for (auto [ci, cj] : {std::pair{i, j}, alongI ? std::pair{i, j + 1} : std::pair{i + 1, j}}) {
    const int c = bottomCellAt(m, ci, cj);
    if (c > 0 && onGrid(m, ci - 1, cj - 1)) return SlideEdge{blk, ci, cj, c, p, q, 0.0};
  }
  return SlideEdge{blk, 0, 0, 0, p, q, 0.0};
}

// The bed over grid point p's non-erodible level: all a move may take from
// the point, as a slide or the bed change takes no more.
double sandOver(const Model& m, GridPoint p) {
  if (m.BedIJ.null() || m.BedIJ.extent(0) <= 3) return std::numeric_limits<double>::infinity();
  return std::max(bedLevel(m, p) - m.BedIJ(3, p.i, p.j), 0.0);
}

}  // namespace

void pointMove(Model& m, const Block& blk, GridPoint from, GridPoint to, double h) {
  h = std::min(h, sandOver(m, from));
  if (!(h > LeastSlideHeight)) return;
  const SlideEdge e = edgeBetween(m, blk, from, to);
  if (e.c <= 0) return;
  if (prepareStore(m)) return slideMove(m, h, SlideOver{e.i, e.j, from, to});
  const double Afrom = pointArea(m, from.i, from.j), Ato = pointArea(m, to.i, to.j);
  if (!(Afrom > 0.0 && Ato > 0.0)) return;
  moveBedLevel(m, from.i, from.j, -h);
  moveBedLevel(m, to.i, to.j, h * Afrom / Ato);
}

double columnMove(Model& m, int from, int to, double d) {
  if (!(d > LeastSlideHeight) || from <= 0 || to <= 0 || !(m.Barea[to] > 0.0)) return 0.0;
  if (!prepareStore(m)) return d * m.Barea[from];
  clearStore(m);
  const double taken = slideTake(m, from, d);
  if (!(taken > 0.0)) return 0.0;
  const double solids = storeToFractions(m);
  slideDeposit(m, to, taken / m.Barea[to], solids / taken);
  return taken;
}

}  // namespace nivra
