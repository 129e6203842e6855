// The depth-averaged (plan) ParaView file: the plan points of a block with
// the columns whose values they show, the cell at the level of the map
// view, depth averages against column sums worked out here, grid-point
// letters, the names of the fields, the file names, the block shown, a file
// that cannot be written, and the callers that reach the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "vtk_text.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

// Columns 2..4 by 2..3 of 2 m x 1 m with two cells each, over a bed that
// falls 0.1 m per metre of x under water standing at 1 m.
test::BoxChannelShape plan(std::function<void(ControlVars&)> controls = {}) {
  test::BoxChannelShape s = test::boxShape(3, 2, 2, 2.0, 1.0, 1.0, std::move(controls));
  s.bedSlope = 0.1;
  return s;
}

// The plan points along i and along j: where they lie and which column of
// the block they show. Grid point (i, j) lies at x = 2 (i - 1), y = j - 1.
struct Line {
  double at;   // x (or y) of the plan point
  int column;  // ic (or jc)
};
const Line AlongI[] = {{0.0, 2}, {1.0, 2}, {3.0, 3}, {5.0, 4}, {6.0, 4}};  // block corner, 3 centres, corner
const Line AlongJ[] = {{0.0, 2}, {0.5, 2}, {1.5, 3}, {2.0, 3}};
constexpr int PointsI = 5, PointsJ = 4;

OutputVarRec rec(char letter, int int1 = 0, int int2 = 0, int int3 = 0) { return {int1, int2, int3, letter}; }

void setRecords(Model& m, std::initializer_list<OutputVarRec> records) {
  m.ctl.NoOutputVars = 0;
  for (const OutputVarRec& r : records) m.ctl.OutputVar[static_cast<size_t>(m.ctl.NoOutputVars++)] = r;
}

// The cells of column (i, j) from the bed up.
std::vector<int> columnCells(const Model& m, int i, int j) {
  std::vector<int> cells;
  for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) cells.push_back(c);
  return cells;
}

test::VtkText writeAndRead(test::BoxChannel& box, int mode = 0, int level = 1) {
  EXPECT_EQ(writeParaView2D(box.m, mode, level), 0) << box.log();
  return test::parseVtk(box.dir.read("ParaView2_n1.vtk"));
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::fabs(b) + 1e-9; }

TEST(ParaView2D, HeaderAndPlanPoints) {
  test::BoxChannel box(plan());
  Model& m = box.m;
  m.ctl.Title.fill('\0');
  std::strcpy(m.ctl.Title.data() + 1, "plan");
  m.flow.stime = 2.5;
  ASSERT_EQ(writeParaView2D(m, 0, 1), 0) << box.log();
  EXPECT_EQ(m.WarningText.get(), "have written ParaView 2D file  ");
  const std::string text = box.dir.read("ParaView2_n1.vtk");
  const std::vector<std::string> lines = test::lines(text);
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(lines[1], "NIVRA 2 plan 2.500000 seconds.");
  EXPECT_EQ(lines[2], "ASCII");
  EXPECT_EQ(lines[3], "DATASET STRUCTURED_GRID");
  EXPECT_EQ(lines[4], "DIMENSIONS 5 4 1");
  EXPECT_EQ(lines[5], "POINTS 20 float");
  EXPECT_NE(text.find("\n\nPOINT_DATA 20\n"), std::string::npos);

  const test::VtkText vtk = test::parseVtk(text);
  ASSERT_EQ(vtk.points.size(), 20u);
  for (int j = 0; j < PointsJ; ++j)
    for (int i = 0; i < PointsI; ++i) {
      const auto& p = vtk.points[static_cast<size_t>(j * PointsI + i)];
      EXPECT_NEAR(p[0], AlongI[i].at, 1e-6) << i << " " << j;
      EXPECT_NEAR(p[1], AlongJ[j].at, 1e-6) << i << " " << j;
      // the mean of the bed levels of a plane bed is the bed under the point
      EXPECT_NEAR(p[2], -0.1 * AlongI[i].at, 1e-6) << i << " " << j;
    }
}

