// The model-state snapshot of a converged channel with two sediment sizes
// and two bed layers: written, read in a fresh run (letter B) and written
// again (J) gives the same file byte for byte, with the flow, the
// concentrations, the bed layers and the time it carried; a damaged or
// foreign snapshot is refused with its message and exit code and nothing
// of it is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/structured_grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

using test::ReachRun;

// The reach with two sizes (G 1) and two bed layers (F 134), the letters
// given, `extra` data sets appended.
std::string twoSizeControl(const std::string& letters, const std::string& extra = "") {
  std::string c = test::reachControl(letters, 1, "F 134 2\n" + extra);
  const std::string g1 = "G 1 10 20 11 1\n";
  c.replace(c.find(g1), g1.size(), "G 1 10 20 11 2\n");
  return c;
}

// A value of its own for every cell, size, layer and grid point, so that a
// value stored in the wrong place shows.
double cellConc(int s, int c) { return 1e-4 * s + 1e-7 * c; }
double layerValue(int l, int s, int b) { return 0.1 * l + 0.01 * s + 0.0001 * b; }
double bedMovement(int i, int j) { return 0.001 * i - 0.0002 * j; }  // m

// Gives the converged state concentrations, a layer stack, bed movement
// and a time, and writes "alldata.0".
void giveSedimentState(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int s = 0; s <= 2; ++s) m.Cconc(s, c) = cellConc(s, c);
  for (int b = 1; b <= m.grid.NoColumns; ++b)
    for (int l = 0; l <= 1; ++l)
      for (int s = 0; s <= 2; ++s) m.BSedDistrib(l, s, b) = layerValue(l, s, b);
  if (m.BedIJ.extent(0) > 5)
    for (int i = 0; i <= m.ctl.MaxI; ++i)
      for (int j = 0; j <= m.ctl.MaxJ; ++j) m.BedIJ(5, i, j) = bedMovement(i, j);
  m.flow.stime = 3600.5;
}

// A converged two-size channel that has written its snapshot "alldata.0".
std::unique_ptr<ReachRun> snapshotOfConvergedChannel(const std::string& extra) {
  auto r = std::make_unique<ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  test::runCase(*r, twoSizeControl("YHUW", extra));
  EXPECT_EQ(r->code, 0) << r->log;
  EXPECT_EQ(r->m->flow.HaveFlowField, 1);
  giveSedimentState(*r->m);
  EXPECT_EQ(writeAlldata(*r->m), 0) << r->dir.read("boogie");
  return r;
}

// A fresh run in its own folder with `alldata` as its "alldata".
std::unique_ptr<ReachRun> runWithSnapshot(const std::string& alldata, const std::string& control) {
  auto r = std::make_unique<ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  r->dir.write("alldata", alldata);
  test::runCase(*r, control);
  return r;
}

// The lines of the file (each without its line end).
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

struct VersionCase {
  const char* name;
  const char* extra;
  int version;
};

class AlldataRoundTrip : public ::testing::TestWithParam<VersionCase> {};

