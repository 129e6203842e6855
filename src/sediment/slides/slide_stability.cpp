// Stability of the soil of the slide block. A stability potential over the
// columns, driven by the slope of the surface (and of the groundwater)
// against friction and cohesion, finds where the slope fails; the failing
// columns are grouped into slides; for each slide a failure surface is found
// by a Laplace-type equation whose source sets its depth, and the slides
// whose safety factor shows them stable are dropped.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

// Diagonal coefficient that fixes a column. With the source at level times 1e20, neighbour terms
// vanish beside it and source / coefficient gives the level back.
constexpr double HoldCoefficient = 1e20;
// Set below HoldCoefficient so that a test on Cap recognises a held column without comparing for
// equality.
constexpr double HoldLimit = 1e19;
constexpr double CohesionDepthScale = 17903.25;
constexpr double StablePotential = -1e-8;     // above it a column is stable
constexpr int PotentialSweeps = 201;
constexpr int MaxOuterIterations = 201;
constexpr int SweepsPerIteration = 30;
// The last entry of BVal is kept at 0 as the end of the list, so at most SlideZonesMax - 1 slides
// are handled.
constexpr int LastSlideEntry = SlideZonesMax - 1;
constexpr int SlideKeepsPlace = 3;            // F 236 value 1: a stable slide keeps its place, forces 0

int bottomOf(const Model& m, int b) { return m.Bcellt[b]; }

// Thickness of the column above its bottom cell.
double thicknessAbove(const Model& m, int c) {
  // Starts at the cell above c, so the bottom cell itself is not counted. Ckdist is half a cell
  // height, hence the factor 2.
  double d = 0.0;
  for (int t : cellsUp(m.mesh, m.Ccellt[c])) d += 2.0 * m.Ckdist[t];
  return d;
}

// Unlike thicknessAbove, the sum starts at c itself; the result is compared with MinDepth.
double waterColumn(const Model& m, int c) {
  double d = 0.0;
  for (int t : cellsUp(m.mesh, c)) d += 2.0 * m.Ckdist[t];
  return d;
}

// Visits columns b0 to b1 in rising order as fn(b, c), with b the bed column and c its bottom
// cell. Columns without a bottom cell are skipped, so fn may index cell arrays with c.
template <class Fn>
void forEachColumn(const Model& m, const SlideBlockRef& s, Fn&& fn) {
  for (int b = s.b0; b <= s.b1; ++b)
    if (const int c = bottomOf(m, b); c > 0) fn(b, c);
}

// Fixes the solution of column c at level. Whatever sets Cap or Csource for the same column
// afterwards releases it again.
void hold(Model& m, int c, double level) {
  m.Cap[c] = HoldCoefficient;
  m.Csource[c] = level * HoldCoefficient;
}

// The four lateral coefficients: w for each neighbour that exists.
void lateral(Model& m, int c, double we, double wn) {
  const MeshView& v = m.mesh;
  m.Cae[c] = v.nbr[MeshView::East][c] > 0 ? we : 0.0;
  m.Caw[c] = v.nbr[MeshView::West][c] > 0 ? we : 0.0;
  m.Can[c] = v.nbr[MeshView::North][c] > 0 ? wn : 0.0;
  m.Cas[c] = v.nbr[MeshView::South][c] > 0 ? wn : 0.0;
  // No exchange with the cells above and below: the equations are solved in plan, one unknown per
  // column.
  m.Cat[c] = m.Cab[c] = 0.0;
}

// Mode 0 uses Young's modulus in both directions, mode 1 the shear modulus east-west and Young's
// modulus north-south. In other modes all lateral coefficients are 0, and the lower bound of 1 on
// Cap keeps the division by it defined.
void stiffness(Model& m, const SlideBlockRef& s) {
  const int mode = m.ctl.F410Value3;
  const double Ej = mode == 0 || mode == 1 ? m.ctl.YoungsModulus : 0.0;
  const double Ei = mode == 1 ? m.ctl.ShearModulus : Ej;
  forEachColumn(m, s, [&](int, int c) {
    lateral(m, c, 2.0 * Ei * m.Cjdist[c], 2.0 * Ej * m.Cidist[c]);
    m.Cap[c] = std::max(m.Cae[c] + m.Caw[c] + m.Can[c] + m.Cas[c], 1.0);
  });
}

