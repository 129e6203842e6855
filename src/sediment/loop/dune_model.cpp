// Dune survey along one longitudinal grid line (F 370: every DuneInterval
// steps, grid points i1..i2 of line j, crest window n). A point is a crest
// when its bed is not below any bed within n points on either side, and a
// trough when it is not above any; a flat stretch counts as troughs. A dune
// runs from a crest to the next; its height is the mean rise of its two
// crests above the last trough between them, all measured from the initial
// bed, and its length the distance from its crest to the point before the
// next crest. Crests are followed from one survey to the next to give
// their speed. The water over each point gives the mean velocity, eddy
// diffusion, Froude number and vertical exchange of every dune.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "sediment/loop/side_models.h"

namespace nivra {

namespace {

constexpr int MostSectionSteps = 5000;
constexpr int Crest = 1, Trough = -1;

struct Section {
  int i1, i2, j, window;
  int last() const { return i2 - i1; }  // points p = 0..last
};

Section sectionOf(const Model& m) {
  return {m.ctl.F370Value2, m.ctl.F370Value3, m.ctl.F370Value4, m.ctl.F370Value5};
}

// Means over the water column of a grid point.
struct PointFlow {
  double velocity = 0.0, gamma = 0.0, froude = 0.0, exchange = 0.0;
};

PointFlow pointFlow(const Model& m, int i, int j) {
  PointFlow f;
  double halfHeights = 0.0;
  int cells = 0;
  for (int c : cellsUp(m.mesh, static_cast<int>(m.Zgrid(i, j, 0)))) {
    ++cells;
    f.velocity += std::hypot(m.Cxvel[c], m.Cyvel[c]);
    f.gamma += m.Cgamma[c];
    halfHeights += m.Ckdist[c];
    f.exchange += std::abs(m.Fflux[m.Csurft[c]]) * 0.002 / m.Cvol[c];
  }
  // A point without water gives zeros.
  if (cells == 0) return f;
  f.velocity /= cells, f.gamma /= cells;
  f.froude = f.velocity / std::sqrt(TwiceGravity * halfHeights + Tiny);
  return f;
}

double bedRise(const Model& m, const Section& s, int p) {
  return m.Zgrid(s.i1 + p, s.j, 1) - m.BedIJ(0, s.i1 + p, s.j);
}
double xOf(const Model& m, const Section& s, int p) { return m.Xgrid(s.i1 + p, s.j); }

// Crest, trough or neither, against the beds within the window that lie
// on the section.
int markOf(const Model& m, const Section& s, int p) {
  if (s.window < 1) return Trough;
  const double z = m.Zgrid(s.i1 + p, s.j, 1);
  bool crest = true, trough = true;
  for (int q = std::max(p - s.window, 0); q <= std::min(p + s.window, s.last()); ++q) {
    if (q == p) continue;
    const double other = m.Zgrid(s.i1 + q, s.j, 1);
    crest = crest && z >= other;
    trough = trough && z <= other;
  }
  return trough ? Trough : crest ? Crest : 0;
}

struct Survey {
  int dunes = 0;
  double heightSum = 0.0, lengthSum = 0.0, depthSum = 0.0;
  std::string lines;  // "dunediff"
};

// The dune from crest p to the next crest, when there is one.
void duneFrom(const Model& m, const Section& s, const std::vector<PointFlow>& flow, int p, Survey& out) {
  const std::vector<int>& mark = m.side.DuneMark;
  PointFlow sum;
  double trough = 1e20;
  int points = 0;
  for (int q = p; q < s.last(); ++q) {
    sum.exchange += flow[q].exchange, sum.gamma += flow[q].gamma;
    sum.froude += flow[q].froude, sum.velocity += flow[q].velocity;
    ++points;
    if (mark[q] == Trough) trough = bedRise(m, s, q);
    if (mark[q + 1] != Crest) continue;
    const double height = (bedRise(m, s, p) + bedRise(m, s, q + 1)) * 0.5 - trough;
    const double length = xOf(m, s, q) - xOf(m, s, p);
    ++out.dunes;
    out.heightSum += height, out.lengthSum += length;
    appendf(out.lines, "%lf %lf %lf %lf %lf %lf %lf %d\n", sum.exchange / points, sum.gamma / points,
            sum.froude / points, sum.velocity / points, height, length, m.flow.stime, out.dunes);
    return;
  }
}

// Mean speed of the crests since the last survey (m/s), 0 when none moved:
// each old crest is matched with the first crest now ahead of it, unless
// another old crest comes first.
double crestSpeed(const Model& m, const Section& s, int dunes) {
  const std::vector<int>&now = m.side.DuneMark, &before = m.side.DuneMarkPrev;
  double shift = 0.0;
  bool moved = false;
  for (int p = 0; p <= s.last(); ++p) {
    if (before[p] != Crest) continue;
    for (int k = p + 1; k < s.last() && before[k] != Crest; ++k)
      if (now[k] == Crest) {
        shift += xOf(m, s, k) - xOf(m, s, p);
        moved = true;
        break;
      }
  }
  if (!moved) return 0.0;
  return shift / (dunes + 1e-20) / (m.ctl.F370Value1 * m.ctl.TimeStep);
}

void startSurvey(Model& m, const Section& s) {
  if (s.last() > MostSectionSteps)
    fatal(m.log, -1, "Error in F 370 data set. Recompile if the section has more than 5000 cells\n");
  if (s.i1 < 0 || s.i2 < s.i1 || s.i2 > m.ctl.MaxI || s.j < 0 || s.j > m.ctl.MaxJ)
    fatal(m.log, -1, "Error in F 370 data set: the section i=%d..%d, j=%d lies outside the grid\n", s.i1, s.i2, s.j);
  m.side.DuneMark.assign(s.last() + 1, 0);
  m.side.DuneMarkPrev.assign(s.last() + 1, 0);
  if (!writeRunFile(m.path("dune"), "w", "Time,     dh,       dz,       dx,      U\n"))
    fatal(m.log, -1, "Error in opening dune file\n\n");
  if (!writeRunFile(m.path("dunediff"), "w",
                    "dunediff,   gamma,   Froude,   velocity, duneheight, dunelength, stime, duneno\n"))
    fatal(m.log, -1, "Error in opening dunediff file\n\n");
}

}  // namespace

int duneModel(Model& m) {
  const Section s = sectionOf(m);
  if (m.side.DuneCallCount == 0) startSurvey(m, s);
  ++m.side.DuneCallCount;
  std::vector<PointFlow> flow(s.last() + 1);
  Survey survey;
  for (int p = 0; p <= s.last(); ++p) {
    const int i = s.i1 + p;
    flow[p] = pointFlow(m, i, s.j);
    survey.depthSum += m.Zgrid(i, s.j, m.ctl.MaxK) - m.Zgrid(i, s.j, 1);
    m.side.DuneMarkPrev[p] = m.side.DuneMark[p];
    m.side.DuneMark[p] = markOf(m, s, p);
  }
  for (int p = 0; p <= s.last(); ++p)
    if (m.side.DuneMark[p] == Crest) duneFrom(m, s, flow, p, survey);
  if (!writeRunFile(m.path("dunediff"), "a", survey.lines)) fatal(m.log, -1, "Error in opening dunediff file\n\n");
  const double speed = crestSpeed(m, s, survey.dunes);
  // A survey without dunes writes 0 for their mean height and length.
  const double perDune = survey.dunes > 0 ? 1.0 / survey.dunes : 0.0;
  const std::string line =
      cformat("%lf %lf %lf %lf %lf\n", m.flow.stime, survey.depthSum / (s.last() + 1), survey.heightSum * perDune,
              survey.lengthSum / (survey.dunes + 1e-20), speed);
  if (!writeRunFile(m.path("dune"), "a", line)) fatal(m.log, -1, "Error in opening dune file\n\n");
  return 0;
}

}  // namespace nivra
