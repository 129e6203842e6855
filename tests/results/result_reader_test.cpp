// Result files the reader refuses: a record naming a cell or face outside
// the grid, a file of a grid with other counts (with the report and the
// advice), records that are not whole or hold no number, records before the
// size record, a file cut short in its cell records. A refused file leaves
// every field as it was; a file that ends in its face records is read to
// its end; binary and bed-result files that do not fit end the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

struct ReaderCase : test::BoxChannel {
  ReaderCase() {
    test::fillSyntheticFlow(m);
    EXPECT_EQ(writeResult(m, 0), 0);
    file = test::lines(dir.read("result"));
    test::scrambleFlow(m);  // what a refused file must leave
    before = test::flowFields(m);
    gammaBefore = test::eddyViscosities(m);
  }
  // The written file with line n replaced (or dropped when `replacement` is null).
  void writeWith(size_t n, const char* replacement) {
    std::string text;
    for (size_t k = 0; k < file.size(); ++k)
      if (k != n)
        text += file[k] + "\n";
      else if (replacement)
        text += std::string(replacement) + "\n";
    dir.write("result", text);
  }
  // The written file up to line n, as a copy cut short leaves it.
  void writeUpTo(size_t n) {
    std::string text;
    for (size_t k = 0; k <= n; ++k) text += file[k] + "\n";
    dir.write("result", text);
  }
  // Index of the line of C record c, of F record s.
  size_t cellLine(int c) const { return 5 + static_cast<size_t>(c); }
  size_t faceLine(int s) const { return 5 + static_cast<size_t>(m.grid.NoCells + s); }
  std::vector<std::string> file;
  std::vector<double> before, gammaBefore;
};

