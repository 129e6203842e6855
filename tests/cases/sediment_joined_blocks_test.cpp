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
// bed-change drivers, the borders of the blocks, the corner weights, the
// bank stability): a row for every bed-moving value of the sediment
// options' table (support/sediment_options.h), walked, or the words of its
// refusal at the start. The same reach in one block, made the same way, is
// the measure:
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
// A join whose blocks do not line up (the second block with twice as many
// grid lines across, joined at the points that meet) is refused before a
// grid is made of it, and so is a grid file that holds one; the groups of
// F 314, which lie along block 1's first and last grid lines, are refused
// where block 1's last line is the join.
// The flow's data sets that lay what the water carries over cross-sections
// (F 413 1, F 314 along the join) give the one block's sand, and water
// crosses the non-matching interface of F 348 between blocks that are not
// joined.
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
#include <tuple>
#include <vector>

#include "bed_weighing.h"
#include "flow/boundaries/boundaries.h"
#include "grid/geometry.h"
#include "grid/grid.h"
#include "grid/structured_grid.h"
#include "model/grid_steps.h"
#include "model/model.h"
#include "results/grid_files/grid_files.h"
#include "sediment/loop/time_loop.h"
#include "support/fatal_exit.h"
#include "support/joined_reach.h"
#include "support/reach_case.h"
#include "support/sediment_options.h"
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
constexpr double Bump = 0.2;         // m: a bump on the point where the joins cross, for the levelling of peaks
constexpr double HighBump = 1.0;     // m: the bed twisted in the cells around it beyond F 205 3's threshold
constexpr double ShoalBump = 1.45;   // m: 5 cm under the example's water
constexpr int SteadyFlowSteps = 3000;  // the flow's iterations to its steady state, for a run given its flow

fs::path example() { return fs::path(NIVRA_SOURCE_DIR) / "examples" / "sediment"; }

// ---- a join that does not line up ----

constexpr int PointsI = JoinedReach::PointsI, PointsJ = JoinedReach::PointsJ, CutI = JoinedReach::CutI;

// The example cut at i = CutI, the block downstream with 2 m between its
// grid lines across (11 lines where the example has 6, 4 m apart), its bed
// and water those of the example's cross-section (plane across).
constexpr int FineJ = 2 * PointsJ - 1;

std::string finerPart(const std::string& koosurf) {
  std::string out;
  for (const ReachPointLine& p : reachPointLines(koosurf)) {
    if (p.i < CutI || p.j != 1) continue;
    for (int j = 1; j <= FineJ; ++j) {
      char line[160];
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", p.i - CutI + 1, j, p.x, 2.0 * (j - 1), p.level,
                    p.water);
      out += line;
    }
  }
  return out;
}

// The points of block 1's last grid line joined to the points of block 2's
// first line that meet them: (CutI, j) to (1, PointsJ + 2 j - 1).
void joinWhereThePointsMeet(Model& m) {
  for (int j = 1; j <= PointsJ; ++j)
    ASSERT_GE(addConnection(m, Connection{.i1 = CutI, .i2 = 1, .j1 = j, .j2 = PointsJ + 2 * j - 1}), 0);
}

// When the join of the two blocks is made: before the grid is generated
// (the grid editor's way), after it, so that a grid of two unjoined blocks
// is written with the join's connections, or not at all (the blocks meet
// at the non-matching interface of F 348).
enum class JoinMade { First, AfterTheGrid, Never };

// The two blocks made as the window makes them, joined as `join` says. The
// exit code of the generation, and the "unstruc" and "koomin" written into
// `dir` when it made a grid.
int makeMisfitGrid(const CaseDir& dir, JoinMade join, std::string& log) {
  ReachRun r;
  runCase(r, "T joined blocks\nG 1 45 24 11 1\nF 2 X\n");
  EXPECT_EQ(r.code, 0) << r.log;
  Model& m = *r.m;
  const std::string koosurf = readWholeFile(example() / "koosurf");
  r.dir.write("koosurf", reachPart(koosurf, 1, CutI, 1, PointsJ, ReachShape{}, false));
  EXPECT_GT(addBlockFromKoosurf(m), 0);
  r.dir.write("koosurf", finerPart(koosurf));
  EXPECT_GT(addBlockFromKoosurf(m), 0);
  if (join == JoinMade::First) joinWhereThePointsMeet(m);
  const int code = test::exitCodeOf([&] { Unstructure(m); });
  log = r.dir.read("boogie");
  if (code != 0) return code;
  if (join == JoinMade::AfterTheGrid) {
    // As a grid file written before such joins were refused holds them.
    joinWhereThePointsMeet(m);
    m.grid.SavedNoConnections = m.grid.NoConnections;
  }
  EXPECT_EQ(metric(m), 0);
  edgeGroup(m, 1, 0.0, true);
  edgeGroup(m, 2, 200.0, false);
  EXPECT_EQ(writeUnstruc(m), 0);
  dir.write("unstruc", r.dir.read("unstruc"));
  std::string koomin;
  for (ReachPointLine q : reachPointLines(readWholeFile(example() / "koomin"))) {
    if (q.i > CutI) continue;
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %lf %lf %lf\n", q.i, q.j, q.x, q.y, q.level);
    koomin += line;
  }
  for (ReachPointLine q : reachPointLines(finerPart(readWholeFile(example() / "koosurf")))) {
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %lf %lf %lf\n", q.i, q.j + PointsJ, q.x, q.y, q.level - 1.0);
    koomin += line;
  }
  dir.write("koomin", koomin);
  return 0;
}

// The words that name the first edge of block 1 whose ends are joined to
// points of block 2 that are no edge of it.
const char* const MisfitWords = "does not line up: the cell edge from grid point (5, 1) to (5, 2) of block 1 is "
                                "joined to the grid points (1, 7) and (1, 9) of block 2";

TEST(JoinedBlocksMisfit, AJoinThatDoesNotLineUpIsRefusedBeforeTheGridIsMade) {
  CaseDir dir;
  std::string log;
  EXPECT_EQ(makeMisfitGrid(dir, JoinMade::First, log), 1);
  EXPECT_NE(log.find(MisfitWords), std::string::npos) << log;
  EXPECT_FALSE(dir.exists("unstruc"));
}

std::string control(int sizes, const std::string& option, const std::string& letters = "USX");

