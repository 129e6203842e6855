// One point per place: natural river beds generated with and without the
// merge of the points that share a place. Merged, the grid checks report
// nothing, no grid point holds two points at one place, every cell is
// closed and holds the water of its column; the geometry and the links are
// the same bits as without the merge, and the merge removes exactly the
// repeated places.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/generated_channel.h"
#include "support/grid_fixture.h"

namespace nivra {
namespace {

using Levels = std::function<double(int, int)>;
constexpr double Surface = 10.0;

// A generated channel over a bed given by grid point, water at 10 m.
struct RiverBed : test::Channel {
  RiverBed(int ni, int nj, int maxK, double dx, double dy, const Levels& bed, int moreRows = 0)
      : Channel(ni, nj, maxK, dx, dy, test::atGridPoint(bed, dx, dy), Surface, -1.0, moreRows) {}
  void generate(bool merge) {
    m.grid.MergeCoincidentPoints = merge;
    Channel::generate();
  }

  // The water of the columns that have cells: a column is a rectangle in
  // plan, so it holds its area times the mean depth of its corners (a
  // corner above the water has none).
  double waterOfWetColumns() const {
    auto wet = [&](int i, int j) { return std::max(depth(i, j), 0.0); };
    double v = 0.0;
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j)
        if (m.NoCellsIJ(i, j) > 0)
          v += planArea(i, j) * 0.25 * (wet(i - 1, j - 1) + wet(i, j - 1) + wet(i, j) + wet(i - 1, j));
    return v;
  }
  // Whether two neighbouring columns with cells hold different numbers of
  // them (what makes the cell kernels repeat points).
  bool columnCountsDiffer() const {
    auto differ = [&](int i, int j, int ii, int jj) {
      const int n = m.NoCellsIJ(i, j), nb = m.NoCellsIJ(ii, jj);
      return n > 0 && nb > 0 && n != nb;
    };
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j)
        if ((i < ni && differ(i, j, i + 1, j)) || (j < nj && differ(i, j, i, j + 1))) return true;
    return false;
  }
  int dryColumns() const {
    int n = 0;
    for (int i = 2; i <= ni; ++i)
      for (int j = 2; j <= nj; ++j) n += m.NoCellsIJ(i, j) == 0;
    return n;
  }
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// A point's place: its grid point, told by its plan position (the bed has
// no shoreline fitting, so points stand on the grid lines), and its level.
using Place = std::tuple<long, long, std::uint64_t>;
std::vector<Place> places(const RiverBed& b) {
  const Model& m = b.m;
  std::vector<Place> out;
  for (int p = 1; p <= m.grid.NoPoints; ++p) {
    const long i = std::lround(m.Px[p] / b.dx), j = std::lround(m.Py[p] / b.dy);
    EXPECT_EQ(bits(m.Px[p]), bits(m.Xgrid(i, j))) << "point " << p;
    EXPECT_EQ(bits(m.Py[p]), bits(m.Ygrid(i, j))) << "point " << p;
    out.emplace_back(i, j, bits(m.Pz[p]));
  }
  return out;
}

// Geometry and links of the grid, to be compared bit for bit.
struct Snapshot {
  std::vector<std::uint64_t> cellVolumes, faceGeometry;
  std::vector<int> links;
  std::uint64_t volumeSum = 0;

  explicit Snapshot(const Model& m) {
    double sum = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      cellVolumes.push_back(bits(m.Cvol[c]));
      sum += m.Cvol[c];
      for (int d = 1; d <= 6; ++d) {
        links.push_back(m.mesh.nbr[d][c]);
        links.push_back(m.mesh.surf[d][c]);
      }
    }
    volumeSum = bits(sum);
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
      for (const Array<double>* a : {&m.Farea, &m.Fareax, &m.Fareay, &m.Fareaz, &m.Fvec_x, &m.Fvec_y, &m.Fvec_z})
        faceGeometry.push_back(bits((*a)[s]));
      links.push_back(m.Fcell1[s]);
      links.push_back(m.Fcell2[s]);
    }
  }
};

