// The Tecplot files and the cross-section file: the variable names of the
// three files over every letter, letters without a name or value, the
// layout of the finite-element file of one block, its zones of ordinary and
// nested blocks, the grid-point letters between structured grid points and
// the nearest-point search behind them, the plan file's zone, levels and
// heights, and files that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/exports/export_fields.h"
#include "results/exports/grid_point_search.h"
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

// The slide movement M of a slide run, which has its 8 bed planes: both
// Tecplot files read it in the cells, where it has no value, so their M is
// 0 at every point, though every grid point holds a movement.
TEST(ExportNames, TheSlideMovementIsZeroInTheTecplotFiles) {
  test::BoxChannel box(test::boxShape(3, 2, 2, 2.0, 1.0, 1.0, [](ControlVars& c) { c.SlideMode = 1; }));
  Model& m = box.m;
  ASSERT_EQ(m.BedIJ.extent(0), 8u);
  for (int i = 1; i <= m.ctl.MaxI; ++i)
    for (int j = 1; j <= m.ctl.MaxJ; ++j) m.BedIJ(6, i, j) = 0.5 + 0.1 * i + 0.01 * j;
  setRecords(m, {{0, 0, 0, 'M'}});
  m.ctl.PlotLevel = 1;
  ASSERT_EQ(writeTecplotFE(m, 0), 0);
  ASSERT_EQ(writeTecplot2D(m, 0, 0), 0);
  const auto fe = fileLines(box, "tecplfe.dat");
  for (int p = 0; p < m.grid.NoPoints; ++p) {
    const auto row = numbers(fe[static_cast<size_t>(3 + p)]);
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[6], 0.0) << "point " << p + 1;
  }
  const auto plan = fileLines(box, "tecplot2.dat");
  ASSERT_GT(plan.size(), 4u);
  for (size_t k = 4; k < plan.size(); ++k) {
    const auto row = numbers(plan[k]);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[5], 0.0) << plan[k];
  }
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
// point's value; between two (moved there for the test) the values of the
// two weighted by the distance to the other: halfway the mean, 0.25 m from
// one of two points 1 m apart three quarters of the nearer one. The second
// grid line across lies farther away than the next point along the reach.
TEST(TecplotFE, GridPointLettersOnAndBetweenGridPoints) {
  struct Case {
    const char* name;
    test::BoxChannelShape shape;
    double offset;  // of the moved point from grid point (2, 1) along x
  };
  test::BoxChannelShape shortCells = test::boxShape(3, 2, 2, 1.0, 2.0, 1.0);
  shortCells.bedSlope = 0.05;
  shortCells.waterLevel = 1.5;
  for (const Case& k : {Case{"halfway", slopingChannel(), 1.0}, Case{"a quarter along", shortCells, 0.25}}) {
    SCOPED_TRACE(k.name);
    test::BoxChannel box(k.shape);
    Model& m = box.m;
    setRecords(m, {{0, 0, 0, 'z'}, {0, 0, 0, 'y'}});
    const int p = m.mesh.corner[1][bottomCell(m, 3, 2)];  // grid point (2, 1), on the bed
    ASSERT_NEAR(m.Px[p], m.Xgrid(2, 1), 1e-12);
    ASSERT_NEAR(m.Py[p], m.Ygrid(2, 1), 1e-12);
    m.Px[p] = m.Xgrid(2, 1) + k.offset;
    const double far = k.offset / k.shape.dx;  // the weight of grid point (3, 1): 0.5 and 0.25
    // (2, 2) across lies farther than (3, 1) along
    ASSERT_GT(k.offset + m.Ygrid(2, 2) - m.Ygrid(2, 1), m.Xgrid(3, 1) - m.Px[p]);
    ASSERT_NE(m.Zgrid(2, 1, 1), m.Zgrid(3, 1, 1));
    ASSERT_EQ(writeTecplotFE(m, 0), 0);
    const auto lines = fileLines(box, "tecplfe.dat");
    for (int q = 1; q <= m.grid.NoPoints; ++q) {
      const auto row = numbers(lines[static_cast<size_t>(2 + q)]);
      ASSERT_EQ(row.size(), 8u);
      double bed = 0.0, depth = 0.0;
      if (q == p) {
        bed = (1.0 - far) * m.Zgrid(2, 1, 1) + far * m.Zgrid(3, 1, 1);
        depth = (1.0 - far) * pointDepth(m, 2, 1) + far * pointDepth(m, 3, 1);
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
}


// The nearest and second nearest grid points found by the plan buckets
// are those of a scan over every grid point (i outer, j inner, the first
// of equal distances winning, distances from 1000 m on not taken), on a
// grid whose points lie on a coarse lattice, so that equal distances and
// coincident points abound.
TEST(GridPointSearch, TheAnswerOfAScanOverEveryGridPoint) {
  test::BoxChannel box(test::boxShape(6, 5, 1, 1.0, 1.0, 1.0));
  Model& m = box.m;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> lattice(0, 9);
  const int I = m.ctl.MaxI, J = m.ctl.MaxJ;
  for (int i = 1; i <= I; ++i)
    for (int j = 1; j <= J; ++j) m.Xgrid(i, j) = 2.0 * lattice(random), m.Ygrid(i, j) = 1.5 * lattice(random);
  m.Xgrid(2, 2) = 990.0;  // one point far out
  const GridPointSearch search(m);
  auto scan = [&](double x, double y, int skipI, int skipJ) {
    GridPointSearch::Found f;
    double best = 1e300;
    for (int i = 1; i <= I; ++i)
      for (int j = 1; j <= J; ++j) {
        const double d = std::fabs(m.Xgrid(i, j) - x) + std::fabs(m.Ygrid(i, j) - y);
        if (d < 1000.0 && d < best && !(i == skipI && j == skipJ)) best = d, f = {i, j, d};
      }
    return f;
  };
  std::uniform_int_distribution<int> quarter(-8, 90);
  std::vector<std::pair<double, double>> queries = {{0.0, 0.0},     {990.0, 1.5},   {1500.0, 0.0},
                                                          {-995.0, 3.0}, {500.0, 5.0},   {5000.0, 5000.0},
                                                          {-3000.0, -3000.0}};
  for (int n = 0; n < 400; ++n) queries.push_back({0.25 * quarter(random), 0.25 * quarter(random)});
  for (auto [x, y] : queries) {
    SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
    GridPointSearch::Found a, b;
    search.nearest(x, y, a, b);
    const GridPointSearch::Found first = scan(x, y, 0, 0);
    EXPECT_EQ(a.i, first.i);
    EXPECT_EQ(a.j, first.j);
    EXPECT_EQ(a.distance, first.distance);
    if (first.i == 0 || first.distance < 0.001) {
      EXPECT_EQ(b.i, 0);
      continue;
    }
    const GridPointSearch::Found second = scan(x, y, first.i, first.j);
    EXPECT_EQ(b.i, second.i);
    EXPECT_EQ(b.j, second.j);
    EXPECT_EQ(b.distance, second.distance);
  }
}

// The zone line of a finite-element file and its point and brick records.
struct FeFile {
  std::vector<std::string> lines;
  int points = -1, cells = -1;
  std::vector<double> point(int k) const { return numbers(lines[static_cast<size_t>(3 + k)]); }
  std::vector<double> brick(int k) const { return numbers(lines[static_cast<size_t>(3 + points + k)]); }
};

FeFile readFe(const test::BoxChannel& box) {
  FeFile f;
  f.lines = fileLines(box, "tecplfe.dat");
  if (f.lines.size() >= 3) std::sscanf(f.lines[2].c_str(), "ZONE T=\"%*[^\"]\" N=%d,E=%d", &f.points, &f.cells);
  return f;
}

// F 268 chooses the zone: the whole grid (0), the ordinary blocks (1) or
// the nested blocks (2). A nested block made here from the last columns of
// the channel: its points are flagged 1, and its bricks count their corners
// from its first point.
TEST(TecplotFE, ZonesOfTheOrdinaryAndTheNestedBlocks) {
  test::BoxChannel box(slopingChannel());
  Model& m = box.m;
  GridState& g = m.grid;
  const int c0 = bottomCell(m, 4, 2), p0 = m.mesh.corner[1][c0];
  g.NoBlocks = 2;
  g.blocks[2] = g.blocks[1];
  g.blocks[2].level = 1;
  g.blocks[2].pointstart = p0, g.blocks[2].pointend = g.NoPoints;
  g.blocks[2].cellstart = c0, g.blocks[2].cellend = g.NoCells;
  g.blocks[1].pointend = p0 - 1, g.blocks[1].cellend = c0 - 1;
  struct Case {
    int view, firstPoint, lastPoint, firstCell, lastCell, offset;
  };
  const Case cases[] = {
      {0, 1, g.NoPoints, 1, g.NoCells, 0},
      {1, 1, p0 - 1, 1, c0 - 1, 0},
      {2, p0, g.NoPoints, c0, g.NoCells, p0 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    m.ctl.NestedBlockView = c.view;
    ASSERT_EQ(writeTecplotFE(m, 0), 0);
    const FeFile f = readFe(box);
    ASSERT_EQ(f.points, c.lastPoint - c.firstPoint + 1);
    ASSERT_EQ(f.cells, c.lastCell - c.firstCell + 1);
    ASSERT_EQ(f.lines.size(), static_cast<size_t>(3 + f.points + f.cells));
    for (int k = 0; k < f.points; ++k) {
      const int p = c.firstPoint + k;
      const auto row = f.point(k);
      EXPECT_NEAR(row[0], m.Px[p], 1e-6);
      EXPECT_NEAR(row[2], m.Pz[p], 1e-6);
      EXPECT_EQ(row[5], p >= p0 ? 1.0 : 0.0) << "point " << p;
    }
    for (int k = 0; k < f.cells; ++k)
      for (int K = 1; K <= 8; ++K)
        EXPECT_EQ(f.brick(k)[static_cast<size_t>(K - 1)], m.mesh.corner[K][c.firstCell + k] - c.offset);
  }
  EXPECT_EQ(box.log().find("the zone is empty"), std::string::npos);
}

// A view of blocks the grid does not have gives an empty zone and says so.
TEST(TecplotFE, AViewOfBlocksTheGridLacksGivesAnEmptyZone) {
  for (int view : {1, 2}) {
    SCOPED_TRACE(view);
    test::BoxChannel box(slopingChannel());
    box.m.ctl.NestedBlockView = view;
    if (view == 1) box.m.grid.blocks[1].level = 1;  // no ordinary block left
    ASSERT_EQ(writeTecplotFE(box.m, 0), 0);
    const FeFile f = readFe(box);
    EXPECT_EQ(f.points, 0);
    EXPECT_EQ(f.cells, 0);
    EXPECT_EQ(f.lines.size(), 3u);
    const std::string said = "F 268 = " + std::to_string(view);
    EXPECT_NE(box.log().find(said), std::string::npos) << box.log();
    EXPECT_NE(box.log().find("the zone is empty"), std::string::npos) << box.log();
  }
}

// The plan records of block 1 (columns 2..4 by 2..3): the title with the
// write label, a zone of 5 x 4 points, records at the plan points with the
// height and velocity of the level P 3 shows, and each record's quantity at
// the level of its first integer (the top cell for a shallower column).
TEST(TecplotPlan, TheLevelsOfTheRecordsAndOfTheView) {
  test::BoxChannel box(slopingChannel());
  Model& m = box.m;
  test::fillSyntheticFlow(m);
  setTitle(m, "Reach 1");
  m.ResultLabel = "Written from initial";
  m.flow.stime = 12.5;
  setRecords(m, {{1, 0, 0, 'u'}, {3, 0, 0, 'u'}, {0, 0, 0, 'z'}});
  const int K = m.ctl.MaxK;
  struct View {
    int level;
    const char* height;
  };
  for (const View view : {View{1, "bed"}, View{2, "centre"}, View{K + 1, "water"}}) {
    SCOPED_TRACE(view.height);
    m.ctl.PlotLevel = view.level;
    ASSERT_EQ(writeTecplot2D(m, 0, 0), 0);
    const auto lines = fileLines(box, "tecplot2.dat");
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "TITLE = \"PLAN-2_Reach 1 Written from initial\"");
    EXPECT_EQ(lines[1], R"(VARIABLES="X1","X2","X3","Ux","Uy","Horiz. velocity","Horiz. velocity","Bed level")");
    EXPECT_EQ(lines[2], "ZONE I=5,J=4,F=POINT");
    EXPECT_EQ(lines[3], "SOLUTIONTIME=12.500000");
    const int is[] = {1, 2, 3, 4, 4}, js[] = {1, 2, 3, 3};        // the lower grid line of each plan point
    const int iu[] = {1, 1, 2, 3, 4}, ju[] = {1, 1, 2, 3};        // the lower line of its four grid points
    const int columnI[] = {2, 2, 3, 4, 4}, columnJ[] = {2, 2, 3, 3};  // its value column
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
        const auto row = numbers(lines[static_cast<size_t>(4 + 5 * j + i)]);
        ASSERT_EQ(row.size(), 8u);
        const int a = iu[i], b = std::max(is[i], iu[i]), c = ju[j], d = std::max(js[j], ju[j]);
        auto mean = [&](auto value) { return 0.25 * (value(a, c) + value(b, c) + value(b, d) + value(a, d)); };
        EXPECT_NEAR(row[0], mean([&](int x, int y) { return m.Xgrid(x, y); }), 1e-6);
        EXPECT_NEAR(row[1], mean([&](int x, int y) { return m.Ygrid(x, y); }), 1e-6);
        const int bottom = bottomCell(m, columnI[i], columnJ[j]), top = m.Ccellt[bottom];
        ASSERT_GT(top, 0);
        ASSERT_EQ(m.Ccellt[top], 0);  // two cells
        const int shown = view.level == 1 ? bottom : top;
        const double height = view.level == 1   ? mean([&](int x, int y) { return m.Zgrid(x, y, 1); })
                              : view.level == 2 ? m.Czcenter[top]
                                                : mean([&](int x, int y) { return m.Zgrid(x, y, K); });
        EXPECT_NEAR(row[2], height, 1e-6);
        EXPECT_NEAR(row[3], m.Cxvel[shown], 1e-6);
        EXPECT_NEAR(row[4], m.Cyvel[shown], 1e-6);
        EXPECT_NEAR(row[5], std::hypot(m.Cxvel[bottom], m.Cyvel[bottom]), 1e-6 * row[5]);
        EXPECT_NEAR(row[6], std::hypot(m.Cxvel[top], m.Cyvel[top]), 1e-6 * row[6]);
        EXPECT_NEAR(row[7], mean([&](int x, int y) { return m.Zgrid(x, y, 1); }), 1e-9);
      }
  }
}

// The number after PLAN in the title is the direction of the profile shown
// (P 3 value 2), not its index (value 1): the two told apart.
TEST(TecplotPlan, TheTitleNamesTheProfileDirection) {
  test::BoxChannel box(slopingChannel());
  Model& m = box.m;
  setTitle(m, "Reach 1");
  m.ResultLabel = "Written from initial";
  m.ctl.ProfileIndex = 5;
  m.ctl.ProfileDirection = 1;
  ASSERT_EQ(writeTecplot2D(m, 0, 0), 0);
  EXPECT_EQ(fileLines(box, "tecplot2.dat")[0], "TITLE = \"PLAN-1_Reach 1 Written from initial\"");
}

// The zone of a block whose j range does not begin two grid lines after the
// block before it counts the plan points written.
TEST(TecplotPlan, TheZoneOfASecondBlockCountsThePointsWritten) {
  test::BoxChannel box(slopingChannel());
  Model& m = box.m;
  GridState& g = m.grid;
  g.NoBlocks = 2;
  g.blocks[2] = g.blocks[1];
  g.blocks[2].level = 1;
  g.blocks[2].istart = 3, g.blocks[2].iend = 4, g.blocks[2].jstart = 3, g.blocks[2].jend = 3;
  m.ctl.NestedBlockView = 2;
  ASSERT_EQ(writeTecplot2D(m, 1, 2), 0);
  const auto lines = fileLines(box, "tecplot2.dat");
  EXPECT_EQ(lines[2], "ZONE I=4,J=3,F=POINT");
  EXPECT_EQ(lines.size(), 4u + 12u);
  // A block without cells is not shown: block 1 instead.
  g.blocks[2].cellend = 1;
  ASSERT_EQ(writeTecplot2D(m, 1, 2), 0);
  EXPECT_EQ(fileLines(box, "tecplot2.dat")[2], "ZONE I=5,J=4,F=POINT");
}

// A section of three columns of four cells: 48 points, 12 polygons, a
// velocity and a value per cell, one line per column; the quadrilaterals
// stand at the distance along the grid line and the elevations of the
// cell's corners (the levels rise across the section, so the two top and
// the two bottom corners of a cell stand at levels of their own); the
// velocity is the flow across the mean flow of the
// section; a value below 1e-14 is written 0.0; two letters without a name
// give two fields named Error.
TEST(ParaCross, ASectionOfThreeColumns) {
  test::BoxChannel box(test::boxShape(3, 3, 4, 2.0, 1.5, 2.0));
  Model& m = box.m;
  test::fillSyntheticFlow(m);
  setRecords(m, {{0, 0, 0, 'I'}, {0, 0, 0, 'J'}});
  for (int p = 1; p <= m.grid.NoPoints; ++p) m.Pz[p] += 0.1 * m.Py[p];
  const int c1 = bottomCell(m, 3, 2);
  m.Cgammaz[c1] = 1e-15;
  ASSERT_EQ(writeParaCross(m, 1, 3), 0);
  EXPECT_EQ(m.WarningText.get(), "have written ParaCross file  ");
  const auto lines = fileLines(box, "ParaCross_1_3.vtk");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1].rfind("NIVRA 3 2D cross-section file ", 0), 0u);
  EXPECT_EQ(lines[4], "POINTS 48 float");
  std::vector<int> cells;
  for (int j = 2; j <= 4; ++j)
    for (int c = bottomCell(m, 3, j); c > 0; c = m.Ccellt[c]) cells.push_back(c);
  ASSERT_EQ(cells.size(), 12u);
  double su = 0.0, sv = 0.0;
  for (int c : cells) su += m.Cxvel[c], sv += m.Cyvel[c];
  const double eu = su / std::hypot(su, sv), ev = sv / std::hypot(su, sv);
  for (size_t k = 0; k < 12; ++k) {
    const int c = cells[k];
    const double s0 = 1.5 * static_cast<double>(k / 4);
    const auto row = numbers(lines[5 + k]);
    ASSERT_NE(m.Pz[m.mesh.corner[5][c]], m.Pz[m.mesh.corner[8][c]]);
    const double expected[12] = {s0, 0, m.Pz[m.mesh.corner[1][c]], s0 + 1.5, 0, m.Pz[m.mesh.corner[4][c]],
                                 s0 + 1.5, 0, m.Pz[m.mesh.corner[8][c]], s0, 0, m.Pz[m.mesh.corner[5][c]]};
    ASSERT_EQ(row.size(), 12u);
    for (size_t e = 0; e < 12; ++e) EXPECT_NEAR(row[e], expected[e], 1e-6) << "cell " << k << " " << e;
  }
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], "POLYGONS 12 60");
  EXPECT_EQ(lines[19], "4 0 1 2 3");
  EXPECT_EQ(lines[30], "4 44 45 46 47");
  EXPECT_EQ(lines[32], "CELL_DATA 12");
  EXPECT_EQ(lines[33], "VECTORS Velocity float");
  for (size_t col = 0; col < 3; ++col) {
    const auto row = numbers(lines[34 + col]);
    ASSERT_EQ(row.size(), 12u);
    for (size_t k = 0; k < 4; ++k) {
      const int c = cells[4 * col + k];
      EXPECT_NEAR(row[3 * k], m.Cyvel[c] * eu - m.Cxvel[c] * ev, 1e-6);
      EXPECT_EQ(row[3 * k + 1], 0.0);
      EXPECT_NEAR(row[3 * k + 2], m.Czvel[c], 1e-6);
    }
  }
  EXPECT_EQ(lines[38], "SCALARS Error float");
  EXPECT_EQ(lines[40].substr(0, 4), "0.0 ");  // the bottom cell's 1e-15
  EXPECT_NEAR(numbers(lines[40])[1], m.Cgammaz[cells[1]], 1e-6 * m.Cgammaz[cells[1]]);
  EXPECT_EQ(lines[44], "SCALARS Error float");
  EXPECT_EQ(lines.size(), 49u);
}