// A grid file of the two blocks with the join's connections: the run that
// reads it stops before its first step, naming the points on stderr and in
// "boogie", with the non-matching interface of F 348 as without it.
TEST(JoinedBlocksMisfit, AGridFileWithAJoinThatDoesNotLineUpIsRefusedWhenRead) {
  for (const std::string option : {"", "F 348 1\n"}) {
    SCOPED_TRACE(option);
    CaseDir dir;
    std::string log;
    ASSERT_EQ(makeMisfitGrid(dir, JoinMade::AfterTheGrid, log), 0) << log;
    std::string text = control(1, option);
    text.replace(text.find("G 1 45 16 "), 10, "G 1 45 24 ");  // room for block 2's grid lines
    dir.write("control", text);
    const Ended e = runBatch(dir.path());
    EXPECT_EQ(e.code, 1) << e.err;
    EXPECT_NE(e.err.find(MisfitWords), std::string::npos) << e.err;
    EXPECT_NE(dir.read("boogie").find(MisfitWords), std::string::npos);
    EXPECT_FALSE(dir.exists("bedres.t"));
  }
}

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

// The example's control, reading the grid it is given: its sediment run
// (letters USX), or with `letters` of its own.
std::string control(int sizes, const std::string& option, const std::string& letters) {
  std::ostringstream c;
  c << "T sand fed into a reach in joined blocks\nG 1 45 16 11 " << sizes << "\nF 1 E\nF 2 " << letters << "\n"
    << "F 237 1 10\nF 237 2 10\nW 1 40\nK 1 " << stepsOfRun() << " 5\nK 5 0 0 0 1 0 0\nF 37 1\nF 33 30 100\n"
    << sandOf(sizes) << "F 222 0\nF 48 10\n"
    << option;
  return c.str();
}

// The example's steady flow on the grid it is given, written to "result"
// for a run given its flow.
std::string flowControl(int sizes) {
  std::ostringstream c;
  c << "T the steady flow of a reach in joined blocks\nG 1 45 16 11 " << sizes << "\nF 1 E\nF 2 UWM\n"
    << "F 237 1 10\nF 237 2 10\nW 1 40\nK 1 " << SteadyFlowSteps << " 5\nK 5 0 0 0 1 0 0\nF 33 30 100\n"
    << sandOf(sizes);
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
  std::string braided, thalweg;  // the braiding indices and the thalweg (F 368, F 378)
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
  bool flowGiven = false;  // the steady flow computed and written first, and read by the run
  std::string letters = "USX";
};

std::string nameOf(const Case& k, const std::string& label) {
  const char* cut = k.cut == Cut::None        ? "one"
                    : k.cut == Cut::Across    ? "across"
                    : k.cut == Cut::Along     ? "along"
                    : k.cut == Cut::Backwards ? "backwards"
                                              : "tee";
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
  if (k.flowGiven) {
    dir.write("control", flowControl(k.sizes));
    const Ended flow = runBatch(dir.path());
    EXPECT_EQ(flow.code, 0) << "the steady flow: " << flow.err;
  }
  dir.write("control", control(k.sizes, k.option, k.flowGiven ? "URSX" : k.letters));
  const Ended e = runBatch(dir.path());
  r.code = e.code, r.err = e.err, r.log = dir.read("boogie");
  for (int s = 1; s <= k.sizes; ++s) r.sizes.push_back(lastBalance(r.log, s));
  if (dir.exists("bedres.t")) r.bed = bedLevels(dir.read("bedres.t")), r.points = bedresPoints(dir.read("bedres.t"));
  if (dir.exists("braided")) r.braided = dir.read("braided");
  if (dir.exists("thalweg")) r.thalweg = dir.read("thalweg");
  keep(dir, nameOf(k, label));
  return r;
}

std::string tail(const std::string& log) { return log.substr(log.size() > 1500 ? log.size() - 1500 : 0); }

