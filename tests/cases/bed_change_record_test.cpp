// The bed-change record (the last column of "bedres.t", the bed level's
// change at every grid point since the start) against the bed levels the
// same file gives: every move of a grid point's bed level moves its record
// by as much, so after a run the record is the level less the start level
// of "koosurf", at every point. Each row of the table is one option that
// moves the bed, computed for a few time steps on the reach with a dredged
// trench across it (its flanks steeper than the slides' angle), and read
// from the files the run wrote. A new way of moving the bed gets a row.
//
// Where an option's record counts from another level, its row says so:
// the regridding driver (F 255 4) puts the grid on the layer stacks at the
// first time step without booking it, so its record counts from the grid
// that step made (read from the same case computed for one step).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bed_weighing.h"
#include "example_case.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using namespace test;

constexpr int Steps = 8;
constexpr double Trench = 1.0;        // m
constexpr double DeepBed = 0.5;       // sediment over the non-erodible level (m)
constexpr double ThickBed = 3.0;      // room for the plane tilt to turn a trench flank
constexpr double Sill = 0.3;          // m: a sill on the outflow's grid line, shallower than its columns
constexpr double Printed = 2e-6;      // m: the record is written with 6 decimals, koosurf too
constexpr double Acted = 1e-5;        // m: the option moved a level otherwise than the run without it

// What the record of a row counts from.
enum class From { Start, FirstStep };

// The case a row computes: the sediment over the non-erodible level, the
// inflow loaded or clear, a sill at the outflow; or examples/sediment,
// whose banks the slide block (F 236 2, built under the bed: letters YHUY)
// moves where the small reach stands.
struct Case {
  double bed = DeepBed;
  bool clear = false;
  double sill = 0.0;
  bool example = false;
  bool bareTrench = false;  // the trench's grid line on the non-erodible level: its corners limit erosion
  bool operator<(const Case& o) const {
    return std::tie(bed, clear, sill, example, bareTrench) < std::tie(o.bed, o.clear, o.sill, o.example, o.bareTrench);
  }
};

struct Row {
  const char* name;
  const char* dataSets;
  Case reach{};
  From from = From::Start;
  bool driver = false;  // a driver of its own (F 255): the bed moved at all, against the start
};

const Case BareTrench{.clear = true, .bareTrench = true};

// Every option that moves a grid point's bed level. The base case has no
// block-edge treatment (F 222 0), so each F 222 mode is its own row. F 222 3
// and F 236 3 are refused at the start of a sediment run, and F 236 1 too.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"default bed change", ""},
      {"F 255 1 (timed)", "F 255 1\n", {}, From::Start, true},
      {"F 255 3 (simple)", "F 255 3\n", {}, From::Start, true},
      {"F 255 4 (regrid)", "F 255 4\n", {}, From::FirstStep, true},
      {"F 270 1 (sweep slides)", "F 270 1 0.05 0.05\n"},
      {"F 270 5 (sweep slides)", "F 270 5 0.05 0.05\n"},
      {"F 56 5 (sweep slides)", "F 56 5 0.05\n"},
      {"F 270 5 with F 255 1", "F 270 5 0.05 0.05\nF 255 1\n"},
      {"F 270 5 with F 255 3", "F 270 5 0.05 0.05\nF 255 3\n"},
      {"F 270 200 (plane tilt)", "F 270 200 0.05 0.05\n", {.bed = ThickBed}},
      {"F 270 201 (plane tilt with the flow)", "F 270 201 0.05 0.05\n", {.bed = ThickBed}},
      {"F 270 204 (layer slide)", "F 37 3\nF 134 3\nF 270 204 0.05 0.05\n"},
      {"F 236 2 (slide block), examples/sediment", "F 236 2 0 0 0.8\n", {.example = true}},
      {"F 144 1", "F 144 1 0.5\n"},
      {"F 144 3", "F 144 3 100\n"},
      {"F 144 5", "F 144 5 0.5\n"},
      {"F 144 6", "F 144 6 0\n"},
      {"F 144 10", "F 144 10 0.5\n"},
      {"F 144 11", "F 144 11 0.2\n"},
      {"F 144 11 with F 255 1", "F 144 11 0.2\nF 255 1\n"},
      {"F 144 1 with F 255 3", "F 144 1 0.5\nF 255 3\n"},
      {"F 144 11 with F 255 4", "F 144 11 0.2\nF 255 4\n", {}, From::FirstStep},
      {"F 222 1 (block edges), a sill at the outflow", "F 222 1\n", {.sill = Sill}},
      {"F 222 2 (block edges)", "F 222 2\n"},
      {"F 222 2 with F 255 3", "F 222 2\nF 255 3\n"},
      {"F 205 1 (corner weights)", "F 205 1 2\n"},
      {"F 205 5", "F 205 5 2\n"},
      {"F 205 6", "F 205 6 2\n"},
      {"F 205 9", "F 205 9 2\n"},
      {"F 205 11", "F 205 11 2\n"},
      {"F 396 1 (uniform corners)", "F 396 1\n"},
      {"F 266 1 (bank stability)", "F 266 1 0.001 0\n"},
      {"F 163 2 (no corner limits)", "F 163 2\n", BareTrench},
      {"F 242 1 (one distribution round)", "F 242 1\n", BareTrench},
      {"F 255 3, bare trench", "F 255 3\n", BareTrench},
  };
  return table;
}

// examples/sediment for `steps` time steps, with room for the slide block.
std::string exampleControl(int steps, bool slideBlock) {
  std::string c = exampleFile("sediment", "control");
  c = replaced(c, "K 1 60 5", "K 1 " + std::to_string(steps) + " 5");
  c = replaced(c, "G 1 45 10 11 1", "G 1 45 24 11 1");
  return replaced(c, "F 2 YHUSX", slideBlock ? "F 2 YHUYS" : "F 2 YHUS");
}