// Every plan point shows a column of the block: its own at the centre, the
// nearest one on an edge or a corner. Here the roughness of column (i, j)
// is 10 i + j.
TEST(ParaView2D, EachPointShowsTheNearestColumnOfTheBlock) {
  test::BoxChannel box(plan());
  Model& m = box.m;
  for (int b = 1; b <= m.grid.NoColumns; ++b) m.Broughness[b] = 10.0 * m.Bkooi[b] + m.Bkooj[b];
  setRecords(m, {rec('r')});
  const test::VtkText vtk = writeAndRead(box);
  ASSERT_EQ(vtk.fieldLines, std::vector<std::string>{"SCALARS Roughness float"});
  ASSERT_EQ(vtk.fields[0].size(), 20u);
  for (int j = 0; j < PointsJ; ++j)
    for (int i = 0; i < PointsI; ++i)
      EXPECT_DOUBLE_EQ(vtk.fields[0][static_cast<size_t>(j * PointsI + i)], 10.0 * AlongI[i].column + AlongJ[j].column)
          << i << " " << j;
}

// Cell letters and the velocities come from the cell at the level the map
// view shows, or the top cell of a shallower column; the velocities of the
// points on the edges belong to columns outside the block, here none.
TEST(ParaView2D, CellAtTheLevelShownAndVelocities) {
  struct Case {
    int plotLevel, level;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.plotLevel);
    test::BoxChannel box(plan());
    Model& m = box.m;
    m.ctl.PlotLevel = k.plotLevel;
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 3; ++j) {
        const std::vector<int> cells = columnCells(m, i, j);
        ASSERT_EQ(cells.size(), 2u);
        for (size_t n = 0; n < cells.size(); ++n) {
          const int c = cells[n], level = static_cast<int>(n) + 1;
          m.Ckinen[c] = level;
          m.Cxvel[c] = 100.0 * i + 10.0 * j + level;
          m.Cyvel[c] = -level;
          m.Czvel[c] = 0.01 * level;
        }
      }
    m.Cxvel[0] = m.Cyvel[0] = m.Czvel[0] = 7.0;
    setRecords(m, {rec('k', 1)});
    const test::VtkText vtk = writeAndRead(box);
    ASSERT_EQ(vtk.fields.size(), 1u);
    ASSERT_EQ(vtk.velocity.size(), 20u);
    for (int j = 0; j < PointsJ; ++j)
      for (int i = 0; i < PointsI; ++i) {
        const size_t p = static_cast<size_t>(j * PointsI + i);
        EXPECT_DOUBLE_EQ(vtk.fields[0][p], k.level);
        const bool inner = i > 0 && i < PointsI - 1 && j > 0 && j < PointsJ - 1;
        const double u = inner ? 100.0 * AlongI[i].column + 10.0 * AlongJ[j].column + k.level : 0.0;
        EXPECT_NEAR(vtk.velocity[p][0], u, 1e-6) << i << " " << j;
        EXPECT_NEAR(vtk.velocity[p][1], inner ? -k.level : 0.0, 1e-6);
        EXPECT_NEAR(vtk.velocity[p][2], inner ? 0.01 * k.level : 0.0, 1e-6);
      }
    EXPECT_EQ(m.Cxvel[0], 0.0);
    EXPECT_EQ(m.Cyvel[0], 0.0);
    EXPECT_EQ(m.Czvel[0], 0.0);
  }
}

