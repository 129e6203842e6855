// Water levels from an OpenFOAM volume fraction: where the fraction passes
// 0.5 up a column the level lies between the two cell centres by linear
// interpolation, a dry column gets its bed level, and the grid points take
// the mean of the columns around them. Read after the grid file with F 349
// 1, F 354 naming a column logs its level. Files of another cell count, a
// missing file and unreadable values end the run with their codes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "grid/structured_grid.h"
#include "grid_file_case.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::BoxChannelShape;

// An alpha1 file as OpenFOAM writes the internal field: the header, the
// List<scalar> type word, the count, "(", one value per line, ")".
std::string alpha1File(const Model& m, const std::function<double(int)>& alpha, int count = -1) {
  std::string s =
      "FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       volScalarField;\n"
      "    object      alpha.water;\n}\n\ndimensions      [0 0 0 0 0 0 0];\n\n"
      "internalField   nonuniform List<scalar> \n";
  const int n = count >= 0 ? count : m.grid.NoCells;
  appendf(s, "%d\n(\n", n);
  for (int c = 1; c <= n; ++c) appendf(s, "%.17g\n", alpha(c));
  s += ")\n;\n";
  return s;
}

// A fraction linear in the height that passes 0.5 at `level`.
std::function<double(int)> linearAlpha(const Model& m, double level) {
  return [&m, level](int c) { return std::clamp(0.5 + 0.3 * (level - m.Czcenter[c]), 0.0, 1.0); };
}

// 3 x 2 columns of 4 cells, 1 m square, the bed at 0, the water at 2 m:
// the cell centres lie at 0.25, 0.75, 1.25 and 1.75 m.
BoxChannelShape smallChannel() {
  BoxChannelShape s;
  s.columnsX = 3, s.columnsY = 2, s.cellsPerColumn = 4;
  s.waterLevel = 2.0;
  return s;
}

TEST(Alpha1Reader, ColumnLevelsWhereTheFractionPassesOneHalfAndPointMeans) {
  BoxChannel ch(smallChannel());
  Model& m = ch.m;
  const int K = m.ctl.MaxK;
  const Block& b = m.grid.blocks[1];
  ASSERT_EQ(b.istart, 2);
  ASSERT_EQ(b.jend, 3);
  // Column (2, 2) dry (its bottom cell at 0.4); column (4, 3) full of water
  // (no crossing: it keeps the surface it had); the others cross at a level
  // of their own, 1.0 + 0.1 i + 0.05 j, between the centres 0.75 and 1.25.
  auto columnOf = [&](int c) { return m.Cbedcell[c]; };
  auto crossing = [&](int i, int j) { return 1.0 + 0.1 * i + 0.05 * j; };
  ch.dir.write("alpha1", alpha1File(m, [&](int c) {
                 const int i = m.Bkooi[columnOf(c)], j = m.Bkooj[columnOf(c)];
                 if (i == 2 && j == 2) return m.Czcenter[c] < 0.5 ? 0.4 : 0.0;
                 if (i == 4 && j == 3) return 1.0;
                 const double z = m.Czcenter[c];
                 return 0.5 + 0.3 * (crossing(i, j) - z);  // exact linear interpolation, within 0..1
               }));
  ASSERT_EQ(test::exitCodeOf([&] { readAlpha1(m); }), 0) << ch.log();

  auto column = [&](int i, int j) {
    if (i == 2 && j == 2) return m.Zgrid(i, j, 1);
    if (i == 4 && j == 3) return 2.0;
    return crossing(i, j);
  };
  // Row 0 of Cconc holds the fractions.
  EXPECT_DOUBLE_EQ(m.Cconc(0, static_cast<size_t>(bottomCell(m, 4, 3))), 1.0);
  // Grid points: inner points the mean of four columns, edge points of two,
  // corners the one column they touch; level MaxK + 1 follows.
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j) {
      double sum = 0.0;
      int n = 0;
      for (int ci : {i, i + 1})
        for (int cj : {j, j + 1})
          if (ci >= b.istart && ci <= b.iend && cj >= b.jstart && cj <= b.jend) sum += column(ci, cj), ++n;
      SCOPED_TRACE("grid point " + std::to_string(i) + " " + std::to_string(j));
      EXPECT_NEAR(m.Zgrid(i, j, K), sum / n, 1e-12);
      if (i < b.iend && j < b.jend) { EXPECT_NEAR(m.Zgrid(i, j, K + 1), sum / n, 1e-12); }
    }
}