// In a block one cell wide every column lacks neighbours across the width, so only the ends of the
// long direction count as border; otherwise the whole block would be border.
bool borderColumn(const Model& m, const Block& blk, int c) {
  const MeshView& v = m.mesh;
  const bool s = v.nbr[MeshView::South][c] <= 0, n = v.nbr[MeshView::North][c] <= 0;
  const bool e = v.nbr[MeshView::East][c] <= 0, w = v.nbr[MeshView::West][c] <= 0;
  if (blk.istart == blk.iend) return s || n;
  if (blk.jstart == blk.jend) return e || w;
  return s || n || e || w;
}

// Only the first call sets the levels to the column tops and the potential to 0. Later calls start
// from the failure surface and potential the previous one left.
void startValues(Model& m, const SlideBlockRef& s) {
  const bool first = m.slides.SlideStabilityStarted == 0;
  const bool solid = !m.Bsolidfraction.null() && m.Bsolidfraction.rows() > 1;
  const Block& blk = m.grid.blocks[s.k];
  forEachColumn(m, s, [&](int b, int c) {
    if (first) {
      m.Bthixolevel[b] = m.Bwork5d4[b] = columnTopLevel(m, c);
      m.Bwork5bc[b] = 0.0;
      if (solid) m.Bsolidfraction(1, b) = 0.5;
    }
    m.Cf[c] = m.Bthixolevel[b];
    if (!m.Cdebug.null()) m.Cdebug[c] = m.Bthixolevel[b];
    // Holds the border at potential 0, which is above StablePotential, so border columns count as
    // stable. It has to follow stiffness, which writes Cap for every column.
    if (m.ctl.F408Option == 1 && borderColumn(m, blk, c)) m.Cap[c] = HoldCoefficient, m.Csource[c] = 0.0;
  });
}

// Surface slope times DrySoilWeight from the four cell corners. The sums span both cell sides, so
// length is twice the cell size: a 10 m square cell falling 1 m gives 2 / 20 = 0.1. The caller
// reuses length as the distance between the two neighbours' centres.
double cornerSlope(const Model& m, int i, int j, bool alongI, double& length) {
  const auto X = [&](int a, int b) { return m.Xgrid(a, b); };
  const auto Y = [&](int a, int b) { return m.Ygrid(a, b); };
  const auto Z = [&](int a, int b) { return m.Zgrid(a, b, m.ctl.MaxK); };
  const double si = alongI ? 1.0 : -1.0;  // i differences, or j differences
  const double lx = X(i, j) - X(i - 1, j - 1) + si * (X(i, j - 1) - X(i - 1, j));
  const double ly = Y(i, j) - Y(i - 1, j - 1) + si * (Y(i, j - 1) - Y(i - 1, j));
  length = std::sqrt(lx * lx + ly * ly);
  return DrySoilWeight * (Z(i, j) - Z(i - 1, j - 1) + si * (Z(i, j - 1) - Z(i - 1, j))) / length;
}

// Row 7 of BedIJ (the local safety factor) exists only in the slide and
// groundwater configurations; the letter N of F 248 runs without it.
void setLocalSafety(Model& m, int i, int j, double value) {
  if (m.BedIJ.extent(0) > 7) m.BedIJ(7, i, j) = value;
}

