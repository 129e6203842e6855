// The sediment reach of examples/sediment held in two blocks joined by
// connections, as the window's grid editor joins them (Blocks > Add block
// from koosurf for each part, Connect points along the join, Generate > 3D
// Grid, File > Write unstruc), then computed by nivra2-batch from the
// "unstruc" file (letter U):
//   - cut across the flow at grid line i = 5 (the upstream 20 m one block,
//     the rest the other), and
//   - cut along the reach at grid line j = 3 (one bank's half and the
//     other's),
// without and with a trench 1 m deep across the reach at i = 5 or along
// it at j = 3 (support/joined_reach.h), and over the options that move the
// bed besides the bed change (sand slides, the bed adjustments, the
// bed-change drivers, the borders of the blocks, the bank stability). The
// same reach in one block, made the same way, is the measure:
//   - the copies of every joined point have the same bed level at the end
//     and the same bed-change record (each block holds its own copy; the
//     bed is one);
//   - joined either way: per size, what the water brought in and took out
//     and what the bed gained are those of the one block within 0.1 % of
//     its throughput (inflow + outflow), and the bed holds what the water
//     left to within the same share;
//   - every grid point's bed-change record is the one block's, within a
//     small share of the one block's largest change and of what the row's
//     option moves; and the option moves the one block's bed (against the
//     run without it), so that no row passes on an option that does
//     nothing there.
// NIVRA_JOINED_STEPS sets the time steps (8 by default; the example
// computes 60), NIVRA_JOINED_KEEP a folder that keeps every case computed,
// NIVRA_JOINED_SHOW prints how far each joined bed lies from the one
// block's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bed_weighing.h"
#include "support/joined_reach.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr double Share = 0.001;      // of the throughput
constexpr double RoundingKg = 1.0;   // the log's printed figures
constexpr double SameLevel = 1e-9;   // m: copies of one point
constexpr double SameRecord = 2e-6;  // m: their bed-change records, written with 6 decimals
constexpr double Acted = 1e-5;       // m: an option moved a point otherwise than the run without it
constexpr double Printed = 2e-6;     // m: the records are written with 6 decimals
constexpr double LevelShare = 0.005;  // of the largest change of the one block's bed
constexpr double OptionShare = 0.15;  // of the largest move of the row's option
constexpr double ThickerBed = 2.0;   // m more sand over the non-erodible level: room for the plane tilt
constexpr double OutflowSill = 0.3;  // m: a sill on the outflow's grid line, for the block edges

fs::path example() { return fs::path(NIVRA_SOURCE_DIR) / "examples" / "sediment"; }

// ---- the runs ----

// The example's sand, or two sizes.
std::string sandOf(int sizes) {
  return sizes == 1 ? "N 0 1 1.0\nS 1 0.0002 0.02\nM 1 1 0.001\n"
                    : "N 0 1 0.6\nN 0 2 0.4\nS 1 0.0004 0.05\nS 2 0.0002 0.02\nM 1 1 0.0004\nM 1 2 0.0006\n";
}

int stepsOfRun() {
  const char* text = std::getenv("NIVRA_JOINED_STEPS");
  return text && *text ? std::atoi(text) : 8;
}

// The example's control, reading the grid it is given.
std::string control(int sizes, const std::string& option) {
  std::ostringstream c;
  c << "T sand fed into a reach in joined blocks\nG 1 45 16 11 " << sizes << "\nF 1 E\nF 2 USX\n"
    << "F 237 1 10\nF 237 2 10\nW 1 40\nK 1 " << stepsOfRun() << " 5\nK 5 0 0 0 1 0 0\nF 37 1\nF 33 30 100\n"
    << sandOf(sizes) << "F 222 0\nF 48 10\n"
    << option;
  return c.str();
}

// What a run left: its exit code, the last continuity table per size and
// the bed level of every grid point of "bedres.t", and its bed-change
// record.
struct Ran {
  int code = -1;
  std::string log, err;
  std::vector<SizeBalance> sizes;
  std::map<std::pair<int, int>, double> bed;
  Points points;
};

