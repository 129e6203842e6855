// The Tecplot files and the cross-section file: the variable names of the
// three files over every letter, letters without a name or value, the
// layout of the finite-element file of one block, its zones of ordinary and
// nested blocks, the grid-point letters between structured grid points and
// the nearest-point search behind them, the plan file's zone, levels and
// heights, and files that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/grid_point_search.h"
#include "results/result_output.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

// The numbers of a text line.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> row;
  for (double x; in >> x;) row.push_back(x);
  return row;
}

void setRecords(Model& m, const std::vector<OutputVarRec>& records) {
  m.ctl.NoOutputVars = static_cast<int>(records.size());
  for (size_t r = 0; r < records.size(); ++r) m.ctl.OutputVar[r] = records[r];
}

// The names of every letter in the three files, for a record with first
// integer 3 and second integer 2, the views having chosen layer 5
// (OutputVarIndex1 4) and F 265 = 0.05. The Tecplot names stand as they are
// (blanks, commas); the cross-section names have no blank inside.
TEST(ExportNames, EveryLetterInTheThreeFiles) {
  struct Row {
    char letter;
    const char *fe, *plan, *cross;
  };
  const char* E = "Error";
  const Row rows[] = {
      {'A', "Reynolds number", "Reynolds number", "Reynolds_number"},
      {'B', "Bed slope ", "Bed slope ", "Bed_slope"},
      {'C', "Secondary current angle ", "Secondary current angle ", "Secondary_current_angle"},
      {'D', "Depth-averaged velocity", "Depth-averaged velocity", "Depth-averaged_velocity"},
      {'E', "Residual epsilon 3 ", "Residual epsilon 3 ", "Residual_epsilon"},
      {'F', "Froude number", "Froude number", "Froude_number"},
      {'G', E, E, "Groundwater_level_[m]"},
      {'H', "Residual horizontal velocity 3 ", "Residual horizontal velocity 3 ", "Residual_horizontal_velocity"},
      {'I', "Eddy-viscosity-vert 3 ", "Eddy-viscosity-vert3 ", E},
      {'J', E, E, E},
      {'K', "Residual k 3 ", "Residual k 3 ", "Residual_k"},
      {'L', "Top sediment layer thickness", "Sediment layer 3 thickness", "Top_sediment_layer_thickness"},
      {'M', E, E, "Sediment_slide_elevation_changes_[m]"},
      {'N', E, "Bed solid fraction layer 3 ", E},
      {'O', "Potential bed concentration ", "Potential bed concentration ", "Potential_bed_concentration"},
      {'P', "Porosity 3 ", "Porosity 3 ", "Porosity"},
      {'Q', E, E, E},
      {'R', "Residual pressure 3 ", "Residual pressure 3 ", "Residual_pressure"},
      {'S', E, E, E},
      {'T', E, E, E},
      {'U', E, E, "Bed_movement_in_time_step_[m]"},
      {'V', "Horiz. velocity", "Horiz. velocity", "Horiz_velocity"},
      {'W', "Residual vertical velocity 3 ", "Residual vertical velocity 3 ", "Residual_vertical_velocity"},
      {'X', E, E, "Averaged_bed_movements_[m]"},
      {'Y', E, E, E},
      {'Z', E, E, E},
      {'a', "D 5 layer 5", "D 5 level 3", "D_5_level3"},
      {'b', "Bed form height", "Bed form height", "Bed_form_height"},
      {'c', "Sediment conc. lev 3 size 2", "Sediment conc. lev 3 size 2", "Sediment_conc_size_2"},
      {'d', "Eddy-viscosity-horiz 3 ", "Eddy-viscosity-horiz 3 ", "Eddy-viscosity"},
      {'e', "Epsilon", "Epsilon", "Epsilon"},
      {'f', "Bed sediment fraction, size 2", "Bed sediment fraction, size 2, level 3", "Bed_sediment_fraction_size_2"},
      {'g', "Water_level", E, E},
      {'h', "Roughness/Depth", "Roughness/Depth", "Roughness/Depth"},
      {'i', "No_cells vertical direction", "No. cells vertical direction", "No_cells_vertical_direction"},
      {'j', E, E, E},
      {'k', "Turbulent k 3 ", "Turbulent k 3 ", "Turbulent_k"},
      {'l', "Bed sediment thickness", "Bed sediment thickness", "Bed_sediment_thickness"},
      {'m', "Bed_shear", "Bed shear", "Bed_shear"},
      {'n', E, E, E},
      {'o', E, "Maximum size fraction ", E},
      {'p', "Pressure_3 ", "Pressure 3 ", "Pressure"},
      {'q', "Water Quality 3 ", "Water Quality 3 ", "Water_Quality_2 "},
      {'r', "Roughness", "Roughness", "Roughness"},
      {'s', "Bed movement", "Bed movement", "Bed_movement"},
      {'t', "Sediment thickness", "Sediment thickness", "Sediment_thickness"},
      {'u', "Horiz. velocity", "Horiz. velocity", "Horiz_velocity"},
      {'v', "Water level", "Water level", "Water_level"},
      {'w', "Uz 3 ", "Uz 3 ", "Uz"},
      {'x', "Temperature gradient", "Temperature gradient", "Temperature_gradient"},
      {'y', "Depth", "Depth", "Depth"},
      {'z', "Bed level", "Bed level", "Bed_level"},
      {'#', E, E, E},
  };
  test::BoxChannel box(test::boxShape(2, 2, 1, 1.0, 1.0, 1.0));
  Model& m = box.m;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(1, row.letter));
    const OutputVarRec var{3, 2, 100, row.letter};
    m.view.OutputVarIndex1 = 4;
    EXPECT_EQ(tecplotFEFieldName(m, var, 0.05), row.fe);
    EXPECT_EQ(tecplotPlanFieldName(var, 0.05), row.plan);
    selectOutputVariable(m, var);
    EXPECT_EQ(crossSectionFieldName(m, var, 0.05), row.cross);
  }
  // The cross-section file numbers the layer of a by the record itself,
  // whatever record came before: first integers 0 and 1 both give layer 1.
  for (int int1 : {0, 1, 3}) {
    selectOutputVariable(m, {7, 0, 0, 'k'});
    selectOutputVariable(m, {int1, 0, 0, 'a'});
    EXPECT_EQ(crossSectionFieldName(m, {int1, 0, 0, 'a'}, 0.5), "D50_level" + std::to_string(std::max(int1, 1)));
  }
}