void drivingStress(Model& m, const SlideBlockRef& s, bool threeDAfterFirst) {
  const ControlVars& k = m.ctl;
  forEachColumn(m, s, [&](int b, int c) {
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    if (m.Cap[c] >= HoldLimit) {
      setLocalSafety(m, i, j, 0.0);
      // A held column keeps the source that belongs to its fixed value; overwriting it here would
      // change that value.
      return;
    }
    double Li = 0.0, Lj = 0.0;
    double gx = cornerSlope(m, i, j, true, Li), gy = cornerSlope(m, i, j, false, Lj);
    if (k.GroundwaterMode > 0) {
      const auto gw = [&](int a, int bb) { const int n = columnAtIJ(m, a, bb); return n > 0 ? m.Bgroundwater[n] : 0.0; };
      const MeshView& v = m.mesh;
      // The groundwater slope is a central difference over two cells, so it is added only where
      // both neighbours exist.
      if (v.nbr[MeshView::East][c] > 0 && v.nbr[MeshView::West][c] > 0) gx += WaterWeight * (gw(i + 1, j) - gw(i - 1, j)) / Li;
      if (v.nbr[MeshView::North][c] > 0 && v.nbr[MeshView::South][c] > 0) gy += WaterWeight * (gw(i, j + 1) - gw(i, j - 1)) / Lj;
    }
    const double G = std::sqrt(gx * gx + gy * gy) + Tiny;
    const double top = columnTopLevel(m, c);
    // The second term is a floor that keeps cohesion finite in thin columns: with f = 1 the
    // cohesion term cannot exceed CohesionDepthScale / 8, about 2238. The third is the depth down
    // to the lowest failure level recorded so far.
    const double D = std::max({thicknessAbove(m, c), 8.0 * k.SlideValue3 / CohesionDepthScale, top - m.Bwork5d4[b]});
    // After the first call in a 3D block, cohesion is scaled where the present failure surface
    // lies more than 0.01 above the lowest level recorded for the column.
    const double f = threeDAfterFirst && m.Bthixolevel[b] > m.Bwork5d4[b] + 0.01 ? k.F334Value2 : 1.0;
    const double cohesion = k.SlideValue3 * f / (D + Tiny);
    // Resistance minus driving stress: negative where the slope is too steep, which pulls the
    // potential below 0. The local safety factor is the same balance as a ratio, so resistance 6
    // against G = 4 gives source 2 and factor 1.5.
    m.Csource[c] = k.SlideFactor * DrySoilWeight - G + cohesion;
    setLocalSafety(m, i, j, (k.SlideFactor * DrySoilWeight + cohesion) / G);
  });
}

// Rewrites the equation of every column. Outside the slides the level is held; inside, each column
// becomes the mean of its existing neighbours plus a source, so a missing neighbour adds no pull.
// An inner column has Cap 1, one with three neighbours 0.75.
void failureSurfaceEquation(Model& m, const SlideBlockRef& s) {
  forEachColumn(m, s, [&](int b, int c) {
    if (m.SlideColumnMap[b] < 1) {
      hold(m, c, m.Bthixolevel[b]);
    } else {
      lateral(m, c, 0.25, 0.25);
      m.Cap[c] = m.Cae[c] + m.Caw[c] + m.Can[c] + m.Cas[c];
      m.Csource[c] = 0.0;
    }
    m.Cf[c] = m.Bthixolevel[b];
  });
}

// BVal is a list of slide labels that ends at the first entry not above 0.
int slideCount(const Model& m) {
  int n = 0;
  while (n < LastSlideEntry && m.BVal[n] > 0) ++n;
  return n;
}

// Every column of slide k as fn(b, c).
template <class Fn>
void forEachSlideColumn(const Model& m, const SlideBlockRef& s, int k, Fn&& fn) {
  // Columns are matched by the label in BVal[k], not by k: with BVal[0] = 3, slide 0 consists of
  // the columns mapped to 3.
  forEachColumn(m, s, [&](int b, int c) {
    if (m.SlideColumnMap[b] == m.BVal[k]) fn(b, c);
  });
}

void startSources(Model& m, const SlideBlockRef& s, int n) {
  SlideTable& t = m.slides.table;
  const double p = m.ctl.F159Mode == 0 ? 1.4 : 0.77;
  for (int k = 0; k < n; ++k) {
    // Larger than a usual safety factor, so that the first one computed counts as a fall in
    // correctBySafetyFactor.
    t.SlideValue[k] = 1000.0;
    t.SlideSourceFactor[k] = 1.2;
    // A negative source bends the surface downwards, and more columns get a smaller one each.
    // Length 100 with 25 columns gives about -0.055 with p = 1.4 and -0.42 with p = 0.77.
    const double q = -0.05 * t.SlideLength[k] / std::pow(t.SlideColumnCount[k] + Tiny, p);
    forEachSlideColumn(m, s, k, [&](int, int c) { m.Csource[c] = q; });
  }
}

