// A seeded sample of combinations of the sediment options, each computed
// on the generated reach with a dredged trench across it (its flanks fall
// 1 m or 1.5 m over 10 m, steeper than the angle of repose of the slides,
// and the slides of the deeper one lower the last column's inner corners
// so far that the outflow corners are deepened), and the bed weighed
// against the water, per size:
//   - the solids of each size in the layer stacks, changed since the start,
//     against what the water left of it (inflow - outflow - suspension);
//   - the bulk volume of the grid's bed levels against the bulk volume of
//     the layer stacks (the bed the grid shows is the bed the layers hold);
//   - where the bed has one packing, the grid's bed at that packing against
//     what the water left of all sizes.
// A combination fails beyond 0.1 % of its throughput (inflow + outflow);
// the worst one is printed. A combination with an option that reshapes the
// bed (the slides, F 144, the bank stability) is computed again without
// it, and the bed weighed against that one: where the bed lies deep, what
// the columns' stacks took less what they gave must stay within a few per
// cent of all they gave and took there and of what the option moved
// (where the bed runs out, it is shown), and under the two-layer bed
// (F 37 1 and 2) no column may be left with an empty top layer over sand
// (the water takes from that layer alone, so such a column never erodes
// again). The reach has columns of one size, or stretched
// ones of different sizes, where a volume over the wrong column's area
// shows. A combination the program refuses at its start
// (a non-zero exit before its first time step, the reason in "boogie") is
// listed with the reason and weighs nothing; one that stops later, in its
// first step too, fails.
// Every option is a row of one table (support/sediment_options.h, walked
// by the joined-blocks and the window tests too): the sample cycles through seeded
// shuffles of each row's values, so every value of every row is reached in
// several combinations once the sample holds twice the longest row.
// NIVRA_SWEEP_SEED and NIVRA_SWEEP_COUNT set the sample (e.g. 5000 runs
// outside CI); NIVRA_SWEEP_ONLY=n computes combination [n] of it alone,
// to look again at one the sample printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bed_weighing.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "support/sediment_options.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using namespace test;

constexpr unsigned DefaultSeed = 20261216;
constexpr int DefaultCount = 80;     // six times and more the longest row
constexpr double Share = 0.001;      // of the throughput
constexpr double RoundingKg = 1.0;   // the log's printed figures and the 6 decimals of koomin
constexpr double DeepBed = 0.5;      // sediment over the non-erodible level (m)
constexpr double ThinBed = 0.01;     // a bed that runs out
constexpr int Steps = 50;
constexpr double Few = 0.1;          // of what the bed gave and took without the reshaping option

// ---- the options ----

// The options' table (support/sediment_options.h): a row per option.
using Row = OptionRow;
using Value = OptionValue;
const std::vector<SedimentOption>& options() { return sedimentOptions(); }

// A combination: the index of the value of every row.
using Combination = std::vector<int>;

std::string describe(const Combination& k) {
  std::string text;
  for (int r = 0; r < RowCount; ++r) text += std::string(r ? ", " : "") + options()[r].values[k[r]].label;
  return text;
}

// Combination n of the sample takes of every row the n-th value of a run of
// seeded shuffles of the row's values.
std::vector<Combination> sample(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::vector<Combination> all(count, Combination(RowCount));
  for (int r = 0; r < RowCount; ++r) {
    std::vector<int> order;
    for (int n = 0; n < count; ++n) {
      if (order.empty()) {
        for (int v = 0; v < static_cast<int>(options()[r].values.size()); ++v) order.push_back(v);
        std::shuffle(order.begin(), order.end(), random);
      }
      all[n][r] = order.back();
      order.pop_back();
    }
  }
  return all;
}

constexpr unsigned long NoCombination = ~0ul;