// Every cell and face corner names a point of the grid, and every point is
// a corner of some cell.
void expectPointsInUse(const Model& m) {
  std::vector<char> used(m.grid.NoPoints + 1, 0);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int K = 1; K <= 8; ++K) {
      const int p = m.mesh.corner[K][c];
      ASSERT_TRUE(p >= 1 && p <= m.grid.NoPoints) << "cell " << c << " corner " << K;
      used[p] = 1;
    }
  for (const Array<int>* f : {&m.Fpoint1, &m.Fpoint2, &m.Fpoint3, &m.Fpoint4})
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) ASSERT_TRUE((*f)[s] >= 1 && (*f)[s] <= m.grid.NoPoints);
  for (int p = 1; p <= m.grid.NoPoints; ++p) EXPECT_TRUE(used[p]) << "point " << p;
}

// A smooth bed of six waves with seeded amplitudes, wave numbers and
// phases around 9 m: its crests rise above the water as dry islands.
Levels smoothRandomBed(unsigned seed) {
  std::mt19937 draw(seed);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (draw() / 4294967296.0); };
  struct Wave {
    double a, ki, kj, phase;
  };
  std::vector<Wave> waves;
  for (int q = 0; q < 6; ++q)
    waves.push_back({uniform(0.3, 0.8), uniform(0.1, 0.5), uniform(0.1, 0.5), uniform(0.0, 6.28)});
  return [waves](int i, int j) {
    double z = 9.0;
    for (const Wave& w : waves) z += w.a * std::sin(w.ki * i + w.kj * j + w.phase);
    return z;
  };
}

struct BedCase {
  const char* name;
  int ni, nj, maxK;
  double dx, dy;
  Levels bed;
  int mergeFlatCorners;  // F 299
  bool countsDiffer;     // neighbouring columns hold different numbers of cells
  bool dry;              // the bed has dry columns
};

const BedCase Beds[] = {
    // The bed rises 0.25 m per grid line toward the east: every column is
    // shallower than its west neighbour and holds fewer cells.
    {"sloping bed, F 299 = 0", 12, 6, 12, 4.0, 3.0, [](int i, int) { return 7.0 + 0.25 * i; }, 0, true, false},
    {"sloping bed, F 299 = 1", 12, 6, 12, 4.0, 3.0, [](int i, int) { return 7.0 + 0.25 * i; }, 1, true, false},
    // A flat bottom 3 m deep, 4 m wide, between banks of slope 0.6 that
    // rise above the water; the bottom falls gently downstream.
    {"trapezoidal channel with dry banks", 10, 11, 10, 5.0, 2.0,
     [](int i, int j) {
       const double across = std::abs(j - 6.0) * 2.0;
       return 7.0 - 0.01 * i + (across > 2.0 ? 0.6 * (across - 2.0) : 0.0);
     },
     0, true, true},
    // 2 m of water over a flat bed, a 3 x 3 point island half a metre above
    // it: every wet column has a deep corner and so the full count, but the
    // columns around the island are squeezed at its shore.
    {"dry island inside the water", 9, 9, 10, 3.0, 3.0,
     [](int i, int j) { return i >= 4 && i <= 6 && j >= 4 && j <= 6 ? 10.5 : 8.0; }, 0, false, true},
    {"smooth random bed with dry islands", 30, 24, 10, 2.0, 2.0, smoothRandomBed(17), 0, true, true},
};