TEST(ResultReader, RefusedFilesLeaveTheFlowFieldAsItWas) {
  struct Case {
    const char* what;
    std::function<void(ReaderCase&)> spoil;
    std::function<std::string(const Model&)> message;
  };
  const std::vector<Case> cases = {
      {"cell beyond the grid",
       [](ReaderCase& r) {
         r.writeWith(r.cellLine(r.m.grid.NoCells),
                     cformat("C %d 0.1 0.2 0.3 0.4 0.5 0.6", r.m.grid.NoCells + 1).c_str());
       },
       [](const Model& m) {
         return cformat("Error reading result file: record C %d on line %d names a cell outside the grid of %d cells\n",
                        m.grid.NoCells + 1, m.grid.NoCells + 6, m.grid.NoCells);
       }},
      {"cell 0", [](ReaderCase& r) { r.writeWith(r.cellLine(3), "C 0 0.1 0.2 0.3 0.4 0.5 0.6"); },
       [](const Model&) {
         return std::string("Error reading result file: record C 0 on line 9 names a cell outside the grid");
       }},
      {"negative face", [](ReaderCase& r) { r.writeWith(r.faceLine(2), "F -4 1.0"); },
       [](const Model& m) {
         return cformat("Error reading result file: record F -4 on line %d names a face outside the grid of %d faces\n",
                        m.grid.NoCells + 8, m.grid.NoSurfaces);
       }},
      {"face beyond the grid",
       [](ReaderCase& r) { r.writeWith(r.faceLine(1), cformat("F %d 1.0", r.m.grid.NoSurfaces + 1).c_str()); },
       [](const Model&) { return std::string("names a face outside the grid"); }},
      {"an incomplete cell record", [](ReaderCase& r) { r.writeWith(r.cellLine(4), "C 4 0.1 0.2 0.3"); },
       [](const Model&) { return std::string("Error reading result file: line 10 holds an incomplete C record\n"); }},
      {"a face record without its flux", [](ReaderCase& r) { r.writeWith(r.faceLine(5), "F 5 x"); },
       [](const Model&) { return std::string("holds an incomplete F record\n"); }},
      {"a value that is no number", [](ReaderCase& r) { r.writeWith(r.cellLine(7), "C 7 0.1 nan 0.3 0.4 0.5 0.6"); },
       [](const Model&) {
         return std::string("Error reading result file: record C 7 on line 13 holds a value that is not a number\n");
       }},
      {"an infinite flux", [](ReaderCase& r) { r.writeWith(r.faceLine(3), "F 3 1e999"); },
       [](const Model&) { return std::string("record F 3 on line"); }},
      {"records before the size record", [](ReaderCase& r) { r.writeWith(4, nullptr); },
       [](const Model&) {
         return std::string("Error reading result file: line 6 holds a C record before the size record U\n");
       }},
      {"more text than any grid of G 1 needs",
       [](ReaderCase& r) { r.writeWith(5, (" i u v w k e p" + std::string(9000, ' ')).c_str()); },
       [](const Model& m) {
         return cformat("Error reading result file: more than %lld characters outside the records\n",
                        20LL * m.ctl.MaxI * m.ctl.MaxJ * (m.ctl.MaxK + 1));
       }},
      // A restart from the first half of the cells would start the rest from zero.
      {"a file cut in its cell records", [](ReaderCase& r) { r.writeUpTo(r.cellLine(r.m.grid.NoCells / 2)); },
       [](const Model& m) {
         return cformat(
             "Error reading result file: the file holds %d of the %d cells of its size record and the grid\n",
             m.grid.NoCells / 2, m.grid.NoCells);
       }},
      {"a cell given twice and one missing",
       [](ReaderCase& r) { r.writeWith(r.cellLine(5), "C 4 0.1 0.2 0.3 0.4 0.5 0.6"); },
       [](const Model& m) {
         return cformat("the file holds %d of the %d cells of its size record", m.grid.NoCells - 1, m.grid.NoCells);
       }},
      {"an incomplete size record", [](ReaderCase& r) { r.writeWith(4, "U 12 14"); },
       [](const Model&) { return std::string("Error reading result file: line 5 holds an incomplete size record U\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderCase r;
    c.spoil(r);
    EXPECT_EQ(readres(r.m), -1);
    EXPECT_EQ(test::flowFields(r.m), r.before);
    EXPECT_EQ(test::eddyViscosities(r.m), r.gammaBefore);
    EXPECT_EQ(r.m.flow.HaveFlowField, 0);
    EXPECT_EQ(r.m.flow.ResultFileRead, 0);
    EXPECT_EQ(r.m.WarningText.get(), " Error reading result file        ");
    const std::string log = r.log();
    EXPECT_NE(log.find(c.message(r.m)), std::string::npos) << log;
    EXPECT_NE(log.find("Nothing has been stored from the file 'result'\n"), std::string::npos);
  }
}

// A file of a grid with one point more, or another cell count: the counts
// that differ, the largest depth and the advice; nothing is stored and the
// run goes on.
TEST(ResultReader, AFileOfAnotherGridIsReportedWithItsCounts) {
  struct Case {
    const char* what;
    int point, cell;  // added to the counts of the U record
  };
  for (const Case& c : {Case{"one point more", 1, 0}, Case{"two cells fewer", 0, -2}}) {
    SCOPED_TRACE(c.what);
    ReaderCase r;
    const GridState& g = r.m.grid;
    r.m.grid.MaxDepth = 1.25;
    r.writeWith(4, cformat("U %d %d %d %d %d %d", g.NoPoints + c.point, g.NoCells + c.cell, g.NoSurfaces,
                           g.NoBlocks, g.NoConnections, g.NoExtraSurfaces)
                       .c_str());
    const std::string logBefore = r.log();
    EXPECT_EQ(readres(r.m), -1);
    EXPECT_EQ(test::flowFields(r.m), r.before);
    std::string expected = "Have not used 'bedres' file\n In readres \n\nError reading result file, array size is not the same as in the grid\n";
    appendf(expected, "Number of cells in grid is %d, and number of cells in result file is %d\n", g.NoCells,
            g.NoCells + c.cell);
    if (c.point) appendf(expected, "No. points in grid: %d, no. points in result file: %d\n", g.NoPoints, g.NoPoints + 1);
    if (c.cell) appendf(expected, "No. cells in grid: %d, no. cells in result file: %d\n", g.NoCells, g.NoCells - 2);
    expected += "MaxDepth = 1.250000\n\nAdvice for fixing the problem: \n";
    const std::string added = r.log().substr(logBefore.size());
    EXPECT_EQ(added.substr(0, expected.size()), expected);
    EXPECT_NE(added.find("an H at the end of the F 2 data set. Then read this file before reading the result file\n"
                         "Nothing has been stored"),
              std::string::npos)
        << added;
    EXPECT_EQ(r.m.WarningText.get(), " Error reading result file        ");
  }
}

// Record letters count at the start of a line only: a title full of them
// is no record.
TEST(ResultReader, RecordLettersInTheTitleAreNoRecords) {
  ReaderCase r;
  r.writeWith(0, "Channel Flume Upstream Crossing 0.000000 seconds");
  EXPECT_EQ(readres(r.m), 0) << r.log();
  EXPECT_NE(test::flowFields(r.m), r.before);
}

// A file that ends before its last face records is read to its end; the
// faces it does not hold keep their values.
TEST(ResultReader, AShortFileIsReadToItsEnd) {
  ReaderCase r;
  std::string text;
  const size_t keep = r.faceLine(r.m.grid.NoSurfaces - 3);
  for (size_t k = 0; k <= keep; ++k) text += r.file[k] + "\n";
  r.dir.write("result", text);
  EXPECT_EQ(readres(r.m), 0) << r.log();
  const GridState& g = r.m.grid;
  EXPECT_NE(r.m.Fflux[g.NoSurfaces - 3], -999.0);
  for (int s = g.NoSurfaces - 2; s <= g.NoSurfaces; ++s) EXPECT_EQ(r.m.Fflux[s], -999.0);
  EXPECT_EQ(r.m.flow.HaveFlowField, 1);
}

// What a read of the result file printed on the terminal (the warnings'
// echo, stderr in nivra2-batch).
std::string echoedByReadres(Model& m) {
  std::FILE* echo = std::tmpfile();
  m.log.echoWarnings(echo);
  readres(m);
  m.log.echoWarnings(nullptr);
  std::string text;
  std::rewind(echo);
  for (int ch = std::fgetc(echo); ch != EOF; ch = std::fgetc(echo)) text += static_cast<char>(ch);
  std::fclose(echo);
  return text;
}

// A restart that finds no flow field, or a bed-moving run no bed, goes on
// from rest or from the grid's bed: said on the terminal, not in the log
// alone.
TEST(ResultReader, AMissingResultFileIsReported) {
  const std::string noResult = "Warning: the file result is not there; no flow field is read, and the flow starts "
                               "from rest\n";
  const std::string noBed = "Warning: the file bedres is not there; the bed starts from the levels of the grid, not "
                            "from the bed of the run before\n";
  for (const int transientSediment : {0, 1}) {
    SCOPED_TRACE(transientSediment);
    ReaderCase r;
    r.m.ctl.TransientSediment = transientSediment;
    std::filesystem::remove(r.dir / "result");
    EXPECT_EQ(echoedByReadres(r.m), (transientSediment ? noBed : "") + noResult);
    EXPECT_EQ(r.m.WarningText.get(), "cannot open file result ");
    const std::string log = r.log();
    EXPECT_NE(log.find("Have not used 'bedres' file\n"), std::string::npos);
    EXPECT_NE(log.find("Warning: have not been able to open the file 'result' for reading \n" + noResult),
              std::string::npos);
    EXPECT_EQ(r.m.flow.HaveFlowField, 0);
  }
  // With the result there, only a bed-moving run hears of its missing bed.
  ReaderCase water;
  EXPECT_EQ(echoedByReadres(water.m), "");
}

TEST(ResultReader, PartitionRunsReadTheirOwnFile) {
  ReaderCase r;
  r.m.ctl.MpiBlocks = 2;
  std::filesystem::rename(r.dir / "result", r.dir / "result.mpi2");
  EXPECT_EQ(readres(r.m), 0) << r.log();
  EXPECT_NE(r.log().find("from result.mpi2 file"), std::string::npos);
}

// ---- binary form ----

TEST(ResultReader, BinaryFilesThatDoNotFitTheGridEndTheRun) {
  struct Case {
    const char* what;
    long long extraValues;  // beyond what the grid needs
    bool nan;
    const char* detail;
  };
  const Case cases[] = {
      {"one value short", -1, false, "The file holds"},
      {"one value more", 1, false, "The file holds"},
      {"a value that is no number", 0, true, "Value 3 of block 2 is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoxChannel r;
    test::fillSyntheticFlow(r.m);
    r.m.ctl.ResultFormat = 15;
    ASSERT_EQ(writeResult(r.m, 0), 0);
    std::string bytes = r.dir.read("resultb");
    if (c.extraValues < 0) bytes.resize(bytes.size() - sizeof(double));
    if (c.extraValues > 0) bytes += std::string(sizeof(double), '\0');
    if (c.nan) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      bytes.replace(sizeof(double) * static_cast<size_t>(r.m.grid.NoCells + 1 + 3), sizeof nan,
                    reinterpret_cast<const char*>(&nan), sizeof nan);
    }
    r.dir.write("resultb", bytes);
    test::scrambleFlow(r.m);
    const std::vector<double> before = test::flowFields(r.m);
    EXPECT_EQ(test::exitCode([&] { readres(r.m); }), -4);
    EXPECT_EQ(test::flowFields(r.m), before);
    EXPECT_NE(r.log().find(std::string("Error reading 'resultb' file\n") + c.detail), std::string::npos) << r.log();
  }
}

TEST(ResultReader, AMissingBinaryFileEndsTheRun) {
  test::BoxChannel r;
  r.m.ctl.ResultFormat = 15;
  EXPECT_EQ(test::exitCode([&] { readres(r.m); }), -3);
  EXPECT_EQ(r.m.WarningText.get(), "cannot open file 'resultb' ");
  EXPECT_NE(r.log().find(" cannot open file 'resultb' for reading "), std::string::npos);
}

// ---- bed-result file ----

struct BedReaderCase : test::BoxChannel {
  BedReaderCase() {
    test::fillSyntheticFlow(m);
    EXPECT_EQ(writeResult(m, 0), 0);
    EXPECT_EQ(writeBedResult(m), 0);
    file = test::lines(dir.read("bedres.t"));
    for (int i = 0; i <= m.ctl.MaxI + 1; ++i)
      for (int j = 0; j <= m.ctl.MaxJ + 1; ++j) bed.push_back(m.Zgrid(i, j, 1));
    cells = m.grid.NoCells;
  }
  void writeWith(size_t n, const std::string& replacement) {
    std::string text;
    for (size_t k = 0; k < file.size(); ++k) text += (k == n ? replacement : file[k]) + "\n";
    dir.write("bedres", text);
  }
  std::vector<double> levels() const {
    std::vector<double> out;
    for (int i = 0; i <= m.ctl.MaxI + 1; ++i)
      for (int j = 0; j <= m.ctl.MaxJ + 1; ++j) out.push_back(m.Zgrid(i, j, 1));
    return out;
  }
  std::vector<std::string> file;
  std::vector<double> bed;
  int cells = 0;
};

TEST(BedResultReader, ASizeThatDiffersFromTheControlFileEndsTheRun) {
  BedReaderCase r;
  r.writeWith(1, cformat("K %d %d %d 3 %d 1.0 %d", r.m.ctl.MaxI, r.m.ctl.MaxJ, r.m.ctl.MaxK, r.m.grid.NoColumns,
                         r.m.grid.NoCells));
  EXPECT_EQ(test::exitCode([&] { readres(r.m); }), -3);
  EXPECT_TRUE(r.log().ends_with(
      "Error in reading bedres file: array size is not correct\n"
      "Number of bedres sediment sizes is 3, and in control file 1.\n"))
      << r.log();
  EXPECT_EQ(r.levels(), r.bed);
}

TEST(BedResultReader, RefusedLinesLeaveTheGridAsItWas) {
  struct Case {
    const char* what;
    size_t line;  // replaced, counted from 0
    std::string replacement;
    std::string message;
    std::string warning = {};  // given before the refusal
  };
  const size_t points = 7 * 5;  // the grid points of the box channel
  const BedReaderCase probe;
  const int columns = probe.m.grid.NoColumns, cells = probe.cells;
  const ControlVars& v = probe.m.ctl;
  const std::vector<Case> cases = {
      {"another grid point", 3, "1 7 0.0 -0.5 1.0 0.0 0.0", "grid point 1 7 stands where block 1 has grid point 1 2\n"},
      {"an incomplete point line", 4, "1 3 0.0 -0.5", "the line of grid point 1 3 of block 1 is missing or incomplete\n"},
      {"a level that is no number", 5, "1 4 0.0 nan 1.0 0.0 0.0",
       "the line of grid point 1 4 holds a value that is not a number\n"},
      {"a level with a decimal comma", 5, "1 4 0.0 -0,5 1.0 0.0 0.0",
       "the line of grid point 1 4 of block 1 is missing or incomplete\n",
       "Warning: cannot read '-0,5' as a number for line 6 in bedres; -0 is used\n"},
      {"a column line without its layers", 2 + points + 1, "2 5 0.1 0.1 0.0 0.1",
       "the line of column 2 lacks bed-layer values\n"},
      {"an incomplete column line", 2 + points + 3, "4 5 0.1", "the line of column 4 is incomplete\n"},
      {"a negative bottom cell", 2 + points, "1 -5 0.1 0.1 0.0 0.1 1.0 0.1 1.0",
       cformat("column 1 has bottom cell -5, line 2 gives %d cells\n", cells)},
      {"a bottom cell beyond the cells of line 2", 2 + points + 2,
       cformat("3 %d 0.1 0.1 0.0 0.1 1.0 0.1 1.0", cells + 5),
       cformat("column 3 has bottom cell %d, line 2 gives %d cells\n", cells + 5, cells)},
      {"fewer column lines than the blocks have", 1,
       cformat("K %d %d %d 1 %d 1.0 %d", v.MaxI, v.MaxJ, v.MaxK, columns - 1, cells),
       cformat("line 2 gives %d columns, the blocks have %d\n", columns - 1, columns)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BedReaderCase r;
    r.writeWith(c.line, c.replacement);
    // refused before anything is stored, so the window can go on
    int code = 0;
    try {
      readres(r.m);
    } catch (const FatalExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, -3);
    EXPECT_TRUE(r.log().ends_with(std::string("Error in reading bedres file: ") + c.message)) << r.log();
    EXPECT_NE(r.log().find(c.warning), std::string::npos) << r.log();
    EXPECT_EQ(r.levels(), r.bed);
    EXPECT_EQ(r.m.grid.NoCells, r.cells);
  }
}

// The blank-separated fields of a line, and a line of fields.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> f;
  for (std::string w; in >> w;) f.push_back(w);
  return f;
}
std::string joined(const std::vector<std::string>& f) {
  std::string line;
  for (const std::string& w : f) line += (line.empty() ? "" : " ") + w;
  return line;
}

// The grid made from the file's levels must be the grid of its line 2 and
// its column lines. A file of the case's own levels makes the case's grid
// again, so one that names another grid is refused before anything is
// stored: line 2 claiming more cells than the levels make, or a
// depth-averaged variant of the reach (one cell per column, the bottom
// cells of that grid). A file of other levels (the water 1 mm higher: the
// same grid) is checked once its grid is made and ends the run there.
TEST(BedResultReader, AFileOfAnotherGridIsRefused) {
  struct Case {
    const char* what;
    int cells;             // on line 2; the columns stay
    bool oneCellPerColumn;  // every column line's bottom cell its column number
    double raised;         // added to every water level of the file
    bool beforeStoring;
  };
  const Case cases[] = {
      {"five cells more than its levels make", 5, false, 0.0, true},
      {"a depth-averaged variant", 0, true, 0.0, true},
      {"five cells more, other levels", 5, false, 0.001, false},
  };
  const size_t points = 7 * 5;  // the grid points of the box channel
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BedReaderCase r;
    Model& m = r.m;
    const int columns = m.grid.NoColumns;
    const int cells = c.oneCellPerColumn ? columns : r.cells + c.cells;
    ASSERT_NE(cells, r.cells);
    std::vector<std::string> file = r.file;
    file[1] = cformat("K %d %d %d 1 %d 1.0 %d", m.ctl.MaxI, m.ctl.MaxJ, m.ctl.MaxK, columns, cells);
    for (size_t n = 2; n < 2 + points; ++n) {
      std::vector<std::string> f = fieldsOf(file[n]);
      f[4] = cformat("%.14lf", std::stod(f[4]) + c.raised);
      file[n] = joined(f);
    }
    for (int b = 1; c.oneCellPerColumn && b <= columns; ++b) {
      std::vector<std::string> f = fieldsOf(file[2 + points + static_cast<size_t>(b - 1)]);
      f[1] = std::to_string(b);
      file[2 + points + static_cast<size_t>(b - 1)] = joined(f);
    }
    std::string text;
    for (const std::string& line : file) text += line + "\n";
    r.dir.write("bedres", text);
    std::optional<int> ended;
    try {
      readres(m);
    } catch (const FatalExit& e) {
      ended = e.code;
    }
    EXPECT_EQ(ended, std::optional<int>(-3));
    EXPECT_TRUE(r.log().ends_with(cformat("Error in reading bedres file: line 2 gives %d cells in %d columns, the "
                                          "grid made from its levels has %d cells in %d columns; the file was "
                                          "written for another grid (another F 94, F 64 or number of levels)\n",
                                          cells, columns, r.cells, columns)))
        << r.log();
    if (c.beforeStoring) {
      EXPECT_EQ(r.levels(), r.bed);
      EXPECT_EQ(m.grid.NoCells, r.cells);
    }
  }
}

TEST(BedResultReader, WithoutABedFileOnlyTheResultIsRead) {
  BedReaderCase r;
  EXPECT_EQ(readres(r.m), 0);
  const std::string log = r.log();
  EXPECT_NE(log.find("Have not used 'bedres' file\n In readres \n\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace nivra