unsigned long fromEnvironment(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

// ---- one combination ----

Sand sandOf(const Combination& k) { return k[Sizes] == 0 ? Sand::One : k[Sizes] == 1 ? Sand::Two : Sand::Three; }
bool fixedGrid(const Combination& k) { return k[GridPath] == 2 || k[GridPath] == 3; }
bool flowGiven(const Combination& k) { return k[GridPath] == 3; }
// F 236 value 1 of the combination's slides, 0 without.
int slideMode(const Combination& k) {
  int mode = 0;
  return std::sscanf(options()[Slides].values[k[Slides]].dataSets, "F 236 %d", &mode) == 1 ? mode : 0;
}

// The letters that make the grid: generated, written and read back with
// its groups and "koomin". F 236 2 and 3 slide in a block under the bed
// that the generator appends to the grid it makes, so such a run generates
// its grid again once the groups are read.
std::string gridLetters(const Combination& k) { return slideMode(k) >= 2 ? "YHUY" : "YHU"; }

bool stretched(const Combination& k) { return k[Shape] == 1; }
// The rows whose options reshape the bed.
constexpr Row Reshaping[] = {Slides, BedAdjust, Bank};
bool reshapes(const Combination& k) {
  return std::any_of(std::begin(Reshaping), std::end(Reshaping), [&](Row r) { return k[r] != 0; });
}
// The same combination without the options that reshape the bed.
Combination withoutReshaping(Combination k) {
  for (Row r : Reshaping) k[r] = 0;
  return k;
}

// The depth of the trench across the reach at grid points i = TrenchI (m).
double trenchDepth(const Combination& k) { return k[Trench] == 0 ? 1.0 : 1.5; }

// The packing of the bed at the start: F 26, or with F 264 -1 the packing
// of the grading (the stack keeps a packing per layer with F 37 3 only).
double startPacking(const Combination& k) { return k[Packing] == 1 && k[Mode] == 2 ? gradedPacking(sandOf(k)) : 0.5; }

// The packing is the same everywhere while one size is all the bed has,
// or the stack keeps none of its own.
bool onePacking(const Combination& k) { return k[Sizes] == 0 || !(k[Packing] == 1 && k[Mode] == 2); }

std::string sedimentControl(const Combination& k, const std::string& letters) {
  std::ostringstream c;
  c << "T sediment sweep\nF 1 E\nF 2 " << letters << "\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 " << Steps
    << " 5\nF 33 20 100\nF 10 R\n"
    << sandDataSets(sandOf(k), k[Inflow] == 0);
  for (int r = 0; r < RowCount; ++r)
    if (r != Sizes) c << options()[r].values[k[r]].dataSets;
  return c.str();
}

// The steady flow of the reach, written as "result" for a run that is
// given its flow.
void giveFlow(ReachRun& r, const Combination& k) {
  ReachRun flow;
  flow.dir.write("koosurf", r.dir.read("koosurf"));
  if (slideMode(k) >= 2) flow.dir.write("koomin", r.dir.read("koomin"));  // the slide block stands on it
  std::string control = "T steady flow\nF 2 " + gridLetters(k) + "WM\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 3000 5\n" +
                        sandDataSets(sandOf(k), false) + options()[Profile].values[k[Profile]].dataSets;
  if (slideMode(k) >= 2) control += options()[Slides].values[k[Slides]].dataSets;  // the same grid
  runCase(flow, control);
  ASSERT_EQ(flow.code, 0) << flow.log.substr(flow.log.size() > 2000 ? flow.log.size() - 2000 : 0);
  r.dir.write("result", flow.dir.read("result"));
}

// What a combination left: the worst of its checks, in shares of the
// throughput, and what it weighed.
struct Outcome {
  bool refused = false;
  std::string reason;   // of a refusal, or of a run that failed
  double worst = 0.0;   // share of the throughput
  std::string figures;  // every check's figures
  double gave = 0.0, took = 0.0;  // solids the columns' stacks lost and gained, summed over the columns (kg)
  std::vector<double> columns;    // each column's gain of solids (kg), column by column
  int emptyTops = 0;              // two-layer columns with an empty top layer over sand
};

void weigh(Outcome& o, const char* what, double bed, double water, double throughput) {
  const double share = (std::fabs(bed - water) - RoundingKg) / std::max(throughput, 1.0);
  o.worst = std::max(o.worst, share);
  char line[200];
  std::snprintf(line, sizeof line, "  %-28s bed %12.2f kg  water %12.2f kg  of %10.1f kg: %+.4f %%\n", what, bed,
                water, throughput, 100.0 * (bed - water) / std::max(throughput, 1.0));
  o.figures += line;
}

std::string logTail(const std::string& log) { return log.substr(log.size() > 1500 ? log.size() - 1500 : 0); }

// What the columns' stacks gave and took since the start (a stack of the
// reach starts `depth` thick at the packing p0), and the columns of the
// two-layer bed whose top layer, all the water can take from, is empty
// while sand lies under it.
void weighColumns(Outcome& o, const Model& m, double depth, double p0) {
  const bool ownPacking = m.ctl.TransientSediment == 3 && !m.Bsolidfraction.null();
  const bool twoLayers = m.ctl.TransientSediment != 3 && m.ctl.NoLayers == 2;
  const Block& blk = m.grid.blocks[1];
  for (int b = blk.bedstart; b <= blk.bedend; ++b) {
    double solids = 0.0;
    for (int l = 0; l <= m.Bnolayers[b]; ++l)
      solids += m.BSedDistrib(l, 0, b) * (ownPacking ? m.Bsolidfraction(l, b) : m.ctl.F26Value);
    const double change = m.Barea[b] * (solids - depth * p0) * SolidKg;
    (change < 0.0 ? o.gave : o.took) += std::fabs(change);
    o.columns.push_back(change);
    if (twoLayers && !(m.BSedDistrib(1, 0, b) > 0.0) && m.BSedDistrib(0, 0, b) > 1e-9) ++o.emptyTops;
  }
  char line[200];
  std::snprintf(line, sizeof line, "  the columns gave %.2f kg and took %.2f kg; %d with an empty top layer over sand\n",
                o.gave, o.took, o.emptyTops);
  o.figures += line;
}

// The bed-change record of every grid point ("bedres.t", last column) is
// its level less its start level, whatever moved it, on every driver that
// moves the grid (the regridding driver, F 255 4, puts the grid on the
// layer stacks at its first time step without booking it, so its record
// counts from there; tests/cases/bed_change_record_test.cpp holds that).
bool recordKept(const Combination& k) { return !fixedGrid(k) && k[GridPath] != 5; }
void expectRecordedLevels(Outcome& o, const Model& m, double trench) {
  double worst = 0.0;
  for (int i = 1; i <= Reach::PointsI; ++i)
    for (int j = 1; j <= Reach::PointsJ; ++j)
      worst = std::max(worst, std::fabs(m.BedIJ(1, i, j) - (m.Zgrid(i, j, 1) - startBed(i, trench))));
  char line[120];
  std::snprintf(line, sizeof line, "  the bed-change record and the levels: %.3g m apart at most\n", worst);
  o.figures += line;
  EXPECT_LE(worst, 1e-9) << o.figures;
}

// What the reshaping options moved (kg): half the sum over the columns of
// how far each column's gain lies from the same column's without them
// (what they took from one column another gained), with the water's
// answer to the bed they reshaped.
double movedBy(const Outcome& o, const Outcome& plain) {
  if (o.columns.size() != plain.columns.size()) return 0.0;
  double moved = 0.0;
  for (size_t b = 0; b < o.columns.size(); ++b) moved += std::fabs(o.columns[b] - plain.columns[b]);
  return 0.5 * moved;
}

// The bed of a combination with a reshaping option against the same
// combination without it: what the stacks took less what they gave (the
// bed's exchange with the water; what the option moves between columns
// cancels) within Few of all they gave and took there and of what the
// options moved. The water answers the reshaped bed: a slide that fills
// the trench with its flanks' sand lays that sand where the water takes
// less of it, so the exchange changes with what the option moved.
void weighAgainst(Outcome& o, const Outcome& plain, bool within) {
  const double moved = movedBy(o, plain);
  const double scale = std::max(plain.gave + plain.took + moved, 1.0);
  const double change = ((o.took - o.gave) - (plain.took - plain.gave)) / scale;
  char line[300];
  std::snprintf(line, sizeof line,
                "  without the reshaping options: gave %.2f kg, took %.2f kg; they moved %.2f kg; the net with them "
                "%+.2f %% of all that\n",
                plain.gave, plain.took, moved, 100.0 * change);
  o.figures += line;
  if (within) {
    EXPECT_LE(std::fabs(change), Few) << o.figures;
  }
}

Outcome run(const Combination& k) {
  Outcome o;
  ReachRun r;
  const double trench = trenchDepth(k);
  const std::string koosurf = trenchKoosurf(trench, stretched(k));
  const double depth = k[BedDepth] == 0 ? DeepBed : ThinBed;
  r.dir.write("koosurf", koosurf);
  r.dir.write("koomin", koominUnderTheBed(koosurf, depth));
  if (flowGiven(k)) giveFlow(r, k);
  runCase(r, sedimentControl(k, gridLetters(k) + (flowGiven(k) ? "RS" : "S")));
  const int sizes = sizesOf(sandOf(k));
  // A refusal stops the run before its first time step; a run whose flow
  // broke down in its first step computed no table either, but it failed.
  const bool computed = r.log.find(TableHead) != std::string::npos || r.log.find("\nIter: ") != std::string::npos;
  const std::string stop = r.m->log.lastFatal().message;  // a stop's reason, fatal or not
  if (r.code != 0 || !stop.empty()) {
    o.refused = !computed;
    o.reason = stop.empty() ? logTail(r.log) : stop;
    if (!o.refused) o.worst = 1.0;
    return o;
  }
  const Model& m = *r.m;
  const double p0 = startPacking(k), columns = reachArea(stretched(k));
  double in = 0, out = 0, water = 0;
  for (int s = 1; s <= sizes; ++s) {
    const SizeBalance b = lastBalance(r.log, s);
    if (!b.found) {
      o.reason = "no continuity table of size " + std::to_string(s) + "\n" + logTail(r.log);
      o.worst = 1.0;
      return o;
    }
    const double layers = (layerSolids(m, s, false, columns) - columns * depth * startShare(sandOf(k), s) * p0) * SolidKg;
    weigh(o, ("size " + std::to_string(s) + ": layers").c_str(), layers, b.in - b.out - b.susp, b.in + b.out);
    in += b.in, out += b.out, water += b.in - b.out - b.susp;
  }
  const double grid = bedVolume(m, !fixedGrid(k), trench, stretched(k));
  const double stack = layerSolids(m, 0, true, columns) - columns * depth;
  weigh(o, "grid against layers (bulk)", grid * p0 * SolidKg, stack * p0 * SolidKg, in + out);
  if (onePacking(k)) weigh(o, "grid at the packing", grid * p0 * SolidKg, water, in + out);
  weighColumns(o, m, depth, p0);
  EXPECT_EQ(o.emptyTops, 0) << o.figures;
  if (recordKept(k)) expectRecordedLevels(o, m, trench);
  return o;
}

// How a combination with a reshaping option is weighed against the same
// without it: not at all, its figures shown, or held within Few.
enum class Against { None, Shown, Within };

// A combination weighed, and with a reshaping option against the same
// without it.
Outcome runAndCompare(const Combination& k, Against against) {
  Outcome o = run(k);
  if (against == Against::None || o.refused || o.worst >= 1.0 || !reshapes(k)) return o;
  const Combination plainK = withoutReshaping(k);
  SCOPED_TRACE("without the reshaping options: " + describe(plainK));
  const Outcome plain = run(plainK);
  if (!plain.refused && plain.worst < 1.0) weighAgainst(o, plain, against == Against::Within);
  return o;
}

// How a combination of the sample is weighed against the same without its
// reshaping options: held Within where the bed lies deep over the
// non-erodible level, so that the water takes what its flow carries; only
// shown where the bed runs out. There the water takes what lies within its
// reach, and the options move sand into and out of that reach (a slide
// fills the trench, where the water lays the sand, with sand of the
// flanks, where it would have taken it): the exchange may change by as
// much as all they moved, which bounds nothing.
Against againstFor(const Combination& k) { return k[BedDepth] == 0 ? Against::Within : Against::Shown; }

// ---- the sweep ----

TEST(SedimentSweep, TheBedHoldsWhatTheWaterLeftInEveryCombination) {
  const unsigned seed = static_cast<unsigned>(fromEnvironment("NIVRA_SWEEP_SEED", DefaultSeed));
  const int count = static_cast<int>(fromEnvironment("NIVRA_SWEEP_COUNT", DefaultCount));
  const unsigned long only = fromEnvironment("NIVRA_SWEEP_ONLY", NoCombination);
  ASSERT_EQ(options().size(), static_cast<size_t>(RowCount)) << "a row of the table without its name in Row";
  const std::vector<Combination> all = sample(seed, count);
  std::printf("sediment sweep: seed %u, %d combinations\n", seed, count);

  // Every value of every row in several combinations.
  for (int r = 0; r < RowCount; ++r)
    for (int v = 0; v < static_cast<int>(options()[r].values.size()); ++v) {
      const auto reached = std::count_if(all.begin(), all.end(), [&](const Combination& k) { return k[r] == v; });
      if (count >= DefaultCount) {
        EXPECT_GE(reached, 2) << options()[r].values[v].label;
      }
    }

  double worst = -1.0;
  int worstAt = -1, refused = 0;
  for (int n = 0; n < count; ++n) {
    if (only != NoCombination && static_cast<unsigned long>(n) != only) continue;
    const Combination& k = all[n];
    SCOPED_TRACE(describe(k));
    const Outcome o = runAndCompare(k, againstFor(k));
    if (o.refused) {
      ++refused;
      EXPECT_FALSE(o.reason.empty()) << "refused without a reason";
      std::printf("[%d] refused at its start: %s\n%s\n", n, describe(k).c_str(), o.reason.c_str());
      continue;
    }
    std::printf("[%d] %s: %.4f %%\n%s", n, describe(k).c_str(), 100.0 * o.worst, o.figures.c_str());
    EXPECT_LE(o.worst, Share) << o.figures << o.reason;
    if (o.worst > worst) worst = o.worst, worstAt = n;
  }
  std::printf("sediment sweep: seed %u, %d combinations, %d refused at their start\n", seed, count, refused);
  if (worstAt >= 0)
    std::printf("worst: %.4f %% of the throughput, [%d] %s\n", 100.0 * worst, worstAt, describe(all[worstAt]).c_str());
}

// Values of some rows by their labels.
using Labels = std::vector<std::pair<Row, std::string>>;

// The combination of the values whose labels are given, the first value of
// every other row.
Combination named(const Labels& labels) {
  Combination k(RowCount, 0);
  for (const auto& named : labels) {
    const std::string& label = named.second;
    const std::vector<Value>& values = options()[named.first].values;
    const auto at = std::find_if(values.begin(), values.end(), [&](const Value& v) { return label == v.label; });
    EXPECT_NE(at, values.end()) << label;
    if (at != values.end()) k[named.first] = static_cast<int>(at - values.begin());
  }
  return k;
}

// The combination of `labels` starts and keeps the bed (and, `against`
// Within, gives and takes within Few of the same without its reshaping
// options).
void expectKept(const Labels& labels, Against against = Against::None) {
  const Combination k = named(labels);
  SCOPED_TRACE(describe(k));
  const Outcome o = runAndCompare(k, against);
  EXPECT_FALSE(o.refused) << o.reason;
  EXPECT_LE(o.worst, Share) << o.figures << o.reason;
}

// The deep trench under the point slides, always: the slides lower the
// inner corners of the outflow columns until F 222 1 deepens their outer
// corners, and the bed must keep what those give.
TEST(SedimentSweep, TheDeepTrenchUnderThePointSlidesKeepsTheBed) {
  for (const char* slide : {"F 56 5", "F 270 1", "F 270 5"})
    expectKept({{Slides, slide}, {Trench, "trench 1.5 m"}, {BlockEdge, "F 222 1"}});
}

// The velocities at the bed turned along its slope (F 78 1, one size) under
// the point slides, with the open sides of the inflow and outflow columns put
// back on the initial bed (F 222 2), in clear water: the steep cross slopes
// this leaves turn the flow most, and the concentrations must keep what the
// turned fluxes carry between the cells.
TEST(SedimentSweep, TheTurnedFlowAtTheOpenSidesPutBackKeepsTheWater) {
  const std::vector<Labels> rows = {
      {{Mode, "F 37 3"}, {Removal, "F 412 2"}, {MixingDepth, "F 106 0.02"}, {Slides, "F 56 5"}},
      {{Mode, "F 37 2"}, {Layers, "F 134 3"}, {Removal, "F 412 2"}, {GridPath, "F 255 1 (grid moves)"},
       {Slides, "F 270 5"}, {BedDepth, "bed 1 cm, runs out"}},
  };
  for (Labels labels : rows) {
    labels.insert(labels.end(), {{SlopeTransfer, "F 78 1"}, {Inflow, "clear inflow"}, {BlockEdge, "F 222 2"}});
    expectKept(labels);
  }
}

// The bed-change options that moved the grid's bed away from the stacks
// before (the share of the throughput each lost or made, measured on the
// old rules), always weighed: corner weights that changed the column's
// volume (F 205, F 396), one distribution round (F 242 1) booking what the
// corners with room would still take, columns whose four corners stand on
// the non-erodible level beside their own sand, the plane tilt keeping the
// mean level at the grid's edges, the simple driver's corners on the non-erodible
// level under the slides (F 255 3), the rebuilt grid's edge lines (F 255 4)
// and the slide block taking its surface for the bed between regenerations
// (F 236 2 with F 99 3).
TEST(SedimentSweep, TheBedChangeDriversAndTheirOptionsKeepTheBed) {
  const std::vector<Labels> rows = {
      {{Corners, "F 205 5"}},                                               // 1.6 %
      {{Sizes, "2 sizes"}, {Mode, "F 37 3"}, {Slides, "F 270 5"}, {Inflow, "clear inflow"}, {Corners, "F 396 1"}},  // 47 %
      {{Sizes, "2 sizes"}, {Mode, "F 37 3"}, {Slides, "F 270 5"}, {Inflow, "clear inflow"}, {Corners, "F 205 6"}},  // 11 %
      {{GridPath, "F 255 3 (grid moves)"}, {Slides, "F 270 5"}, {Inflow, "clear inflow"},
       {BedDepth, "bed 1 cm, runs out"}},                                   // 46 %
      {{GridPath, "F 255 3 (grid moves)"}, {Slides, "F 270 1"}, {BedDepth, "bed 1 cm, runs out"},
       {BlockEdge, "F 222 2"}},                                             // 68 %
      {{GridPath, "F 255 4 (grid moves)"}, {BlockEdge, "F 222 2"}},         // 4.2 %
      {{GridPath, "F 255 4 (grid moves)"}, {Slides, "F 270 200"}},          // 3.2 %
      {{GridPath, "F 255 4 (grid moves)"}, {BedAdjust, "F 144 1"}},         // 0.14 %
      {{Slides, "F 236 2 (slide block)"}, {Regeneration, "F 99 3"}},        // 9.7 %
      {{Slides, "F 270 5"}, {Inflow, "clear inflow"}, {BedDepth, "bed 1 cm, runs out"}, {Trench, "trench 1.5 m"},
       {Corners, "F 242 1"}},                                               // 55 %
      {{Slides, "F 56 5"}, {Corners, "F 396 1"}, {Inflow, "clear inflow"},
       {BedDepth, "bed 1 cm, runs out"}},                                   // 2.0 %, every corner on the rock
      {{GridPath, "F 255 3 (grid moves)"}, {BedAdjust, "F 144 1"}, {Sizes, "3 sizes"}, {Mode, "F 37 3"},
       {Packing, "F 264 -1"}, {Inflow, "clear inflow"}, {BedDepth, "bed 1 cm, runs out"}},  // 1.2 %, the same
      {{GridPath, "F 255 4 (grid moves)"}, {Slides, "F 270 200"}, {BlockEdge, "F 222 2"},
       {Regeneration, "F 99 3"}},                                           // 4.5 %, the tilt at the edges
      {{BedAdjust, "F 144 10"}, {Sizes, "2 sizes"}, {Mode, "F 37 3"}, {Slides, "F 270 200"}, {Layers, "F 134 4"},
       {Inflow, "clear inflow"}, {Trench, "trench 1.5 m"}},                 // 78 %
      {{BedAdjust, "F 144 5"}, {Mode, "F 37 2"}, {Layers, "F 134 4"}, {GridPath, "F 255 0 (grid moves)"},
       {Slides, "F 270 200"}, {BedDepth, "bed 1 cm, runs out"}, {Trench, "trench 1.5 m"}},  // 8.1 %
  };
  for (const Labels& labels : rows) expectKept(labels);
}

// The moves that carry the stacks (the bed adjustments of F 144, the sweep
// slides) lay their deposit so that the top layer of the two-layer bed can
// give sand again: the bed erodes within Few as it does without them (it
// emptied the top layer of every column it reached, and the reach eroded a
// tenth of it), and the bed-change record follows the levels. On the
// stretched columns, a move's volume over the wrong column's area makes or
// loses bed.
TEST(SedimentSweep, TheMovesThatCarryTheStacksLeaveTheBedAbleToErode) {
  const std::vector<Labels> rows = {
      {{BedAdjust, "F 144 1"}, {Inflow, "clear inflow"}},
      {{BedAdjust, "F 144 11"}, {Inflow, "clear inflow"}},
      {{BedAdjust, "F 144 1"}, {Sizes, "2 sizes"}, {Mode, "F 37 2"}, {Inflow, "clear inflow"}},
      {{Slides, "F 270 5"}, {Inflow, "clear inflow"}},
      {{BedAdjust, "F 144 5"}, {Shape, "stretched columns"}},
      {{BedAdjust, "F 144 5"}, {Sizes, "2 sizes"}, {Mode, "F 37 3"}, {Shape, "stretched columns"}},
  };
  for (const Labels& labels : rows) expectKept(labels, Against::Within);
}

// ---- the bed adjustments beside the rock and the trench ----

// "koomin" of the reach (with its trench): `depth` under the bed, and on
// the bed from grid line `rockFrom` on, where the sand ends as on a rock
// sill (a line past the reach: nowhere).
std::string koominWithRock(double trench, double depth, int rockFrom) {
  std::string text;
  for (int i = 1; i <= Reach::PointsI; ++i)
    for (int j = 1; j <= Reach::PointsJ; ++j) {
      char line[120];
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf\n", i, j, reachX(i), 5.0 * j,
                    startBed(i, trench) - (i < rockFrom ? depth : 0.0));
      text += line;
    }
  return text;
}

