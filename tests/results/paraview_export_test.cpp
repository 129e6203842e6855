// The 3-D ParaView file: the header, the points and hexahedra of the grid,
// velocities averaged over the cells that touch each point (found from the
// geometry here), points of an interface that stand for the points of the
// other side, the names of the fields, the file names, what the writer
// leaves set, the callers that reach it, and a file that cannot be written.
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

// A block of 3 x 3 grid lines and two levels: four cells of 1 m x 1 m x 1 m.
test::BoxChannelShape fourCells() { return test::boxShape(2, 2, 1, 1.0, 1.0, 1.0); }

void setTitle(Model& m, const char* text) {
  m.ctl.Title.fill('\0');
  std::strncpy(m.ctl.Title.data() + 1, text, m.ctl.Title.size() - 2);
}

void fillVelocities(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cxvel[c] = 1.0 * c;
    m.Cyvel[c] = -0.5 * c;
    m.Czvel[c] = 0.01 * c;
  }
}

TEST(ParaView3D, HeaderPointsAndHexahedra) {
  test::BoxChannel box(fourCells());
  Model& m = box.m;
  setTitle(m, "four cells");
  m.flow.stime = 12.5;
  ASSERT_EQ(writeParaView3D(m, 0), 0) << box.log();
  const std::string text = box.dir.read("ParaView3U.vtk");
  const std::vector<std::string> lines = test::lines(text);
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(lines[1], "NIVRA 2 four cells 12.500000 seconds");
  EXPECT_EQ(lines[2], "ASCII");
  EXPECT_EQ(lines[3], "DATASET UNSTRUCTURED_GRID");
  EXPECT_EQ(lines[4], "POINTS 18 float");
  EXPECT_NE(text.find("\n\nCELLS 4 36\n"), std::string::npos);
  EXPECT_NE(text.find("\nCELL_TYPES 4\n12\n12\n12\n12\nPOINT_DATA 18\nVECTORS Velocity float\n"), std::string::npos);

  const test::VtkText vtk = test::parseVtk(text);
  ASSERT_EQ(vtk.points.size(), 18u);
  for (int p = 1; p <= 18; ++p) {
    EXPECT_NEAR(vtk.points[p - 1][0], m.Px[p], 1e-6);
    EXPECT_NEAR(vtk.points[p - 1][1], m.Py[p], 1e-6);
    EXPECT_NEAR(vtk.points[p - 1][2], m.Pz[p], 1e-6);
  }
  ASSERT_EQ(vtk.cells.size(), 4u);
  for (int c = 1; c <= 4; ++c) {
    ASSERT_EQ(vtk.cells[c - 1].size(), 8u);
    for (int K = 1; K <= 8; ++K) EXPECT_EQ(vtk.cells[c - 1][K - 1], m.mesh.corner[K][c] - 1) << "cell " << c;
  }
}

// Every corner of the block takes the velocity of its one cell, the middle
// of each side the mean of two cells and the middle of the plan the mean of
// four: the cells whose plan square holds the point.
TEST(ParaView3D, VelocityIsTheMeanOfTheCellsAroundThePoint) {
  test::BoxChannel box(fourCells());
  Model& m = box.m;
  fillVelocities(m);
  ASSERT_EQ(writeParaView3D(m, 0), 0) << box.log();
  const test::VtkText vtk = test::parseVtk(box.dir.read("ParaView3U.vtk"));
  ASSERT_EQ(vtk.velocity.size(), 18u);
  int byCount[5] = {};
  for (int p = 1; p <= 18; ++p) {
    double u = 0.0, v = 0.0, w = 0.0;
    int n = 0;
    for (int c = 1; c <= 4; ++c)
      if (std::fabs(m.Px[p] - m.Cxcenter[c]) < 0.51 && std::fabs(m.Py[p] - m.Cycenter[c]) < 0.51)
        u += m.Cxvel[c], v += m.Cyvel[c], w += m.Czvel[c], ++n;
    ASSERT_GT(n, 0);
    ++byCount[n];
    EXPECT_NEAR(vtk.velocity[p - 1][0], u / n, 1e-6) << "point " << p;
    EXPECT_NEAR(vtk.velocity[p - 1][1], v / n, 1e-6) << "point " << p;
    EXPECT_NEAR(vtk.velocity[p - 1][2], w / n, 1e-6) << "point " << p;
  }
  // at the bed and at the surface: 4 corners, 4 side middles, 1 centre
  EXPECT_EQ(byCount[1], 8);
  EXPECT_EQ(byCount[2], 8);
  EXPECT_EQ(byCount[4], 2);
}