TEST_P(AlldataRoundTrip, ReadInAFreshRunAndWrittenAgainIsTheSameFile) {
  const VersionCase& v = GetParam();
  auto first = snapshotOfConvergedChannel(v.extra);
  const std::string written = first->dir.read("alldata.0");
  int version = 0, sizes = 0, layers = 0;
  std::sscanf(written.c_str(), "%d", &version);
  std::sscanf(written.substr(written.find('\n') + 1).c_str(), "%d %d", &sizes, &layers);
  EXPECT_EQ(version, v.version);
  EXPECT_EQ(sizes, 2);
  EXPECT_EQ(layers, 2);

  auto second = runWithSnapshot(written, twoSizeControl("BJ", v.extra));
  ASSERT_EQ(second->code, 0) << second->log;
  ASSERT_TRUE(second->dir.exists("alldata.0"));
  EXPECT_TRUE(second->dir.read("alldata.0") == written) << "the snapshot written again differs";

  // What the read stored, against the values given before writing.
  const Model& a = *first->m;
  const Model& b = *second->m;
  EXPECT_EQ(b.flow.HaveFlowField, 1);
  EXPECT_EQ(b.flow.AlldataRead, 1);
  EXPECT_EQ(b.flow.stime, 3600.5);
  EXPECT_EQ(b.grid.UnstrucVersion, v.version);
  ASSERT_EQ(b.grid.NoCells, a.grid.NoCells);
  EXPECT_EQ(b.grid.NoCellsBase, a.grid.NoCellsBase);
  EXPECT_EQ(b.grid.SavedNoSurfaces, a.grid.SavedNoSurfaces);
  EXPECT_EQ(b.grid.SavedNoBlocks, a.grid.SavedNoBlocks);
  ASSERT_EQ(b.grid.NoColumns, a.grid.NoColumns);
  double largest = 0.0;
  for (int c = 1; c <= a.grid.NoCells; ++c) largest = std::max(largest, std::fabs(a.Cxvel[c]));
  ASSERT_GT(largest, 0.0);
  for (int c = 1; c <= a.grid.NoCells; ++c) {
    // Six decimals in the file.
    EXPECT_NEAR(b.Cxvel[c], a.Cxvel[c], 5e-7) << "cell " << c;
    EXPECT_NEAR(b.Pres[c], a.Pres[c], 5e-7) << "cell " << c;
    EXPECT_NEAR(b.Ckinen[c], a.Ckinen[c], 5e-7) << "cell " << c;
    for (int s = 0; s <= 2; ++s) EXPECT_NEAR(b.Cconc(s, c), cellConc(s, c), 1e-6 * cellConc(s, c)) << c << " " << s;
  }
  for (int col = 1; col <= b.grid.NoColumns; ++col)
    for (int l = 0; l <= 1; ++l)
      for (int s = 0; s <= 2; ++s) EXPECT_NEAR(b.BSedDistrib(l, s, col), layerValue(l, s, col), 5e-7);
  if (v.version == 4) {
    // The last section holds the movement of every grid point of every
    // block in mm: "i j value", e.g. 12.000000 for a point moved 0.012 m.
    std::vector<std::string> expected;
    for (int k = 1; k <= a.grid.NoBlocks; ++k) {
      const Block& blk = a.grid.blocks[k];
      for (int i = blk.istart - 1; i <= blk.iend; ++i)
        for (int j = blk.jstart - 1; j <= blk.jend; ++j) expected.push_back(std::to_string(i) + " " + std::to_string(j));
    }
    const std::vector<std::string> lines = linesOf(written);
    ASSERT_GT(lines.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
      const std::string& line = lines[lines.size() - expected.size() + n];
      int i = 0, j = 0;
      double mm = 0.0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf", &i, &j, &mm), 3) << line;
      EXPECT_EQ(std::to_string(i) + " " + std::to_string(j), expected[n]);
      EXPECT_NEAR(mm, i - 0.2 * j, 5e-7) << line;  // bedMovement in mm
    }
    for (int i = 1; i < b.ctl.MaxI; ++i)
      for (int j = 1; j < b.ctl.MaxJ; ++j)
        if (bottomCell(b, i, j) > 0) {
          EXPECT_NEAR(b.BedIJ(5, i, j), bedMovement(i, j), 1e-9) << i << " " << j;
        }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, AlldataRoundTrip,
                         ::testing::Values(VersionCase{"version3", "", 3}, VersionCase{"version4", "F 404 1 0\n", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- refusals ----

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

struct Counts {
  int version, cells, surfaces, blocks, connections, extra, nested, points;
};
Counts countsOf(const std::string& header) {
  Counts c{};
  std::sscanf(header.c_str(), "%d %d %d %d %d %d %d %d", &c.version, &c.cells, &c.surfaces, &c.blocks, &c.connections,
              &c.extra, &c.nested, &c.points);
  return c;
}
std::string headerOf(const Counts& c) {
  char s[200];
  std::snprintf(s, sizeof s, "%d %d %d %d %d %d %d %d", c.version, c.cells, c.surfaces, c.blocks, c.connections,
                c.extra, c.nested, c.points);
  return s;
}

// Replaces the first value of line `n` with `value`.
void setFirstValue(std::vector<std::string>& lines, size_t n, const std::string& value) {
  std::string& l = lines.at(n);
  l = value + l.substr(l.find(' '));
}

struct Refusal {
  const char* name;
  // Damages the lines of a version-3 snapshot.
  void (*damage)(std::vector<std::string>& lines);
  const char* extra;  // data sets of the refusing run
  int code;
  const char* message;
};

// Lines: 0 header, 1 sizes, 2.. points, then two lines per cell, then the faces.
size_t firstCellLine(const std::vector<std::string>& lines) { return 2 + countsOf(lines[0]).points; }
size_t firstFaceLine(const std::vector<std::string>& lines) {
  return firstCellLine(lines) + 2 * countsOf(lines[0]).cells;
}
size_t firstGroupLine(const std::vector<std::string>& lines) {
  const Counts c = countsOf(lines[0]);
  return firstFaceLine(lines) + c.surfaces + c.blocks + c.connections + c.extra;
}
size_t firstColumnLine(const std::vector<std::string>& lines) {
  size_t at = firstGroupLine(lines);
  for (int g = 1; g <= 9; ++g) {
    int xyno = 0;
    std::sscanf(lines.at(at).c_str(), "%*d %*d %*d %*d %*d %*d %d", &xyno);
    at += 2 + xyno;
  }
  return at + 10;  // the surface-source areas
}

const Refusal Refusals[] = {
    {"LayersOfAnotherControlFile", [](std::vector<std::string>&) {}, "F 134 3\n", -5,
     "Error in reading alldata file\n"
     "The number of sediment sizes in allfile is 2. The number in the control file is 2.\n"
     "The number of bed layers in allfile is 2. The number in the control file is 3.\n"},
    {"Version4WithoutF404", [](std::vector<std::string>& l) { setFirstValue(l, 0, "4"); }, "", -55,
     "Error, it is necessary to use F 404 with this alldata file\n\n"},
    {"PointCountAtItsCapacity",
     [](std::vector<std::string>& l) {
       Counts c = countsOf(l[0]);
       c.points = ControlVars().MaxPoints;
       l[0] = headerOf(c);
     },
     "", -5,
     "Error reading the alldata file: the allocated arrays are smaller than the \n"
     "data in the file. Increase the values on the F 65 data set in the control\n"
     "file and try again\n\n"},
    {"CornerPointBeyondThePointsOfTheFile",
     [](std::vector<std::string>& l) {
       setFirstValue(l, firstCellLine(l) + 2, std::to_string(countsOf(l[0]).points + 1));
     },
     "", -1, "line"},
    {"FaceCellBeyondTheCellsOfTheFile",
     [](std::vector<std::string>& l) {
       std::string& f = l.at(firstFaceLine(l));
       f = "1 2 3 4 " + std::to_string(countsOf(l[0]).cells + 1) + " 0 ";
     },
     "", -1, "the first cell of surface 1 is"},
    {"ColumnBottomCellBeyondTheCellsOfTheFile",
     [](std::vector<std::string>& l) {
       setFirstValue(l, firstColumnLine(l), std::to_string(countsOf(l[0]).cells + 1));
     },
     "", -1, "the bottom cell of block 1 at"},
    {"BlockCountAboveItsCapacity",
     [](std::vector<std::string>& l) {
       Counts c = countsOf(l[0]);
       c.blocks = BlockTable::MaxBlockNumber + 1;
       l[0] = headerOf(c);
     },
     "", -1, "the block count of the header is 100"},
    {"PolylineOfMoreThan5000Points",
     [](std::vector<std::string>& l) {
       // Group 1 of the reach: inflow, levels 1..170, its surfaces, 3 polyline points.
       std::string& g = l.at(firstGroupLine(l));
       int inflow, zero, component, from, to, surfaces, xyno;
       std::sscanf(g.c_str(), "%d %d %d %d %d %d %d", &inflow, &zero, &component, &from, &to, &surfaces, &xyno);
       ASSERT_EQ(xyno, 3);
       char line[200];
       std::snprintf(line, sizeof line, "%d %d %d %d %d %d 5001 1500.000000 0.000000", inflow, zero, component, from,
                     to, surfaces);
       g = line;
     },
     "", -1, "the polyline point count of discharge group 1 is 5001"},
    {"GroupSurfaceBeyondTheSurfacesOfTheFile",
     [](std::vector<std::string>& l) {
       // The first surface of group 1's list.
       setFirstValue(l, firstGroupLine(l) + 1, std::to_string(countsOf(l[0]).surfaces + 1));
     },
     "", -1, "the listed surface of discharge group 1 is"},
    {"SourceCellCountAboveItsCapacity",
     [](std::vector<std::string>& l) { l.at(firstColumnLine(l) - 10) = "0 101 0.000000 "; }, "", -1,
     "the cell count of surface-source area 0 is 101"},
};

class AlldataRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(AlldataRefusal, EndsTheRunWithItsMessageAndStoresNothing) {
  static std::unique_ptr<ReachRun> first = snapshotOfConvergedChannel("");
  const Refusal& r = GetParam();
  std::vector<std::string> lines = linesOf(first->dir.read("alldata.0"));
  r.damage(lines);
  // The grid of this run is generated first (YHU), so what a refused file
  // would have stored shows against it.
  auto run = runWithSnapshot(joined(lines), twoSizeControl("YHUB", r.extra));
  EXPECT_EQ(run->code, r.code) << run->log;
  EXPECT_NE(run->log.find(r.message), std::string::npos) << run->log;
  const Model& m = *run->m;
  EXPECT_EQ(m.flow.AlldataRead, 0);
  EXPECT_EQ(m.flow.HaveFlowField, 0);
  EXPECT_EQ(m.flow.stime, 0.0);
  EXPECT_EQ(m.grid.NoCells, first->m->grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cxvel[c], 0.0) << "cell " << c;
  for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(m.Cconc(1, c), 0.0) << "cell " << c;
}

INSTANTIATE_TEST_SUITE_P(DamagedOrForeign, AlldataRefusal, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Alldata, MissingFileIsLoggedAndLetterBEndsTheRun) {
  ReachRun r;
  r.dir.write("koosurf", test::reachKoosurf());
  test::runCase(r, twoSizeControl("YHUBW"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.log.find("Error, have not been able to open alldata file\n"), std::string::npos) << r.log;
  EXPECT_EQ(r.m->flow.HaveFlowField, 0) << "the flow after B must not run";
  EXPECT_EQ(r.m->flow.AlldataRead, 0);
}

// The snapshots go to the next free number; the one read is never replaced.
TEST(Alldata, WritesTheNextFreeNumber) {
  auto r = snapshotOfConvergedChannel("");
  r->dir.write("alldata.1", "held\n");
  ASSERT_EQ(writeAlldata(*r->m), 0);
  EXPECT_EQ(r->dir.read("alldata.1"), "held\n");
  EXPECT_TRUE(r->dir.read("alldata.2") == r->dir.read("alldata.0"));
}

}  // namespace
}  // namespace nivra
