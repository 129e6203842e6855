// Grid files the reader refuses: each ends with its code and a message that
// names the line where reading stopped, and the grid held before is left
// exactly as it was.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "grid_file_case.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using Lines = std::vector<std::string>;

// Value k (from 0) of a line replaced by `text`.
std::string withValue(const std::string& line, int k, const std::string& text) {
  // Reading with >> splits at any run of blanks, so the column widths of the original line are
  // lost; k counts values, not characters.
  std::istringstream in(line);
  std::vector<std::string> values;
  for (std::string v; in >> v;) values.push_back(v);
  // at() throws when the line has no value k, so a test that names a wrong position fails here and
  // does not write an undamaged file.
  values.at(k) = text;
  std::string out;
  // Each value is followed by one blank, the last included. Replacing value 1 of "4 5 6" by 9
  // gives "4 9 6 ".
  for (const std::string& v : values) out += v + " ";
  return out;
}

// Where the sections of a version-3 file of the box channel begin (lines
// counted from 0; the channel has no connections, extra surfaces, group
// surfaces or polylines, so every group takes two lines).
struct Layout {
  // These are counts, not positions. The methods below add them up in the order of the sections in
  // the file, so each position depends on all the sections before it.
  int points, cells, surfaces, blocks;
  int cell(int c) const { return points + c; }
  int surface(int s) const { return points + cells + s; }
  int block(int b) const { return points + cells + surfaces + b; }
  // Two lines per group: the first holds its values, the second its list of surfaces. With one
  // block, group 1 starts at block(1) + 1 and group 4 at block(1) + 7.
  int group(int g) const { return block(blocks) + 1 + 2 * (g - 1); }
  // The + 2 steps over both lines of group 9. Areas count from 0, unlike cells, surfaces, blocks
  // and groups, so area 0 is the first line here.
  int source(int a) const { return group(9) + 2 + a; }
  // Records follow area 9, the last source line, and n counts from 0 with j running fastest. The
  // channel has four grid points along j, so record 3 is (1, 4) and record 6 is (2, 3).
  int column(int n) const { return source(9) + 1 + n; }
};

// One way to spoil a good grid file, or the control values it is read with, together with the
// refusal expected from the reader.
struct Damage {
  const char* name;
  // Changes its arguments in place: the lines are a copy made for this case, but the control
  // values are those of the shared model and have to be put back afterwards.
  std::function<void(Lines&, const Layout&, ControlVars&)> apply;
  bool exits;  // ends the run (else a returned code)
  int code;
  std::string message;  // a piece of the log that must be there
};

std::string lineNo(int fromZero) { return "line " + std::to_string(fromZero + 1) + ": "; }

