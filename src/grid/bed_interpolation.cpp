// Bed levels of the structured grid from the geodata points: for every grid
// point of a bed-following block, the nearest geodata point in each of the
// four plan quadrants around it, weighted by distance.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>

#include "grid/bed.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "runcontrol/geodata_records.h"

namespace nivra {

namespace {

constexpr double NoDistance = 1e10;  // distance of an empty quadrant
constexpr double NoLevel = -1e10;    // bed level of a point too far from any geodata point

// Log lines of one thread, written to "boogie.bed" whole: a fixed buffer
// (no allocation in the loops) flushed under a lock after each grid line or
// when it fills up, so lines of different threads never interleave. The
// lines are formatted in the C locale on the team thread itself, which a
// locale scope of the thread that opened the region does not reach.
class LineBuffer {
 public:
  explicit LineBuffer(FILE* f) : f_(f) {}
  ~LineBuffer() { flush(); }
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    CLocaleScope cLocale;
    for (int attempt = 0; attempt < 2; ++attempt) {
      va_list ap;
      va_start(ap, format);
      const int n = std::vsnprintf(buf_ + len_, sizeof buf_ - len_, format, ap);
      va_end(ap);
      if (n < 0) return;
      if (static_cast<size_t>(n) < sizeof buf_ - len_) {
        len_ += static_cast<size_t>(n);
        return;
      }
      if (len_ == 0) {  // longer than the whole buffer: keep what fits
        len_ = sizeof buf_ - 1;
        return;
      }
      flush();
    }
  }
  void flush() {
    if (len_ == 0) return;
#pragma omp critical(nivra_bed_log)
    std::fwrite(buf_, 1, len_, f_);
    len_ = 0;
  }

 private:
  FILE* f_;
  char buf_[8192];
  size_t len_ = 0;
};

// The nearest geodata point of each quadrant: 0 north-east (x >= xp, y >= yp),
// 1 north-west, 2 south-west, 3 south-east; point -1 = empty.
struct Quadrants {
  double d[4] = {NoDistance, NoDistance, NoDistance, NoDistance};
  double d2[4] = {NoDistance * NoDistance, NoDistance * NoDistance, NoDistance * NoDistance,
                  NoDistance * NoDistance};
  int k[4] = {-1, -1, -1, -1};
  bool filled(int q) const { return k[q] >= 0; }
};

// Full scan of the geodata points. A point replaces the kept one only when
// strictly nearer, so the first of equally near points stays. The squared
// distance screens the candidates; the distance itself decides, as the
// square root of a nearer square can still round to the same distance.
template <bool Window>
void nearestPerQuadrant(const double* X, const double* Y, int n, double xp, double yp, double W,
                        Quadrants& q) {
  for (int k = 0; k < n; ++k) {
    const double dx = X[k] - xp;
    const double dy = Y[k] - yp;
    const int yl = dy < 0.0;
    const int xl = dx < 0.0;
    if constexpr (Window) {
      if (std::fabs(dx) >= W || std::fabs(dy) >= W) continue;
      if (yl && dx == 0.0) continue;  // the south-east quadrant lies strictly east
    }
    const int quad = (yl << 1) | (xl ^ yl);
    const double d2 = dx * dx + dy * dy;
    if (d2 < q.d2[quad]) {
      const double d = std::sqrt(d2);
      if (d < q.d[quad]) {
        q.d[quad] = d;
        q.d2[quad] = d2;
        q.k[quad] = k;
      }
    }
  }
}

struct Settings {
  const double* X;
  const double* Y;
  const double* Z;
  int n;
  bool window;
  double W;
  bool debug;        // run letter D
  double exactDist;  // F 47 value 1
  int variant;       // F 129
};

// Bed level of grid point (i, j); false when the point falls back on an
// approximate level (geodata points in too few quadrants around it, or with
// F 129 2 none near enough), true when the points around it give it one.
bool interpolatePoint(Model& m, const Settings& s, int i, int j, LineBuffer& out) {
  const double xp = m.Xgrid(i, j), yp = m.Ygrid(i, j);
  Quadrants q;
  if (s.window) {
    nearestPerQuadrant<true>(s.X, s.Y, s.n, xp, yp, s.W, q);
  } else {
    nearestPerQuadrant<false>(s.X, s.Y, s.n, xp, yp, s.W, q);
  }
  double& bed = m.Zgrid(i, j, 1);
  double zq[4], dq[4];
  for (int k = 0; k < 4; ++k) {
    zq[k] = q.filled(k) ? s.Z[q.k[k]] : 0.0;
    dq[k] = q.d[k];
  }

  bool exact = false;
  if (s.debug) {
    for (int k = 3; k >= 0; --k) {  // south-east first, north-east last
      if (q.filled(k) && dq[k] < s.exactDist) {
        bed = zq[k];
        out.add("Using exact value for %d %d: %lf\n", i, j, bed);
        exact = true;
        break;
      }
    }
    if (!exact) {
      out.add("Interpolation point (%6d,%6d) from %6d %6d %6d %6d\n", i, j, q.k[0], q.k[1], q.k[2], q.k[3]);
    }
  }

  if (s.variant == 2) {
    double dmin = 1e6;
    for (int k = 0; k < 4; ++k) {
      if (q.filled(k)) dmin = std::min(dmin, dq[k]);
    }
    const double h = std::sqrt(m.m_armap(std::max(i, 2), std::max(j, 2)));
    if (dmin > 2.0 * h) {
      bed = NoLevel;
      return false;
    }
  }
  if (exact) return true;

  const bool all = q.filled(0) && q.filled(1) && q.filled(2) && q.filled(3);
  const bool around = all || (q.filled(0) && q.filled(2)) || (q.filled(1) && q.filled(3));
  const double d1 = dq[0], d2 = dq[1], d3 = dq[2], d4 = dq[3];
  const double z1 = zq[0], z2 = zq[1], z3 = zq[2], z4 = zq[3];
  if (all && s.variant == 1) {
    const double a = d3 / (d1 + d3);
    const double b = d4 / (d2 + d4);
    const double t = (d1 + d3) / (d1 + d2 + d3 + d4);
    bed = (1.0 - t) * (a * z1 + (1.0 - a) * z3) + t * (b * z2 + (1.0 - b) * z4);
  } else if (all) {
    double sw = 0.0, swz = 0.0;
    for (int k = 0; k < 4; ++k) {
      const double w = 1.0 / (dq[k] + Tiny);
      sw += w;
      swz += w * zq[k];
    }
    bed = swz / sw;
  } else if (q.filled(0) && q.filled(2)) {
    bed = (d3 * z1 + d1 * z3) / (d1 + d3);
  } else if (q.filled(1) && q.filled(3)) {
    bed = (d4 * z2 + d2 * z4) / (d2 + d4);
  } else {
    int filled = 0;
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
      if (q.filled(k)) {
        ++filled;
        sum += zq[k];
      }
    }
    if (filled > 0) {
      bed = sum / filled;
      out.add("\nWarning, using approximate value for i,j=%d %d\n"
              "Warning, scewed value for i,j=%d %d\n", i, j, i, j);
    } else {
      out.add("\nWarning, have not interpolated i,j=%d %d\n"
              "Warning, scewed value for i,j=%d %d\n", i, j, i, j);
    }
  }