// Gauss-Seidel in place, forward and then backward so that changes spread both ways. Columns
// outside the slides are skipped and act as the fixed rim.
void sweepFailureSurface(Model& m, const SlideBlockRef& s) {
  const MeshView& v = m.mesh;
  const auto update = [&](int b) {
    const int c = bottomOf(m, b);
    if (c <= 0 || m.SlideColumnMap[b] <= 0) return;
    const auto f = [&](int d) { return m.Cf[v.nbr[d][c]]; };
    const double sum = m.Cae[c] * f(MeshView::East) + m.Caw[c] * f(MeshView::West) + m.Can[c] * f(MeshView::North) +
                       m.Cas[c] * f(MeshView::South) + m.Csource[c];
    // The surface may not rise above the top face of the bottom cell.
    m.Cf[c] = std::min(sum / m.Cap[c], m.Czcenter[c] + m.Ckdist[c]);
  };
  for (int n = 0; n < SweepsPerIteration; ++n) {
    for (int b = s.b0; b <= s.b1; ++b) update(b);
    for (int b = s.b1; b >= s.b0; --b) update(b);
  }
}

double midLevel(const Model& m, int k) {
  const int b = m.slides.table.SlideMidColumn[k];
  const int c = b > 0 ? m.Bcellt[b] : 0;
  return c > 0 ? m.Cf[c] : 0.0;
}

// What one correction pass reports: av is the mean size of the error, which ends the iteration,
// and max the largest.
struct Correction {
  double av = 0.0, max = 0.0, sf1 = 10.0;
};

// F 325 = 7: the failure surface deepened or raised to its depth ratio.
Correction correctToDepthRatio(Model& m, const SlideBlockRef& s, int n) {
  SlideTable& t = m.slides.table;
  Correction r;
  forEachColumn(m, s, [&](int b, int) {
    const int label = m.SlideColumnMap[b];
    if (label > 0 && (static_cast<size_t>(label) >= m.slides.labelSlide.size() || m.slides.labelSlide[label] < 0))
      tooManySlides(m);
  });
  for (int k = 0; k < n; ++k) {
    double deepest = 0.0;
    forEachSlideColumn(m, s, k, [&](int, int c) {
      // Level of the slide's chord plane at the column centre; the depth of the failure surface is
      // measured down from it.
      const double chord = (t.SlideLineA[k] * m.Cxcenter[c] + t.SlideLineB[k] * m.Cycenter[c] + t.SlideLineC[k]) * t.SlideLineScale[k];
      deepest = std::max(deepest, chord - m.Cf[c]);
    });
    t.SlideMaxDepth[k] = deepest;
    const double d = deepest - t.SlideLength[k] * t.SlideDepthRatio[k];
    const double per = d / t.SlideColumnCount[k];
    // A surface too deep gets weaker sources, but never positive ones, which would push it up.
    // Length 100, ratio 0.1 and deepest 12 give d = 2, so with 20 columns each source rises by
    // 0.1.
    forEachSlideColumn(m, s, k, [&](int, int c) { m.Csource[c] = std::min(m.Csource[c] + per, 0.0); });
    r.av += std::fabs(d), r.max = std::max(r.max, std::fabs(d));
  }
  if (n > 0) r.av /= n;
  return r;
}

// F 325 = 6: the middle column moved to its target level.
Correction correctToTarget(Model& m, const SlideBlockRef& s, int n) {
  SlideTable& t = m.slides.table;
  Correction r;
  for (int k = 0; k < n; ++k) {
    // Positive when the middle column lies too low; the difference is spread evenly over the
    // slide's columns.
    const double d = t.SlideTargetLevel[k] - midLevel(m, k);
    const double per = d / t.SlideColumnCount[k];
    forEachSlideColumn(m, s, k, [&](int, int c) { m.Csource[c] += per; });
    r.av += std::fabs(d), r.max = std::max(r.max, std::fabs(d));
  }
  if (n > 0) r.av /= n;
  return r;
}

// F 325 = 5: the sources scaled while the safety factor falls.
Correction correctBySafetyFactor(Model& m, const SlideBlockRef& s, int n) {
  SlideTable& t = m.slides.table;
  Correction r;
  for (int k = 0; k < n; ++k) {
    const double before = t.SlideValue[k];
    r.sf1 = before;
    const double sf = slideZoneSums(m, k);
    r.max = std::max(r.max, std::fabs(before - sf));
    double f = t.SlideSourceFactor[k];
    if (sf > before) f = f > 1.0 ? 1.02 / f : 0.98 / f;
    if (before - sf > 1e-8 && sf > 1e-8) forEachSlideColumn(m, s, k, [&](int, int c) { m.Csource[c] *= f; });
    t.SlideValue[k] = sf;
    t.SlideSourceFactor[k] = f;
  }
  return r;
}