// A table of damages is applied one at a time to the same good file, all read into one model. This
// works only because a refused read leaves that model unchanged, which the test checks after every
// case.
TEST(UnstrucDamaged, EachRefusedFileEndsWithItsCodeAndLeavesTheGridAsItWas) {
  test::BoxChannel box(test::gridFileChannel());
  ASSERT_EQ(writeUnstruc(box.m), 0);
  const Lines good = test::lines(box.dir.read("unstruc"));
  const GridState& g = box.m.grid;
  // The values must stand in the order of Layout's fields. The counts have to be those the writer
  // put in the file, or every position after the first wrong one is off.
  const Layout at{g.NoPoints, g.NoCellsBase, g.SavedNoSurfaces, g.SavedNoBlocks};
  // Numbering starts at 1, so P, C and S are also the last valid numbers, and one more is the
  // smallest value that must be refused.
  const int P = at.points, C = at.cells, S = at.surfaces;
  const int MaxI = box.m.ctl.MaxI, MaxJ = box.m.ctl.MaxJ;
  // The matching case keeps the file up to and including the line of cell 2, hence two cells read.
  const std::string tooFew = "Have only read 2 cells, while supposed to read " + std::to_string(C) + " cells\n";

  // The expected messages are built here from the undamaged layout; the lambdas run later, in the
  // loop, and refer to the locals above.
  const std::vector<Damage> damages = {
      {"empty file", [](Lines& l, const Layout&, ControlVars&) { l.clear(); }, true, -1,
       "line 1: the first value of the header is missing or is not a number\n"},
      {"file ends inside the cells", [&](Lines& l, const Layout&, ControlVars&) { l.resize(at.cell(2) + 1); }, true, -1,
       "Error in reading unstruc file. " + tooFew + "Error in reading the 'unstruc' file, " + lineNo(at.cell(3)) +
           "the corner point 1 of cell 3 is missing or is not a number\n"},
      {"file ends inside the surfaces", [&](Lines& l, const Layout&, ControlVars&) { l.resize(at.surface(5) + 1); },
       true, -1, "the corner point 1 of surface 6 is missing or is not a number\n"},
      {"cell corner beyond the points",
       [&](Lines& l, const Layout& a, ControlVars&) {
         // Value 0 of a cell line is its first corner point.
         l[a.cell(5)] = withValue(l[a.cell(5)], 0, std::to_string(P + 1));
       },
       true, -1,
       lineNo(at.cell(5)) + "the corner point 1 of cell 5 is " + std::to_string(P + 1) +
           "; it must lie between 0 and " + std::to_string(P) + "\n"},
      {"neighbour beyond the cells",
       [&](Lines& l, const Layout& a, ControlVars&) { l[a.cell(C)] = withValue(l[a.cell(C)], 19, "99999"); }, true, -1,
       "the top neighbour of cell " + std::to_string(C) + " is 99999"},
      {"negative cell of a surface",
       [](Lines& l, const Layout& a, ControlVars&) { l[a.surface(7)] = withValue(l[a.surface(7)], 4, "-3"); }, true, -1,
       lineNo(at.surface(7)) + "the first cell of surface 7 is -3; it must lie between 0 and"},
      {"cell of a surface one past the cells",
       [&](Lines& l, const Layout& a, ControlVars&) {
         // Number 0 is accepted for a surface's cell, so the refused values lie below 0 and above
         // C; this is the upper edge, the case before it the lower.
         l[a.surface(7)] = withValue(l[a.surface(7)], 5, std::to_string(C + 1));
       },
       true, -1,
       lineNo(at.surface(7)) + "the second cell of surface 7 is " + std::to_string(C + 1) +
           "; it must lie between 0 and " + std::to_string(C) + "\n"},
      {"no number in a point", [](Lines& l, const Layout&, ControlVars&) { l[4] = withValue(l[4], 1, "abc"); }, true,
       -1, lineNo(4) + "the y of point 4 is missing or is not a number\n"},
      {"infinite level of a point", [](Lines& l, const Layout&, ControlVars&) { l[2] = withValue(l[2], 2, "1e999"); },
       true, -1, lineNo(2) + "the z of point 2 is not a finite number\n"},
      {"group lines missing", [&](Lines& l, const Layout& a, ControlVars&) { l.resize(a.block(1) + 1); }, true, -1,
       "the inflow flag of discharge group 1 is missing or is not a number\n"},
      {"group with more surfaces than the grid",
       [&](Lines& l, const Layout& a, ControlVars&) {
         // Value 5 of a group's first line is its surface count.
         l[a.group(2)] = withValue(l[a.group(2)], 5, std::to_string(S + 1));
       },
       true, -1,
       lineNo(at.group(2)) + "the surface count of discharge group 2 is " + std::to_string(S + 1) +
           "; it must lie between 0 and " + std::to_string(S) + "\n"},
      {"group listing a surface that is none",
       [&](Lines& l, const Layout& a, ControlVars&) {
         // The count has to be raised to 1 first, otherwise the reader would not look for a
         // surface in the list on the next line.
         l[a.group(4)] = withValue(l[a.group(4)], 5, "1");
         // Unlike a neighbour or a corner, a listed surface may not be 0.
         l[a.group(4) + 1] = "0 ";
       },
       true, -1, "the listed surface of discharge group 4 is 0; it must lie between 1 and"},
      {"polyline beyond its capacity",
       [](Lines& l, const Layout& a, ControlVars&) { l[a.group(9)] = withValue(l[a.group(9)], 6, "5001"); }, true, -1,
       "the polyline point count of discharge group 9 is 5001; it must lie between 0 and 5000\n"},
      {"surface source of 101 cells",
       [](Lines& l, const Layout& a, ControlVars&) { l[a.source(3)] = withValue(l[a.source(3)], 1, "101"); }, true, -1,
       "the cell count of surface-source area 3 is 101; it must lie between 0 and 100\n"},
      {"column record that is no number",
       [](Lines& l, const Layout& a, ControlVars&) { l[a.column(6)] = withValue(l[a.column(6)], 1, "nan"); }, true, -1,
       lineNo(at.column(6)) + "the bed level of block 1 at (2, 3) is not a finite number\n"},
      {"column records cut short", [](Lines& l, const Layout& a, ControlVars&) { l.resize(a.column(3)); }, true, -1,
       "the bottom cell of block 1 at (1, 4) is missing or is not a number\n"},
      {"negative count", [](Lines& l, const Layout&, ControlVars&) { l[0] = withValue(l[0], 2, "-1"); }, true, -1,
       "line 1: the surface count of the header is -1; it must lie between 0 and"},
      {"unknown version", [](Lines& l, const Layout&, ControlVars&) { l[0] = withValue(l[0], 0, "7"); }, true, -1,
       "line 1: the header gives the format version 7;"},
      {"more blocks than the table holds",
       [](Lines& l, const Layout&, ControlVars&) { l[0] = withValue(l[0], 3, "100"); }, true, -1,
       "the block count of the header is 100; it must lie between 0 and 99\n"},
      {"cell count at the capacity",
       [](Lines& l, const Layout&, ControlVars& c) { l[0] = withValue(l[0], 1, std::to_string(c.MaxCeller)); }, true,
       -5,
       "Error reading the 'unstruc' file: the allocated arrays are smaller than the \n"
       "data in the file. Increase the values on the F 65 data set in the control\n"
       "file and try again\n\n"},
      {"G 25 names more blocks than the file", [](Lines&, const Layout&, ControlVars& c) { c.NoBlocksInFile = 2; },
       true, 1, "Error on first integer on G 25 data set in control file\n"},
      {"block reaching MaxJ",
       [&](Lines& l, const Layout& a, ControlVars&) {
         // MaxJ itself is already too large for a block's end. This refusal and the next come back
         // as a returned code and do not end the run.
         l[a.block(1)] = withValue(l[a.block(1)], 3, std::to_string(MaxJ));
       },
       false, -54, "block 1 reaches j = " + std::to_string(MaxJ)},
      {"block reaching MaxI",
       [&](Lines& l, const Layout& a, ControlVars&) {
         l[a.block(1)] = withValue(l[a.block(1)], 1, std::to_string(MaxI));
       },
       false, -55, "block 1 reaches i = " + std::to_string(MaxI)},
      {"block starting before the grid",
       [](Lines& l, const Layout& a, ControlVars&) { l[a.block(1)] = withValue(l[a.block(1)], 0, "0"); }, true, -1,
       "the istart of block 1 is 0; it must lie between 1 and"},
      {"block ending before it starts",
       [](Lines& l, const Layout& a, ControlVars&) { l[a.block(1)] = withValue(l[a.block(1)], 1, "-10"); }, true, -1,
       "the iend of block 1 is -10; it must lie between 1 and"},
      {"block cell range beyond the cells",
       [&](Lines& l, const Layout& a, ControlVars&) {
         // Value 11 of a block line is the number of its last cell.
         l[a.block(1)] = withValue(l[a.block(1)], 11, std::to_string(C + 1));
       },
       true, -1, "the last cell of block 1 is " + std::to_string(C + 1)},
  };

  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Lines text = good;
    // Saved before the damage, since the G 25 case changes NoBlocksInFile in the model itself.
    ControlVars saved = box.m.ctl;
    Layout layout = at;
    d.apply(text, layout, box.m.ctl);
    box.dir.write("unstruc", test::joinLines(text));
    box.dir.write("boogie", "");
    // Taken after the damage is applied, so that a difference found later can only come from the
    // read.
    const std::vector<double> before = test::gridState(box.m);
    // Catches both kinds of refusal, an ended run and a returned code, so that the loop can go on
    // to the next case.
    const test::Outcome o = test::outcomeOf([&] { return ReadUnstructure(box.m); });
    EXPECT_EQ(o.exited, d.exits);
    EXPECT_EQ(o.code, d.code);
    const std::string log = box.log();
    EXPECT_NE(log.find(d.message), std::string::npos) << log;
    EXPECT_TRUE(test::gridState(box.m) == before) << "the refused file changed the model";
    // Without this, the block count set by the G 25 case would spoil the cases after it. The
    // checks above are EXPECTs, which do not leave the loop early, so this line is reached even
    // when one fails.
    box.m.ctl = saved;
  }
}