// The lines of a written file.
std::vector<std::string> fileLines(const test::BoxChannel& box, const char* name) {
  return test::lines(box.dir.read(name));
}

// Records without a name in any of the files give 0 everywhere, in every
// file; q gives the first water-quality component in the Tecplot files
// whatever its integers, and the component of its second integer in the
// cross-section file.
TEST(ExportNames, UnnamedLettersGiveZeroAndQualityTakesTheFirstComponent) {
  test::BoxChannel box(test::boxShape(3, 2, 2, 2.0, 1.0, 1.0, [](ControlVars& c) { c.NoComponents = 2; }));
  Model& m = box.m;
  test::fillSyntheticFlow(m);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cquality(0, c) = 7.0, m.Cquality(1, c) = 3.0;
  setRecords(m, {{0, 0, 100, 'Z'}, {0, 0, 0, 'n'}, {0, 0, 0, '#'}, {3, 1, 0, 'q'}});
  m.ctl.PlotLevel = 1;
  ASSERT_EQ(writeTecplotFE(m, 0), 0);
  ASSERT_EQ(writeTecplot2D(m, 0, 0), 0);
  ASSERT_EQ(writeParaCross(m, 1, 3), 0);

  const auto fe = fileLines(box, "tecplfe.dat");
  EXPECT_EQ(fe[1], R"(VARIABLES="X1","X2","X3","Ux","Uy","No","Error","Error","Error","Water Quality 3 ")");
  for (int p = 0; p < m.grid.NoPoints; ++p) {
    const auto row = numbers(fe[static_cast<size_t>(3 + p)]);
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[6], 0.0);
    EXPECT_EQ(row[7], 0.0);
    EXPECT_EQ(row[8], 0.0);
    EXPECT_DOUBLE_EQ(row[9], 7.0) << "point " << p + 1;  // every point touches a cell
  }
  const auto plan = fileLines(box, "tecplot2.dat");
  EXPECT_EQ(plan[1], R"(VARIABLES="X1","X2","X3","Ux","Uy","Error","Error","Error","Water Quality 3 ")");
  for (size_t k = 4; k < plan.size(); ++k) {
    const auto row = numbers(plan[k]);
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[5], 0.0);
    EXPECT_EQ(row[6], 0.0);
    EXPECT_EQ(row[7], 0.0);
    EXPECT_DOUBLE_EQ(row[8], 7.0);
  }
  const std::string cross = box.dir.read("ParaCross_1_3.vtk");
  for (const char* block : {"\nSCALARS Error float\nLOOKUP_TABLE default\n0.0 0.0 \n0.0 0.0 \n",
                            "\nSCALARS Water_Quality_1  float\nLOOKUP_TABLE default\n3 3 \n3 3 \n"})
    EXPECT_NE(cross.find(block), std::string::npos) << block << "\nin\n" << cross;
}

// A channel of 3 x 2 columns of two cells, 2 m x 1 m x 0.5 m, with the bed
// sloping along x, so every grid point of a cross-section has its own level.
test::BoxChannelShape slopingChannel() {
  test::BoxChannelShape s = test::boxShape(3, 2, 2, 2.0, 1.0, 1.0);
  s.bedSlope = 0.05;
  s.waterLevel = 1.5;
  return s;
}

void setTitle(Model& m, const char* text) {
  m.ctl.Title.fill('\0');
  std::strncpy(m.ctl.Title.data() + 1, text, m.ctl.Title.size() - 2);
}