// The depth-averaged letters over the whole column, whatever level is
// shown: D the depth-weighted mean speed, F the Froude number of the mean
// speed, A the Reynolds number of the depth and the mean speed; V is the
// speed of the cell shown.
TEST(ParaView2D, DepthAveragedLettersAreColumnSums) {
  test::BoxChannel box(plan());
  Model& m = box.m;
  m.ctl.PlotLevel = 1;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = 0.3 + 0.05 * c;
    m.Cyvel[c] = 0.02 * (c % 3);
  }
  setRecords(m, {rec('D'), rec('F'), rec('A'), rec('V')});
  const test::VtkText vtk = writeAndRead(box);
  ASSERT_EQ(vtk.fields.size(), 4u);
  for (int j = 0; j < PointsJ; ++j)
    for (int i = 0; i < PointsI; ++i) {
      const std::vector<int> cells = columnCells(m, AlongI[i].column, AlongJ[j].column);
      double half = 0.0, speeds = 0.0, weighted = 0.0;
      for (int c : cells) {
        const double speed = std::hypot(m.Cxvel[c], m.Cyvel[c]);
        half += m.Ckdist[c];
        speeds += speed;
        weighted += speed * m.Ckdist[c];
      }
      const double n = static_cast<double>(cells.size()), depth = 2.0 * half;
      const size_t p = static_cast<size_t>(j * PointsI + i);
      EXPECT_NEAR(depth, 1.0 + 0.1 * (2.0 * AlongI[i].column - 3.0), 1e-9);  // water over the column centre
      EXPECT_TRUE(near(vtk.fields[0][p], weighted / half)) << i << " " << j;
      EXPECT_TRUE(near(vtk.fields[1][p], speeds / n / std::sqrt(9.81 * depth))) << i << " " << j;
      EXPECT_TRUE(near(vtk.fields[2][p], depth * speeds / n * 1e6)) << i << " " << j;
      EXPECT_TRUE(near(vtk.fields[3][p], std::hypot(m.Cxvel[cells[0]], m.Cyvel[cells[0]]))) << i << " " << j;
    }
}

// Grid-point letters: the mean over the grid points of the plan point
// (depth and water level of the plane bed), the averaged bed movement X at
// the value column's own grid point.
TEST(ParaView2D, GridPointLetters) {
  test::BoxChannel box(plan([](ControlVars& c) { c.F404Mode = 1; }));  // the bed planes up to 7
  Model& m = box.m;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 4; ++j) m.BedIJ(5, i, j) = 10.0 * i + j;
  setRecords(m, {rec('y'), rec('v'), rec('X')});
  const test::VtkText vtk = writeAndRead(box);
  ASSERT_EQ(vtk.fields.size(), 3u);
  for (int j = 0; j < PointsJ; ++j)
    for (int i = 0; i < PointsI; ++i) {
      const size_t p = static_cast<size_t>(j * PointsI + i);
      EXPECT_NEAR(vtk.fields[0][p], 1.0 + 0.1 * AlongI[i].at, 1e-5) << i << " " << j;
      EXPECT_NEAR(vtk.fields[1][p], 1.0, 1e-9);
      EXPECT_DOUBLE_EQ(vtk.fields[2][p], 10.0 * AlongI[i].column + AlongJ[j].column);
    }
}