// F 325 = 1..4: the sources scaled towards the target level of the middle column.
Correction correctByScale(Model& m, const SlideBlockRef& s, int n) {
  SlideTable& t = m.slides.table;
  Correction r;
  int used = 0;
  for (int k = 0; k < n; ++k) {
    if (t.SlideLength[k] <= 1e-7) continue;
    // With target 4, middle level 6 and length 20, q is -0.05 and the negative sources grow by 5
    // percent, lowering the surface. The clamp keeps the factor between 0.5 and 1.5, so a source
    // never changes sign.
    const double q = std::clamp(0.5 * (t.SlideTargetLevel[k] - midLevel(m, k)) / (t.SlideLength[k] + 1e-15), -0.5, 0.5);
    forEachSlideColumn(m, s, k, [&](int, int c) { m.Csource[c] *= 1.0 - q; });
    r.av += std::fabs(q), r.max = std::max(r.max, std::fabs(q));
    ++used;
  }
  if (used > 0) r.av /= used;
  return r;
}

Correction iterateFailureSurface(Model& m, const SlideBlockRef& s, int n) {
  Correction r;
  for (int it = 0; it < MaxOuterIterations; ++it) {
    sweepFailureSurface(m, s);
    switch (m.ctl.F325Mode) {
      case 0: return Correction{};
      case 7: r = correctToDepthRatio(m, s, n); break;
      case 6: r = correctToTarget(m, s, n); break;
      case 5: r = correctBySafetyFactor(m, s, n); break;
      default: r = m.ctl.F325Mode > 0 ? correctByScale(m, s, n) : Correction{}; break;
    }
    // The sources have been corrected once more by now, but the surface is not swept again: Cf
    // stays the one the error was measured on.
    if (r.av < 0.01) break;
  }
  return r;
}

double nonErodibleMean(const Model& m, int i, int j) {
  return 0.25 * (m.BedIJ(3, i, j) + m.BedIJ(3, i - 1, j) + m.BedIJ(3, i, j - 1) + m.BedIJ(3, i - 1, j - 1));
}

void keepFailureSurface(Model& m, const SlideBlockRef& s, const Correction& r) {
  if (m.BVal[0] <= 0) return;
  // Looser than the 0.01 that ends the iteration, so a nearly converged surface is still used.
  // Beyond it the levels of the previous call stay.
  if (std::fabs(r.av) >= 0.1) {
    const SlideTable& t = m.slides.table;
    if (m.ctl.RunLetter == 'D')
      m.log.write("Sand slide not converged, BVal = %d, diff = %lf, diffav = %lf, diffmax = %lf\n", m.BVal[0],
                  (t.SlideTargetLevel[0] - midLevel(m, 0)) / (t.SlideHeight[0] + Tiny), r.av, r.max);
    return;
  }
  forEachColumn(m, s, [&](int b, int c) {
    double& L = m.Bthixolevel[b];
    L = std::min(L, m.Cf[c]);
    // Records the lowest level before the non-erodible floor is applied. With L = 5, Cf = 3 and a
    // floor of 4, Bwork5d4 becomes at most 3 while L ends at 4.
    m.Bwork5d4[b] = std::min(m.Bwork5d4[b], L);
    L = std::max(m.Cf[c], nonErodibleMean(m, m.Bkooi[b], m.Bkooj[b]));
  });
}

void pauseAtEnd(Model& m) {
  if (m.BVal[0] > 1) pausePoint(m, 49, "End computeSlideLocation");
  if (m.flags.PauseFlag == PauseOneOuterLoop && m.ctl.TransientSediment == 0) m.flags.PauseFlag = 4;
}

bool arraysPresent(const Model& m) {
  return !m.Bthixolevel.null() && !m.Bwork5d4.null() && !m.Bwork5bc.null() && !m.SlideColumnMap.null() &&
         !m.BVal.null() && !m.BedIJ.null();
}

}  // namespace

