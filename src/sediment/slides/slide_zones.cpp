// The slides of the slide block: which unstable columns belong together,
// the list of slides with their geometry (the chord from the lowest to the
// highest column, the target depth of the failure surface), and the force
// balance of one slide that gives its safety factor.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "model/physics.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

constexpr double HeldLimit = 1e10;            // a column held by its centre coefficient
// hold() writes this value, which lies far above HeldLimit, so a column held in one call is
// recognised by markColumns in the next while its Cap still stands.
constexpr double HoldCoefficient = 1e20;
constexpr double DrySoilFactor = 1.36;        // dry soil weight over water weight
constexpr double WetSoilFactor = 0.825;       // buoyant soil weight over water weight
constexpr double CohesionDepthScale = 17903.25;
constexpr int LastSlideEntry = SlideZonesMax - 1;   // the list needs its closing 0
constexpr int ThreeDWidth = 0;                      // F 159 value 1: three-dimensional slide zones

double plan(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Averages top grid level minus bed level over the four grid points around column (i, j). It reads
// i - 1 and j - 1, so both indices must be at least 1.
double cornerThickness(const Model& m, int i, int j) {
  const int K = m.ctl.MaxK;
  const auto t = [&](int a, int b) { return m.Zgrid(a, b, K) - m.BedIJ(3, a, b); };
  return 0.25 * (t(i, j) + t(i - 1, j) + t(i, j - 1) + t(i - 1, j - 1));
}

// Makes the solver return `level`: beside a centre coefficient of 1e20 the neighbour terms vanish.
// For level 12.5 the source is 1.25e21, and 1.25e21 / 1e20 gives 12.5 again.
void hold(Model& m, int c, double level) {
  m.Cap[c] = HoldCoefficient;
  m.Csource[c] = level * HoldCoefficient;
}

// The range test comes first, so a neighbour number outside the block counts as unmarked and its
// label is not read.
bool marked(const Model& m, const SlideBlockRef& s, int b) {
  return b >= s.b0 && b <= s.b1 && m.SlideColumnMap[b] > 0;
}

// Restarts the labels: a column that stays in gets its own number, so zones can be merged again
// from scratch. A held column drops out only if it was unmarked before; one marked earlier stays
// in despite its large Cap.
void markColumns(Model& m, const SlideBlockRef& s) {
  const double thinnest = 1.5 * m.ctl.F403Value;
  for (int b = s.b0; b <= s.b1; ++b) {
    const int c = m.Bcellt[b];
    // The test c <= 0 must stay in front, as it keeps Cap from being read for a column without a
    // bottom cell.
    const bool heldNew = c <= 0 || (m.Cap[c] >= HeldLimit && m.SlideColumnMap[b] <= 0);
    const bool thin = cornerThickness(m, m.Bkooi[b], m.Bkooj[b]) <= thinnest;
    m.SlideColumnMap[b] = thin || heldNew ? 0 : b;
  }
}

// F 159 = 0: a single gap in a line of marked columns is closed, a single
// marked column between unmarked ones is taken out.
void closeSingleGaps(Model& m, const SlideBlockRef& s) {
  int* map = m.SlideColumnMap.data();
  // Gaps are closed before single columns are removed. Labels 5, 0, 7 at columns 5 to 7 thus
  // become 5, 6, 7; in the other order the 5 and the 7 could be erased as single columns. The end
  // columns b0 and b1 are not changed.
  for (int b = s.b0 + 1; b < s.b1; ++b)
    if (map[b] == 0 && map[b - 1] > 0 && map[b + 1] > 0) map[b] = b;
  for (int b = s.b0 + 1; b < s.b1; ++b)
    if (map[b] > 0 && map[b - 1] == 0 && map[b + 1] == 0) map[b] = 0;
}

// A slide one column wide across the j lines is widened by a column.
void widenSingleColumns(Model& m, const SlideBlockRef& s) {
  const Block& blk = m.grid.blocks[s.k];
  int* map = m.SlideColumnMap.data();
  const auto mark = [&](int b) {
    if (b >= s.b0 && b <= s.b1) map[b] = b;
  };
  // A column marked at b + 1 is visited next, but it then has b as a marked neighbour and is not
  // widened again, so the widening does not run on along the line.
  for (int b = s.b0 + 1; b <= s.b1; ++b) {
    if (map[b] <= 0) continue;
    const int j = m.Bkooj[b];
    const bool southFree = !marked(m, s, b - 1), northFree = !marked(m, s, b + 1);
    // On the first and last j line one of b - 1 and b + 1 belongs to another grid line, so
    // widening goes inward only.
    if (j == blk.jstart) {
      if (northFree) mark(b + 1);
    } else if (j == blk.jend) {
      if (southFree) mark(b - 1);
    } else if (southFree && northFree) {
      // Rule 0 widens to both sides. A rule below 2 takes the side with the lower Bwork5bc, the
      // less stable one, and b - 1 on a tie; a rule of 2 or more leaves the column single.
      const int rule = m.ctl.F289Value2;
      if (rule == 0) mark(b - 1), mark(b + 1);
      else if (rule < 2) mark(b + 1 <= s.b1 && m.Bwork5bc[b + 1] < m.Bwork5bc[b - 1] ? b + 1 : b - 1);
    }
  }
}

// The label of a marked column lowered to the smallest label of the marked
// columns it touches; true when it changed.
bool takeSmallest(Model& m, const SlideBlockRef& s, int b, std::initializer_list<int> touching) {
  int& label = m.SlideColumnMap[b];
  const int before = label;
  // Unmarked neighbours are skipped, so a label can't fall to 0. Labels only go down, which is why
  // repeated passes come to rest.
  for (int n : touching)
    if (marked(m, s, n)) label = std::min(label, m.SlideColumnMap[n]);
  return label != before;
}

// Spreads the smallest label through touching columns until a whole zone shares it: labels 5, 6, 7
// in a row become 5, 5, 5 in one pass. Outside the ThreeDWidth mode, columns without a marked
// neighbour are dropped at the end.
void labelZones(Model& m, const SlideBlockRef& s) {
  const Block& blk = m.grid.blocks[s.k];
  const bool threeD = m.ctl.F159Mode == ThreeDWidth;
  // The sweep runs upward in b, so a small label climbs many columns in one pass but moves down
  // towards lower numbers just one column per pass. A winding zone can therefore need many passes.
  const int passes = threeD ? 50 : 5000;
  for (int p = 0; p < passes; ++p) {
    bool changed = false;
    for (int b = s.b0 + 1; b <= s.b1; ++b) {
      if (m.SlideColumnMap[b] <= 0) continue;
      const int i = m.Bkooi[b], j = m.Bkooj[b];
      if (threeD) {
        changed |= takeSmallest(m, s, b, {b - 1, columnAtIJ(m, i - 1, j)});
        continue;
      }
      // At the edges in j the numbers b - 1 and b + 1 lie on another grid line, so 0 is passed to
      // stand for no neighbour.
      const int south = j > blk.jstart ? b - 1 : 0, north = j < blk.jend ? b + 1 : 0;
      changed |= takeSmallest(m, s, b, {south, north, columnAtIJ(m, i + 1, j), columnAtIJ(m, i - 1, j)});
    }
    if (!changed) break;  // further passes change nothing
  }
  if (threeD) return;
  // Clearing inside the loop is harmless to the outcome: a lone column has no marked neighbour
  // that could become lone through its removal.
  for (int b = s.b0 + 1; b <= s.b1; ++b) {
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    const bool alone = !marked(m, s, columnAtIJ(m, i, j - 1)) && !marked(m, s, columnAtIJ(m, i, j + 1)) &&
                       !marked(m, s, columnAtIJ(m, i - 1, j)) && !marked(m, s, columnAtIJ(m, i + 1, j));
    if (m.SlideColumnMap[b] > 0 && alone) m.SlideColumnMap[b] = 0;
  }
}

// BVal: each label once, in the order of first occurrence.
void listSlides(Model& m, const SlideBlockRef& s) {
  // Old entries must go first, because readers of BVal stop at the first 0.
  std::fill(m.BVal.data(), m.BVal.data() + std::min<size_t>(m.BVal.size(), SlideZonesMax), 0);
  std::vector<int>& slideOf = m.slides.labelSlide;
  // Indexed by label, which is a column number, hence the size of the column map. Labels 5, 5, 9,
  // 5 give BVal = 5, 9, 0 with labelSlide[5] = 0 and labelSlide[9] = 1.
  slideOf.assign(m.SlideColumnMap.size(), -1);
  int n = 0;
  for (int b = s.b0; b <= s.b1; ++b) {
    const int label = m.SlideColumnMap[b];
    if (label <= 0 || slideOf[label] >= 0) continue;
    if (n >= LastSlideEntry) tooManySlides(m);
    slideOf[label] = n;
    m.BVal[n++] = label;
  }
}

// Depth of the failure surface below the chord's middle, as a share of the slide length. In mode 3
// a SlideValue3 of 10 gives 0.3 and 1000 gives 0.9, cut to 0.5; values up to 1 give a logarithm of
// 0 and end at 0.01.
double depthRatio(const Model& m) {
  double a = 0.2;
  if (m.ctl.F325Mode == 2) a = m.ctl.F418Value;
  if (m.ctl.F325Mode == 3) a = 0.3 * std::log10(std::max(m.ctl.SlideValue3, 1.0));
  return std::clamp(a, 0.01, 0.5);
}

void slideGeometry(Model& m, const SlideBlockRef& s, int k, double a) {
  SlideTable& t = m.slides.table;
  int bT = 0, bB = 0, count = 0;
  double zT = -10000.0, zB = 10000.0;
  for (int b = s.b0 + 1; b <= s.b1; ++b) {
    if (m.SlideColumnMap[b] != m.BVal[k] || m.Bcellt[b] <= 0) continue;
    ++count;
    const double z = columnTopLevel(m, m.Bcellt[b]);
    // The strict comparisons let the first column win a tie, so a level slide finds the same
    // column as highest and lowest and keeps length 0.
    if (z > zT) zT = z, bT = b;
    if (z < zB) zB = z, bB = b;
  }
  t.SlideColumnCount[k] = count;
  t.SlideTargetLevel[k] = t.SlideLength[k] = t.SlideHeight[k] = 0.0;
  t.SlideMidColumn[k] = 0;
  if (bT == 0 || bB == 0 || bT == bB) return;
  const int cT = m.Bcellt[bT], cB = m.Bcellt[bB];
  t.SlideHeight[k] = zT - zB;
  if (m.ctl.F159Mode == ThreeDWidth) {
    t.SlideLength[k] = plan(m.Cxcenter[cT] - m.Cxcenter[cB], m.Cycenter[cT] - m.Cycenter[cB]);
  } else {
    // Spans count both end columns, and Cidist and Cjdist are half widths. With i from 4 to 10, j
    // from 2 to 4 and half widths of 5, the sides are 70 and 30, and the length is 30.
    const double di = std::abs(m.Bkooi[bT] - m.Bkooi[bB]) + 1.0, dj = std::abs(m.Bkooj[bT] - m.Bkooj[bB]) + 1.0;
    t.SlideLength[k] = std::min(di * 2.0 * m.Cidist[cB], dj * 2.0 * m.Cjdist[cB]);
  }
  const int mode = m.ctl.F325Mode;
  if (mode == 4 || mode == 6 || mode == 7) {
    // These modes replace the ratio passed in: it nears 0.5 for short slides and falls as they
    // grow. When length times SlideFactor equals cc it is 0.5 * 0.5^0.56, about 0.34.
    const double cc = 10.0 * m.ctl.SlideValue3 / CohesionDepthScale;
    a = 0.5 * std::pow(cc / (t.SlideLength[k] * m.ctl.SlideFactor + cc), 0.56);
  }
  t.SlideDepthRatio[k] = a;
  const double mid = 0.5 * (zT + zB);
  // With tops at 30 and 10, length 50 and ratio 0.2 the target is 20 - 10 = 10.
  t.SlideTargetLevel[k] = mid - t.SlideLength[k] * a;
  // The middle column is the one nearest in level, not in plan. Its top then caps the target, so
  // the failure surface can't lie above the ground there.
  const int bm = nearestSlideCell(m, k, mid);
  if (bm <= 0) {
    m.log.write("Error setting BCen[%d] for stime = %lf ", k, m.flow.stime);
    fatal(m.log, -4, "zTop = %lf, zBot = %lf, BVal[%d] = %d\n", zT, zB, k, m.BVal[k]);
  }
  t.SlideMidColumn[k] = bm;
  t.SlideTargetLevel[k] = std::min(t.SlideTargetLevel[k], columnTopLevel(m, m.Bcellt[bm]));
  slideLineCoefficients(m, k, bT, bB, zT, zB);
}

}  // namespace