// The SCALARS line of each record. The water-quality field is named after
// the component it holds; a grain-size name with a blank in its number
// gets an underscore.
TEST(ParaView2D, NamesOfTheFields) {
  struct Case {
    OutputVarRec var;
    const char* line;
  };
  const Case cases[] = {
      {rec('A'), "SCALARS Reynolds_number float"},
      {rec('D'), "SCALARS Depth-averaged_velocity float"},
      {rec('E', 2), "SCALARS Residual_epsilon_2 float"},
      {rec('F'), "SCALARS Froude_number float"},
      {rec('G'), "SCALARS Groundwater_level_[m] float"},
      {rec('H', 1), "SCALARS Residual_horizontal_velocity_1 float"},
      {rec('J'), "SCALARS Max_kinetic_energy float"},
      {rec('K', 3), "SCALARS Residual_k_3 float"},
      {rec('L', 2), "SCALARS Sediment_layer_thickness_level_2 float"},
      {rec('L', 0), "SCALARS Sediment_layer_thickness_level_1 float"},
      {rec('M'), "SCALARS Sediment_slide_elevation_changes_[m] float"},
      {rec('N', 2), "SCALARS Bed_sediment_fraction_layer_2 float"},
      {rec('O', 0, 1), "SCALARS Potential_sediment_concentration_1 float"},
      {rec('P', 1), "SCALARS Porosity_1 float"},
      {rec('R', 1), "SCALARS Residual_pressure_1 float"},
      {rec('U'), "SCALARS Bed_movement_in_time_step_[m] float"},
      {rec('V'), "SCALARS Horiz_velocity float"},
      {rec('u'), "SCALARS Horiz_velocity float"},
      {rec('W', 2), "SCALARS Residual_vertical_velocity_2 float"},
      {rec('X'), "SCALARS Bed_movement_averaged_[m] float"},
      {rec('a', 1), "SCALARS D50_level_1 float"},
      {rec('b'), "SCALARS Bed_form_height float"},
      {rec('c', 2, 1), "SCALARS Sediment_conc_lev_2_size_1 float"},
      {rec('d', 1), "SCALARS Eddy-viscosity_1 float"},
      {rec('e'), "SCALARS Epsilon float"},
      {rec('f', 1, 1), "SCALARS Bed_sediment_fraction_size_1 float"},
      {rec('h'), "SCALARS Roughness/Depth float"},
      {rec('i'), "SCALARS No_cells_vertical_direction float"},
      {rec('k', 2), "SCALARS Turbulent_k_2 float"},
      {rec('l'), "SCALARS Bed_sediment_thickness float"},
      {rec('m'), "SCALARS Bed_shear float"},
      {rec('p', 1), "SCALARS Pressure_1 float"},
      {rec('q', 1, 2), "SCALARS Water_Quality_2  float"},
      {rec('r'), "SCALARS Roughness float"},
      {rec('s'), "SCALARS Bed_movement float"},
      {rec('t'), "SCALARS Sediment_thickness float"},
      {rec('v'), "SCALARS Water_level float"},
      {rec('w', 1), "SCALARS Uz_1 float"},
      {rec('x'), "SCALARS Temperature_gradient float"},
      {rec('y'), "SCALARS Depth float"},
      {rec('z'), "SCALARS Bed_level float"},
  };
  test::BoxChannel box(plan());
  Model& m = box.m;
  m.ctl.ResultSieveFraction = 0.5;
  m.ctl.NoOutputVars = static_cast<int>(std::size(cases));
  for (size_t r = 0; r < std::size(cases); ++r) m.ctl.OutputVar[r] = cases[r].var;
  const test::VtkText vtk = writeAndRead(box);
  ASSERT_EQ(vtk.fieldLines.size(), std::size(cases));
  for (size_t r = 0; r < std::size(cases); ++r) {
    EXPECT_EQ(vtk.fieldLines[r], cases[r].line);
    EXPECT_EQ(vtk.fields[r].size(), 20u) << cases[r].line;
  }
  // the last record stays selected for the views
  EXPECT_EQ(m.view.OutputVarIndex1, 0);
  EXPECT_EQ(m.view.OutputVarIndex2, 0);

  m.ctl.ResultSieveFraction = 0.05;
  setRecords(m, {rec('a', 2)});
  EXPECT_EQ(writeAndRead(box).fieldLines, std::vector<std::string>{"SCALARS D_5_level_2 float"});
}