// The option rows: every move of the bed besides the bed change. Each
// names the value of the sediment options' table it computes (none: the
// bed change alone); every bed-moving value of the table has a row (the
// walk below). A value the program refuses at the start of every sediment
// run, on one block as on two, is a row with the words of its refusal.
struct Row {
  const char* label;
  const char* value;  // the label of the table's value, "" for the bed change alone
  const char* dataSets;
  ReachShape shape;
  bool driver = false;          // a bed-change driver of its own (F 255): the bed moved at all, against the start
  bool flowGiven = false;       // the flow computed to its steady state first and read (F 68 2)
  const char* refused = nullptr;  // the words of its refusal at the start
  const char* base = "";        // data sets the run without the option keeps (what the option needs)
  const char* letters = "USX";  // of F 2
  bool idle = false;            // moves nothing the run without it does not move: the guard turned round
  bool braids = false;          // writes "braided" and "thalweg": their figures are the one block's
};
const std::vector<Row>& rows() {
  using enum TrenchAt;
  static const std::vector<Row> table = {
      {"the bed change alone", "", "", {None}},
      {"the bed change alone in the trench", "", "", {Across}},
      {"the bed change alone in a trench along the reach", "", "", {Along}},
      {"F 270 1", "F 270 1", "F 270 1 0.05 0.05\n", {Across}},
      {"F 270 5", "F 270 5", "F 270 5 0.05 0.05\n", {Across}},
      {"F 56 5", "F 56 5", "F 56 5 0.05\n", {Across}},
      {"F 270 200", "F 270 200", "F 270 200 0.05 0.05\n", {Across, 0.0, ThickerBed}},
      {"F 270 201", "F 270 201", "F 270 201 0.05 0.05\n", {Across, 0.0, ThickerBed}},
      {"F 270 204", "F 270 204", "F 37 3\nF 134 3\nF 270 204 0.05 0.05\n", {Across}, false, false, nullptr,
       "F 37 3\nF 134 3\n", "USX", true},
      {"F 56 204", "F 56 204", "F 37 3\nF 134 3\nF 56 204 0.05\n", {Across}, false, false, nullptr,
       "F 37 3\nF 134 3\n", "USX", true},
      // The slides follow every bed change with F 270 or F 56 and without
      // F 198; F 198 alone asks for no slide.
      {"F 198 1", "F 198 1", "F 198 1\n", {Across}, false, false, nullptr, "", "USX", true},
      {"F 236 1", "F 236 1 (block 1 slides)", "F 236 1 0 0 0.8\n", {Across}, false, false,
       "F 236 1 computes block 1 as a sliding block"},
      {"F 236 2", "F 236 2 (slide block)", "F 236 2 0 0 0.8\n", {Across}, false, false,
       "F 236 2 computes the slide block that letter Y makes with the grid"},
      {"F 236 3", "F 236 3 (slide block)", "F 236 3 0 0 0.8\n", {Across}, false, false,
       "F 236 3 moves the water surface with the slide block's surface"},
      {"F 144 1", "F 144 1", "F 144 1 0.5\n", {Across}},
      {"F 144 1 on the sloping bed", "F 144 1", "F 144 1 0.5\n", {None}},
      {"F 144 3", "F 144 3", "F 144 3 100\n", {Across}},
      {"F 144 5", "F 144 5", "F 144 5 0.5\n", {None}},
      {"F 144 5 in the trench", "F 144 5", "F 144 5 0.5\n", {Across}},
      {"F 144 6", "F 144 6", "F 144 6 0\n", {Across}},
      {"F 144 9", "F 144 9", "F 144 9 0.5\n", {None, 0.0, 0.0, Bump}},
      {"F 144 10 on the bump", "F 144 10", "F 144 10 0.5\n", {None, 0.0, 0.0, Bump}},
      {"F 144 10", "F 144 10", "F 144 10 0.5\n", {Across}},
      {"F 144 11", "F 144 11", "F 144 11 0.2\n", {Across}},
      {"F 144 12", "F 144 12", "F 144 12 0.0001\n", {None, 0.0, 0.0, Bump}},
      {"F 255 1", "F 255 1 (grid moves)", "F 255 1\n", {None}, true},
      {"F 255 1 in the trench", "F 255 1 (grid moves)", "F 255 1\n", {Across}, true},
      {"F 255 1 in a trench along the reach", "F 255 1 (grid moves)", "F 255 1\n", {Along}, true},
      {"F 255 2", "F 255 2 (fixed grid)", "F 255 2\n", {None}, true},
      {"F 68 2", "F 68 2 (fixed grid, flow given)", "F 68 2\n", {None}, true, true},
      {"F 255 3", "F 255 3 (grid moves)", "F 255 3\n", {Across}, true},
      {"F 255 4", "F 255 4 (grid moves)", "F 255 4\n", {None}, true},
      {"F 255 4 in the trench", "F 255 4 (grid moves)", "F 255 4\n", {Across}, true},
      {"F 222 1", "F 222 1", "F 222 1\n", {None, OutflowSill}},
      {"F 222 2", "F 222 2", "F 222 2\n", {Across}},
      {"F 222 3", "F 222 3", "F 222 3\n", {None}, false, false, "F 222 3 puts every corner of an outflow column"},
      {"F 205 1", "F 205 1", "F 205 1 2\n", {Across}},
      {"F 205 2", "F 205 2", "F 205 2 2\n", {Across}},
      {"F 205 3", "F 205 3", "F 205 3 2\n", {None, 0.0, 0.0, HighBump}},
      {"F 205 4", "F 205 4", "F 205 4 2\n", {Across}},
      {"F 205 5", "F 205 5", "F 205 5 2\n", {Across}},
      {"F 205 6", "F 205 6", "F 205 6 2\n", {Across}},
      {"F 205 9", "F 205 9", "F 205 9 2\n", {Across}},
      {"F 205 11", "F 205 11", "F 205 11 2\n", {Across}},
      {"F 396 1", "F 396 1", "F 396 1\n", {Across}},
      // F 163 1 limits a corner's deposit to the water depth over it, which
      // no step of this reach lays (not even on a bump 5 cm under the water).
      {"F 163 1", "F 163 1", "F 163 1\n", {None, 0.0, 0.0, ShoalBump}, false, false, nullptr, "", "USX", true},
      {"F 163 2", "F 163 2", "F 163 2\n", {Across}},
      {"F 242 1", "F 242 1", "F 242 1\n", {Across}},
      {"F 266 1 in the trench", "F 266 1", "F 266 1 0.05 0\n", {Across}},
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
const Ran& withoutOption(const ReachShape& shape, int sizes, const std::string& base) {
  static std::map<std::tuple<ReachShape, int, std::string>, Ran> runs;
  const auto key = std::tuple{shape, sizes, base};
  if (runs.find(key) == runs.end()) runs[key] = compute({Cut::None, shape, sizes, base}, "without the option");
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

// ---- the braiding of the river ----

// The numbers of a file, line by line, the lines of words left out.
std::vector<std::vector<double>> numberLines(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> numbers;
    for (double x; words >> x;) numbers.push_back(x);
    if (!numbers.empty() && words.eof()) lines.push_back(numbers);
  }
  return lines;
}

constexpr double SameCount = 1e-6;      // the indices: channels counted per section
constexpr double Sinuosity = 0.005;     // of the thalweg's length: the lowest beds of the two flows
constexpr double ThalwegPlan = 1e-6;    // m: the thalweg's points lie on the cell centres along the river
constexpr double ThalwegAcross = 0.5;   // m, of 4 m between grid lines across
constexpr double ThalwegLevel = 0.005;  // m

// Every section of the reach is walked, through the joins, as in one
// block: the same braiding indices, the same sinuosity within what the
// beds of the two flows differ by, and a thalweg point in each section.
void expectSameBraidingAsOneBlock(const Ran& one, const Ran& two, const std::string& what) {
  const auto a = numberLines(one.braided), b = numberLines(two.braided);
  ASSERT_FALSE(a.empty()) << what << ": the one block wrote no braiding index";
  ASSERT_EQ(b.size(), a.size()) << what << ": braided\n" << two.braided;
  for (size_t l = 0; l < a.size(); ++l) {
    ASSERT_EQ(a[l].size(), 8u) << one.braided;
    ASSERT_EQ(b[l].size(), 8u) << two.braided;
    for (size_t k = 0; k < 7; ++k)
      EXPECT_NEAR(b[l][k], a[l][k], SameCount) << what << ": braided, line " << l << ", value " << k;
    EXPECT_NEAR(b[l][7], a[l][7], Sinuosity * a[l][7]) << what << ": the sinuosity, line " << l;
  }
  const auto p = numberLines(one.thalweg), q = numberLines(two.thalweg);
  ASSERT_FALSE(p.empty()) << what << ": the one block wrote no thalweg";
  ASSERT_EQ(q.size(), p.size()) << what << ": thalweg\n" << two.thalweg;
  for (size_t l = 0; l < p.size(); ++l) {
    ASSERT_EQ(q[l].size(), p[l].size()) << what << ": thalweg line " << l;
    if (p[l].size() != 3) continue;  // the time line
    EXPECT_NEAR(q[l][0], p[l][0], ThalwegPlan) << what << ": thalweg point " << l << ", x";
    EXPECT_NEAR(q[l][1], p[l][1], ThalwegAcross) << what << ": thalweg point " << l << ", y";
    EXPECT_NEAR(q[l][2], p[l][2], ThalwegLevel) << what << ": thalweg point " << l << ", bed level";
  }
}

// A row refused at the start of every sediment run: on one block and on
// the two joined either way, the run stops before its first step with its
// words in "boogie" and on the error stream, and the same case without the
// option computes (the refusal is the option's).
void refusedRow(const Row& row, int sizes, const std::string& what, const std::vector<Cut>& cuts) {
  expectRan(withoutOption(row.shape, sizes, row.base), what + ", one block without the option");
  std::vector<Cut> all{Cut::None};
  all.insert(all.end(), cuts.begin(), cuts.end());
  for (const Cut cut : all) {
    const std::string where = what + ", " + cutName(cut);
    const Ran r = compute({cut, row.shape, sizes, row.dataSets, false, row.letters}, row.label);
    EXPECT_EQ(r.code, 1) << where << ":\n" << tail(r.log) << r.err;
    EXPECT_NE(r.log.find(row.refused), std::string::npos) << where << ":\n" << tail(r.log);
    EXPECT_NE(r.err.find(row.refused), std::string::npos) << where << ":\n" << r.err;
    EXPECT_FALSE(!r.sizes.empty() && r.sizes[0].found) << where << ": a step was computed";
  }
}

// The joins a row is computed on besides the one block.
const std::vector<Cut> AcrossAndAlong{Cut::Across, Cut::Along};

void computeRow(const Row& row, int sizes, const std::vector<Cut>& cuts = AcrossAndAlong) {
  const std::string what = std::string(row.label) + ", " + std::to_string(sizes) + " size(s)";
  if (row.refused) return refusedRow(row, sizes, what, cuts);
  const Ran one = compute({Cut::None, row.shape, sizes, row.dataSets, row.flowGiven, row.letters}, row.label);
  expectRan(one, what + ", one block");
  const Records oneBed = recordsOf(one, Cut::None);
  // The row's option moves the bed (the guard against a row that proves
  // nothing): otherwise than the run without it, or a driver at all.
  double optionMoves = 0.0;
  if (*row.dataSets) {
    const Ran& base = withoutOption(row.shape, sizes, row.base);
    expectRan(base, what + ", one block without the option");
    optionMoves = apart(oneBed, recordsOf(base, Cut::None)).by;
    if (row.idle) {
      EXPECT_LE(optionMoves, Printed) << what << ": the option moves a point of the one block's bed";
    } else {
      EXPECT_GT(row.driver ? largest(oneBed) : optionMoves, Acted)
          << what << ": the option moves no point of the one block's bed";
    }
  }
  for (const Cut cut : cuts) {
    const std::string joined = what + ", " + cutName(cut);
    const Ran two = compute({cut, row.shape, sizes, row.dataSets, row.flowGiven, row.letters}, row.label);
    expectRan(two, joined);
    expectLikeOneBlock(one, two, joined);
    expectCopiesEqual(two, cut, joined);
    expectSameBedAsOneBlock(oneBed, two, cut, optionMoves, joined);
    if (row.braids) expectSameBraidingAsOneBlock(one, two, joined);
    if (std::getenv("NIVRA_JOINED_SHOW"))
      std::printf("%s: apart %g m at (%d,%d); bed change up to %g m, option %g m\n", joined.c_str(),
                  apart(oneBed, recordsOf(two, cut)).by, apart(oneBed, recordsOf(two, cut)).at.first,
                  apart(oneBed, recordsOf(two, cut)).at.second, largest(oneBed), optionMoves);
  }
}

class JoinedBlocks : public ::testing::TestWithParam<size_t> {};

// A row's label as the name of its test: letters and digits, '_' for the rest.
std::string testNameOf(std::string label) {
  for (char& c : label)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return label;
}

TEST_P(JoinedBlocks, TwoJoinedBlocksMoveTheBedAsOneBlock) { computeRow(rows()[GetParam()], 1); }

INSTANTIATE_TEST_SUITE_P(Moves, JoinedBlocks, ::testing::Range<size_t>(0, rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return testNameOf(rows()[info.param].label);
                         });

// Every bed-moving value of the sediment options' table has a row here: a
// value added to the table without one fails, named.
TEST(JoinedBlocks, EveryBedMovingOptionOfTheTableHasARow) {
  std::vector<NamedRow> named;
  for (const Row& row : rows())
    if (*row.value) named.push_back({row.value, row.dataSets});
  EXPECT_EQ(rowsMissing(named), "");
}

// F 314 lays group 2 along block 1's last grid line: on one block the
// river's outflow, on the blocks cut across the river the join. There it
// is refused, naming the group and F 314, before a step is computed.
TEST(JoinedBlocksF314, TheGroupsOfF314AreRefusedOnTheJoin) {
  const Ran one = compute({Cut::None, ReachShape{}, 1, "F 314 1 1\n"}, "F 314");
  expectRan(one, "F 314 on one block");
  const Ran across = compute({Cut::Across, ReachShape{}, 1, "F 314 1 1\n"}, "F 314");
  EXPECT_EQ(across.code, 1) << tail(across.log) << across.err;
  const std::string words = "Error: discharge group 2 has its point x = 20.000000, y = 2.000000 on a block edge that "
                            "is joined to another block";
  EXPECT_NE(across.log.find(words), std::string::npos) << tail(across.log);
  EXPECT_NE(across.log.find("or leave out F 314"), std::string::npos) << tail(across.log);
  EXPECT_NE(across.err.find(words), std::string::npos) << across.err;
  EXPECT_FALSE(across.sizes[0].found) << "a step was computed";
}

const Row& rowNamed(const std::string& label) {
  return *std::find_if(rows().begin(), rows().end(), [&](const Row& r) { return label == r.label; });
}

TEST(JoinedBlocksTwoSizes, SlidesMoveBothSizesAsOneBlock) { computeRow(rowNamed("F 270 5"), 2); }

// ---- the flow's data sets across the joins ----
// What the water carries is laid over cross-sections and boundaries of
// the river, which run on through the blocks joined along them: the
// inflow scaled to the group's discharge in every cross-section (F 413 1)
// and the groups of F 314 over the whole first and last cross-section
// (the join along the reach halves them). Joined, the sand brought in,
// taken out and left in the bed is the one block's.
struct FlowRow {
  const char* label;
  const char* dataSets;
  std::vector<Cut> cuts;
};
const std::vector<FlowRow>& flowRows() {
  static const std::vector<FlowRow> table = {
      {"F 413 1", "F 413 1\n", {Cut::Across, Cut::Along}},
      {"F 314 along the reach", "F 314 1 1\n", {Cut::Along}},
  };
  return table;
}

// ---- the steps with a walk of their own over the blocks ----
// The options whose steps walk the grid's columns or points by a loop of
// their own (the block walks of the sediment options' table): each a row,
// computed on one block and on two joined either way, or refused at the
// start on every grid. A walk that covers block 1 alone leaves the other
// block's columns out and fails the row.

constexpr double ThinBed = -0.99;  // m: the non-erodible level 1 cm under the bed

const std::vector<Row>& walkRows() {
  using enum TrenchAt;
  static const std::vector<Row> table = {
      {"F 385 3", "F 385 3", "F 385 3 1000\n", {None}},
      {"F 385 5", "F 385 5", "F 385 5 1000\n", {None}},
      {"F 414 1", "F 414 1", "F 37 3\nF 134 3\nF 255 2\nF 414 1\n", {Across}, false, false, nullptr,
       "F 37 3\nF 134 3\nF 255 2\n"},
      {"F 414 2", "F 414 2", "F 37 3\nF 134 3\nF 255 2\nF 414 2\n", {Across}, false, false, nullptr,
       "F 37 3\nF 134 3\nF 255 2\n"},
      {"the ring of a column on the non-erodible level", "the ring of a column on the non-erodible level (F 255 0)",
       "", {Across, 0.0, ThinBed}},
      {"F 255 3 on a bed that runs out", "F 255 3 (erosion passed on)", "F 255 3\n", {Across, 0.0, ThinBed}, true},
      {"G 29", "G 29 2 (deposited volume)", "G 29 2 41 2 13\n", {None}, false, false, nullptr, "", "USX", true},
      {"F 236 2", "F 236 2 (slide block)", "F 236 2 0 0 0.8\n", {Across}, false, false,
       "F 236 2 computes the slide block that letter Y makes with the grid"},
      // The braiding index is written every 100 steps.
      {"F 368", "F 368 2 (braiding index)", "K 1 100 5\nF 368 2 0.001 0.1 0.2 0.3 1\nF 378 1\n", {None}, false, false,
       nullptr, "K 1 100 5\n", "USX", true, true},
      // The east and west totals of every cross-section balanced, the
      // join's too: from the first step, where the water has not yet
      // reached the outflow and the balance scales the fluxes by far.
      {"F 360 mode 3 across a join", "F 360 3 (cross-section flux balance)", "F 360 3 1.1\n", {None}},
  };
  return table;
}

class JoinedBlocksFlow : public ::testing::TestWithParam<size_t> {};

TEST_P(JoinedBlocksFlow, TheRiverCarriesTheSandAsOneBlock) {
  const FlowRow& row = flowRows()[GetParam()];
  const Ran one = compute({Cut::None, ReachShape{}, 1, row.dataSets}, row.label);
  expectRan(one, std::string(row.label) + ", one block");
  for (const Cut cut : row.cuts) {
    const std::string joined = std::string(row.label) + (cut == Cut::Across ? ", joined across" : ", joined along");
    const Ran two = compute({cut, ReachShape{}, 1, row.dataSets}, row.label);
    expectRan(two, joined);
    expectLikeOneBlock(one, two, joined);
    expectCopiesEqual(two, cut, joined);
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, JoinedBlocksFlow, ::testing::Range<size_t>(0, flowRows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return testNameOf(flowRows()[info.param].label);
                         });

// The reach cut at i = CutI with block 2 twice as fine across and no
// connections: the blocks meet at the non-matching interface of F 348,
// linked when the grid is read. The water given at the inflow crosses
// it: every grid line of both blocks carries the discharge of F 237 in
// its east faces (the last one of block 1 is the interface), but the
// outflow's, whose group takes the water out. The sand does not cross it
// as it crosses a join: a sediment run is refused before its first step,
// naming F 348.
TEST(JoinedBlocksInterface, TheWaterCrossesTheNonMatchingInterface) {
  constexpr double Discharge = 10.0;  // m3/s, F 237
  ReachRun r;
  std::string log;
  ASSERT_EQ(makeMisfitGrid(r.dir, JoinMade::Never, log), 0) << log;
  runCase(r, "T water across the non-matching interface\nG 1 45 24 11 1\nF 1 E\nF 2 UW\nF 237 1 10\n"
             "F 237 2 10\nW 1 40\nK 1 200 5\nK 5 0 0 0 1 0 0\nF 33 30 100\n" +
                 sandOf(1) + "F 348 1\n");
  keep(r.dir, "F_348-interface");
  ASSERT_EQ(r.code, 0) << tail(r.log);
  const Model& m = *r.m;
  ASSERT_GE(m.grid.NoBlocks, 2);
  for (int k = 1; k <= 2; ++k) {
    const Block& b = m.grid.blocks[k];
    for (int i = b.istart; i <= (k == 1 ? b.iend : b.iend - 1); ++i) {
      double q = 0.0;
      for (int j = b.jstart; j <= b.jend; ++j)
        for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) q += m.Fflux[m.mesh.surf[MeshView::East][c]];
      EXPECT_NEAR(q / 1000.0, Discharge, 0.01 * Discharge) << "block " << k << ", grid line " << i;
    }
  }
}

// A sediment run with F 348 1 or 2 is refused before its first step,
// naming F 348, where the blocks meet at an interface whose cells are not
// joined one to one: block 2 twice as fine across (the non-matching
// interface), and the reach cut at i = CutI into blocks that meet there
// point on point but are not joined (no Connect points), over a trench
// across the cut, where each block's copies of the cut's points would part
// as the bed moves under them. The files of the case are left as they were.
TEST(JoinedBlocksInterface, ASedimentRunAcrossAnInterfaceNotJoinedOneToOneIsRefused) {
  struct Grid {
    const char* label;
    std::string (*make)(const CaseDir&);
  };
  const Grid grids[] = {
      {"block 2 twice as fine across",
       [](const CaseDir& dir) {
         std::string log;
         return makeMisfitGrid(dir, JoinMade::Never, log) == 0 ? std::string() : log;
       }},
      {"blocks that meet one to one, not joined",
       [](const CaseDir& dir) {
         return makeJoinedGrid(example(), dir, Cut::Across, ReachShape{TrenchAt::Across}, 1, false);
       }},
  };
  const std::string words = "Error: F 348 links blocks 1 and 2 at a non-matching interface";
  for (const Grid& grid : grids)
    for (const char* mode : {"F 348 1\n", "F 348 2\n"}) {
      SCOPED_TRACE(std::string(grid.label) + ", " + mode);
      CaseDir dir;
      ASSERT_EQ(grid.make(dir), "");
      std::string text = control(1, mode);
      text.replace(text.find("G 1 45 16 "), 10, "G 1 45 24 ");  // room for the finer block's grid lines
      dir.write("control", text);
      const std::string unstruc = dir.read("unstruc"), koomin = dir.read("koomin");
      const Ended e = runBatch(dir.path());
      EXPECT_EQ(e.code, 1) << e.err;
      EXPECT_NE(e.err.find(words), std::string::npos) << e.err;
      EXPECT_NE(dir.read("boogie").find(words), std::string::npos) << tail(dir.read("boogie"));
      EXPECT_FALSE(lastBalance(dir.read("boogie"), 1).found) << "a step was computed";
      EXPECT_FALSE(dir.exists("bedres.t"));
      EXPECT_EQ(dir.read("unstruc"), unstruc);
      EXPECT_EQ(dir.read("koomin"), koomin);
    }
}

// The same reach cut at i = CutI with the blocks joined at the points that
// meet (Connect points): every link of F 348 1 names the cell the join made
// the neighbour, face on face. The interface links nothing, and the run
// computes what it computes without F 348, to the last figure, as one
// block does.
TEST(JoinedBlocksInterface, BlocksJoinedOneToOneComputeTheirSandWithF348AsWithout) {
  const Ran without = compute({Cut::Across, ReachShape{}, 1, ""}, "without F 348");
  const Ran with = compute({Cut::Across, ReachShape{}, 1, "F 348 1\n"}, "F 348 1");
  expectRan(without, "joined across");
  expectRan(with, "joined across, F 348 1");
  EXPECT_EQ(with.err.find("F 348"), std::string::npos) << with.err;
  const SizeBalance &a = without.sizes[0], &b = with.sizes[0];
  EXPECT_EQ(b.in, a.in);
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(b.change, a.change);
  ASSERT_FALSE(with.bed.empty());
  EXPECT_EQ(with.bed, without.bed);
  const Ran one = compute({Cut::None, ReachShape{}, 1, ""}, "one block");
  expectRan(one, "one block");
  expectLikeOneBlock(one, with, "joined across, F 348 1");
}

class JoinedBlockWalks : public ::testing::TestWithParam<size_t> {};

TEST_P(JoinedBlockWalks, TwoJoinedBlocksWalkTheirColumnsAsOneBlock) { computeRow(walkRows()[GetParam()], 1); }

INSTANTIATE_TEST_SUITE_P(Walks, JoinedBlockWalks, ::testing::Range<size_t>(0, walkRows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return testNameOf(walkRows()[info.param].label);
                         });

TEST(JoinedBlockWalks, EveryBlockWalkOfTheTableHasARow) {
  std::vector<NamedRow> named;
  for (const Row& row : walkRows()) named.push_back({row.value, row.dataSets});
  EXPECT_EQ(blockWalkRowsMissing(named), "");
}

// The deposited volume of G 29 (the bed-change record of each column's
// upper corner times the column's area, over the grid lines it names):
// over the lines of every block, the one block's within what the records
// may differ by.
TEST(JoinedBlockWalks, TheDepositedVolumeOfG29IsTheOneBlocks) {
  const auto volumeOf = [](const Ran& r) {
    const size_t at = r.log.rfind("G 29 data set deposited volume: ");
    return at == std::string::npos ? -1e30 : std::atof(r.log.c_str() + at + 32);
  };
  const Row& row = *std::find_if(walkRows().begin(), walkRows().end(), [](const Row& r) { return *r.label == 'G'; });
  const Ran one = compute({Cut::None, row.shape, 1, row.dataSets}, row.label);
  expectRan(one, "G 29, one block");
  const Records oneBed = recordsOf(one, Cut::None);
  constexpr double ReachArea = 200.0 * 20.0;  // m2
  for (const Cut cut : AcrossAndAlong) {
    const Ran two = compute({cut, row.shape, 1, row.dataSets}, row.label);
    expectRan(two, std::string("G 29, ") + cutName(cut));
    EXPECT_NEAR(volumeOf(two), volumeOf(one), (LevelShare * largest(oneBed) + Printed) * ReachArea) << cutName(cut);
  }
}

// The flux correction of F 360 1 with a band below 1 scales the east faces
// of every cross-section of the river but the outflow's to the inflow's
// discharge. The reach in one block and in two joined either way, read
// back with its groups, its face fluxes set all different: every
// cross-section, its columns gathered from the blocks that hold them,
// carries the 10 m3/s of F 237 after one correction, and the outflow's
// is left as it was.
TEST(JoinedBlockWalks, F360CarriesTheDischargeThroughEveryCrossSectionOfTheReach) {
  constexpr double Discharge = 10000.0;  // l/s
  for (const Cut cut : {Cut::None, Cut::Across, Cut::Along}) {
    SCOPED_TRACE(cutName(cut));
    ReachRun r;
    ASSERT_EQ(makeJoinedGrid(example(), r.dir, cut, ReachShape{}, 1), "");
    runCase(r, "T the flux correction over a reach in joined blocks\nG 1 45 16 11 1\nF 1 E\nF 2 U\nF 237 1 10\n"
               "F 237 2 10\nF 360 1 0.5\n");
    ASSERT_EQ(r.code, 0) << tail(r.log);
    Model& m = *r.m;
    ASSERT_NEAR(m.flow.groups[1].discharge, Discharge, 1e-9 * Discharge);
    for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 10.0 + (s * 37) % 11;
    // The east fluxes of every cross-section, by the one block's grid line i.
    const auto sections = [&] {
      std::map<int, double> east;
      for (int k = 1; k <= m.grid.NoBlocks; ++k) {
        const Block& b = m.grid.blocks[k];
        for (int i = b.istart; i <= b.iend; ++i)
          for (int j = b.jstart; j <= b.jend; ++j)
            for (int c : cellsUp(m.mesh, bottomCell(m, i, j)))
              if (const int f = m.mesh.surf[MeshView::East][c]; m.mesh.isSurface(f))
                east[examplePoint(cut, i, j).i] += m.Fflux[f];
      }
      return east;
    };
    const std::map<int, double> before = sections();
    ASSERT_EQ(CorrectCrossSectionFlux(m), 0);
    const std::map<int, double> after = sections();
    ASSERT_EQ(after.size(), static_cast<size_t>(PointsI - 1));
    for (const auto& [i, q] : after)
      EXPECT_NEAR(q, i < PointsI ? Discharge : before.at(i), 1e-9 * Discharge) << "cross-section " << i;
  }
}

// Each block joined by connections keeps a face of its own on the join:
// the side of a cell whose neighbour lies in another block has the other
// block's face there as its twin, between the same two cells, and that
// face's twin is it; a side within a block shares its one surface and has
// none. The reach in one block has no twin at all.
TEST(JoinedBlockWalks, EveryFaceOnAJoinHasTheOtherBlocksFaceAsItsTwin) {
  for (const Cut cut : {Cut::None, Cut::Across, Cut::Along, Cut::Tee}) {
    SCOPED_TRACE(cutName(cut));
    ReachRun r;
    ASSERT_EQ(makeJoinedGrid(example(), r.dir, cut, ReachShape{}, 1), "");
    runCase(r, "T the faces of a join\nG 1 45 16 11 1\nF 1 E\nF 2 U\nF 237 1 10\nF 237 2 10\n");
    ASSERT_EQ(r.code, 0) << tail(r.log);
    const Model& m = *r.m;
    const MeshView& v = m.mesh;
    const auto blockOf = [&](int c) {
      for (int k = 1; k <= m.grid.NoBlocks; ++k)
        if (c >= m.grid.blocks[k].cellstart && c <= m.grid.blocks[k].cellend) return k;
      return 0;
    };
    int twins = 0;
    for (int c = 1; c <= m.grid.NoCells; ++c)
      for (int d = MeshView::South; d <= MeshView::West; ++d) {
        const int n = v.nbr[d][c], twin = twinFace(m, c, d);
        const bool onJoin = v.isCell(n) && blockOf(n) != blockOf(c);
        ASSERT_EQ(twin != 0, onJoin) << "cell " << c << ", side " << d;
        if (twin == 0) continue;
        ++twins;
        const int back = sideFacing(v, n, c, d);
        EXPECT_EQ(twin, v.surf[back][n]) << "cell " << c << ", side " << d;
        EXPECT_NE(twin, v.surf[d][c]) << "cell " << c << ", side " << d;
        EXPECT_EQ(twinFace(m, n, back), v.surf[d][c]) << "cell " << c << ", side " << d;
      }
    EXPECT_EQ(twins > 0, cut != Cut::None);
  }
}

// The flux corrections that scale the east or west faces of a
// cross-section (F 360 mode 1 to the discharge, mode 3 to the other side's
// total, mode 5 against the vertical fluxes of each cell; the inflow
// scaling of a sediment step, F 413 1, to the discharge), once, on the
// reach in one block and in blocks joined across, along and in a T, its
// face fluxes set from where each face lies, as the flow gives both faces
// of a join one flux. What leaves each cross-section through its east faces
// enters the next through its west faces, and every cross-section carries
// what the one block's carries.
struct FluxCorrection {
  const char* label;
  const char* dataSet;
  void (*correct)(Model&);
};

void correctCrossSections(Model& m) { EXPECT_EQ(CorrectCrossSectionFlux(m), 0); }

void PrintTo(const FluxCorrection& f, std::ostream* os) { *os << f.label; }

class JoinedFluxCorrection : public ::testing::TestWithParam<FluxCorrection> {};

// A flux falling away downstream (each section's west total about 1.6
// times its east total), varying across and with the level.
double fluxAt(double x, double y, double z) { return (1.0 + 0.05 * y + 0.1 * z) * 1000.0 * std::exp(-0.1 * x); }

void setFluxesByPlace(Model& m) {
  const MeshView& v = m.mesh;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    double x = 0.0, y = 0.0, z = 0.0;
    for (int k = 1; k <= 4; ++k) x += v.px[v.fpoint[k][s]], y += v.py[v.fpoint[k][s]], z += v.pz[v.fpoint[k][s]];
    m.Fflux[s] = fluxAt(x / 4, y / 4, z / 4);
  }
}

// The east and the west totals of every cross-section, by the one block's
// grid line i, its columns gathered from the blocks that hold them.
struct SectionTotals {
  std::map<int, double> east, west;
};
SectionTotals sectionTotals(const Model& m, Cut cut) {
  SectionTotals t;
  for (int k = 1; k <= m.grid.NoBlocks; ++k) {
    const Block& b = m.grid.blocks[k];
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j)
        for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) {
          const int at = examplePoint(cut, i, j).i;
          t.east[at] += m.Fflux[m.mesh.surf[MeshView::East][c]];
          t.west[at] += m.Fflux[m.mesh.surf[MeshView::West][c]];
        }
  }
  return t;
}