// A run that reads the grid file with F 349 1: F 354 names a column, whose
// level between its two cell centres is logged; the grid-point levels stay.
struct GridFileRun {
  test::CaseDir dir;
  std::unique_ptr<Model> model;

  // Runs the letters of `control` in a fresh model of the case folder.
  Model& run(const std::string& control) {
    model = std::make_unique<Model>(dir.path());
    wireServices(*model);
    dir.write("control", control);
    const test::Outcome o = test::outcomeOf([&] { return static_cast<int>(initialRun(*model)); });
    EXPECT_FALSE(o.exited) << model->log.contents();
    return *model;
  }
};

TEST(Alpha1Reader, GridFileReadWithF349LogsTheLevelOfTheColumnOfF354) {
  GridFileRun r;
  std::string koosurf;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) appendf(koosurf, "%d %d %lf %lf %lf %lf\n", i, j, 10.0 * i, 5.0 * j, 8.0, 10.0);
  r.dir.write("koosurf", koosurf);
  r.run("G 1 10 20 11 1\nF 2 YH\n");
  // The grid as the reader completes it, with its cell centres.
  const Model& made = r.run("G 1 10 20 11 1\nF 2 U\n");
  ASSERT_GT(made.grid.NoCells, 0);
  // The fraction passes 0.5 at 9.3 m, between two cell centres 2/9 m apart.
  const int bottom = bottomCell(made, 3, 4);
  int below = 0;
  for (int c = bottom; c > 0 && made.Czcenter[c] < 9.3; c = made.Ccellt[c]) below = c;
  ASSERT_GT(below, 0);
  ASSERT_GT(made.Czcenter[made.Ccellt[below]], 9.3);
  r.dir.write("alpha1", alpha1File(made, linearAlpha(made, 9.3)));

  Model& m = r.run("G 1 10 20 11 1\nF 2 U\nF 349 1\nF 354 3 4\n");
  EXPECT_NE(m.log.contents().find("water level alpha1(3,4): 9.300000\n"), std::string::npos) << m.log.contents();
  EXPECT_EQ(m.Zgrid(3, 4, 11), 10.0);  // the grid points keep their levels
}

struct BadFile {
  const char* name;
  std::function<std::string(const Model&)> text;  // null: no file
  int code;
  const char* line;
  void (*spoil)(Model&) = nullptr;  // a change to the model read into
};