  if (s.debug) {
    double w[4];
    for (int k = 0; k < 4; ++k) w[k] = q.filled(k) ? 1.0 / (dq[k] + Tiny) : 0.0;
    out.add("Details point (%d,%d) z-value: %lf "
            "d: %lf %lf %lf %lf, w: %lf %lf %lf %lf, zg: %lf %lf %lf %lf\n",
            i, j, bed, dq[0], dq[1], dq[2], dq[3], w[0], w[1], w[2], w[3], zq[0], zq[1], zq[2], zq[3]);
  }
  return around;
}

// The grid points of an interpolation and those that fell back on an
// approximate level, the first of them by i, then j.
struct Fallbacks {
  long long points = 0, fellBack = 0;
  long long first = -1;  // i * FirstKey + j
  static constexpr long long FirstKey = 1LL << 31;
};

// The points that fell back: "boogie.bed" names each; stderr is told their
// count, and a grid none of whose points lies among the geodata points (a
// file of another coordinate system, shifted, another reach) stops the run.
void tellFallbacks(Model& m, const Fallbacks& f) {
  if (f.fellBack == 0) return;
  const long long i = f.first / Fallbacks::FirstKey, j = f.first % Fallbacks::FirstKey;
  const std::string file = geodataFileName(m);
  const std::string points = file.empty() ? std::string("the geodata points") : "the points of " + file;
  if (f.fellBack == f.points)
    fatal(m.log, 1,
          "Error: no grid point takes its bed level from %s: each of the %lld grid points has them on too few sides "
          "and would take an approximate value, the first i,j=%lld %lld (boogie.bed); do they lie in the grid's "
          "coordinate system?\n",
          points.c_str(), f.points, i, j);
  m.log.warning(cformat("Warning: %lld of %lld grid points have %s on too few sides and take an approximate bed "
                        "level, the first i,j=%lld %lld (boogie.bed)\n",
                        f.fellBack, f.points, points.c_str(), i, j));
}

// True when the grid points of block b (and the tables the interpolation
// reads for them) lie inside the structured arrays.
bool blockInsideArrays(const Model& m, const Block& b, bool needArea) {
  const long long i0 = b.istart - 1LL, i1 = b.iend, j0 = b.jstart - 1LL, j1 = b.jend;
  if (i0 < 0 || j0 < 0 || i1 < i0 || j1 < j0) return false;
  auto fits = [&](size_t rows, size_t cols) {
    return static_cast<long long>(rows) > i1 && static_cast<long long>(cols) > j1;
  };
  if (!fits(m.Xgrid.rows(), m.Xgrid.cols()) || !fits(m.Ygrid.rows(), m.Ygrid.cols())) return false;
  if (!fits(m.Zgrid.extent(0), m.Zgrid.extent(1)) || m.Zgrid.extent(2) < 2) return false;
  // The plan cell size is read at (max(i, 2), max(j, 2)).
  if (needArea && !(static_cast<long long>(m.m_armap.rows()) > std::max(i1, 2LL) &&
                    static_cast<long long>(m.m_armap.cols()) > std::max(j1, 2LL))) {
    return false;
  }
  return true;
}