// Combination k computed on the reach of equal columns with a trench of
// depth `trench` (0: none) and the sand ending at grid line `rockFrom`.
void runOnReach(ReachRun& r, const Combination& k, double trench, int rockFrom) {
  SCOPED_TRACE(describe(k));
  r.dir.write("koosurf", trenchKoosurf(trench));
  r.dir.write("koomin", koominWithRock(trench, DeepBed, rockFrom));
  runCase(r, sedimentControl(k, gridLetters(k) + "S"));
  ASSERT_EQ(r.code, 0) << logTail(r.log);
}

// What the water took from the bed in the whole run: the outflow and the
// suspension of every size at the end (kg), each size's layers weighed
// against what the water left of it.
double erodedAndWeighed(const ReachRun& r, int sizes) {
  double eroded = 0.0;
  for (int s = 1; s <= sizes; ++s) {
    const SizeBalance b = lastBalance(r.log, s);
    EXPECT_TRUE(b.found) << "size " << s << "\n" << logTail(r.log);
    EXPECT_NEAR(b.layers, b.in - b.out - b.susp, Share * (b.in + b.out) + RoundingKg) << "size " << s;
    eroded += b.out + b.susp;
  }
  return eroded;
}

// A point of the bed adjustments gives no more than the bed over its
// non-erodible level. On a reach whose lower half lies on the rock, clear
// water over two sizes (F 37 2) erodes within 2 % of what it erodes
// without the exchange of F 144 1, and no grid point lies under the rock
// in any row (the points on the rock gave the sand of the columns around
// them down through it, and the rock columns took sand the water carried
// out: 10 % more with two sizes, 63 % with one). With one size the
// exchange itself carries sand down the slope onto the rock, where the
// water takes it: about 4 % more on this short reach, within 1 % on the
// sediment example with its rock outlet, so those rows are not held to 2 %.
TEST(SedimentSweep, TheBedAdjustmentsTakeNoSandThroughTheRock) {
  constexpr int RockFrom = 3;
  constexpr double Within = 0.02;
  struct Row {
    Labels labels;
    bool heldToWithin;  // the erosion within Within of the run without F 144
  };
  const std::vector<Row> rows = {
      {{{BedAdjust, "F 144 1"}, {Sizes, "2 sizes"}, {Mode, "F 37 2"}, {Inflow, "clear inflow"}}, true},
      {{{BedAdjust, "F 144 1"}, {Inflow, "clear inflow"}}, false},
      {{{BedAdjust, "F 144 11"}, {Inflow, "clear inflow"}}, false},
  };
  for (const Row& row : rows) {
    const Combination k = named(row.labels);
    SCOPED_TRACE(describe(k));
    ReachRun with, without;
    runOnReach(with, k, 0.0, RockFrom);
    runOnReach(without, withoutReshaping(k), 0.0, RockFrom);
    if (HasFatalFailure()) return;
    const int sizes = sizesOf(sandOf(k));
    const double a = erodedAndWeighed(with, sizes), b = erodedAndWeighed(without, sizes);
    std::printf("eroded %.1f kg, without the adjustment %.1f kg: %+.2f %%\n", a, b, 100.0 * (a - b) / b);
    if (row.heldToWithin) {
      EXPECT_LE(std::fabs(a - b), Within * b) << a << " kg against " << b << " kg";
    }
    for (int i = 1; i <= Reach::PointsI; ++i)
      for (int j = 1; j <= Reach::PointsJ; ++j)
        EXPECT_GE(with.m->Zgrid(i, j, 1), with.m->BedIJ(3, i, j) - 1e-9) << "grid point " << i << "," << j;
  }
}