void tooManySlides(Model& m) {
  fatal(m.log, -88, "Error: more than %d slides in the slide block, the slide table is full\n", LastSlideEntry);
}

SlideBlockRef slideBlockOf(const Model& m) {
  SlideBlockRef s;
  s.k = lastExtraBlock(m);
  if (s.k <= 0) return s;
  const Block& blk = m.grid.blocks[s.k];
  s.b0 = blk.bedstart, s.b1 = blk.bedend;
  // True when the block has more cells than columns. This is separate from the ThreeDWidth mode of
  // F159Mode, which selects how zones are formed.
  s.threeD = blk.cellend - blk.cellstart != blk.bedend - blk.bedstart;
  return s;
}

double columnTopLevel(const Model& m, int c) {
  const int t = columnTop(m.mesh, c);
  return m.Czcenter[t] + m.Ckdist[t];
}

// Callers may pass i - 1 or j + 1 at a table edge. The lookup is not limited to the slide block,
// so zone code still needs marked() on the result.
int columnAtIJ(const Model& m, int i, int j) {
  const bool inside = i >= 0 && j >= 0 && i < static_cast<int>(m.BcellIJ.rows()) && j < static_cast<int>(m.BcellIJ.cols());
  return inside ? m.BcellIJ(i, j) : 0;
}