void dropStableSlides(Model& m, const SlideBlockRef& s, bool threeDAfterFirst) {
  SlideTable& t = m.slides.table;
  m.BVal[LastSlideEntry] = 0;
  const double limit = threeDAfterFirst ? m.ctl.F334Factor : 1.0;
  // Runs backwards because dropping slide k moves later entries down; those have already been
  // judged, so none is skipped.
  for (int k = LastSlideEntry - 1; k >= 0; --k) {
    if (m.BVal[k] <= 0) continue;
    const double sf = slideZoneSums(m, k);
    if (m.ctl.RunLetter == 'S') {
      m.log.write("Slide no. %d, sf = %lf, Cohesion, Friction, Gravity, Groundw = %lf %lf %lf %lf %lf %lf", k, sf,
                  t.SlideCohesion[k], t.SlideFriction[k], t.SlideGravityX[k], t.SlideGravityY[k], t.SlideGroundwaterX[k],
                  t.SlideGroundwaterY[k]);
      m.log.write(" Heights: %lf %lf %lf\n", t.SlideThickness[k], t.SlideWetThickness[k], t.SlideDryThickness[k]);
    }
    if (sf <= limit && t.SlideLength[k] >= 1e-4) continue;
    forEachSlideColumn(m, s, k, [&](int b, int c) {
      // Puts the failure surface back at the column top, which undoes the slide for these columns.
      m.Bthixolevel[b] = columnTopLevel(m, c);
      m.SlideColumnMap[b] = 0;
    });
    if (m.ctl.SlideMode == SlideKeepsPlace) {
      t.SlideGravityX[k] = t.SlideGravityY[k] = t.SlideGroundwaterX[k] = t.SlideGroundwaterY[k] = 0.0;
      continue;
    }
    // Closes the gap so that slideCount does not stop early: labels 1, 2, 3, 0 without the second
    // become 1, 3, 0.
    for (int q = k; q < LastSlideEntry; ++q) m.BVal[q] = m.BVal[q + 1];
  }
}

int computeSlideLocation(Model& m) {
  const SlideBlockRef s = slideBlockOf(m);
  if (s.k <= 0) return 0;
  if (!arraysPresent(m))
    fatal(m.log, 1, "computeSlideLocation: the slide arrays are missing (F 236 or F 248 value 1 is 0)\n");
  // Read before SlideStabilityStarted is set further down, so the first call uses the plain
  // cohesion and a limit of 1.
  const bool threeDAfterFirst = m.slides.SlideStabilityStarted == 1 && s.threeD;
  // Makes sure Cf and Cf_old point at storage while this runs and restores the former pointers on
  // every return.
  SolutionAliases aliases(m);
  // The order matters: stiffness fills Cap, startValues may then hold border columns, and
  // drivingStress leaves held columns alone.
  stiffness(m, s);
  startValues(m, s);
  drivingStress(m, s, threeDAfterFirst);
  m.Csource[0] = 0.0;
  for (int n = 0; n < PotentialSweeps; ++n) boundedGaussSeidel3(m, m.Bwork5bc.data(), s.b0, s.b1, 0.0);
  const double minDepth = m.ctl.MinDepth;
  forEachColumn(m, s, [&](int b, int c) {
    // Stable columns and those with too little depth are held. failureSurfaceEquation later
    // rewrites Cap and Csource everywhere, so these holds matter only to setSlideBoundaryCells in
    // between.
    if (m.Bwork5bc[b] > StablePotential || waterColumn(m, c) < minDepth) hold(m, c, m.Bthixolevel[b]);
  });
  setSlideBoundaryCells(m);
  failureSurfaceEquation(m, s);
  const int n = slideCount(m);
  startSources(m, s, n);
  const Correction r = iterateFailureSurface(m, s, n);
  m.slides.SlideStabilityStarted = 1;
  keepFailureSurface(m, s, r);
  m.flags.noteStepComputed(Computed::Stresses);
  if (m.ctl.RunLetter == 'D')
    m.log.write("Sand slide data, noslides = %d, diffmax = %lf, diffav = %lf, sf1 = %lf\n", n, r.max, r.av, r.sf1);
  // Comes after keepFailureSurface, so that the levels reset for dropped slides are not
  // overwritten by the computed surface.
  if (m.ctl.F325Mode > 0) dropStableSlides(m, s, threeDAfterFirst);
  m.sed.SlideValue = m.slides.table.SlideValue[0];
  pauseAtEnd(m);
  return 0;
}

}  // namespace nivra