TEST(PointMerge, NaturalBedsHoldOnePointPerPlace) {
  for (const BedCase& k : Beds) {
    SCOPED_TRACE(k.name);
    RiverBed kernels(k.ni, k.nj, k.maxK, k.dx, k.dy, k.bed), merged(k.ni, k.nj, k.maxK, k.dx, k.dy, k.bed);
    for (RiverBed* b : {&kernels, &merged}) b->m.ctl.MergeFlatCorners = k.mergeFlatCorners;
    kernels.generate(false);
    merged.generate(true);
    Model& m = merged.m;
    EXPECT_EQ(merged.columnCountsDiffer(), k.countsDiffer);
    EXPECT_EQ(merged.dryColumns() > 0, k.dry);
    // The kernels' grid fails the checks where a face holds another point
    // than its cell's corner.
    EXPECT_FALSE(checkCellNeighbours(kernels.m).empty());

    // The kernels repeat places; the merge leaves one point for each.
    const std::vector<Place> repeated = places(kernels);
    const std::set<Place> distinct(repeated.begin(), repeated.end());
    EXPECT_LT(distinct.size(), repeated.size());
    const std::vector<Place> after = places(merged);
    EXPECT_EQ(std::set<Place>(after.begin(), after.end()).size(), after.size());
    EXPECT_EQ(static_cast<size_t>(m.grid.NoPoints), distinct.size());
    expectPointsInUse(m);
    const Block& b = m.grid.blocks[1];
    EXPECT_EQ(b.pointstart, 1);
    EXPECT_EQ(b.pointend, m.grid.NoPoints);

    test::expectConsistent(m);
    EXPECT_EQ(test::firstOpenCell(m), 0);
    const double water = merged.waterOfWetColumns();
    EXPECT_NEAR(merged.cellVolume(), water, 1e-12 * water);

    // The same cells, faces and links, to the bit.
    const Snapshot before(kernels.m), now(m);
    EXPECT_EQ(now.volumeSum, before.volumeSum);
    EXPECT_EQ(now.cellVolumes, before.cellVolumes);
    EXPECT_EQ(now.faceGeometry, before.faceGeometry);
    EXPECT_EQ(now.links, before.links);

    // The closing line counts the points that are left.
    if (k.mergeFlatCorners > 0) {
      EXPECT_NE(merged.log().find(", NoPoints: " + std::to_string(m.grid.NoPoints) + "\n"), std::string::npos);
    }

    // A regeneration merges again, to the same grid.
    const std::vector<double> z(m.Pz.data() + 1, m.Pz.data() + m.grid.NoPoints + 1);
    merged.generate(true);
    EXPECT_EQ(std::vector<double>(m.Pz.data() + 1, m.Pz.data() + m.grid.NoPoints + 1), z);
    test::expectConsistent(m);
  }
}

// The corner coordinates of every cell, bit for bit.
std::vector<std::uint64_t> cornerCoordinates(const Model& m) {
  std::vector<std::uint64_t> out;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int K = 1; K <= 8; ++K) {
      const int p = m.mesh.corner[K][c];
      for (double x : {m.Px[p], m.Py[p], m.Pz[p]}) out.push_back(bits(x));
    }
  return out;
}

// Merges the grid as it stands and checks that exactly the repeated places
// went and every corner stayed where it was.
void expectMergedInPlace(RiverBed& b) {
  Model& m = b.m;
  const std::vector<Place> before = places(b);
  const std::set<Place> distinct(before.begin(), before.end());
  ASSERT_LT(distinct.size(), before.size());
  const std::vector<std::uint64_t> corners = cornerCoordinates(m);
  EXPECT_EQ(mergeCoincidentPoints(m), static_cast<int>(before.size() - distinct.size()));
  EXPECT_EQ(static_cast<size_t>(m.grid.NoPoints), distinct.size());
  const std::vector<Place> after = places(b);
  EXPECT_EQ(std::set<Place>(after.begin(), after.end()).size(), after.size());
  EXPECT_EQ(cornerCoordinates(m), corners);
  EXPECT_EQ(m.mesh.NoPoints, m.grid.NoPoints);
  expectPointsInUse(m);
}

TEST(PointMerge, LevelsThatFallOrCrowdAreComparedAllWithAll) {
  {
    SCOPED_TRACE("a bed above the water");
    // One bed point of the sloping bed is put far above the water: its
    // column's levels at that grid point no longer rise.
    RiverBed g(12, 6, 12, 4.0, 3.0, Beds[0].bed);
    g.generate(false);
    Model& m = g.m;
    const int i = 6, j = 4;  // a column whose south-west grid point holds repeated points
    const int K = 1;         // that grid point, (i - 1, j - 1)
    const int bottom = static_cast<int>(m.Zgrid(i, j, 0));
    ASSERT_GT(m.NoCellsIJ(i, j), 2);
    m.Pz[m.mesh.corner[K][bottom]] = 100.0;
    std::vector<Place> there;
    for (const Place& p : places(g))
      if (std::get<0>(p) == i - 1 && std::get<1>(p) == j - 1) there.push_back(p);
    ASSERT_LT(std::set<Place>(there.begin(), there.end()).size(), there.size());
    expectMergedInPlace(g);
  }
  {
    SCOPED_TRACE("more than 64 points at one level");
    // 28 cells a column beside the island: at its shore every level but the
    // bed lies at the surface, in three columns at once.
    RiverBed g(9, 9, 30, 3.0, 3.0, Beds[3].bed);
    g.generate(false);
    ASSERT_EQ(g.m.NoCellsIJ(4, 4), 28);
    expectMergedInPlace(g);
  }
}