void boundedGaussSeidel3(Model& m, double* v, int b1st, int blast, double vmax) {
  const MeshView& mv = m.mesh;
  const int* bed = m.Cbedcell.data();
  const int last = static_cast<int>(m.Bcellt.size()) - 1;
  // Column numbers beyond the table count as 0. North and south are taken as b + 1 and b - 1, east
  // and west through the mesh.
  const auto at = [&](int b) { return b >= 0 && b <= last ? v[b] : 0.0; };
  const auto update = [&](int b) {
    const int c = m.Bcellt[b];
    if (c <= 0) return;
    const double sum = m.Can[c] * at(b + 1) + m.Cas[c] * at(b - 1) + m.Cae[c] * v[bed[mv.nbr[MeshView::East][c]]] +
                       m.Caw[c] * v[bed[mv.nbr[MeshView::West][c]]] + m.Csource[c];
    v[b] = std::min(sum / m.Cap[c], vmax);
  };
  // The number of sweeps is fixed, with no convergence test. Values are updated in place, and
  // sweeping both ways carries changes along the columns in both directions.
  for (int n = 0; n < 3; ++n) {
    for (int b = b1st; b <= blast; ++b) update(b);
    for (int b = blast; b >= b1st; --b) update(b);
  }
}

void setSlideBoundaryCells(Model& m) {
  const SlideBlockRef s = slideBlockOf(m);
  if (s.k <= 0) return;
  markColumns(m, s);
  if (m.ctl.F159Mode == ThreeDWidth) closeSingleGaps(m, s);
  else if (m.ctl.F401Option < 3) widenSingleColumns(m, s);
  labelZones(m, s);
  // Comes after labelZones, which may still drop columns, and fixes each unmarked column at its
  // present failure level.
  for (int b = s.b0; b <= s.b1; ++b)
    if (m.SlideColumnMap[b] <= 0 && m.Bcellt[b] > 0) hold(m, m.Bcellt[b], m.Bthixolevel[b]);
  listSlides(m, s);
  const double a = depthRatio(m);
  for (int k = 0; k < LastSlideEntry && m.BVal[k] > 0; ++k) slideGeometry(m, s, k, a);
}