// The file is sound but comes from a grid with one less in MaxI, so a second model with its own
// control values has to read it.
TEST(UnstrucDamaged, VersionTwoFileOfAnotherGridSizeIsRefused) {
  test::BoxChannel box(test::gridFileChannel());
  box.m.ctl.F297Option = 2;
  ASSERT_EQ(writeUnstruc(box.m), 0);
  ControlVars other = box.m.ctl;
  other.MaxI += 1;
  test::ReadingCase r(other);
  r.dir.write("unstruc", box.dir.read("unstruc"));
  const test::Outcome o = r.read();
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.code, 1);
  char expected[200];
  // The message must quote the size stored in the file, that of the writing model, not the
  // reader's larger MaxI.
  std::snprintf(expected, sizeof expected,
                "Error: The two first integers on the G 1 data set in the control file\n"
                "must be the same as when the unstruc file was created (G 1 %d %d ..).\n",
                box.m.ctl.MaxI, box.m.ctl.MaxJ);
  EXPECT_NE(r.m.log.contents().find(expected), std::string::npos) << r.m.log.contents();
}

// No grid file is written here, so the read finds none. It returns 1 to the caller and leaves a
// warning text, without ending the run.
TEST(UnstrucDamaged, MissingFileIsReportedAndChangesNothing) {
  test::BoxChannel box(test::gridFileChannel());
  const std::vector<double> before = test::gridState(box.m);
  EXPECT_EQ(ReadUnstructure(box.m), 1);
  EXPECT_EQ(box.m.WarningText.get(), "have not read 'unstruc' file");
  EXPECT_NE(box.log().find("Error: can not open 'unstruc' file\n"), std::string::npos);
  EXPECT_TRUE(test::gridState(box.m) == before);
  // A partition run reads its own file.
  box.m.ctl.MpiBlocks = 3;
  // With MpiBlocks at 3 the name tried is "unstruc.mpi3", as the message shows; the return code
  // stays the same.
  EXPECT_EQ(ReadUnstructure(box.m), 1);
  EXPECT_NE(box.log().find("Error: can not open 'unstruc.mpi3' file\n"), std::string::npos);
}

}  // namespace
}  // namespace nivra