// Surface a of an extra-surface pair stands for surface b: its corner
// points take the mean of the cells that touch b's corners. Here the water
// surface over column 0 stands for the bed under it.
TEST(ParaView3D, PointsOfAnInterfaceStandForThePointsOfTheOtherSide) {
  test::BoxChannel box(test::boxShape(2, 1, 2, 2.0, 1.0, 1.0));
  Model& m = box.m;
  fillVelocities(m);
  const int bottom = bottomCell(m, 2, 2), top = m.Ccellt[bottom];
  const int a = m.Csurft[top], b = m.Csurfb[bottom];
  const MeshView& mesh = m.mesh;
  for (int k = 1; k <= 4; ++k) {
    ASSERT_DOUBLE_EQ(m.Px[mesh.fpoint[k][a]], m.Px[mesh.fpoint[k][b]]);
    ASSERT_DOUBLE_EQ(m.Py[mesh.fpoint[k][a]], m.Py[mesh.fpoint[k][b]]);
  }
  m.grid.NoExtraSurfaces = 1;
  m.ExtraSurface(1, 0) = a;
  m.ExtraSurface(1, 1) = b;
  ASSERT_EQ(writeParaView3D(m, 0), 0) << box.log();
  const test::VtkText vtk = test::parseVtk(box.dir.read("ParaView3U.vtk"));
  for (int k = 1; k <= 4; ++k) {
    const int pa = mesh.fpoint[k][a], pb = mesh.fpoint[k][b];
    double u = 0.0;
    int n = 0;
    for (int c = 1; c <= m.grid.NoCells; ++c)
      for (int K = 1; K <= 8; ++K)
        if (mesh.corner[K][c] == pb) {
          u += m.Cxvel[c], ++n;
          break;
        }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(vtk.velocity[pa - 1][0], u / n, 1e-6) << "point " << pa;
    EXPECT_NEAR(vtk.velocity[pb - 1][0], u / n, 1e-6) << "point " << pb;
  }
  EXPECT_EQ(m.Plevel[mesh.fpoint[1][a]], mesh.fpoint[1][b]);
}

OutputVarRec rec(char letter, int int1 = 0, int int2 = 0, int int3 = 0) { return {int1, int2, int3, letter}; }