TEST(PointMerge, BlocksKeepTheirOwnPoints) {
  // Two sloping blocks, the second beyond the first in j: each block's
  // cells use only the points of its range, and the ranges follow on.
  RiverBed g(8, 5, 10, 4.0, 3.0, [](int i, int) { return 7.0 + 0.3 * i; }, 5);
  Model& m = g.m;
  ASSERT_GT(appendBlock(m, 2, 8, 7, 10, 0), 0);
  for (int i = 1; i <= 8; ++i)
    for (int j = 6; j <= 10; ++j) {
      m.Xgrid(i, j) = 4.0 * i;
      m.Ygrid(i, j) = 3.0 * j;
      m.Zgrid(i, j, 1) = 9.5 - 0.3 * i;
      m.Zgrid(i, j, m.ctl.MaxK) = Surface;
    }
  g.generate(false);
  const int unmerged = m.grid.NoPoints;
  g.generate(true);
  EXPECT_LT(m.grid.NoPoints, unmerged);
  expectPointsInUse(m);
  test::expectConsistent(m);
  int next = 1;
  for (int n = 1; n <= 2; ++n) {
    const Block& b = m.grid.blocks[n];
    EXPECT_EQ(b.pointstart, next);
    for (int c = b.cellstart; c <= b.cellend; ++c)
      for (int K = 1; K <= 8; ++K) {
        const int p = m.mesh.corner[K][c];
        ASSERT_TRUE(p >= b.pointstart && p <= b.pointend) << "block " << n << " cell " << c;
      }
    next = b.pointend + 1;
  }
  EXPECT_EQ(next, m.grid.NoPoints + 1);
}

TEST(PointMerge, ShorelineFittingChangesNothingButTheNumbers) {
  // F 102 = 1 moves the dry corners of the shoreline columns, each column
  // its own points: points that no longer share a place stay apart, and the
  // geometry is the same bits with and without the merge.
  RiverBed kernels(9, 9, 10, 3.0, 3.0, Beds[3].bed), merged(9, 9, 10, 3.0, 3.0, Beds[3].bed);
  for (RiverBed* b : {&kernels, &merged}) {
    b->m.ctl.ShorelineSmoothing = 1;
    b->m.ctl.SpecialTreatment = 30;  // no triangles after the fit
  }
  kernels.generate(false);
  merged.generate(true);
  int moved = 0;
  for (int p = 1; p <= merged.m.grid.NoPoints; ++p)
    moved += std::remainder(merged.m.Px[p], 3.0) != 0.0 || std::remainder(merged.m.Py[p], 3.0) != 0.0;
  EXPECT_GT(moved, 0);
  EXPECT_LT(merged.m.grid.NoPoints, kernels.m.grid.NoPoints);
  expectPointsInUse(merged.m);
  const Snapshot before(kernels.m), now(merged.m);
  EXPECT_EQ(now.cellVolumes, before.cellVolumes);
  EXPECT_EQ(now.faceGeometry, before.faceGeometry);
  EXPECT_EQ(now.links, before.links);
  // Every corner still stands where it stood.
  for (int c = 1; c <= merged.m.grid.NoCells; ++c)
    for (int K = 1; K <= 8; ++K) {
      const int p = merged.m.mesh.corner[K][c], q = kernels.m.mesh.corner[K][c];
      for (auto a : {&Model::Px, &Model::Py, &Model::Pz})
        ASSERT_EQ(bits((merged.m.*a)[p]), bits((kernels.m.*a)[q])) << "cell " << c << " corner " << K;
    }
}

}  // namespace
}  // namespace nivra
