// The grid consistency checks: a sound box of 2 x 2 x 2 cells passes both,
// and each kind of broken link is reported exactly, as a list and in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// Cells of the box: column (i, j) holds cells n(i, j, 1), n(i, j, 2);
// columns j outer, i inner. Cell 1 (1,1,1) lies below cell 2, east of it
// cell 3, north of it cell 5.
int boxCell(int i, int j, int k) { return ((j - 1) * 2 + (i - 1)) * 2 + k; }

// The box built with addCell the way the grid generator builds it, with the
// direction codes a surface has seen from each of its cells.
struct BoxGrid : test::SizedModel {
  size_t logStart = 0;

  BoxGrid()
      : SizedModel({.maxI = 4, .maxJ = 4, .maxK = 4, .cells = 40, .surfaces = 60, .points = 40}, test::Arrays::All,
                   [](Model& m) {
                     m.ctl.MaxNestedElements = 0;
                     m.log.create();
                   }) {
    auto& g = m.grid;
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 2; ++k) {
          g.BuildSurface.fill(0);
          for (int q = 1; q <= 8; ++q) {
            const bool east = q == 2 || q == 3 || q == 6 || q == 7, north = q == 3 || q == 4 || q == 7 || q == 8;
            g.BuildCornerX[q] = i - 1 + east;
            g.BuildCornerY[q] = j - 1 + north;
            g.BuildCornerZ[q] = k - 1 + (q >= 5);
          }
          auto& n = g.BuildNeighbour;
          n = {0, j > 1 ? boxCell(i, j - 1, k) : 0, i < 2 ? boxCell(i + 1, j, k) : 0,
               j < 2 ? boxCell(i, j + 1, k) : 0, i > 1 ? boxCell(i - 1, j, k) : 0,
               k > 1 ? boxCell(i, j, k - 1) : 0, k < 2 ? boxCell(i, j, k + 1) : 0};
          if (n[4]) g.BuildSurface[4] = m.Csurfe[n[4]];
          if (n[1]) g.BuildSurface[1] = m.Csurfn[n[1]];
          if (n[5]) g.BuildSurface[5] = m.Csurft[n[5]];
          EXPECT_EQ(addCell(m, boxCell(i, j, k)), CellBuild::Added);
        }
    g.NoCells = 8;
    EXPECT_EQ(g.NoSurfaces, 36);
    // The direction code of a surface seen from a cell is the side of the
    // cell it lies on.
    for (int c = 1; c <= 8; ++c)
      for (int d = 1; d <= 6; ++d) {
        const int s = m.mesh.surf[d][c];
        if (m.Fcell1[s] == c) m.Ftype1[s] = d;
        if (m.Fcell2[s] == c) m.Ftype2[s] = d;
      }
    g.FirstCell = 1;
    g.LastCell = 8;
    g.FirstSurface = 1;
    g.LastSurface = 36;
    logStart = m.log.contents().size();
  }
  // What the checks appended to the log.
  std::string newLog() const { return m.log.contents().substr(logStart); }
};

// Surface numbers in the box: cell 1's faces are created south, east,
// north, west, bottom, top as 1..6; cell 2 adds 7..11 (it reuses 6 as its
// bottom); cell 3 reuses 2 as its west face and creates south 12 first.
constexpr int EastOfCell1 = 2;
constexpr int SouthOfCell3 = 12;

const char* ClosingLines = "Have checked grid from cell 1 to 8\nHave checked grid from surface 1 to 36\n\n";

TEST(GridChecks, SoundBoxPassesBothChecks) {
  BoxGrid b;
  EXPECT_TRUE(checkCellNeighbours(b.m).empty());
  EXPECT_EQ(b.newLog(), "");
  EXPECT_TRUE(checkCellSurfaces(b.m).empty());
  EXPECT_EQ(b.newLog(), ClosingLines);
}

using TestCell = std::pair<int, int>;  // (test number, cell)