// Letters without a name in this file are written as Error (with their
// values); Z has no value in the plan, whatever field it chooses.
TEST(ParaView2D, LettersWithoutANameOrValue) {
  test::BoxChannel box(plan([](ControlVars& c) { c.F404Mode = 1; }));  // the bed planes up to 7
  Model& m = box.m;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 4; ++j) m.BedIJ(7, i, j) = 3.0;  // what Z 101 shows elsewhere
  const char letters[] = {'B', 'C', 'I', 'Q', 'S', 'T', 'Y', 'Z', 'g', 'j', 'n', 'o'};
  m.ctl.NoOutputVars = 0;
  for (char l : letters) m.ctl.OutputVar[static_cast<size_t>(m.ctl.NoOutputVars++)] = rec(l, 0, 0, 101);
  const test::VtkText vtk = writeAndRead(box);
  ASSERT_EQ(vtk.fieldLines.size(), std::size(letters));
  for (const std::string& line : vtk.fieldLines) EXPECT_EQ(line, "SCALARS Error float");
  selectOutputVariable(m, rec('Z', 0, 0, 101));
  ASSERT_EQ(cellOutputValue(m, rec('Z', 0, 0, 101), 1, 0.5), 3.0);
  ASSERT_EQ(vtk.fields[7].size(), 20u);
  for (double v : vtk.fields[7]) EXPECT_EQ(v, 0.0);
  // the bed slope of the plane bed, in degrees (180 / 3.1415 per radian)
  for (double v : vtk.fields[0]) EXPECT_NEAR(v, std::atan(0.1) * 180.0 / 3.1415, 1e-4);
}

// Without G 24 records the file holds the letter the views show; values of
// a magnitude below 1e-14 are written 0.0.
TEST(ParaView2D, WithoutRecordsTheViewsLetter) {
  {
    test::BoxChannel box(plan());
    box.m.view.PlotVariable = 'z';
    const test::VtkText vtk = writeAndRead(box);
    ASSERT_EQ(vtk.fieldLines, std::vector<std::string>{"SCALARS Bed_level float"});
    for (int i = 0; i < PointsI; ++i) EXPECT_NEAR(vtk.fields[0][static_cast<size_t>(i)], -0.1 * AlongI[i].at, 1e-5);
  }
  {
    test::BoxChannel box(plan());
    box.m.view.PlotVariable = 'g';  // the grid: no value
    ASSERT_EQ(writeParaView2D(box.m, 0, 1), 0);
    const std::string text = box.dir.read("ParaView2_n1.vtk");
    const std::string zeros = " 0.0 0.0 0.0 0.0 0.0\n";
    EXPECT_NE(text.find("\nSCALARS Error float\nLOOKUP_TABLE default\n" + zeros + zeros + zeros + zeros +
                        "\nVECTORS Velocities float\n"),
              std::string::npos)
        << text;
  }
  {
    test::BoxChannel box(plan());
    Model& m = box.m;
    for (int b = 1; b <= m.grid.NoColumns; ++b) m.Broughness[b] = m.Bkooi[b] == 2 ? 1e-15 : 0.25;
    setRecords(m, {rec('r')});
    ASSERT_EQ(writeParaView2D(m, 0, 1), 0);
    EXPECT_NE(box.dir.read("ParaView2_n1.vtk").find("\n 0.0 0.0 0.25 0.25 0.25\n"), std::string::npos);
  }
}

