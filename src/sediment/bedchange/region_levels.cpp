// Region water levels of block 1 from its cross-sections (methods A to D of
// F 371) and the water levels of the grid points raised to them.
#include "sediment/bedchange/region_levels.h"

#include <algorithm>
#include <cmath>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/physics.h"
#include "sediment/bed/bed_columns.h"

namespace nivra {

namespace {

constexpr double UnsetLevel = -1000.0;      // BregionLevel and BpathDepthMargin not set
constexpr double UnsetMargin = -10.0;       // BregionDepthMargin not set
constexpr double FlowingSpeed = 0.1;        // method A: a point counts where the water runs faster (m/s)
constexpr double NoPointYet = 100000.0;     // method A: bed level before a flowing point is found
constexpr double SpeedFloor = 1e-5;         // method B: added to u^2 + v^2 (m2/s2)
constexpr int ProfileHalfWidth = 4;         // method B: columns on each side of the fastest
constexpr double ProfileSlope = 0.2;        // method B: drop of the profile per column, in units of t
constexpr double NoLowestYet = 1000000.0;   // method D: level before a column is found

// ---- columns of block 1 ----

double bottomSpeed(const Model& m, int i, int j) {
  const int c = bottomCell(m, i, j);
  return std::hypot(m.Cxvel[c], m.Cyvel[c]);
}

// The region level of column (i, j) set to `level`, or raised to it.
void setLevel(Model& m, int i, int j, double level) {
  if (const int b = columnAt(m, i, j); b > 0) m.BregionLevel[b] = level;
}
void raiseLevel(Model& m, int i, int j, double level) {
  if (const int b = columnAt(m, i, j); b > 0) m.BregionLevel[b] = std::max(m.BregionLevel[b], level);
}

void resetRegionLevels(Model& m) {
  const Block& blk = m.grid.blocks[1];
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      const int b = columnAt(m, i, j);
      if (b <= 0) continue;
      m.BregionLevel[b] = UnsetLevel;
      m.BregionDepthMargin[b] = UnsetMargin;
      if (!m.BpathDepthMargin.null()) m.BpathDepthMargin[b] = UnsetLevel;
    }
}

// ---- method A: the three lowest flowing points of every line ----

// The three lowest bed levels seen, in rising order, with their water levels.
struct LowestThree {
  double z[3] = {NoPointYet, NoPointYet, NoPointYet};
  double s[3] = {NoPointYet, NoPointYet, NoPointYet};
  void add(double bed, double surface) {
    int k = 3;
    while (k > 0 && bed < z[k - 1]) --k;
    for (int q = 2; q > k; --q) z[q] = z[q - 1], s[q] = s[q - 1];
    if (k < 3) z[k] = bed, s[k] = surface;
  }
};

void lowestFlowingPoints(Model& m, double t) {
  const Block& blk = m.grid.blocks[1];
  const int MaxK = m.ctl.MaxK;
  for (int i = blk.istart; i <= blk.iend; ++i) {
    LowestThree low;
    double before = 0.0;
    for (int j = blk.jstart; j <= blk.jend - 1; ++j) {
      const double speed = bottomSpeed(m, i, j);
      if (std::max(speed, before) > FlowingSpeed) low.add(m.Zgrid(i, j, 1), m.Zgrid(i, j, MaxK));
      before = speed;
    }
    double L2 = low.z[1], L3 = low.z[2], S2 = low.s[1];
    if (L3 > NoPointYet - 1.0) L2 = L3 = UnsetMargin, S2 = 0.0;  // fewer than three
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      const int b = columnAt(m, i, j);
      if (b <= 0) continue;
      m.BregionLevel[b] = L3 + t;
      const bool dryBeforeAndNow = m.Bcellt[b] == 0 && m.Bcellt_old[b] == 0;
      m.BregionDepthMargin[b] = m.ctl.LevelRegions == 11 && dryBeforeAndNow ? L2 - S2 - t : L2 - S2 + t;
    }
  }
}

// ---- method B: a triangular profile around the fastest column ----

void fastestColumnProfile(Model& m, double t) {
  const Block& blk = m.grid.blocks[1];
  const int margin = m.ctl.F371Value2;
  int jb = margin;  // carried from line to line
  for (int i = blk.istart; i <= blk.iend; ++i) {
    double fastest = -1.0;
    for (int j = blk.jstart + margin; j <= blk.jend - margin; ++j) {
      const int c = bottomCell(m, i, j);
      if (c <= 0) continue;
      const double speed = std::sqrt(m.Cxvel[c] * m.Cxvel[c] + SpeedFloor + m.Cyvel[c] * m.Cyvel[c]);
      if (speed > fastest) fastest = speed, jb = j;
    }
    if (jb < blk.jstart || jb > blk.jend) continue;  // no wet column met yet
    const double zc = meanCornerBed(m, i, jb);
    for (int j = std::max(jb - ProfileHalfWidth, blk.jstart); j <= std::min(jb + ProfileHalfWidth, blk.jend); ++j) {
      const double value = (1.0 - std::fabs(ProfileSlope * (j - jb))) * t + zc;
      setLevel(m, i, j, value);
      if (i < blk.iend) setLevel(m, i + 1, j, value);
      if (i > blk.istart) raiseLevel(m, i - 1, j, value);
    }
  }
}

// ---- method C: the velocity head over single-cell columns ----

// Velocity head through surface s (u^2 / g), at most t; none without a face.
double velocityHead(const Model& m, int s, double t) {
  if (s <= 0 || !(m.Farea[s] > 0.0)) return 0.0;
  const double u = LitresToCubicMetres * m.Fflux[s] / m.Farea[s];
  return std::min(u * u / Gravity, t);
}