std::string control(const Row& row, int steps, bool withOption = true) {
  if (row.reach.example) return exampleControl(steps, withOption) + (withOption ? row.dataSets : "");
  std::ostringstream c;
  c << "T bed-change record\nF 1 E\nF 2 YHUS\nF 314 1 1\n"
    << "F 237 1 20\nF 237 2 20\nK 1 " << steps << " 5\nF 33 20 100\nF 10 R\nF 37 1\nF 222 0\n"
    << sandDataSets(Sand::One, !row.reach.clear);
  if (withOption) c << row.dataSets;
  return c.str();
}

// The reach's koosurf with the trench, and the row's sill on its last
// grid line.
std::string rowKoosurf(const Case& s) {
  if (s.example) return exampleFile("sediment", "koosurf");
  std::string text;
  forEachKoosurfRecord(trenchKoosurf(Trench), [&](const KoosurfRecord& r) {
    char out[120];
    std::snprintf(out, sizeof out, "%d %d %lf %lf %lf %lf\n", r.i, r.j, r.x, r.y,
                  r.bed + (r.i == Reach::PointsI ? s.sill : 0.0), r.water);
    text += out;
  });
  return text;
}

// The non-erodible level `bed` under the bed, or on it along the trench.
std::string rowKoomin(const std::string& koosurf, const Case& s) {
  if (s.example) return exampleFile("sediment", "koomin");
  std::string text;
  forEachKoosurfRecord(koosurf, [&](const KoosurfRecord& r) {
    text += koominLine(r, s.bareTrench && r.i == TrenchI ? r.bed : r.bed - s.bed);
  });
  return text;
}

// The start levels of a "koosurf" text by (i, j).
std::map<std::pair<int, int>, double> koosurfLevels(const std::string& text) {
  std::map<std::pair<int, int>, double> levels;
  forEachKoosurfRecord(text, [&](const KoosurfRecord& r) { levels[{r.i, r.j}] = r.bed; });
  return levels;
}

// One computation of the row on the trench reach, with its option or
// without; the text of its "bedres.t", empty when the run stopped (the
// reason in `why`).
std::string computeRow(const Row& row, int steps, bool withOption, std::string& why) {
  ReachRun r;
  const std::string koosurf = rowKoosurf(row.reach);
  r.dir.write("koosurf", koosurf);
  r.dir.write("koomin", rowKoomin(koosurf, row.reach));
  runCase(r, control(row, steps, withOption));
  const std::string stop = r.m->log.lastFatal().message;
  if (r.code != 0 || !stop.empty() || !r.dir.exists("bedres.t")) {
    why = "exit " + std::to_string(r.code) + ": " + stop + "\n" + r.log.substr(r.log.size() > 1500 ? r.log.size() - 1500 : 0);
    return "";
  }
  return r.dir.read("bedres.t");
}

// The largest |record - (level - start)| over the points of the reach.
double worstRecord(const Points& end, const std::map<std::pair<int, int>, double>& start, int& compared) {
  double worst = 0.0;
  compared = 0;
  for (const auto& [at, z0] : start) {
    const auto p = end.find(at);
    if (p == end.end()) continue;
    worst = std::max(worst, std::fabs(p->second.record - (p->second.bed - z0)));
    ++compared;
  }
  return worst;
}

// The largest difference of the levels of two runs over the points of
// `start` (those of the river: the slide block's own are left out).
double widestDifference(const Points& a, const Points& b, const std::map<std::pair<int, int>, double>& start) {
  double d = 0.0;
  for (const auto& [at, z0] : start)
    if (const auto p = a.find(at), q = b.find(at); p != a.end() && q != b.end())
      d = std::max(d, std::fabs(p->second.bed - q->second.bed));
  return d;
}

TEST(BedChangeRecord, EveryMoveOfTheBedMovesTheRecordOfItsPoints) {
  std::string figures = "max |record - (level - start)| after " + std::to_string(Steps) + " steps:\n";
  std::map<Case, Points> plain;  // each set-up's run with none of the options
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    std::string why;
    const std::string text = computeRow(row, Steps, true, why);
    if (text.empty()) {
      ADD_FAILURE() << "the run stopped: " << why;
      continue;
    }
    auto start = koosurfLevels(rowKoosurf(row.reach));
    ASSERT_FALSE(start.empty());
    if (row.from == From::FirstStep) {
      const std::string first = computeRow(row, 1, true, why);
      if (first.empty()) {
        ADD_FAILURE() << "the run of one step stopped: " << why;
        continue;
      }
      for (const auto& [at, p] : bedresPoints(first)) start[at] = p.bed - p.record;
    }
    // The run without the option; for the bed change alone and the drivers, the start.
    if (!plain.count(row.reach)) plain[row.reach] = bedresPoints(computeRow(row, Steps, false, why));
    Points before = plain[row.reach];
    if (*row.dataSets == '\0' || row.driver)
      for (auto& [at, p] : before) p.bed = start.count(at) ? start[at] : p.bed;
    int compared = 0;
    const Points end = bedresPoints(text);
    const double worst = worstRecord(end, start, compared);
    const double acted = widestDifference(end, before, start);
    EXPECT_EQ(compared, static_cast<int>(start.size())) << "points of the reach in bedres.t";
    char line[200];
    std::snprintf(line, sizeof line, "  %-46s %.3g m (the option moved a level %.3g m)\n", row.name, worst,
                  acted);
    figures += line;
    EXPECT_GT(acted, Acted) << "the option did not move the bed: " << line;
    EXPECT_LE(worst, Printed) << line;
  }
  std::printf("%s", figures.c_str());
}

}  // namespace
}  // namespace nivra