TEST(GridChecks, NeighbourCheckNamesTheTestAndTheCellOfEachBrokenLink) {
  struct Case {
    const char* name;
    void (*breakIt)(Model&);
    std::vector<TestCell> want;
  };
  const Case cases[] = {
      // cell 5 lies north of cell 1; cell 1 now names cell 3 there
      {"neighbour", [](Model& m) { m.Ccelln[1] = 3; }, {{1, 5}}},
      // cell 1 is said to sit above cell 4, which has cell 3 below it
      {"column", [](Model& m) { m.Ccellt[1] = 4; }, {{6, 1}, {5, 2}}},
      {"surface cell", [](Model& m) { m.Fcell1[EastOfCell1] = 2; }, {{7, 1}}},
      // the shared face of cells 1 and 3: first corner of the east face of 1
      // and of the west face of 3
      {"surface corner", [](Model& m) { m.Fpoint1[EastOfCell1] = 99; }, {{13, 1}, {21, 3}}},
      // corner 7 of cell 1 lies on its east, north and top faces (third place each)
      {"cell corner", [](Model& m) { m.Cpoint7[1] = 99; }, {{15, 1}, {27, 1}, {35, 1}}},
      // a face number outside the arrays reads as -1 and fails its tests
      {"face outside the arrays", [](Model& m) { m.Csurfe[1] = 100000; },
       {{7, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxGrid b;
    c.breakIt(b.m);
    const std::vector<GridCheckError> errors = checkCellNeighbours(b.m);
    std::vector<TestCell> got;
    std::string wantLog;
    for (const GridCheckError& e : errors) got.emplace_back(e.test, e.cell);
    for (auto [test, cell] : c.want)
      wantLog += "Error " + std::to_string(test) + " in grid for cell " + std::to_string(cell) + "\n";
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(b.newLog(), wantLog);
  }
}

TEST(GridChecks, NeighbourCheckTellsWhichLinkItRead) {
  BoxGrid b;
  b.m.Fcell1[EastOfCell1] = 2;
  b.m.Cpoint3[1] = 77;  // on the east, north and bottom faces
  const std::vector<GridCheckError> errors = checkCellNeighbours(b.m);
  ASSERT_EQ(errors.size(), 4u);
  const GridCheckError& cellLink = errors[0];
  EXPECT_EQ(cellLink.link, GridLink::SurfaceCell);
  EXPECT_EQ(cellLink.side, 2);
  EXPECT_EQ(cellLink.surface, EastOfCell1);
  EXPECT_EQ(cellLink.slot, 1);
  EXPECT_EQ(cellLink.found, 2);
  EXPECT_EQ(cellLink.expected, 1);
  const GridCheckError& corner = errors[1];
  EXPECT_EQ(corner.link, GridLink::SurfaceCorner);
  EXPECT_EQ(corner.test, 14);
  EXPECT_EQ(corner.side, 2);
  EXPECT_EQ(corner.slot, 2);
  EXPECT_EQ(corner.expected, 77);
  EXPECT_EQ(corner.found, b.m.Fpoint2[EastOfCell1]);
  EXPECT_EQ(errors[2].test, 28);  // north face, fourth place
  EXPECT_EQ(errors[3].test, 31);  // bottom face, third place
  EXPECT_EQ(errors[3].side, 5);
}

TEST(GridChecks, SurfaceCheckLogsEachMismatchWithItsSurfaceAndValue) {
  const std::string e = std::to_string(EastOfCell1), s = std::to_string(SouthOfCell3);
  struct Case {
    const char* name;
    int mode;  // F 159 value 5
    void (*breakIt)(Model&);
    std::string want;
    std::vector<GridLink> links;
  };
  const std::vector<Case> cases = {
      // cell 1's east face names cell 2 in Fcell1: cell 1 misses itself, and
      // cell 2 has another east face
      {"Fcell", 0, [](Model& m) { m.Fcell1[EastOfCell1] = 2; },
       "Grid error for cell 1 e, Fcell1[" + e + "] = 2\nGrid error for surface " + e + ", type = 2, cell 2\n",
       {GridLink::SurfaceCell, GridLink::SurfaceSide}},
      {"Fcell, cell tests off (5)", 5, [](Model& m) { m.Fcell1[EastOfCell1] = 2; },
       "Grid error for surface " + e + ", type = 2, cell 2\n", {GridLink::SurfaceSide}},
      {"Fcell, cell tests off (6)", 6, [](Model& m) { m.Fcell1[EastOfCell1] = 2; },
       "Grid error for surface " + e + ", type = 2, cell 2\n", {GridLink::SurfaceSide}},
      // cell 3's south face (a boundary) claims to be its north face
      {"Ftype", 0, [](Model& m) { m.Ftype2[SouthOfCell3] = 3; },
       "Grid error for cell 3 s, Ftype2[" + s + "] = 3\nGrid error for surface " + s + ", type = 3, cell 3\n",
       {GridLink::DirectionCode, GridLink::SurfaceSide}},
      {"Ftype, cell tests off", 5, [](Model& m) { m.Ftype2[SouthOfCell3] = 3; },
       "Grid error for cell 3 s, Ftype2[" + s + "] = 3\nGrid error for surface " + s + ", type = 3, cell 3\n",
       {GridLink::DirectionCode, GridLink::SurfaceSide}},
      // codes cleared on cell 1's south face (1) and east face: south is tested first
      {"two codes", 0, [](Model& m) { m.Ftype2[1] = m.Ftype1[EastOfCell1] = 0; },
       "Grid error for cell 1 s, Ftype2[1] = 0\nGrid error for cell 1 e, Ftype1[" + e + "] = 0\n",
       {GridLink::DirectionCode, GridLink::DirectionCode}},
      {"face outside the arrays", 0, [](Model& m) { m.Csurfe[1] = 100000; },
       "Grid error for cell 1 e, Fcell1[100000] = -1\nGrid error for cell 1 e, Ftype1[100000] = -1\n"
       "Grid error for surface " + e + ", type = 2, cell 1\n",
       {GridLink::SurfaceCell, GridLink::DirectionCode, GridLink::SurfaceSide}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxGrid b;
    b.m.ctl.GridCheckMode = c.mode;
    c.breakIt(b.m);
    const std::vector<GridCheckError> errors = checkCellSurfaces(b.m);
    EXPECT_EQ(b.newLog(), c.want + ClosingLines);
    std::vector<GridLink> links;
    std::string lines;
    for (const GridCheckError& err : errors) {
      links.push_back(err.link);
      lines += err.line;
    }
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(lines, c.want);
  }
}

TEST(GridChecks, RangesBeyondTheArraysAreCheckedUpToTheirEnd) {
  BoxGrid b;
  b.m.grid.LastCell = 1000;  // the arrays hold cells 1..39
  b.m.grid.LastSurface = 1000;
  const std::vector<GridCheckError> neighbours = checkCellNeighbours(b.m);
  ASSERT_FALSE(neighbours.empty());
  // cells 9..39 exist in no surface: each fails only the six Fcell tests
  EXPECT_EQ(neighbours.size(), 31u * 6u);
  EXPECT_EQ(neighbours.front().cell, 9);
  EXPECT_EQ(neighbours.back().cell, 39);
  const std::vector<GridCheckError> surfaces = checkCellSurfaces(b.m);
  ASSERT_FALSE(surfaces.empty());
  EXPECT_EQ(surfaces.back().cell, 39);
  const std::string log = b.m.log.contents();
  EXPECT_NE(log.find("Have checked grid from cell 1 to 1000\nHave checked grid from surface 1 to 1000\n\n"),
            std::string::npos);
}

TEST(GridChecks, LogThatCannotBeOpened) {
  // The surface check ends the run (-3) and says why; the neighbour check
  // only drops its lines.
  BoxGrid b;
  b.m.Ccelln[1] = 3;
  std::filesystem::remove(b.m.log.path());
  std::filesystem::create_directory(b.m.log.path());
  const std::string before = b.m.WarningText.get();
  EXPECT_EQ(checkCellNeighbours(b.m).size(), 1u);
  EXPECT_EQ(b.m.WarningText.get(), before);
  try {
    checkCellSurfaces(b.m);
    ADD_FAILURE() << "no exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -3);
  }
  EXPECT_EQ(b.m.WarningText.get(), "cannot open file 'boogie' ");
}

}  // namespace
}  // namespace nivra