bool singleCell(const Model& m, int c) { return c > 0 && m.Ccellt[c] == 0; }

// The lower of two corners of the lower face of cell c.
double lowerCorner(const Model& m, int c, int K1, int K2) {
  const MeshView& v = m.mesh;
  return std::min(v.pz[v.corner[K1][c]], v.pz[v.corner[K2][c]]);
}

void velocityHeadLevels(Model& m, double t) {
  const Block& blk = m.grid.blocks[1];
  const MeshView& v = m.mesh;
  const int margin = m.ctl.F371Value2;
  for (int i = blk.istart; i <= blk.iend - 1; ++i)
    for (int j = blk.jstart + margin; j <= blk.jend - margin - 1; ++j) {
      const int c = bottomCell(m, i, j);
      if (!singleCell(m, c)) continue;
      const double level1 = lowerCorner(m, c, 2, 3) + velocityHead(m, v.surf[MeshView::West][c], t);
      raiseLevel(m, i, j, level1);
      const int c2 = bottomCell(m, i + 1, j);
      if (c2 <= 0) continue;  // a dry neighbour has no faces to take a level from
      if (singleCell(m, c2)) raiseLevel(m, i + 1, j, level1);
      const double level2 = lowerCorner(m, c2, 4, 3) + velocityHead(m, v.surf[MeshView::North][c2], t);
      raiseLevel(m, i + 1, j, level2);
      if (singleCell(m, bottomCell(m, i, j + 1))) raiseLevel(m, i, j + 1, level2);
    }
}

// ---- method D: the lowest column of every line ----

void lowestColumnLevels(Model& m, double t) {
  const Block& blk = m.grid.blocks[1];
  const MeshView& v = m.mesh;
  const int margin = m.ctl.F371Value2;
  for (int i = blk.istart; i <= blk.iend; ++i) {
    double zmin = NoLowestYet;
    int jb = 0;
    for (int j = blk.jstart + margin; j <= blk.jend - margin - 1; ++j) {
      const int c = bottomCell(m, i, j);
      if (c <= 0) continue;
      const double z = std::min({v.pz[v.corner[2][c]], v.pz[v.corner[3][c]], v.pz[v.corner[4][c]]});
      if (z < zmin) zmin = z, jb = j;
    }
    if (jb == 0) continue;
    raiseLevel(m, i, jb, zmin + t);
    for (auto [ni, nj] : {std::pair{i + 1, jb}, {i - 1, jb}, {i, jb + 1}, {i, jb - 1}})
      raiseLevel(m, ni, nj, zmin + 0.5 * t);
  }
}

}  // namespace

double regionDepthMargin(const Model& m) {
  const ControlVars& c = m.ctl;
  const double d1 = c.MinDepth, d2 = c.MinDepth2;
  switch (c.LevelRegions) {
    case 1: case 11: case 12: case 36: case 62: return 1.5 * d1;
    case 2: case 13: case 65: return d1;
    case 3: case 14: return 0.5 * d1;
    case 4: case 17: case 28: case 38: case 58: return 2.0 * d2;
    case 5: case 15: case 25: return 3.0 * d1;
    case 6: case 16: case 29: case 39: case 59: return 3.0 * d2;
    case 18: case 27: case 37: case 57: return d2;
    case 26: return 2.0 * d1;
    case 60: return 0.0;
    case 61: return 1.1 * d1;
    case 63: return 10.0 * d2;
    case 64: {
      // critical depth of the discharge of group 1 over the width of F 351
      const double q = LitresToCubicMetres * m.flow.groups[1].discharge;
      return std::cbrt(q / (Gravity * c.SurfaceField2DFactor));
    }
    default: return 0.05;
  }
}

int crossSectionProfile(Model& m) {
  m.sed.RegionPath[0] = 0;
  if (m.BregionLevel.null() || m.BregionDepthMargin.null() || m.Cxvel.null() || m.grid.NoBlocks < 1) return 0;
  const double t = regionDepthMargin(m);
  m.Cxvel[0] = m.Cyvel[0] = 0.0;  // a missing cell has no velocity
  resetRegionLevels(m);
  const int method = m.ctl.LevelRegions;
  if (method < 12)
    lowestFlowingPoints(m, t);
  else if (method < 24)
    fastestColumnProfile(m, t);
  else if (method < 36)
    velocityHeadLevels(m, t);
  else if (method < 48)
    lowestColumnLevels(m, t);
  else
    mainFlowPath(m, t);
  if (m.ctl.F407Option == 1 && m.sed.RegionPath[0] > 0) froudeSectionLevels(m);
  if (m.ctl.SurfaceField2D == 2 && m.sed.RegionPath[0] > 0) pathDepthMargins(m, static_cast<int>(t));
  return 0;
}

int cornerWaterLevel(Model& m) {
  if (m.ctl.LevelRegions < 1 || m.BregionLevel.null() || m.grid.NoBlocks < 1) return 0;
  const Block& blk = m.grid.blocks[1];
  const int MaxK = m.ctl.MaxK;
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      double v = -1e20;
      for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}}) {
        const int b = columnAt(m, ci, cj);
        if (b > 0 && bottomCell(m, ci, cj) > 0) v = std::max(v, m.BregionLevel[b]);
      }
      if (v > -100.0) m.Zgrid(i, j, MaxK) = std::max(m.Zgrid(i, j, MaxK), v);
    }
  return 0;
}

}  // namespace nivra