// A column of the line without cells adds its length but no polygon; the
// extra block of a slide run draws the flow through the cells' north faces.
TEST(ParaCross, AColumnWithoutCellsAndTheExtraBlock) {
  test::BoxChannel box(test::boxShape(3, 3, 2, 2.0, 1.5, 2.0));
  Model& m = box.m;
  test::fillSyntheticFlow(m);
  m.Zgrid(3, 3, 0) = 0.0;  // the middle column of line 3 has no cells
  m.grid.blocks[1].extra = 1;
  ASSERT_EQ(writeParaCross(m, 1, 3), 0);
  const auto lines = fileLines(box, "ParaCross_1_3.vtk");
  EXPECT_EQ(lines[4], "POINTS 16 float");
  EXPECT_NEAR(numbers(lines[5])[0], 0.0, 1e-9);
  EXPECT_NEAR(numbers(lines[7])[0], 3.0, 1e-9);  // the third column starts two columns along
  EXPECT_NEAR(numbers(lines[7])[3], 4.5, 1e-9);
  EXPECT_EQ(lines[10], "POLYGONS 4 20");
  EXPECT_EQ(lines[19], "");  // the middle column's line of the velocities is empty
  std::vector<int> first;
  for (int c = bottomCell(m, 3, 2); c > 0; c = m.Ccellt[c]) first.push_back(c);
  const auto row = numbers(lines[18]);
  ASSERT_EQ(row.size(), 6u);
  for (size_t k = 0; k < 2; ++k) {
    const int c = first[k], north = m.Csurfn[c];
    EXPECT_NEAR(row[3 * k], m.Cxvel[c] * m.Fvec_x[north] + m.Cyvel[c] * m.Fvec_y[north], 1e-6);
  }
}