// F 129 = 2: grid points of block 1 without a level take one from the
// nearest valued points on their i line, weighted by index distance.
void fillGapsOfBlock1(Model& m) {
  if (m.grid.NoBlocks < 1) return;
  const Block& b = m.grid.blocks[1];
  if (!blockInsideArrays(m, b, false)) return;
  const int ilo = b.istart - 1, ihi = b.iend;
  for (int i = ilo; i <= ihi; ++i) {
    for (int j = b.jstart - 1; j <= b.jend; ++j) {
      if (!(m.Zgrid(i, j, 1) < -1e9)) continue;
      double zl = -1e9, zh = -1e9;
      int il = i, ih = i;
      for (int k = i - 1; k >= ilo; --k) {
        if (m.Zgrid(k, j, 1) > -1e9) {
          zl = m.Zgrid(k, j, 1);
          il = k;
          break;
        }
      }
      for (int k = i + 1; k <= ihi; ++k) {
        if (m.Zgrid(k, j, 1) > -1e9) {
          zh = m.Zgrid(k, j, 1);
          ih = k;
          break;
        }
      }
      double z;
      if (zl < -1e8) {
        z = zh;
      } else if (zh < -1e8) {
        z = zl;
      } else {
        const double wh = 1.0 / (ih - i), wl = 1.0 / (i - il);
        const double t = wh / (wl + wh);
        z = (1.0 - t) * zl + t * zh;
      }
      m.Zgrid(i, j, 1) = z;
    }
  }
}

}  // namespace

int bedinter(Model& m) {
  GeodataState& g = m.geo;
  if (g.NoGeodataPoints == 0) readGeodata(m);
  // Without a point no level is interpolated (each grid point keeps its
  // own and the bed log says so): nothing is computed.
  if (g.NoGeodataPoints <= 0) m.log.text(std::string(NoGeodataMessage) + "the bed levels are not interpolated\n");
  FILE* log = openRunFile(m.path(BedLogName), "a");
  if (!log) return 0;

  Settings s;
  s.n = g.NoGeodataPoints;
  if (s.n > g.capacity()) s.n = static_cast<int>(g.capacity());
  if (s.n < 0) s.n = 0;
  s.X = g.GeodataX.data();
  s.Y = g.GeodataY.data();
  s.Z = g.GeodataZ.data();
  s.W = m.ctl.F47Value2;
  s.window = !(m.ctl.F47Value2 > 10000.0);
  s.debug = m.ctl.RunLetter == 'D';
  s.exactDist = m.ctl.F47Value1;
  s.variant = m.ctl.F129Option;

  std::exception_ptr failure;
  Fallbacks fallbacks;
  for (int bn : ordinaryBlocks(m.grid)) {
    const Block& b = m.grid.blocks[bn];
    if (b.kstart != 1) continue;
    if (!blockInsideArrays(m, b, s.variant == 2)) {
      std::fprintf(log, "Block %d lies outside the structured grid: its bed is not interpolated\n", bn);
      continue;
    }
    char text[64];
    std::snprintf(text, sizeof text, " Interpolating block %d ", bn);
    m.WarningText.set(text);
    const int i0 = b.istart - 1, i1 = b.iend, j0 = b.jstart - 1, j1 = b.jend;
    std::fflush(log);
    long long fellBack = 0, first = std::numeric_limits<long long>::max();
#pragma omp parallel reduction(+ : fellBack) reduction(min : first)
    {
      LineBuffer out(log);
#pragma omp for schedule(static)
      for (int i = i0; i <= i1; ++i) {
        try {
          for (int j = j0; j <= j1; ++j)
            if (!interpolatePoint(m, s, i, j, out)) {
              ++fellBack;
              first = std::min(first, i * Fallbacks::FirstKey + j);
            }
          out.flush();
        } catch (...) {
#pragma omp critical(nivra_bed_failure)
          if (!failure) failure = std::current_exception();
        }
      }
    }
    if (failure) {
      std::fclose(log);
      std::rethrow_exception(failure);
    }
    if (s.n > 0) m.flags.noteStepComputed(Computed::BedLevels);
    fallbacks.points += (i1 - i0 + 1LL) * (j1 - j0 + 1LL);
    fallbacks.fellBack += fellBack;
    if (fellBack > 0 && (fallbacks.first < 0 || first < fallbacks.first)) fallbacks.first = first;
  }

  if (s.variant == 2) fillGapsOfBlock1(m);
  m.WarningText.set("Finished bed interpolation");
  std::fclose(log);
  if (s.n > 0) tellFallbacks(m, fallbacks);
  return 0;
}

}  // namespace nivra