TEST(Alpha1Reader, RefusedFilesEndTheRunWithTheirCodes) {
  const BadFile cases[] = {
      {"missing file", nullptr, -88, "Error: can not open alpha1 file\n"},
      {"another cell count", [](const Model& m) { return alpha1File(m, [](int) { return 1.0; }, m.grid.NoCells - 1); },
       -89, nullptr},
      {"uniform field: no list", [](const Model&) { return std::string("internalField   uniform 0;\n"); }, -89,
       "Error in reading number of cells from alpha 1 file\n"},
      {"no count after the type word", [](const Model&) { return std::string("List<scalar> \n(\n"); }, -89,
       "Error in reading number of cells from alpha 1 file\n"},
      {"value that cannot be read", [](const Model& m) {
         std::string s = alpha1File(m, [](int) { return 0.75; });
         return s.replace(s.find("0.75\n0.75\n0.75\n"), 15, "0.75\n0.75\nx\n");
       },
       -90, "Error in reading alpha 1 file at cell no. 3\n"},
      {"file cut short", [](const Model& m) {
         std::string s = alpha1File(m, [](int) { return 0.75; });
         return s.substr(0, s.find("0.75\n") + 10);
       },
       -90, "Error in reading alpha 1 file at cell no. 3\n"},
      // Values that are no volume fraction: no number, far beyond 0..1, or
      // outside it by more than round-off.
      {"nan", [](const Model& m) { return alpha1File(m, [](int c) { return c == 5 ? NAN : 0.75; }); }, -90,
       "Error in reading alpha 1 file at cell no. 5\n"},
      {"inf", [](const Model& m) { return alpha1File(m, [](int c) { return c == 2 ? -INFINITY : 0.75; }); }, -90,
       "Error in reading alpha 1 file at cell no. 2\n"},
      {"1e308", [](const Model& m) { return alpha1File(m, [](int c) { return c == 7 ? 1e308 : 0.75; }); }, -90,
       "Error in reading alpha 1 file at cell no. 7\n"},
      {"-1e308", [](const Model& m) { return alpha1File(m, [](int c) { return c == 1 ? -1e308 : 0.75; }); }, -90,
       "Error in reading alpha 1 file at cell no. 1\n"},
      {"1.5", [](const Model& m) { return alpha1File(m, [](int c) { return c == 4 ? 1.5 : 0.75; }); }, -90,
       "Error in reading alpha 1 file at cell no. 4\n"},
      {"-0.01", [](const Model& m) { return alpha1File(m, [](int c) { return c == 3 ? -0.01 : 0.75; }); }, -90,
       "Error in reading alpha 1 file at cell no. 3\n"},
      // A good file, but the one block reaches past the grid of G 1.
      {"block past G 1", [](const Model& m) { return alpha1File(m, [](int) { return 0.75; }); }, -89,
       "Error in reading alpha 1 file: block 1 lies outside the grid arrays\n",
       [](Model& m) { m.ctl.MaxI = m.grid.blocks[1].iend - 1; }},
  };
  for (const BadFile& f : cases) {
    SCOPED_TRACE(f.name);
    BoxChannel ch(smallChannel());
    if (f.text) ch.dir.write("alpha1", f.text(ch.m));
    if (f.spoil) f.spoil(ch.m);
    const auto files = test::folderFiles(ch.dir.path());
    const double before = ch.m.Zgrid(2, 2, ch.m.ctl.MaxK);
    EXPECT_EQ(test::exitCodeOf([&] { readAlpha1(ch.m); }), f.code);
    EXPECT_EQ(test::folderFiles(ch.dir.path()), files);
    const std::string line =
        f.line ? f.line : cformat("Error in reading alpha 1 file: number of cells is %d, not %d\n", ch.m.grid.NoCells - 1,
                                  ch.m.grid.NoCells);
    EXPECT_NE(ch.log().find(line), std::string::npos) << ch.log();
    EXPECT_EQ(ch.m.Zgrid(2, 2, ch.m.ctl.MaxK), before);
  }
}

// A bounded two-phase solver's round-off beyond 0 and 1 is a fraction still.
TEST(Alpha1Reader, RoundOffBeyondZeroAndOneIsAccepted) {
  BoxChannel ch(smallChannel());
  ch.dir.write("alpha1", alpha1File(ch.m, [](int c) { return c % 2 ? 1.0000001 : -1e-9; }));
  EXPECT_EQ(test::exitCodeOf([&] { readAlpha1(ch.m); }), 0) << ch.log();
}

// The type word far into the file: up to 100,000 characters are searched.
TEST(Alpha1Reader, TypeWordBeyondTheSearchedCharactersIsAMissingCount) {
  BoxChannel ch(smallChannel());
  ch.dir.write("alpha1", std::string(100'000, ' ') + alpha1File(ch.m, [](int) { return 1.0; }));
  EXPECT_EQ(test::exitCodeOf([&] { readAlpha1(ch.m); }), -89);
  EXPECT_NE(ch.log().find("Error in reading number of cells from alpha 1 file\n"), std::string::npos);
}

}  // namespace
}  // namespace nivra