// A file that cannot be written ends the run with -3 and the name in the
// message line; nothing is left behind.
TEST(TecplotAndCrossFiles, AFileThatCannotBeWrittenEndsTheRunAndLeavesNothing) {
  struct Case {
    const char* name;
    std::function<void(Model&)> write;
  };
  const Case cases[] = {
      {"tecplfe.dat", [](Model& m) { writeTecplotFE(m, 0); }},
      {"tecplot2.dat", [](Model& m) { writeTecplot2D(m, 0, 1); }},
      {"ParaCross_1_2.vtk", [](Model& m) { writeParaCross(m, 1, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::BoxChannel box(slopingChannel());
    std::filesystem::create_directory(box.dir / c.name);
    box.dir.write(std::string(c.name) + "/inside", "a directory is in the way");
    EXPECT_EQ(test::exitCode([&] { c.write(box.m); }), -3);
    EXPECT_EQ(box.m.WarningText.get(), "cannot write file '" + std::string(c.name) + "' ");
    EXPECT_NE(box.log().find("cannot write file '" + std::string(c.name) + "' \n"), std::string::npos);
    for (const auto& e : std::filesystem::directory_iterator(box.dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

// The write requests 2 and 3 of the window write the plan and the
// finite-element file; with P 10 the files are numbered.
TEST(TecplotAndCrossFiles, TheWriteRequestsAndTheSeries) {
  test::BoxChannel box(slopingChannel());
  EXPECT_EQ(realServices().writeRequestedExport(box.m, 2), 0) << box.log();
  EXPECT_EQ(realServices().writeRequestedExport(box.m, 3), 0) << box.log();
  EXPECT_TRUE(box.dir.exists("tecplot2.dat"));
  EXPECT_TRUE(box.dir.exists("tecplfe.dat"));
  box.m.ctl.ResultInterval = 5;
  for (int n = 0; n < 2; ++n) {
    writeTecplotFE(box.m, 1);
    writeTecplot2D(box.m, 1, 2);
    writeParaCross(box.m, 1, 3);
  }
  for (const char* name : {"tec3_00000.dat", "tec3_00001.dat", "tec2_n2_00000.dat", "tec2_n2_00001.dat",
                           "parc1_3_00000.vtk", "parc1_3_00001.vtk"})
    EXPECT_TRUE(box.dir.exists(name)) << name;
}

}  // namespace
}  // namespace nivra