int nearestSlideCell(const Model& m, int k, double z) {
  const int blockNo = lastExtraBlock(m);
  if (blockNo <= 0) return 0;
  const Block& blk = m.grid.blocks[blockNo];
  int best = 0;
  double distance = 1e10;
  for (int b = blk.bedstart; b <= blk.bedend; ++b) {
    int c = m.Bcellt[b];
    // k must be a listed slide: a BVal entry of 0 would match the unmarked columns instead.
    if (m.SlideColumnMap[b] != m.BVal[k] || c <= 0) continue;
    while (m.Ccellt[c] > blk.cellstart) c = m.Ccellt[c];
    const double d = std::fabs(m.Czcenter[c] + m.Ckdist[c] - z);
    if (d < distance) distance = d, best = b;
  }
  return best;
}

// Stores a plane through both column tops, level across the chord, as z = SlideLineScale * (A x +
// B y + C). For a bottom at (0, 0, 10) and a top at (10, 0, 30), A = -200, B = 0 and C = -1000, so
// x = 5 gives z = 20.
void slideLineCoefficients(Model& m, int k, int bT, int bB, double zT, double zB) {
  if (bT == bB) return;
  SlideTable& t = m.slides.table;
  const int cT = m.Bcellt[bT], cB = m.Bcellt[bB];
  const double xB = m.Cxcenter[cB], yB = m.Cycenter[cB];
  const double dx = m.Cxcenter[cT] - xB, dy = m.Cycenter[cT] - yB, dz = zT - zB;
  const double l2 = dx * dx + dy * dy;
  t.SlideLineA[k] = -dx * dz;
  t.SlideLineB[k] = -dy * dz;
  t.SlideLineLength2[k] = l2;
  t.SlideLineScale[k] = -1.0 / (l2 + 1e-10);
  t.SlideLineC[k] = -(t.SlideLineA[k] * xB + t.SlideLineB[k] * yB + zB * l2);
}