// The SCALARS line of each record: names with the blanks inside them made
// underscores, the water-quality name with its closing blank, "Error" for
// letters without a name of their own.
TEST(ParaView3D, NamesOfTheFields) {
  struct Case {
    OutputVarRec var;
    const char* line;
  };
  const Case cases[] = {
      {rec('A'), "SCALARS Reynolds_number float"},
      {rec('B'), "SCALARS Bed_slope float"},
      {rec('C'), "SCALARS Secondary_current_angle float"},
      {rec('D'), "SCALARS Depth-averaged_velocity float"},
      {rec('E'), "SCALARS Residual_epsilon float"},
      {rec('F'), "SCALARS Froude_number float"},
      {rec('G'), "SCALARS Groundwater_level_[m] float"},
      {rec('H'), "SCALARS Residual_horizontal_velocity float"},
      {rec('K'), "SCALARS Residual_k float"},
      {rec('L', 2), "SCALARS Top_sediment_layer_thickness float"},
      {rec('M'), "SCALARS Sediment_slide_elevation_changes_[m] float"},
      {rec('O', 0, 1), "SCALARS Potential_bed_concentration float"},
      {rec('P'), "SCALARS Porosity float"},
      {rec('R'), "SCALARS Residual_pressure float"},
      {rec('U'), "SCALARS Bed_movement_in_time_step_[m] float"},
      {rec('V'), "SCALARS Horiz_velocity float"},
      {rec('u'), "SCALARS Horiz_velocity float"},
      {rec('W'), "SCALARS Residual_vertical_velocity float"},
      {rec('X'), "SCALARS Averaged_bed_movements_[m] float"},
      {rec('Z', 0, 1, 102), "SCALARS Fraction_size_1_[] float"},
      {rec('Z', 0, 0, 100), "SCALARS Averaged_secondary_current[] float"},
      {rec('Z', 0, 0, 101), "SCALARS Slide_safety_factor_[] float"},
      {rec('Z', 0, 0, 300), "SCALARS Error float"},
      {rec('a', 1), "SCALARS D50_level1 float"},
      {rec('a', 3), "SCALARS D50_level3 float"},
      {rec('b'), "SCALARS Bed_form_height float"},
      {rec('c', 0, 1), "SCALARS Sediment_conc_size_1 float"},
      {rec('d'), "SCALARS Eddy-viscosity float"},
      {rec('e'), "SCALARS Epsilon float"},
      {rec('f', 1, 1), "SCALARS Bed_sediment_fraction_size_1 float"},
      {rec('h'), "SCALARS Roughness/Depth float"},
      {rec('i'), "SCALARS No_cells_vertical_direction float"},
      {rec('k'), "SCALARS Turbulent_k float"},
      {rec('l'), "SCALARS Bed_sediment_thickness float"},
      {rec('m'), "SCALARS Bed_shear float"},
      {rec('p'), "SCALARS Pressure float"},
      {rec('q', 0, 2), "SCALARS Water_Quality_2  float"},
      {rec('r'), "SCALARS Roughness float"},
      {rec('s'), "SCALARS Bed_movement float"},
      {rec('t'), "SCALARS Sediment_thickness float"},
      {rec('v'), "SCALARS Water_level float"},
      {rec('w'), "SCALARS Uz float"},
      {rec('x'), "SCALARS Temperature_gradient float"},
      {rec('y'), "SCALARS Depth float"},
      {rec('z'), "SCALARS Bed_level float"},
      {rec('I'), "SCALARS Error float"},
      {rec('N'), "SCALARS Error float"},
      {rec('g'), "SCALARS Error float"},
      {rec('\n'), "SCALARS Error float"},
  };
  test::BoxChannel box(fourCells());
  Model& m = box.m;
  m.ctl.ResultSieveFraction = 0.5;
  m.ctl.NoOutputVars = static_cast<int>(std::size(cases));
  for (size_t r = 0; r < std::size(cases); ++r) m.ctl.OutputVar[r] = cases[r].var;
  ASSERT_EQ(writeParaView3D(m, 0), 0) << box.log();
  const test::VtkText vtk = test::parseVtk(box.dir.read("ParaView3U.vtk"));
  ASSERT_EQ(vtk.fieldLines.size(), std::size(cases));
  for (size_t r = 0; r < std::size(cases); ++r) {
    EXPECT_EQ(vtk.fieldLines[r], cases[r].line);
    EXPECT_EQ(vtk.fields[r].size(), 18u) << cases[r].line;
  }
}

// The sieve fraction is read once when the file is begun; a fraction
// below 0.1 puts a blank into the number of the name, which becomes an
// underscore.
TEST(ParaView3D, GrainSizeNameOfASmallSieveFraction) {
  test::BoxChannel box(fourCells());
  Model& m = box.m;
  m.ctl.ResultSieveFraction = 0.05;
  m.ctl.NoOutputVars = 1;
  m.ctl.OutputVar[0] = rec('a', 2);
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  EXPECT_EQ(test::parseVtk(box.dir.read("ParaView3U.vtk")).fieldLines,
            std::vector<std::string>{"SCALARS D_5_level2 float"});
}

// A letter without a name is still written with its values: I carries the
// vertical diffusion coefficient averaged over the cells of each point.
TEST(ParaView3D, AnUnnamedLetterCarriesItsValues) {
  test::BoxChannel box(fourCells());
  Model& m = box.m;
  for (int c = 1; c <= 4; ++c) m.Cgammaz[c] = 0.1 * c;
  m.ctl.NoOutputVars = 1;
  m.ctl.OutputVar[0] = rec('I');
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  const test::VtkText vtk = test::parseVtk(box.dir.read("ParaView3U.vtk"));
  ASSERT_EQ(vtk.fields.size(), 1u);
  // the corner point at the bed of the plan's origin touches one cell only
  const int p = test::pointAt(vtk, 0.0, 0.0, 0.0);
  ASSERT_GE(p, 0);
  const int c = bottomCell(m, 2, 2);
  EXPECT_NEAR(vtk.fields[0][static_cast<size_t>(p)], m.Cgammaz[c], 1e-9);
  const int centre = test::pointAt(vtk, 1.0, 1.0, 0.0);
  ASSERT_GE(centre, 0);
  EXPECT_NEAR(vtk.fields[0][static_cast<size_t>(centre)], (0.1 + 0.2 + 0.3 + 0.4) / 4, 1e-9);
}

