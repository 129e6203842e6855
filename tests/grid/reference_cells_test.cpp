// Water-level reference cells: the first and second cells of G 6 / G 62
// mapped to their grid columns, the column located from a discharge group's
// polyline, the group tests, and the failures with their messages and exit
// codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A grid of two-cell columns at i = 2..6, j = 2..4 (MaxI 6, MaxJ 5), block 1
// over i = 2..5, j = 2..4. Columns are numbered n = 1..15 with i outer, j
// inner; column n holds the bottom cell 2n - 1 and above it the cell 2n.
// Cell 31 belongs to no column. Plan points: x = 10 i, y = 5 j. Surface s
// (1..31) has Fcell1 = s; surface 40 has Fcell1 = 0 and Fcell2 = the bottom
// cell of column (3, 3).
struct RefGrid : test::SizedModel {
  static constexpr int MaxI = 6, MaxJ = 5;

  static int bottom(int i, int j) { return 2 * ((i - 2) * 3 + (j - 2) + 1) - 1; }
  static int top(int i, int j) { return bottom(i, j) + 1; }

  RefGrid()
      : SizedModel({.maxI = MaxI, .maxJ = MaxJ, .maxK = 5, .cells = 64, .surfaces = 64, .points = 64},
                   test::Arrays::All) {
    EXPECT_TRUE(m.log.create());  // only what the search writes
    for (int i = 0; i <= MaxI + 1; ++i)
      for (int j = 0; j <= MaxJ + 1; ++j) {
        m.Xgrid(i, j) = 10.0 * i;
        m.Ygrid(i, j) = 5.0 * j;
      }
    for (int i = 2; i <= 6; ++i)
      for (int j = 2; j <= 4; ++j) {
        m.Zgrid(i, j, 0) = bottom(i, j);
        m.Ccellb[top(i, j)] = bottom(i, j);
      }
    m.grid.NoCells = 31;
    for (int s = 1; s <= 31; ++s) m.Fcell1[s] = s;
    m.Fcell2[40] = bottom(3, 3);
    m.grid.NoSurfaces = 40;
    m.grid.NoBlocks = 1;
    setCreationValues(m.grid.blocks[1], 2, 5, 2, 4, 0, 5);  // option3 = 1
  }

  void setGroup(int g, std::initializer_list<int> surfaces) {
    DischargeGroup& grp = m.flow.groups[g];
    grp.surfaceList.assign(1, 0);
    grp.surfaceList.insert(grp.surfaceList.end(), surfaces);
    grp.surfaces = static_cast<int>(surfaces.size());
  }
  // A polyline whose slots 1..size-1 hold the given points (slot 0 unused).
  void setPolyline(int g, int xyno, std::initializer_list<std::pair<double, double>> slots) {
    DischargeGroup& grp = m.flow.groups[g];
    grp.xPoint.assign(1, 0.0);
    grp.yPoint.assign(1, 0.0);
    for (auto [x, y] : slots) {
      grp.xPoint.push_back(x);
      grp.yPoint.push_back(y);
    }
    grp.xyno = xyno;
  }

  // The exit code of a fatal end, nothing when the search completes.
  std::optional<int> run() {
    try {
      findReferenceCellIndexes(m);
    } catch (const FatalExit& e) {
      return e.code;
    }
    return std::nullopt;
  }
};

std::string indexLine(int i1, int j1, int i2, int j2) {
  return "G 6/62 2D reference indexes: " + std::to_string(i1) + " " + std::to_string(j1) + " " + std::to_string(i2) +
         " " + std::to_string(j2) + "\n";
}

std::string firstNotFound(int cell) {
  return "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\nfor cell number " +
         std::to_string(cell) + ", first integer on the data set.\nSearched areas i=1,6; j=1,5\n\n";
}

// ---- the first reference cell ----

struct FirstCellCase {
  const char* name;
  int freeSurface;
  int iPres, jPres;        // F 91 as given
  int cell;                // RefCellGroup as given
  int mpiBlocks, partitionRun;
  int expectI, expectJ, expectCell;
};

