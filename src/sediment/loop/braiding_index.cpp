// Braiding index and thalweg of a braided river. Every cross-section of
// the reach that holds block 1 (from the F 368 start, counted along the
// river as block 1's grid lines i count, through the joins of its blocks
// to the outflow) is walked across the river; runs of adjacent columns
// that are wet, that hold water, or whose bed shear exceeds each of four
// thresholds count as channels when they are at least n_min columns wide.
// The mean numbers of channels per section are the braiding indices. The
// thalweg joins the lowest wet bed of every section; its length over the
// straight length along the grid lines is its sinuosity.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/grid_steps.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "sediment/loop/side_models.h"

namespace nivra {

namespace {

constexpr int BraidPausePoint = 111;

// Runs of qualifying columns across one section; a run counts as a channel
// when it is at least the minimum width.
struct ChannelCounter {
  int run = 0, channels = 0;
  void column(bool qualifies, int minWidth) {
    if (qualifies) return void(++run);
    close(minWidth);
  }
  void close(int minWidth) {
    if (run > 0 && run >= minWidth) ++channels;
    run = 0;
  }
};

// Kinds of count: the four shear thresholds, wet columns, columns with water.
enum Kind { Shear1, Shear2, Shear3, Shear4, Wet, Depth, Kinds };

struct BraidTotals {
  std::array<int, Kinds> channels{};
  double thalwegLength = 0.0, straightLength = 0.0;
  int sections = 0;
};

double columnDepth(const Model& m, int i, int j) {
  const int top = m.ctl.MaxK;
  double d = 0.0;
  for (int ii : {i - 1, i})
    for (int jj : {j - 1, j}) d += m.Zgrid(ii, jj, top) - m.Zgrid(ii, jj, 1);
  return d;
}

double bedLevelOfCell(const Model& m, int c) { return m.Czcenter[c] - m.Ckdist[c]; }

// Plan position of the lowest bed across the thalweg cell: the vertex of
// the parabola through the centre heights of its south and north
// neighbours and its own; the cell centre when a neighbour is missing.
double thalwegY(const Model& m, int c) {
  const int s = m.Ccells[c], n = m.Ccelln[c];
  if (s <= 0 || n <= 0) return m.Cycenter[c];
  const double zs = m.Czcenter[s], zn = m.Czcenter[n], zc = m.Czcenter[c];
  return m.Cycenter[c] - (zn - zs) / (zn + 1e-10 + zs - 2.0 * zc) * m.Cjdist[c];
}

// One section: its channel counts added to the totals; returns its
// thalweg cell (0 when no column is wet). `columns` calls its argument
// with (i, j) of every column of the section, from bank to bank.
template <class Columns>
int walkSection(const Model& m, Columns&& columns, BraidTotals& t) {
  const int minWidth = m.ctl.F368Value6;
  const std::array<double, 4> thresholds{m.ctl.F368Value2, m.ctl.F368Value3, m.ctl.F368Value4, m.ctl.F368Value5};
  std::array<ChannelCounter, Kinds> counters{};
  int thalweg = 0;
  double lowest = 1e20;
  columns([&](int i, int j) {
    const int bottom = static_cast<int>(m.Zgrid(i, j, 0));
    const int c = m.mesh.isCell(bottom) ? bottom : 0;
    const double tau = c > 0 ? bedShear(m.Ckinen[c]) : 0.0;
    counters[Depth].column(columnDepth(m, i, j) > 0.0, minWidth);
    for (int k = Shear1; k <= Shear4; ++k) counters[k].column(tau > thresholds[k], minWidth);
    counters[Wet].column(c > 0, minWidth);
    if (c > 0 && bedLevelOfCell(m, c) < lowest) lowest = bedLevelOfCell(m, c), thalweg = c;
  });
  for (int k = 0; k < Kinds; ++k) {
    counters[k].close(minWidth);
    t.channels[k] += counters[k].channels;
  }
  ++t.sections;
  return thalweg;
}

// The thalweg from the previous section's thalweg cell to this one's: its
// length and the straight length along the grid lines, and its point.
void extendThalweg(const Model& m, int previous, int c, BraidTotals& t, std::string& points) {
  if (c > 0 && previous > 0) {
    t.thalwegLength += std::hypot(m.Cxcenter[c] - m.Cxcenter[previous], m.Cycenter[c] - m.Cycenter[previous]);
    t.straightLength += m.Cidist[previous] + m.Cidist[c];
  }
  if (c > 0) appendf(points, "%lf %lf %lf\n", m.Cxcenter[c], thalwegY(m, c), bedLevelOfCell(m, c));
}

// Pause point 111: the braiding has died away. In a run without a window
// the point only leaves a line in "boogie".
void braidingPause(Model& m) {
  m.flags.PauseFlag.store(BraidPausePoint);
  pausePoint(m, BraidPausePoint, "PauseFlag = 111, BI problem");
  if (m.flags.NoWindow.load() != 0) {
    int held = BraidPausePoint;
    m.flags.PauseFlag.compare_exchange_strong(held, PauseGo);
  }
}

}  // namespace

int braidingIndex(Model& m) {
  CLocaleScope cLocale;
  const Block& blk = m.grid.blocks[1];
  const bool thalwegFile = m.ctl.F378Option > 0;
  std::string points = cformat("\n\nTime %lf sec.\n", m.flow.stime);
  BraidTotals t;
  int previous = 0;
  const auto walk = [&](auto&& columns) {
    const int c = walkSection(m, columns, t);
    extendThalweg(m, previous, c, t, points);
    previous = c;
  };
  // Grid lines asked for before block 1's first (no columns of the river
  // lie there) are walked along block 1's lines j.
  const int from = std::max(m.ctl.F368Value1, 0);
  for (int i = from; i < blk.istart; ++i)
    walk([&](auto&& column) {
      for (int j = blk.jstart; j <= blk.jend; ++j) column(i, j);
    });
  // The reach's sections from the one F 368 names, counted along the river
  // from its first section as block 1's grid lines count from its first.
  int skip = from - blk.istart;
  if (blk.iend >= blk.istart)
    forEachSectionOfReach(m, 1, blk.istart, blk.jstart, [&](GridCell first) {
      if (skip-- > 0) return;
      walk([&](auto&& column) {
        forEachCellOfSection(m, first.block, first.i, first.j, [&](GridCell g) { column(g.i, g.j); });
      });
    });
  // No section: every index is written as 0.
  const double perSection = t.sections > 0 ? 1.0 / t.sections : 0.0;
  const auto index = [&](Kind k) { return t.channels[k] * perSection; };
  const std::string line = cformat("%lf %lf %lf %lf %lf %lf %lf %lf\n", m.flow.stime, index(Shear2), index(Shear3),
                                   index(Shear4), index(Shear1), index(Wet), index(Depth),
                                   t.thalwegLength / (t.straightLength + 1e-20));
  if (!writeRunFile(m.path("braided"), "a", line)) fatal(m.log, -1, "Error in opening braided file\n\n");
  if (thalwegFile && !writeRunFile(m.path("thalweg"), "a", points)) fatal(m.log, -1, "Error in opening thalweg file\n\n");
  if (m.flow.Iter > 10 && t.sections > 0 && index(Shear1) < 0.1) braidingPause(m);
  return 0;
}

}  // namespace nivra