// Without G 24 records the file ends after the velocities; with records the
// layer and size of the last one stay selected for the views.
TEST(ParaView3D, EndOfTheFileAndTheIndicesLeftSet) {
  test::BoxChannel box(fourCells());
  Model& m = box.m;
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  const std::string text = box.dir.read("ParaView3U.vtk");
  const size_t vectors = text.find("VECTORS Velocity float\n");
  ASSERT_NE(vectors, std::string::npos);
  EXPECT_EQ(test::lines(text.substr(vectors)).size(), 1u + 18u);
  EXPECT_EQ(text.back(), '\n');

  m.ctl.NoOutputVars = 2;
  m.ctl.OutputVar[0] = rec('c', 0, 1);
  m.ctl.OutputVar[1] = rec('L', 3, 0);
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  EXPECT_EQ(m.view.OutputVarIndex1, 2);
  EXPECT_EQ(m.view.OutputVarIndex2, 0);
  m.ctl.OutputVar[1] = rec('L', 0, 1);
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  EXPECT_EQ(m.view.OutputVarIndex1, 0);  // layer 0 - 1 is raised to 0
  EXPECT_EQ(m.view.OutputVarIndex2, 1);
}

TEST(ParaView3D, FileNames) {
  struct Case {
    const char* what;
    int P10, printTimes, partition;
    std::vector<std::string> existing;
    const char* name;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, {}, "ParaView3U.vtk"},
      {"series with two taken", 5, 0, 0, {"paru3_00000.vtk", "paru3_00001.vtk"}, "paru3_00002.vtk"},
      {"print times of timei", 0, 2, 0, {}, "paru3_00000.vtk"},
      {"partition", 0, 0, 3, {}, "ParaView3U.mpi3.dat"},
      {"partition series", 5, 0, 3, {}, "paru.mpi3.00000.vtk"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::BoxChannel box(fourCells());
    Model& m = box.m;
    m.ctl.ResultInterval = k.P10;
    m.timei.NoTimeiPrintTimes = k.printTimes;
    m.ctl.MpiBlocks = k.partition;
    for (const std::string& f : k.existing) box.dir.write(f, "kept");
    ASSERT_EQ(writeParaView3D(m, 1), 0);
    EXPECT_NE(box.dir.read(k.name).find("DATASET UNSTRUCTURED_GRID\n"), std::string::npos);
    for (const std::string& f : k.existing) EXPECT_EQ(box.dir.read(f), "kept");
  }
}

// A file that cannot be created or put in place ends the run with -3 and
// the name in the message line; no file and no temporary is left.
TEST(ParaView3D, AFileThatCannotBeWrittenEndsTheRunAndLeavesNothing) {
  {
    SCOPED_TRACE("a directory in the way");
    test::BoxChannel box(fourCells());
    std::filesystem::create_directory(box.dir / "ParaView3U.vtk");
    box.dir.write("ParaView3U.vtk/inside", "a directory is in the way");
    EXPECT_EQ(test::exitCode([&] { writeParaView3D(box.m, 0); }), -3);
    EXPECT_EQ(box.m.WarningText.get(), "cannot write file 'ParaView3U.vtk' ");
    EXPECT_NE(box.log().find("cannot write file 'ParaView3U.vtk' \n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(box.dir / "ParaView3U.vtk"));
    for (const auto& e : std::filesystem::directory_iterator(box.dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
  {
    SCOPED_TRACE("a case folder that is gone");
    test::BoxChannel box(fourCells());
    const std::filesystem::path gone = box.dir / "gone";
    box.m.dir = gone;
    EXPECT_EQ(test::exitCode([&] { writeParaView3D(box.m, 0); }), -3);
    EXPECT_EQ(box.m.WarningText.get(), "cannot open file 'ParaView3U.vtk' ");
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_FALSE(box.dir.exists("ParaView3U.vtk"));
  }
}

// The write request 4 of the window, served by a running computation, and
// the dispatcher's 3-D ParaView step write the file.
TEST(ParaView3D, TheWriteRequestAndTheDispatcherWriteIt) {
  {
    test::BoxChannel box(fourCells());
    EXPECT_EQ(realServices().writeRequestedExport(box.m, 4), 0) << box.log();
    EXPECT_TRUE(box.dir.exists("ParaView3U.vtk"));
  }
  {
    test::BoxChannel box(fourCells());
    box.m.ctl.F329List[5] = 1;  // F 329 value 6
    writeResultFiles(box.m);
    EXPECT_TRUE(box.dir.exists("ParaView3U.vtk"));
    EXPECT_EQ(box.log().find("writeParaView3D"), std::string::npos) << box.log();
  }
}

}  // namespace
}  // namespace nivra
