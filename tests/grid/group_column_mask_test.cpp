// The column mask of a regenerated grid: only the columns of block 1 joined
// through columns with cells to a discharge group's columns keep their
// cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::boxShape;

// Six by five columns (i = 2..7, j = 2..6) whose new cell counts the test
// draws: '#' a column with cells, '.' none; the rows from north to south.
// The group's columns are the south-east corner (7, 2).
struct MaskCase : BoxChannel {
  explicit MaskCase(int sweeps)
      : BoxChannel(boxShape(6, 5, 2, 1.0, 1.0, 1.0, [sweeps](ControlVars& c) { c.F394Option = sweeps; })) {}
  void draw(const std::vector<std::string>& rows) {
    for (int r = 0; r < 5; ++r)
      for (int i = 2; i <= 7; ++i) m.NoCellsIJ(i, 6 - r) = rows[r][i - 2] == '#' ? 2 : 0;
  }
  std::vector<std::string> picture() const {
    std::vector<std::string> rows(5, std::string(6, '.'));
    for (int r = 0; r < 5; ++r)
      for (int i = 2; i <= 7; ++i) rows[r][i - 2] = m.NoCellsIJ(i, 6 - r) >= 1 ? '#' : '.';
    return rows;
  }
  void groupColumns(int g, std::vector<int> columns) {
    DischargeGroup& d = m.flow.groups[g];
    d.surfaces = 1;
    for (int b : columns) ASSERT_TRUE(d.appendColumn(b));
  }
};

const std::vector<std::string> LShape = {
    "#...##",  // the two columns at the north-east form a pocket
    "#...##",  //
    "#.....",  //
    "#.....",  //
    "######",  // the group's column at the east end of this row
};

// An L-shaped wet area joined to the group's single column keeps its cells
// when the sweeps reach round the corner; the pocket loses its cells. One
// sweep pair carries the mark west along the southern row (on its way back)
// and one column up the western arm, no further.
TEST(MarkGroupSurfaceColumns, KeepsWhatTheGroupReachesOnAnLShape) {
  struct Row {
    int sweeps;
    std::vector<std::string> kept;
  } rows[] = {
      {1, {"......", "......", "......", "#.....", "######"}},
      {2, {"#.....", "#.....", "#.....", "#.....", "######"}},
  };
  for (const Row& r : rows) {
    MaskCase f(r.sweeps);
    f.draw(LShape);
    f.groupColumns(1, {f.m.BcellIJ(7, 2)});  // a single entry seeds as well
    markGroupSurfaceColumns(f.m);
    EXPECT_EQ(f.picture(), r.kept) << r.sweeps << " sweeps";
    EXPECT_EQ(f.m.Bgroupflag[f.m.BcellIJ(6, 6)], 0);
  }
}

// Every entry of a group's list seeds, the last one as well (here the
// pocket's); a group without surfaces seeds nothing (the western arm's).
TEST(MarkGroupSurfaceColumns, SeedsFromEveryEntryOfAList) {
  MaskCase f(1);
  f.draw(LShape);
  f.groupColumns(1, {f.m.BcellIJ(7, 2), f.m.BcellIJ(7, 6)});
  f.groupColumns(2, {f.m.BcellIJ(2, 6)});
  f.m.flow.groups[2].surfaces = 0;
  markGroupSurfaceColumns(f.m);
  EXPECT_EQ(f.picture(), (std::vector<std::string>{"....##", "....##", "......", "#.....", "######"}));
}

// Before the lists exist (the first grid of a run) nothing is masked.
TEST(MarkGroupSurfaceColumns, NoListNoMask) {
  MaskCase f(3);
  f.draw(LShape);
  f.groupColumns(2, {f.m.BcellIJ(7, 2)});
  markGroupSurfaceColumns(f.m);
  EXPECT_EQ(f.picture(), LShape);
}

}  // namespace
}  // namespace nivra
