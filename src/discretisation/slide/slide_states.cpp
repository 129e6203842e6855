// Which cells of a sliding block move: from the stability ratios, a state
// per cell (Cmark, 2 or more moving) and the level of the slide surface per
// column (Bthixolevel), the surface the moving sediment slides on.
//
//   variant 0   blended ratios; the states count up above a ratio of 1.1
//               and down below 0.9
//   variant 1   the ratio solved as a potential over the block
//   variant 2   blended ratios with their peaks clipped
//   variant 3   ratios from the pressure integrated down the neighbouring
//               columns; the states count up by the ratio
//
// Variants 0 and 3 move the level toward the cells that stopped below
// moving ones; 1 and 2 toward the height where the ratio passes 1, and
// then every cell above the level moves. The steps run in increasing cell
// or column order and read what the cells before them changed.
#include <algorithm>
#include <climits>
#include <cmath>

#include "discretisation/convection/convection.h"
#include "discretisation/equation/face_kernels.h"
#include "discretisation/slide/slide.h"
#include "discretisation/slide/slide_kernels.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/region_failure.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

using slide::SlideBlock;
using slide::topInBlock;
using enum MeshView::Direction;

// ---- what every variant needs ----

// The state, ratio and level arrays exist (made for F 236 or F 248 above
// 0); when not, the computation ends with 1.
bool slideArraysReady(Model& m, int variant) {
  if (!m.Cmark.null() && !m.Cdebug.null() && !m.Bthixolevel.null()) return true;
  endComputation(m, Failure{1, cformat("updateSlideState%d: the slide arrays Cmark, Cdebug and Bthixolevel were not "
                                       "made; they are made when F 236 is above 0 as the arrays are allocated\n",
                                       variant)});
  return false;
}

// The column of cell c, or 0 when it has none within the level array.
int columnOf(const Model& m, int c) {
  const int b = m.Cbedcell[c];
  return b > 0 && static_cast<size_t>(b) < m.Bthixolevel.size() ? b : 0;
}

// level = 0.9 level + 0.1 target.
void pullLevel(double& level, double target) { level = 0.9 * level + 0.1 * target; }

// The two smoothing passes of the level over the columns strictly inside
// the block's column range: no column higher than the higher of its two
// neighbours, none lower than the lower of them less its bottom cell.
void smoothLevels(Model& m, const SlideBlock& blk) {
  double* L = m.Bthixolevel.data();
  const int first = m.Cbedcell[blk.first] + 1;
  const int last = std::min(m.Cbedcell[blk.last] - 1, static_cast<int>(m.Bthixolevel.size()) - 2);
  for (int b = std::max(first, 1); b <= last; ++b) L[b] = std::min(L[b], std::max(L[b - 1], L[b + 1]));
  for (int b = std::max(first, 1); b <= last; ++b) {
    const int bottom = m.Bcellt[b];
    const double height = bottom > 0 ? 2.0 * m.Ckdist[bottom] : 0.0;
    L[b] = std::max(L[b], std::min(L[b - 1], L[b + 1]) - height);
  }
}

// ---- variants 0 and 3: counted states ----

// mark += by (at least 1), held far from the ends of int however long it
// counts and however large the ratio.
void countUp(int& mark, double by) {
  constexpr double Ceiling = INT_MAX / 2;
  mark = static_cast<int>(std::min(static_cast<double>(mark) + std::min(by, Ceiling), Ceiling));
}

void countStates(Model& m, const SlideBlock& blk, bool byRatio) {
  int* mark = m.Cmark.data();
  const double *r = m.Cdebug.data(), *z = m.Czcenter.data();
  const double* L = m.Bthixolevel.data();
  // 1. Up where the ratio is high and the cell above is over the slide
  //    surface, down where it is low; bed cells rest.
  const MeshView& v = m.mesh;
  for (int c = blk.first; c <= blk.last; ++c) {
    if (!topInBlock(m, c, blk)) continue;
    for (int x : cellsDown(v, c)) {
      if (v.nbr[Bottom][x] == 0) {
        mark[x] = 0;
        continue;
      }
      const int T = v.nbr[Top][x];
      if (r[x] > 1.1 && (T == 0 || z[T] > L[columnOf(m, x)]))
        countUp(mark[x], byRatio ? std::trunc(r[x]) : 1.0);
      else if (r[x] < 0.9 && mark[x] > INT_MIN / 2)
        --mark[x];
    }
  }
  // 2. A cell over a moving cell moves: upwards from each bed cell of the
  //    block while the cells lie in the block.
  for (int c = blk.first; c <= blk.last; ++c) {
    if (v.nbr[Bottom][c] != 0) continue;
    for (int y : cellsUp(v, v.nbr[Top][c])) {
      if (y < blk.first || y > blk.last) break;
      if (mark[y] < 2 && mark[v.nbr[Bottom][y]] > 1) mark[y] = 2;
    }
  }
  mark[0] = 0;
}

void countedLevels(Model& m, const SlideBlock& blk, int movingAbove) {
  const int* mark = m.Cmark.data();
  const double* z = m.Czcenter.data();
  double* L = m.Bthixolevel.data();
  // 3. Toward the top of a resting top cell, or between a resting cell and
  //    the moving cell on it.
  for (int c = blk.first; c <= blk.last; ++c) {
    const int b = columnOf(m, c);
    if (mark[c] >= 2) continue;
    if (topInBlock(m, c, blk)) {
      pullLevel(L[b], z[c] + m.Ckdist[c]);
    } else if (const int T = m.mesh.nbr[Top][c]; mark[T] > movingAbove) {
      L[b] = 0.9 * L[b] + 0.05 * (z[c] + z[T]);
    }
  }
  // 4.
  smoothLevels(m, blk);
}