// The totals after one correction of the reach cut as `cut`; `before`
// those before it.
SectionTotals correctedTotals(Cut cut, const FluxCorrection& f, SectionTotals& before) {
  ReachRun r;
  EXPECT_EQ(makeJoinedGrid(example(), r.dir, cut, ReachShape{}, 1), "");
  runCase(r, "T the flux correction over a reach in joined blocks\nG 1 45 16 11 1\nF 1 E\nF 2 U\nF 237 1 10\n"
             "F 237 2 10\n" + std::string(f.dataSet) + "\n");
  EXPECT_EQ(r.code, 0) << tail(r.log);
  if (r.code != 0) return {};
  setFluxesByPlace(*r.m);
  before = sectionTotals(*r.m, cut);
  f.correct(*r.m);
  return sectionTotals(*r.m, cut);
}

constexpr double SameFlux = 1e-9;  // of the section's total: sums of the same faces in another order

TEST_P(JoinedFluxCorrection, EveryCrossSectionPassesItsWaterOnAsInOneBlock) {
  const FluxCorrection& f = GetParam();
  SectionTotals start;
  const SectionTotals one = correctedTotals(Cut::None, f, start);
  ASSERT_EQ(one.east.size(), static_cast<size_t>(PointsI - 1));
  // The guard: the correction changes the one block's sections.
  double changed = 0.0;
  for (const auto& [i, q] : one.east) changed = std::max(changed, std::fabs(q - start.east.at(i)) / q);
  ASSERT_GT(changed, 0.1) << f.label << " leaves the one block's fluxes as they were";
  for (const Cut cut : {Cut::Across, Cut::Along, Cut::Tee}) {
    SCOPED_TRACE(std::string(f.label) + ", " + cutName(cut));
    SectionTotals before;
    const SectionTotals joined = correctedTotals(cut, f, before);
    ASSERT_EQ(joined.east.size(), one.east.size());
    for (const auto& [i, q] : joined.east) {
      EXPECT_NEAR(q, one.east.at(i), SameFlux * std::fabs(one.east.at(i))) << "east faces of cross-section " << i;
      EXPECT_NEAR(joined.west.at(i), one.west.at(i), SameFlux * std::fabs(one.west.at(i)))
          << "west faces of cross-section " << i;
      if (joined.west.count(i + 1)) {
        EXPECT_NEAR(joined.west.at(i + 1), q, SameFlux * std::fabs(q))
            << "what leaves cross-section " << i << " is not what enters the next";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, JoinedFluxCorrection,
                         ::testing::Values(FluxCorrection{"F 360 1", "F 360 1 0.5", correctCrossSections},
                                           FluxCorrection{"F 360 3", "F 360 3 1.1", correctCrossSections},
                                           FluxCorrection{"F 360 5", "F 360 5 0.5", correctCrossSections},
                                           FluxCorrection{"F 413 1", "F 413 1", scaleInflowByWettedArea}),
                         [](const ::testing::TestParamInfo<FluxCorrection>& info) {
                           return testNameOf(info.param.label);
                         });

// ---- one reach however its columns are numbered ----
// The layer stacks of F 37 3 take up again what settles on the bare
// non-erodible bed (the example's last two columns of the outflow): on a
// fixed grid (F 255 2) as on a moving one, whatever order the columns come
// in. The reach cut across, cut along and in one block numbered backwards
// gives the one block's sand and bed at every point (the option's own
// moves allow nothing here: the runs differ only in the numbering), and
// the bed is as symmetric across the reach as the reach is.

// The largest difference of the records of the two banks' mirror points,
// (i, j) and (i, PointsJ + 1 - j), and where.
Apart asymmetry(const Records& r) {
  Records mirrored;
  for (const auto& [ij, d] : r) mirrored[{ij.first, PointsJ + 1 - ij.second}] = d;
  return apart(r, mirrored);
}

void expectSymmetricAcross(const Records& r, double allowed, const std::string& what) {
  const Apart w = asymmetry(r);
  EXPECT_LE(w.by, allowed) << what << ": the bed at point (" << w.at.first << "," << w.at.second << ") is " << w.by
                           << " m from its mirror point's across the reach";
}

struct NumberingRow {
  const char* label;
  const char* dataSets;
  ReachShape shape;
};

class OneReachHoweverNumbered : public ::testing::TestWithParam<NumberingRow> {};

TEST_P(OneReachHoweverNumbered, TheLayerStacksGiveOneBed) {
  const NumberingRow& row = GetParam();
  const Ran one = compute({Cut::None, row.shape, 1, row.dataSets}, row.label);
  expectRan(one, std::string(row.label) + ", one block");
  const Records oneBed = recordsOf(one, Cut::None);
  const double allowed = LevelShare * largest(oneBed) + Printed;
  ASSERT_GT(largest(oneBed), Acted) << row.label << ": the bed did not move";
  expectSymmetricAcross(oneBed, allowed, std::string(row.label) + ", one block");
  for (const Cut cut : {Cut::Across, Cut::Along, Cut::Backwards}) {
    const std::string what = std::string(row.label) + ", " + cutName(cut);
    const Ran other = compute({cut, row.shape, 1, row.dataSets}, row.label);
    expectRan(other, what);
    expectLikeOneBlock(one, other, what);
    expectCopiesEqual(other, cut, what);
    expectSameBedAsOneBlock(oneBed, other, cut, 0.0, what);
    expectSymmetricAcross(recordsOf(other, cut), allowed, what);
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, OneReachHoweverNumbered,
                         ::testing::Values(NumberingRow{"F 37 3 with F 255 2", "F 37 3\nF 255 2\n", {}},
                                           NumberingRow{"F 37 3 with F 255 2 in the trench",
                                                        "F 37 3\nF 134 3\nF 255 2\n", {TrenchAt::Across}},
                                           NumberingRow{"F 37 3", "F 37 3\n", {}}),
                         [](const ::testing::TestParamInfo<NumberingRow>& info) {
                           return testNameOf(info.param.label);
                         });

// ---- three blocks meeting at a point ----
// The reach's downstream half cut along its trench, the upstream half one
// block: three blocks meet at point (20, 3), where the bank stability finds
// the cells beside a bank cell across either join.

TEST(JoinedBlocksTee, ThreeBlocksMoveTheBedAsOneBlock) {
  const Row plain{"the bed change alone in a trench along the reach", "", "", {TrenchAt::Along}};
  computeRow(plain, 1, {Cut::Tee});
}

TEST(JoinedBlocksTee, TheBankStabilityWhereThreeBlocksMeetIsOneBlocks) {
  const Row bank{"F 266 1 in a trench along the reach", "F 266 1", "F 266 1 0.05 0\n", {TrenchAt::Along}};
  computeRow(bank, 1, {Cut::Tee});
}

}  // namespace
}  // namespace nivra