TEST(ReferenceCells, FirstCellBecomesLowestCellOfItsColumn) {
  const int t32 = RefGrid::top(3, 2), b32 = RefGrid::bottom(3, 2);
  const FirstCellCase cases[] = {
      {"middle cell replaced by the bottom", 2, 0, 0, t32, 0, 0, 3, 2, b32},
      {"bottom cell of the last column", 12, 0, 0, RefGrid::bottom(6, 4), 0, 0, 6, 4, RefGrid::bottom(6, 4)},
      {"no search below F 36 2", 1, 0, 0, t32, 0, 0, 0, 0, t32},
      {"F 91 given", 2, 4, 3, t32, 0, 0, 4, 3, t32},
      {"partitioned run", 2, 0, 0, t32, 3, 0, 0, 0, t32},
      {"partitioning run of letter A searches", 2, 0, 0, t32, 3, 1, 3, 2, b32},
  };
  for (const FirstCellCase& k : cases) {
    SCOPED_TRACE(k.name);
    RefGrid g;
    g.m.ctl.FreeSurfaceAlgorithm = k.freeSurface;
    g.m.ctl.iPres = k.iPres;
    g.m.ctl.jPres = k.jPres;
    g.m.ctl.RefCellGroup = k.cell;
    g.m.ctl.MpiBlocks = k.mpiBlocks;
    g.m.flags.MpiPartitionRun = k.partitionRun;
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_EQ(g.m.ctl.iPres, k.expectI);
    EXPECT_EQ(g.m.ctl.jPres, k.expectJ);
    EXPECT_EQ(g.m.ctl.RefCellGroup, k.expectCell);
    EXPECT_EQ(g.log(), indexLine(k.expectI, k.expectJ, 0, 0));
  }
}