std::map<std::pair<int, int>, double> bedLevels(const std::string& bedres) {
  std::map<std::pair<int, int>, double> bed;
  std::istringstream in(bedres);
  std::string line;
  while (std::getline(in, line)) {
    int i, j;
    double x, z;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf", &i, &j, &x, &z) == 4) bed[{i, j}] = z;
  }
  return bed;
}

void keep(const CaseDir& dir, const std::string& name) {
  const char* to = std::getenv("NIVRA_JOINED_KEEP");
  if (!to || !*to) return;
  const fs::path target = fs::path(to) / name;
  fs::create_directories(target);
  fs::copy(dir.path(), target, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

// One case: the cut, its trench, the sizes and the option's data sets.
struct Case {
  Cut cut;
  ReachShape shape;
  int sizes;
  std::string option;
};

std::string nameOf(const Case& k, const std::string& label) {
  const char* cut = k.cut == Cut::None ? "one" : k.cut == Cut::Across ? "across" : "along";
  const TrenchAt t = k.shape.trench;
  const char* trench = t == TrenchAt::Across ? "-trench-" : t == TrenchAt::Along ? "-trench-along-" : "-";
  std::string name = label + "-" + cut + trench + std::to_string(k.sizes);
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

Ran compute(const Case& k, const std::string& label) {
  Ran r;
  CaseDir dir;
  const std::string failed = makeJoinedGrid(example(), dir, k.cut, k.shape, k.sizes);
  EXPECT_EQ(failed, "");
  if (!failed.empty()) return r;
  dir.write("control", control(k.sizes, k.option));
  const Ended e = runBatch(dir.path());
  r.code = e.code, r.err = e.err, r.log = dir.read("boogie");
  for (int s = 1; s <= k.sizes; ++s) r.sizes.push_back(lastBalance(r.log, s));
  if (dir.exists("bedres.t")) r.bed = bedLevels(dir.read("bedres.t")), r.points = bedresPoints(dir.read("bedres.t"));
  keep(dir, nameOf(k, label));
  return r;
}

std::string tail(const std::string& log) { return log.substr(log.size() > 1500 ? log.size() - 1500 : 0); }

// The option rows: every move of the bed besides the bed change.
struct Row {
  const char* label;
  const char* dataSets;
  ReachShape shape;
  bool driver = false;  // a bed-change driver of its own (F 255): the bed moved at all, against the start
};
const std::vector<Row>& rows() {
  using enum TrenchAt;
  static const std::vector<Row> table = {
      {"the bed change alone", "", {None}},
      {"the bed change alone in the trench", "", {Across}},
      {"the bed change alone in a trench along the reach", "", {Along}},
      {"F 270 1", "F 270 1 0.05 0.05\n", {Across}},
      {"F 270 5", "F 270 5 0.05 0.05\n", {Across}},
      {"F 56 5", "F 56 5 0.05\n", {Across}},
      {"F 270 200", "F 270 200 0.05 0.05\n", {Across, 0.0, ThickerBed}},
      {"F 144 1", "F 144 1 0.5\n", {Across}},
      {"F 144 1 on the sloping bed", "F 144 1 0.5\n", {None}},
      {"F 144 5", "F 144 5 0.5\n", {None}},
      {"F 144 5 in the trench", "F 144 5 0.5\n", {Across}},
      {"F 144 6", "F 144 6 0\n", {Across}},
      {"F 144 11", "F 144 11 0.2\n", {Across}},
      {"F 255 1", "F 255 1\n", {None}, true},
      {"F 255 1 in the trench", "F 255 1\n", {Across}, true},
      {"F 255 1 in a trench along the reach", "F 255 1\n", {Along}, true},
      {"F 255 2", "F 255 2\n", {None}, true},
      {"F 255 3", "F 255 3\n", {Across}, true},
      {"F 255 4", "F 255 4\n", {None}, true},
      {"F 255 4 in the trench", "F 255 4\n", {Across}, true},
      {"F 222 1", "F 222 1\n", {None, OutflowSill}},
      {"F 266 1 in the trench", "F 266 1 0.05 0\n", {Across}},
  };
  return table;
}

void expectRan(const Ran& r, const std::string& what) {
  ASSERT_EQ(r.code, 0) << what << ":\n" << tail(r.log) << r.err;
  for (size_t s = 0; s < r.sizes.size(); ++s)
    ASSERT_TRUE(r.sizes[s].found) << what << ": no continuity table of size " << s + 1;
}

// The bed's gain less what the water left (kg), and the throughput.
double defect(const SizeBalance& b) { return b.change - (b.in - b.out - b.susp); }
double allowedFor(const SizeBalance& b) { return Share * (b.in + b.out) + RoundingKg; }

// Per size what the water brought in and took out and what the bed gained
// are those of the one block, and the bed holds what the water left.
void expectLikeOneBlock(const Ran& one, const Ran& two, const std::string& what) {
  for (size_t s = 0; s < one.sizes.size(); ++s) {
    const SizeBalance &a = one.sizes[s], &b = two.sizes[s];
    const std::string size = what + ", size " + std::to_string(s + 1);
    EXPECT_NEAR(b.in, a.in, allowedFor(a)) << size << ": inflow";
    EXPECT_NEAR(b.out, a.out, allowedFor(a)) << size << ": outflow";
    EXPECT_NEAR(b.change, a.change, allowedFor(a)) << size << ": bed change";
    EXPECT_NEAR(defect(b), 0.0, allowedFor(b)) << size << ": the bed against the water";
  }
}

void expectCopiesEqual(const Ran& two, Cut cut, const std::string& what) {
  ASSERT_FALSE(two.bed.empty()) << what << ": no bedres.t";
  for (const ReachCopy& c : joinedPoints(cut)) {
    const auto a = two.bed.find({c.a.i, c.a.j}), b = two.bed.find({c.b.i, c.b.j});
    ASSERT_TRUE(a != two.bed.end() && b != two.bed.end()) << what << ": no bed level of a joined point";
    EXPECT_NEAR(a->second, b->second, SameLevel)
        << what << ": copies (" << c.a.i << "," << c.a.j << ") and (" << c.b.i << "," << c.b.j << ") parted";
    // Both started on one level: each copy's record booked every move.
    const auto ra = two.points.find({c.a.i, c.a.j}), rb = two.points.find({c.b.i, c.b.j});
    ASSERT_TRUE(ra != two.points.end() && rb != two.points.end()) << what << ": no record of a joined point";
    EXPECT_NEAR(ra->second.record, rb->second.record, SameRecord)
        << what << ": the records of copies (" << c.a.i << "," << c.a.j << ") and (" << c.b.i << "," << c.b.j
        << ") differ";
  }
}

// ---- the bed point by point ----

// The bed-change record of every grid point of a run (its level less the
// level it started on; on a fixed grid the columns' moves), by the one
// block's point it stands for: the copies of a joined point give one.
using Records = std::map<std::pair<int, int>, double>;
Records recordsOf(const Ran& r, Cut cut) {
  Records out;
  for (const auto& [ij, p] : r.points)
    if (const ReachPoint at = examplePoint(cut, ij.first, ij.second); at.i > 0) out[{at.i, at.j}] = p.record;
  return out;
}

double largest(const Records& r) {
  double most = 0.0;
  for (const auto& [ij, d] : r) most = std::max(most, std::fabs(d));
  return most;
}

// The largest difference of two runs' records at one point, and where.
struct Apart {
  double by = 0.0;
  std::pair<int, int> at{};
};
Apart apart(const Records& a, const Records& b) {
  Apart w;
  for (const auto& [ij, d] : a)
    if (const auto o = b.find(ij); o != b.end() && std::fabs(o->second - d) > w.by) w = {std::fabs(o->second - d), ij};
  return w;
}

// The run of the same case in one block without the row's option: what
// the option moves is the difference to it.
const Ran& withoutOption(const ReachShape& shape, int sizes) {
  static std::map<std::pair<ReachShape, int>, Ran> runs;
  const auto key = std::pair{shape, sizes};
  if (runs.find(key) == runs.end()) runs[key] = compute({Cut::None, shape, sizes, ""}, "without the option");
  return runs[key];
}

// Every point of the joined run holds the one block's bed: the records
// differ by no more than LevelShare of the largest change of the one
// block's bed (the flows of the two grids differ a little), and where the
// row has an option of its own, by no more than OptionShare of what the
// option moves in the one block.
void expectSameBedAsOneBlock(const Records& one, const Ran& two, Cut cut, double optionMoves, const std::string& what) {
  const Records joined = recordsOf(two, cut);
  ASSERT_EQ(joined.size(), one.size()) << what << ": a point of the one block has no joined point, or the other way";
  const double allowed = LevelShare * largest(one) + OptionShare * optionMoves + Printed;
  const Apart w = apart(one, joined);
  EXPECT_LE(w.by, allowed) << what << ": the bed at point (" << w.at.first << "," << w.at.second << ") is "
                           << w.by << " m from the one block's (the bed changed by up to " << largest(one)
                           << " m, the option moved it by up to " << optionMoves << " m)";
}

void computeRow(const Row& row, int sizes) {
  const std::string what = std::string(row.label) + ", " + std::to_string(sizes) + " size(s)";
  const Ran one = compute({Cut::None, row.shape, sizes, row.dataSets}, row.label);
  expectRan(one, what + ", one block");
  const Records oneBed = recordsOf(one, Cut::None);
  // The row's option moves the bed (the guard against a row that proves
  // nothing): otherwise than the run without it, or a driver at all.
  double optionMoves = 0.0;
  if (*row.dataSets) {
    const Ran& base = withoutOption(row.shape, sizes);
    expectRan(base, what + ", one block without the option");
    optionMoves = apart(oneBed, recordsOf(base, Cut::None)).by;
    EXPECT_GT(row.driver ? largest(oneBed) : optionMoves, Acted) << what << ": the option moves no point of the one block's bed";
  }
  for (const Cut cut : {Cut::Across, Cut::Along}) {
    const std::string joined = what + (cut == Cut::Across ? ", joined across" : ", joined along");
    const Ran two = compute({cut, row.shape, sizes, row.dataSets}, row.label);
    expectRan(two, joined);
    expectLikeOneBlock(one, two, joined);
    expectCopiesEqual(two, cut, joined);
    expectSameBedAsOneBlock(oneBed, two, cut, optionMoves, joined);
    if (std::getenv("NIVRA_JOINED_SHOW"))
      std::printf("%s: apart %g m at (%d,%d); bed change up to %g m, option %g m\n", joined.c_str(),
                  apart(oneBed, recordsOf(two, cut)).by, apart(oneBed, recordsOf(two, cut)).at.first,
                  apart(oneBed, recordsOf(two, cut)).at.second, largest(oneBed), optionMoves);
  }
}

class JoinedBlocks : public ::testing::TestWithParam<size_t> {};

TEST_P(JoinedBlocks, TwoJoinedBlocksMoveTheBedAsOneBlock) { computeRow(rows()[GetParam()], 1); }

INSTANTIATE_TEST_SUITE_P(Moves, JoinedBlocks, ::testing::Range<size_t>(0, rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = rows()[info.param].label;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

const Row& rowNamed(const std::string& label) {
  return *std::find_if(rows().begin(), rows().end(), [&](const Row& r) { return label == r.label; });
}

TEST(JoinedBlocksTwoSizes, SlidesMoveBothSizesAsOneBlock) { computeRow(rowNamed("F 270 5"), 2); }

}  // namespace
}  // namespace nivra