TEST(ParaView2D, FileNames) {
  struct Case {
    const char* what;
    int mode, level, P10, partition;
    std::vector<std::string> existing;
    const char* name;
  };
  const Case cases[] = {
      {"menu and write request", 0, 1, 0, 0, {}, "ParaView2_n1.vtk"},
      {"main file without the dispatcher", 0, 0, 0, 0, {}, "ParaView2.vtk"},
      {"dispatcher, main file", 1, 0, 0, 0, {"pav2_00000.vtk"}, "pav2_00001.vtk"},
      {"dispatcher, a nested level", 1, 3, 0, 0, {}, "ParaView2_n3.vtk"},
      {"nested level of a series", 1, 2, 5, 0, {"pav2_n2_00000.vtk"}, "pav2_n2_00001.vtk"},
      {"partition, main file", 0, 0, 0, 3, {}, "ParaView2.mpi3.vtk"},
      {"partition, main file of the dispatcher", 1, 0, 0, 3, {}, "pav2.mpi3.00000.vtk"},
      {"partition, a nested level", 0, 2, 0, 3, {}, "ParaView2_n2.mpi3.vtk"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::BoxChannel box(plan());
    Model& m = box.m;
    m.ctl.ResultInterval = k.P10;
    m.ctl.MpiBlocks = k.partition;
    for (const std::string& f : k.existing) box.dir.write(f, "kept");
    ASSERT_EQ(writeParaView2D(m, k.mode, k.level), 0);
    EXPECT_NE(box.dir.read(k.name).find("DATASET STRUCTURED_GRID\n"), std::string::npos);
    for (const std::string& f : k.existing) EXPECT_EQ(box.dir.read(f), "kept");
  }
}

// With F 268 = 1 the plan shows the last nested block, else block 1.
TEST(ParaView2D, TheBlockShown) {
  struct Case {
    int view, nestedLevel;
    const char* dimensions;
  };
  const Case cases[] = {{0, 1, "DIMENSIONS 5 4 1"}, {1, 1, "DIMENSIONS 4 3 1"}, {1, 0, "DIMENSIONS 5 4 1"}};
  for (const Case& k : cases) {
    test::BoxChannel box(plan());
    Model& m = box.m;
    m.ctl.NestedBlockView = k.view;
    // a second block record over columns 3..4 by 3..3 (only its ranges are read)
    Block& nested = m.grid.blocks[2];
    nested.istart = 3, nested.iend = 4, nested.jstart = 3, nested.jend = 3, nested.level = k.nestedLevel;
    m.grid.NoBlocks = 2;
    ASSERT_EQ(writeParaView2D(m, 0, 1), 0);
    EXPECT_EQ(test::lines(box.dir.read("ParaView2_n1.vtk"))[4], k.dimensions) << k.view << " " << k.nestedLevel;
  }
}

// A file that cannot be created ends the run with -3 and the name in the
// message line; nothing is left behind.
TEST(ParaView2D, AFileThatCannotBeWrittenEndsTheRunAndLeavesNothing) {
  test::BoxChannel box(plan());
  std::filesystem::create_directory(box.dir / "ParaView2_n1.vtk");
  EXPECT_EQ(test::exitCode([&] { writeParaView2D(box.m, 0, 1); }), -3);
  EXPECT_EQ(box.m.WarningText.get(), "cannot write file 'ParaView2_n1.vtk' ");
  EXPECT_NE(box.log().find("cannot write file 'ParaView2_n1.vtk' \n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(box.dir / "ParaView2_n1.vtk"));
  for (const auto& e : std::filesystem::directory_iterator(box.dir.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// The write request 5 of the window, and the dispatcher's main and
// per-level plan files.
TEST(ParaView2D, TheWriteRequestAndTheDispatcherWriteIt) {
  {
    test::BoxChannel box(plan());
    EXPECT_EQ(realServices().writeRequestedExport(box.m, 5), 0) << box.log();
    EXPECT_TRUE(box.dir.exists("ParaView2_n1.vtk"));
  }
  struct Case {
    int value, F48;
    const char* name;
  };
  for (const Case& k : {Case{7, 0, "pav2_00000.vtk"}, Case{0, 11, "pav2_00000.vtk"}, Case{8, 0, "ParaView2_n1.vtk"},
                        Case{0, 19, "ParaView2_n1.vtk"}}) {
    SCOPED_TRACE(k.name);
    test::BoxChannel box(plan());
    if (k.value) box.m.ctl.F329List[static_cast<size_t>(k.value - 1)] = 1;
    box.m.ctl.ResultFormat = k.F48;
    EXPECT_EQ(writeResultFiles(box.m), 0) << box.log();
    EXPECT_TRUE(box.dir.exists(k.name));
    EXPECT_EQ(box.log().find("not available"), std::string::npos) << box.log();
  }
}

}  // namespace
}  // namespace nivra