// A cell that no column has at its bottom, a number above NoCells (inside
// and far outside the cell arrays) and a grid without cell arrays all end
// the run with -1 and the search message; the cell is not walked.
TEST(ReferenceCells, FirstCellInNoColumnEndsRun) {
  struct Case {
    const char* name;
    int cell;
    bool dropCells;
  } cases[] = {
      {"cell in no column", 31, false},
      {"above NoCells", 33, false},
      {"far beyond the arrays", 1000000, false},
      {"no cell arrays", 7, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RefGrid g;
    if (k.dropCells) g.m.Ccellb = Array<int>{};
    g.m.ctl.FreeSurfaceAlgorithm = 2;
    g.m.ctl.RefCellGroup = k.cell;
    EXPECT_EQ(g.run(), -1);
    EXPECT_EQ(g.log(), firstNotFound(k.cell));
    EXPECT_EQ(g.m.ctl.iPres, 0);
  }
}

// ---- the second reference cell ----

TEST(ReferenceCells, SecondCellGivesItsColumn) {
  struct Case {
    const char* name;
    int freeSurface;
    int givenI2;
    int mpiBlocks;
    int expectI2, expectJ2, expectCell;
  };
  const int t43 = RefGrid::top(4, 3), b43 = RefGrid::bottom(4, 3);
  const Case cases[] = {
      {"F 36 2", 2, 0, 0, 4, 3, b43},
      {"F 36 10", 10, 0, 0, 4, 3, b43},
      {"F 36 11 has no second column", 11, 0, 0, 0, 0, t43},
      {"F 36 1", 1, 0, 0, 0, 0, t43},
      {"already found", 5, 2, 0, 2, 0, t43},
      {"partitioned run", 5, 0, 4, 0, 0, t43},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RefGrid g;
    g.m.ctl.FreeSurfaceAlgorithm = k.freeSurface;
    g.m.ctl.RefCell1 = t43;
    g.m.ctl.RefI2 = k.givenI2;
    g.m.ctl.MpiBlocks = k.mpiBlocks;
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_EQ(g.m.ctl.RefI2, k.expectI2);
    EXPECT_EQ(g.m.ctl.RefJ2, k.expectJ2);
    EXPECT_EQ(g.m.ctl.RefCell1, k.expectCell);
    EXPECT_EQ(g.log(), indexLine(0, 0, k.expectI2, k.expectJ2));
  }
}

TEST(ReferenceCells, SecondCellInNoColumnEndsRun) {
  for (int cell : {31, 40, 1000000}) {
    SCOPED_TRACE(cell);
    RefGrid g;
    g.m.ctl.FreeSurfaceAlgorithm = 3;
    g.m.ctl.RefCell1 = cell;
    EXPECT_EQ(g.run(), -1);
    EXPECT_EQ(g.log(), "Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\nfor cell number " +
                           std::to_string(cell) + ", second integer on data set.\n\n");
  }
}

// ---- the column from a group's polyline ----

// Group 3's polyline has six points: n = 6 / 3 = 2, so point 4 is the one
// looked for and the tolerance is |p4 - p5| (1 m in x) x 1e-4. Each case
// puts point 4 on the midpoint of one segment of block 1 (x = 10 i,
// y = 5 j): line i = iend = 5 gives column (5, j), line i = istart = 2
// column (3, j), line j = jend = 4 column (i, 4), line j = jstart = 2
// column (i, 3).
TEST(ReferenceCells, PolylineLocatesColumnOnBlockSide) {
  struct Case {
    const char* name;
    double px, py;
    int expectI, expectJ;
  };
  const Case cases[] = {
      {"line i = iend", 50.0, 12.5, 5, 3},            // segment (5,2)-(5,3)
      {"line i = istart", 20.0, 17.5, 3, 4},          // segment (2,3)-(2,4)
      {"line j = jend", 35.0, 20.0, 4, 4},            // segment (3,4)-(4,4)
      {"line j = jstart", 25.0, 10.0, 3, 3},          // segment (2,2)-(3,2)
      {"within the tolerance", 50.0 + 0.9e-4, 12.5 - 0.9e-4, 5, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RefGrid g;
    g.m.ctl.FreeSurfaceAlgorithm = 2;
    g.m.ctl.RefCell2 = 3;
    g.setPolyline(3, 6, {{0, 0}, {0, 0}, {0, 0}, {k.px, k.py}, {k.px + 1.0, k.py}, {0, 0}});
    g.setGroup(3, {RefGrid::bottom(k.expectI, k.expectJ)});
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_EQ(g.m.ctl.iPres, k.expectI);
    EXPECT_EQ(g.m.ctl.jPres, k.expectJ);
    EXPECT_EQ(g.m.ctl.RefCellGroup, RefGrid::bottom(k.expectI, k.expectJ));
    EXPECT_EQ(g.log(), indexLine(k.expectI, k.expectJ, 0, 0));
  }
}

// A later match replaces an earlier one: a block one column wide (i = 3)
// has its lines i = iend and i = istart on the same segments, so the second
// line's column (4, j) wins; a second block whose line i = istart is block
// 1's line i = iend wins over block 1.
TEST(ReferenceCells, PolylineLaterMatchWins) {
  {
    RefGrid g;
    setCreationValues(g.m.grid.blocks[1], 3, 3, 2, 4, 0, 5);
    g.m.ctl.FreeSurfaceAlgorithm = 2;
    g.m.ctl.RefCell2 = 3;
    g.setPolyline(3, 6, {{0, 0}, {0, 0}, {0, 0}, {30.0, 12.5}, {31.0, 12.5}, {0, 0}});
    g.setGroup(3, {RefGrid::bottom(4, 3)});
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_EQ(g.m.ctl.iPres, 4);
    EXPECT_EQ(g.m.ctl.jPres, 3);
  }
  {
    RefGrid g;
    g.m.grid.NoBlocks = 2;
    setCreationValues(g.m.grid.blocks[2], 5, 6, 2, 4, 0, 5);
    g.m.ctl.FreeSurfaceAlgorithm = 2;
    g.m.ctl.RefCell2 = 3;
    g.setPolyline(3, 6, {{0, 0}, {0, 0}, {0, 0}, {50.0, 12.5}, {51.0, 12.5}, {0, 0}});
    g.setGroup(3, {RefGrid::bottom(6, 3)});
    EXPECT_EQ(g.run(), std::nullopt);
    EXPECT_EQ(g.m.ctl.iPres, 6);
    EXPECT_EQ(g.m.ctl.jPres, 3);
    EXPECT_EQ(g.m.ctl.RefCellGroup, RefGrid::bottom(6, 3));
  }
}

// When nothing matches, the reference stays unset (cell 0, column 0), and
// the group test then finds cell 0 in none of group 3's surfaces: -4.
// Slots 2, 3 and 4 all lie on segment midpoints of line i = 5, so a search
// that read points beyond a short polyline would find a column.
TEST(ReferenceCells, PolylineWithoutMatchLeavesReferenceUnset) {
  struct Case {
    const char* name;
    int xyno;
    int group;
    int option3;
    double offset;  // added to x of point 4 (slot n + 2 of six points)
  };
  const Case cases[] = {
      {"no points", 0, 3, 1, 0.0},
      {"one point", 1, 3, 1, 0.0},
      {"two points", 2, 3, 1, 0.0},
      {"three points", 3, 3, 1, 0.0},
      {"outside the tolerance", 6, 3, 1, 2e-4},
      {"block not searched", 6, 3, 0, 0.0},
      {"group number above 9", 6, 12, 1, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RefGrid g;
    g.m.grid.blocks[1].option3 = k.option3;
    g.m.ctl.FreeSurfaceAlgorithm = 2;
    g.m.ctl.RefCell2 = k.group;
    const int slotGroup = k.group <= 9 ? k.group : 3;
    g.setPolyline(slotGroup, k.xyno,
                  {{0, 0}, {50.0, 12.5}, {50.0, 17.5}, {50.0 + k.offset, 7.5}, {51.0, 7.5}, {0, 0}});
    g.setGroup(slotGroup, {1, 7, 13, 19, 25});
    EXPECT_EQ(g.run(), -4);
    EXPECT_EQ(g.m.ctl.iPres, 0);
    EXPECT_EQ(g.m.ctl.jPres, 0);
    EXPECT_EQ(g.m.ctl.RefCellGroup, 0);
    EXPECT_EQ(g.log(), indexLine(0, 0, 0, 0) + "Error in G 6 or G 62 data set: Cell number 0 is not in discharge group " +
                           std::to_string(k.group) + "\n" +
                           "This error can be caused by a too low 'to' value the 'Vertical level' \n"
                           "part in the input dialog box of the discharge editor, when the unstruc file was made.\n");
  }
  // Four points: n = 1, the slots 3 and 4 both lie on the polyline, and
  // point 3 is the midpoint of segment (5,3)-(5,4).
  RefGrid g;
  g.m.ctl.FreeSurfaceAlgorithm = 2;
  g.m.ctl.RefCell2 = 3;
  g.setPolyline(3, 4, {{0, 0}, {50.0, 12.5}, {50.0, 17.5}, {50.0, 7.5}, {51.0, 7.5}, {0, 0}});
  g.setGroup(3, {RefGrid::bottom(5, 4)});
  EXPECT_EQ(g.run(), std::nullopt);
  EXPECT_EQ(g.m.ctl.iPres, 5);
  EXPECT_EQ(g.m.ctl.jPres, 4);
}

// ---- the group tests ----

TEST(ReferenceCells, FirstCellMustLieInItsGroup) {
  const int b33 = RefGrid::bottom(3, 3), t33 = RefGrid::top(3, 3);
  struct Case {
    const char* name;
    int freeSurface;
    int cell;
    std::vector<int> surfaces;  // group 2's list
    int listedCount;            // its surface count (may exceed the list)
    int version, mpiBlocks;
    bool passes;
  };
  const Case cases[] = {
      {"cell behind Fcell1", 0, b33, {2, b33}, 2, 0, 0, true},
      {"cell behind Fcell2 where Fcell1 is 0", 0, b33, {40}, 1, 0, 0, true},
      {"middle cell tested as its bottom cell", 2, t33, {b33}, 1, 0, 0, true},
      {"middle cell without the search", 0, t33, {b33}, 1, 0, 0, false},
      {"cell in another group's surfaces", 0, b33, {1, 3}, 2, 0, 0, false},
      {"group without surfaces", 0, b33, {}, 0, 0, 0, false},
      {"surfaces beyond the grid are no match", 0, b33, {41, 63, 100000, -5}, 4, 0, 0, false},
      {"count beyond the list", 0, b33, {1}, 50, 0, 0, false},
      {"version 4 grid file not tested", 0, b33, {1}, 1, 4, 0, true},
      {"partitioned run not tested", 0, b33, {1}, 1, 0, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RefGrid g;
    g.m.ctl.FreeSurfaceAlgorithm = k.freeSurface;
    g.m.ctl.RefCellGroup = k.cell;
    g.m.ctl.RefCell2 = 2;
    g.m.flow.groups[2].surfaceList = {0};
    for (int s : k.surfaces) g.m.flow.groups[2].surfaceList.push_back(s);
    g.m.flow.groups[2].surfaces = k.listedCount;
    g.m.grid.UnstrucVersion = k.version;
    g.m.ctl.MpiBlocks = k.mpiBlocks;
    const std::optional<int> code = g.run();
    if (k.passes) {
      EXPECT_EQ(code, std::nullopt);
      continue;
    }
    EXPECT_EQ(code, -4);
    EXPECT_TRUE(endsWith(g.log(), "Error in G 6 or G 62 data set: Cell number " + std::to_string(k.freeSurface >= 2 ? b33 : k.cell) +
                                      " is not in discharge group 2\n"
                                      "This error can be caused by a too low 'to' value the 'Vertical level' \n"
                                      "part in the input dialog box of the discharge editor, when the unstruc file "
                                      "was made.\n"))
        << g.log();
  }
}

TEST(ReferenceCells, SecondCellMustLieInItsGroup) {
  const int b52 = RefGrid::bottom(5, 2);
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    RefGrid g;
    g.m.ctl.FreeSurfaceAlgorithm = 4;
    g.m.ctl.RefCell1 = RefGrid::top(5, 2);
    g.m.ctl.RefGroup2 = 7;
    g.setGroup(7, {listed ? b52 : b52 + 1});
    const std::optional<int> code = g.run();
    EXPECT_EQ(g.m.ctl.RefCell1, b52);
    if (listed) {
      EXPECT_EQ(code, std::nullopt);
      EXPECT_EQ(g.log(), indexLine(0, 0, 5, 2));
    } else {
      EXPECT_EQ(code, -4);
      EXPECT_EQ(g.log(), indexLine(0, 0, 5, 2) + "Error in G 62 data set: Cell number " + std::to_string(b52) +
                             " is not in discharge group 7\n");
    }
  }
  // A group number that names no group holds no cell.
  RefGrid g;
  g.m.ctl.RefCell1 = RefGrid::bottom(5, 2);
  g.m.ctl.RefGroup2 = 10;
  EXPECT_EQ(g.run(), -4);
  EXPECT_TRUE(endsWith(g.log(), "Cell number " + std::to_string(b52) + " is not in discharge group 10\n"));
}

TEST(ReferenceCells, LogThatCannotBeOpenedEndsRunBeforeAnyChange) {
  RefGrid g;
  std::filesystem::remove(g.m.log.path());
  ASSERT_TRUE(std::filesystem::create_directory(g.m.log.path()));
  g.m.ctl.FreeSurfaceAlgorithm = 2;
  g.m.ctl.RefCellGroup = RefGrid::top(3, 2);
  EXPECT_EQ(g.run(), -3);
  EXPECT_EQ(g.m.WarningText.get(), "cannot open file 'boogie' ");
  EXPECT_EQ(g.m.ctl.RefCellGroup, RefGrid::top(3, 2));
  EXPECT_EQ(g.m.ctl.iPres, 0);
}

}  // namespace
}  // namespace nivra