// 5. A cell over the surface counts up to 2 at most, one under it down.
void statesFromLevels(Model& m, const SlideBlock& blk) {
  int* mark = m.Cmark.data();
  const double* z = m.Czcenter.data();
  const double* L = m.Bthixolevel.data();
  for (int c = blk.first; c <= blk.last; ++c) {
    const double level = L[columnOf(m, c)];
    if (z[c] > level && mark[c] <= 1)
      ++mark[c];
    else if (z[c] < level && mark[c] > 0)
      --mark[c];
  }
}

int countedVariant(Model& m, int k, int variant) {
  if (!slideArraysReady(m, variant)) return 1;
  const SlideBlock blk = slide::slideBlock(m, k);
  if (blk.first > blk.last) return 0;
  const bool byRatio = variant == 3;
  if (byRatio)
    slide::pressureIntegralRatios(m, blk);
  else
    slide::drivingForceRatios(m, blk, slide::RatioRule::Blended);
  countStates(m, blk, byRatio);
  countedLevels(m, blk, byRatio ? 0 : 1);
  statesFromLevels(m, blk);
  return 0;
}

// ---- variants 1 and 2: the ratio field decides ----

// 1 (variant 2 only). A ratio above both lateral neighbours' comes down
// toward their mean.
void clipPeaks(Model& m, const SlideBlock& blk) {
  double* r = m.Cdebug.data();
  const int first = std::max(m.Cbedcell[blk.first], 1), last = m.Cbedcell[blk.last];
  const int columns = static_cast<int>(m.Bcellt.size()) - 1;
  const MeshView& v = m.mesh;
  for (int b = first; b <= std::min(last, columns); ++b)
    for (int y : cellsUp(v, m.Bcellt[b])) {
      const int E = v.nbr[East][y], W = v.nbr[West][y];
      if (E > 0 && W > 0 && r[E] < r[y] && r[W] < r[y]) r[y] = std::min(r[y], 0.525 * (r[E] + r[W]));
    }
}

void potentialLevels(Model& m, const SlideBlock& blk) {
  double* r = m.Cdebug.data();
  const double* z = m.Czcenter.data();
  double* L = m.Bthixolevel.data();
  const MeshView& v = m.mesh;
  // 2. No cell is more stable than the one under it: upwards from each bed
  //    cell of the block while the cells lie in the block.
  for (int c = blk.first; c <= blk.last; ++c) {
    if (v.nbr[Bottom][c] != 0) continue;
    for (int y : cellsUp(v, v.nbr[Top][c])) {
      if (y < blk.first || y > blk.last) break;
      r[y] = std::max(r[y], r[v.nbr[Bottom][y]]);
    }
  }
  r[0] = 0.0;
  // 3. Toward the top of a stable top cell, or toward the height between a
  //    stable cell and an unstable one on it where the ratio passes 1.
  for (int c = blk.first; c <= blk.last; ++c) {
    if (!(r[c] < 1.0)) continue;
    const int b = columnOf(m, c);
    if (topInBlock(m, c, blk)) {
      pullLevel(L[b], z[c] + m.Ckdist[c]);
    } else if (const int T = v.nbr[Top][c]; r[T] > 1.0) {
      const double w = (1.0 - r[c]) / (r[T] - r[c]);
      pullLevel(L[b], (1.0 - w) * z[c] + w * z[T]);
    }
  }
  // 4.
  smoothLevels(m, blk);
  // 5. Everything over the slide surface moves.
  int* mark = m.Cmark.data();
  for (int c = blk.first; c <= blk.last; ++c) mark[c] = L[columnOf(m, c)] <= z[c] ? 2 : 0;
}

// Keeps the computation range and Cf and gives them back when the scope
// ends, however it ends.
class KeepRangeAndVariable {
 public:
  explicit KeepRangeAndVariable(Model& m) : m_(m), first_(m.grid.FirstCell), last_(m.grid.LastCell), f_(m.Cf) {}
  ~KeepRangeAndVariable() {
    m_.grid.FirstCell = first_, m_.grid.LastCell = last_;
    m_.Cf = f_;
  }
  KeepRangeAndVariable(const KeepRangeAndVariable&) = delete;
  KeepRangeAndVariable& operator=(const KeepRangeAndVariable&) = delete;

 private:
  Model& m_;
  int first_, last_;
  double* f_;
};

}  // namespace

int updateSlideState0(Model& m, int block) { return countedVariant(m, block, 0); }
int updateSlideState3(Model& m, int block) { return countedVariant(m, block, 3); }

int updateSlideState1(Model& m, int block) {
  if (!slideArraysReady(m, 1)) return 1;
  const SlideBlock blk = slide::slideBlock(m, block);
  if (blk.first > blk.last) return 0;
  const Block& k = m.grid.blocks[block];
  DiffusionCoefficients(m, k.surfstart, k.surfend);
  slide::drivingForceRatios(m, blk, slide::RatioRule::Potential);
  {
    // The block's cells only: the rest of the range holds the coefficients
    // of another equation.
    KeepRangeAndVariable kept(m);
    m.grid.FirstCell = blk.first, m.grid.LastCell = blk.last;
    m.Cf = m.Cdebug.data();
    solver(m);
  }
  potentialLevels(m, blk);
  return 0;
}

int updateSlideState2(Model& m, int block) {
  if (!slideArraysReady(m, 2)) return 1;
  const SlideBlock blk = slide::slideBlock(m, block);
  if (blk.first > blk.last) return 0;
  slide::drivingForceRatios(m, blk, slide::RatioRule::Smoothed);
  clipPeaks(m, blk);
  potentialLevels(m, blk);
  return 0;
}

}  // namespace nivra