namespace {

// The sums of one slide, area-weighted.
struct ZoneSums {
  // Starting the area at Tiny keeps the means finite for a slide without columns.
  double A = Tiny, h = 0.0, hw = 0.0, hd = 0.0;
  double Fx = 0.0, Fy = 0.0, Wx = 0.0, Wy = 0.0, R = 0.0, C = 0.0;
};

// Driving force of a column along one grid direction: the slope of the
// failure surface (and of the groundwater) between the two neighbours.
void driving(const Model& m, int c, int bp, int bn, int dp, int dn, double ah, double& F, double& W) {
  const int np = m.mesh.nbr[dp][c], nn = m.mesh.nbr[dn][c];
  // A column lacking either neighbour adds no driving force in this direction, though its
  // resistance still counts.
  if (np <= 0 || nn <= 0) return;
  const double d = plan(m.Cxcenter[np] - m.Cxcenter[nn], m.Cycenter[np] - m.Cycenter[nn]);
  F += DrySoilWeight * (m.Bthixolevel[bp] - m.Bthixolevel[bn]) * ah / d;
  if (m.ctl.GroundwaterMode > 0) W += WaterWeight * (m.Bgroundwater[bp] - m.Bgroundwater[bn]) * ah / d;
}

void addColumn(const Model& m, int i, int j, int b, bool threeD, ZoneSums& z) {
  const int c = m.Bcellt[b];
  const double a = m.Fareaz[m.Csurft[c]];
  const double zs = columnTopLevel(m, c);
  // Capping the failure level at the top keeps the thickness from going negative. With top 20,
  // failure level 15 and groundwater 17, h is 5, of which 2 is wet and 3 dry.
  const double zf = std::min(m.Bthixolevel[b], zs);
  const double h = zs - zf;
  const double zg = m.ctl.GroundwaterMode > 0 ? std::min(m.Bgroundwater[b], zs) : zf;
  const double hw = std::max(zg - zf, 0.0), hd = std::max(h - hw, 0.0);
  z.A += a, z.h += a * h, z.hw += a * hw, z.hd += a * hd;
  driving(m, c, columnAtIJ(m, i + 1, j), columnAtIJ(m, i - 1, j), MeshView::East, MeshView::West, a * h, z.Fx, z.Wx);
  driving(m, c, columnAtIJ(m, i, j + 1), columnAtIJ(m, i, j - 1), MeshView::North, MeshView::South, a * h, z.Fy, z.Wy);
  z.R += m.ctl.SlideFactor * WaterWeight * a * (WetSoilFactor * hw + DrySoilFactor * hd);
  // In a block with several cells per column, a failure level more than 0.01 above Bwork5d4 scales
  // the cohesion by F334Value2.
  const bool weakened = threeD && m.Bthixolevel[b] > m.Bwork5d4[b] + 0.01;
  z.C += a * m.ctl.SlideValue3 * (weakened ? m.ctl.F334Value2 : 1.0);
}

}  // namespace

double slideZoneSums(Model& m, int k) {
  const SlideBlockRef s = slideBlockOf(m);
  if (s.k <= 0) return 0.0;
  const Block& blk = m.grid.blocks[s.k];
  ZoneSums z;
  for (int i = blk.istart; i <= blk.iend; ++i)
    for (int j = blk.jstart; j <= blk.jend; ++j) {
      const int b = columnAtIJ(m, i, j);
      if (b > 0 && m.SlideColumnMap[b] == m.BVal[k] && m.Bcellt[b] > 0) addColumn(m, i, j, b, s.threeD, z);
    }
  SlideTable& t = m.slides.table;
  t.SlideCohesion[k] = z.C / z.A, t.SlideFriction[k] = z.R / z.A;
  t.SlideGravityX[k] = z.Fx / z.A, t.SlideGravityY[k] = z.Fy / z.A;
  t.SlideGroundwaterX[k] = z.Wx / z.A, t.SlideGroundwaterY[k] = z.Wy / z.A;
  t.SlideThickness[k] = z.h / z.A, t.SlideWetThickness[k] = z.hw / z.A, t.SlideDryThickness[k] = z.hd / z.A;
  // Forces add as vectors, so opposing slopes within a slide cancel. The factor uses totals, not
  // means: resistance 6e6 against components 3e6 and 4e6 gives 6e6 / 5e6 = 1.2. Tiny avoids a
  // division by zero when nothing drives the slide.
  const double fx = z.Fx + z.Wx, fy = z.Fy + z.Wy;
  const double sf = (z.C + z.R) / (std::sqrt(fx * fx + fy * fy) + Tiny);
  t.SlideValue[k] = sf;
  return sf;
}

}  // namespace nivra