// The mean change of the bed outside the trench (m), each grid point
// weighing the plan area it stands for.
double changeOutsideTheTrench(const Model& m, double trench) {
  double change = 0.0, area = 0.0;
  for (int i = 1; i <= Reach::PointsI; ++i)
    for (int j = 1; j <= Reach::PointsJ; ++j) {
      if (i == TrenchI) continue;
      change += pointArea(i, j) * (m.Zgrid(i, j, 1) - startBed(i, trench));
      area += pointArea(i, j);
    }
  return change / area;
}

// The smoothing of the bed movement (F 144 5) moves no bed up to a higher
// column: the deposit the trench traps stays in it, and the bed outside
// the trench ends within 1 mm of the run without the smoothing (it carried
// 1.8 mm of the trench's deposit up onto the columns beside it).
TEST(SedimentSweep, TheSmoothingOfTheBedMovementKeepsTheTrenchsDepositInIt) {
  constexpr double Within = 0.001;  // m
  const std::vector<Labels> rows = {
      {{BedAdjust, "F 144 5"}},
      {{BedAdjust, "F 144 5"}, {Sizes, "2 sizes"}, {Mode, "F 37 2"}},
  };
  for (const Labels& labels : rows) {
    const Combination k = named(labels);
    SCOPED_TRACE(describe(k));
    const double trench = trenchDepth(k);
    ReachRun with, without;
    runOnReach(with, k, trench, Reach::PointsI + 1);
    runOnReach(without, withoutReshaping(k), trench, Reach::PointsI + 1);
    if (HasFatalFailure()) return;
    const double a = changeOutsideTheTrench(*with.m, trench), b = changeOutsideTheTrench(*without.m, trench);
    std::printf("outside the trench %+.2f mm, without the smoothing %+.2f mm\n", 1000.0 * a, 1000.0 * b);
    EXPECT_NEAR(a, b, Within);
  }
}

}  // namespace
}  // namespace nivra