// One block, F 268 = 0: the title, the variables of the records, a zone of
// every point and cell, point records with the flag 0 and the mean
// velocity of the cells that have the point as a corner, and the corners of
// every cell.
TEST(TecplotFE, TheFileOfOneBlock) {
  test::BoxChannel box(slopingChannel());
  Model& m = box.m;
  test::fillSyntheticFlow(m);
  setTitle(m, "Reach 1");
  m.flow.stime = 12.5;
  m.flow.GroupDischarge[1] = 1500.0;
  setRecords(m, {{3, 0, 0, 'k'}, {2, 1, 0, 'c'}});
  ASSERT_EQ(writeTecplotFE(m, 0), 0);
  const auto lines = fileLines(box, "tecplfe.dat");
  ASSERT_EQ(lines.size(), static_cast<size_t>(3 + m.grid.NoPoints + m.grid.NoCells));
  EXPECT_EQ(lines[0], "TITLE = \"FE_Reach 1 12.500000 sec. \"");
  EXPECT_EQ(lines[1], R"(VARIABLES="X1","X2","X3","Ux","Uy","No","Turbulent k 3 ","Sediment conc. lev 2 size 1")");
  EXPECT_EQ(lines[2], "ZONE T=\"Discharge: 1500.000000 l/s, time: 12.500000 sec\" N=" +
                          std::to_string(m.grid.NoPoints) + ",E=" + std::to_string(m.grid.NoCells) +
                          ",F=FEPOINT, ET=BRICK");
  // The cells around each point, gathered here from the corners of every cell.
  std::vector<double> u(static_cast<size_t>(m.grid.NoPoints) + 1), k(u.size()), n(u.size());
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int K = 1; K <= 8; ++K) {
      const size_t p = static_cast<size_t>(m.mesh.corner[K][c]);
      u[p] += m.Cxvel[c], k[p] += m.Ckinen[c], n[p] += 1.0;
    }
  for (int p = 1; p <= m.grid.NoPoints; ++p) {
    const auto row = numbers(lines[static_cast<size_t>(2 + p)]);
    ASSERT_EQ(row.size(), 8u);
    EXPECT_NEAR(row[0], m.Px[p], 1e-6);
    EXPECT_NEAR(row[1], m.Py[p], 1e-6);
    EXPECT_NEAR(row[2], m.Pz[p], 1e-6);
    EXPECT_NEAR(row[3], u[static_cast<size_t>(p)] / n[static_cast<size_t>(p)], 1e-6) << "point " << p;
    EXPECT_EQ(row[5], 0.0);
    EXPECT_NEAR(row[6], k[static_cast<size_t>(p)] / n[static_cast<size_t>(p)], 1e-9) << "point " << p;
    EXPECT_EQ(row[7], 0.0);  // no sediment sizes in this run
  }
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const auto row = numbers(lines[static_cast<size_t>(2 + m.grid.NoPoints + c)]);
    ASSERT_EQ(row.size(), 8u);
    for (int K = 1; K <= 8; ++K) EXPECT_EQ(row[static_cast<size_t>(K - 1)], m.mesh.corner[K][c]);
  }
  EXPECT_EQ(m.view.OutputVarIndex2, 1);  // left at the last record's size
}

// The grid-point letters at a point: on a structured grid point that
// point's value; halfway between two (moved there for the test) the mean of
// the two.
TEST(TecplotFE, GridPointLettersOnAndBetweenGridPoints) {
  test::BoxChannel box(slopingChannel());
  Model& m = box.m;
  setRecords(m, {{0, 0, 0, 'z'}, {0, 0, 0, 'y'}});
  const int p = m.mesh.corner[1][bottomCell(m, 3, 2)];  // grid point (2, 1), on the bed
  const double halfway = m.Xgrid(2, 1) + 1.0;            // 1 m from (2, 1) and from (3, 1)
  m.Px[p] = halfway;
  ASSERT_EQ(writeTecplotFE(m, 0), 0);
  const auto lines = fileLines(box, "tecplfe.dat");
  for (int q = 1; q <= m.grid.NoPoints; ++q) {
    const auto row = numbers(lines[static_cast<size_t>(2 + q)]);
    ASSERT_EQ(row.size(), 8u);
    double bed = 0.0, depth = 0.0;
    if (q == p) {
      bed = 0.5 * (m.Zgrid(2, 1, 1) + m.Zgrid(3, 1, 1));
      depth = 0.5 * (pointDepth(m, 2, 1) + pointDepth(m, 3, 1));
    } else {
      int found = 0;  // the structured grid point the point lies on
      for (int i = 1; i <= m.ctl.MaxI; ++i)
        for (int j = 1; j <= m.ctl.MaxJ; ++j)
          if (std::fabs(m.Xgrid(i, j) - m.Px[q]) + std::fabs(m.Ygrid(i, j) - m.Py[q]) < 1e-9 && !found)
            found = 1, bed = m.Zgrid(i, j, 1), depth = pointDepth(m, i, j);
      ASSERT_TRUE(found) << "point " << q;
    }
    EXPECT_NEAR(row[6], bed, 1e-12 + 1e-6 * std::fabs(bed)) << "point " << q;
    EXPECT_NEAR(row[7], depth, 1e-6) << "point " << q;
  }
}

}  // namespace
}  // namespace nivra
