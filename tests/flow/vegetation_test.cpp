// Vegetation from "vegdata": the reader's refusals of damaged files (each
// with its message and exit code, and nothing of the file stored), the
// vegetation value of the cells interpolated in the vertical and in time,
// and the drag of the plants in the velocity equations.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "grid/grid.h"
#include "model/model.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using test::BoxChannel;
using test::exitCodeOf;

// F 201: parameter sets of a C record, levels per table, time records.
struct Form {
  int sets = 1, levels = 4, steps = 1;
};

// 3 x 2 columns (i = 2..4, j = 2..3) of 3 cells between the bed at 0 and
// the water at 1 m: cell centres at 1/6, 1/2 and 5/6 m.
std::unique_ptr<BoxChannel> vegetatedBox(Form f = {}, int mode = 1) {
  return std::make_unique<BoxChannel>(test::boxShape(3, 2, 3, 1.0, 1.0, 1.0, [f, mode](ControlVars& c) {
    c.VegetationMode = mode;
    c.VegdataParam1 = f.sets, c.VegdataParam2 = f.levels, c.VegdataSteps = f.steps;
  }));
}

// Every value the reader may store, marked so that a change shows.
constexpr double Mark = 7.25;
void markStore(Model& m) {
  for (size_t k = 0; k < m.Cporosity.size(); ++k) m.Cporosity[k] = Mark;
  for (size_t k = 0; k < m.Bvegtime.size(); ++k) m.Bvegtime[k] = Mark;
  double* b = &m.Bveg(0, 0, 0, 0);
  for (size_t k = 0; k < m.Bveg.extent(0) * m.Bveg.extent(1) * m.Bveg.extent(2) * m.Bveg.extent(3); ++k) b[k] = Mark;
}
bool storeUnchanged(const Model& m) {
  for (size_t k = 0; k < m.Cporosity.size(); ++k)
    if (m.Cporosity[k] != Mark) return false;
  for (size_t k = 0; k < m.Bvegtime.size(); ++k)
    if (m.Bvegtime[k] != Mark) return false;
  const double* b = &m.Bveg(0, 0, 0, 0);
  for (size_t k = 0; k < m.Bveg.extent(0) * m.Bveg.extent(1) * m.Bveg.extent(2) * m.Bveg.extent(3); ++k)
    if (b[k] != Mark) return false;
  return m.flow.VegdataRead == 0;
}

// A sound table in front of the damage: a reader that stored as it read
// would have changed the store before it met the fault.
const std::string Good = "V 2 2 0 0.4 0.5 0.9 1 2 3 4\n";

struct Damaged {
  const char* what;
  Form form;
  std::optional<std::string> file;  // none: no "vegdata" at all
  int code;
  const char* message;  // the whole log the reader leaves
};

class DamagedVegdata : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedVegdata, EndsWithItsMessageAndCodeAndStoresNothing) {
  const Damaged& d = GetParam();
  auto box = vegetatedBox(d.form);
  Model& m = box->m;
  if (d.file) box->dir.write("vegdata", *d.file);
  m.log.create();
  markStore(m);
  m.eq.Equation = 5;
  EXPECT_EQ(exitCodeOf([&] { ReadVegdata(m); }), d.code);
  EXPECT_EQ(box->log(), d.message);
  EXPECT_TRUE(storeUnchanged(m));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedVegdata,
    ::testing::Values(
        Damaged{"missing", {}, std::nullopt, -4,
                "Error: cannot open the vegdata file 'vegdata' that F 115 asks for\n"},
        Damaged{"column_i_past_grid", {}, Good + "V 8 2 0 1 2 3 1 1 1 1\n", -4,
                "Error in Vegdata file: V record of grid point i=8, j=2 outside the grid of G 1 (i 0..7, j 0..7)\n"},
        Damaged{"column_j_below_0", {}, Good + "A 2 -1 0 1 2 3 1 1 1 1\n", -4,
                "Error in Vegdata file: A record of grid point i=2, j=-1 outside the grid of G 1 (i 0..7, j 0..7)\n"},
        Damaged{"c_record_column_past_grid", {}, Good + "C 2 99 0 1 2 3 1 1 1 1\n", -4,
                "Error in Vegdata file: C record of grid point i=2, j=99 outside the grid of G 1 (i 0..7, j 0..7)\n"},
        Damaged{"u_not_f201", {}, Good + "U 1 4 2\n", -5,
                "Error in Vegdata file: U data set does not correspond with F 201 data set in control file\n"},
        Damaged{"u_missing", {2, 4, 1}, "C 2 2 0 1 2 3 1 1 1 1 5 5 5 5\n", -6,
                "Error in Vegdata file, U data set is missing\n"},
        Damaged{"too_many_times", {}, "T 0\n" + Good + "T 10\n" + Good, -4,
                "Error in Vegdata file: number of time steps is larger than what is given on the F 201 data set\n"},
        Damaged{"c_value_missing", {}, Good + "C 3 2 0 1 2 3 1 1\n", -7,
                "Error in Vegdata file, line i=3, j=2, timestep=0, var=1, level=2\n"},
        Damaged{"values_missing", {}, Good + "V 3 3 0 1 2 3 1 1\n", -8,
                "Error for cell (3,3) at time 1\nHave not read sufficient number of vegparam values\n"},
        Damaged{"levels_missing", {}, Good + "V 3 3 0 1 x\n", -8,
                "Error for cell (3,3) at time 1\nHave not read sufficient number of levels\n"
                "Error for cell (3,3) at time 1\nHave not read sufficient number of vegparam values\n"},
        Damaged{"levels_not_rising", {}, Good + "V 4 3 0 1 1 3 1 1 1 1\n", -8,
                "Error for cell (4,3) at time 1\nLevels must be given in rising order\n"
                "Lev[1] = 1.000000, Lev[2] = 1.000000\n"},
        Damaged{"level_not_a_number", {}, Good + "V 4 3 0 nan 2 3 1 1 1 1\n", -8,
                "Error for cell (4,3) at time 1\nLevels must be given in rising order\n"
                "Lev[0] = 0.000000, Lev[1] = nan\n"},
        // A value that is no number never reaches the cells, nor an infinite top level.
        Damaged{"value_not_a_number", {}, Good + "V 4 3 0 1 2 3 1 nan 1 1\n", -7,
                "Error in Vegdata file, line 2: the V record of i=4, j=3, time 1 holds nan, which is not a number\n"},
        Damaged{"top_level_infinite", {}, Good + "V 4 3 0 1 2 inf 1 1 1 1\n", -7,
                "Error in Vegdata file, line 2: the V record of i=4, j=3, time 1 holds inf, which is not a number\n"},
        Damaged{"fewer_times_than_f201", {1, 4, 3}, "U 1 4 3\nT 0\n" + Good + "T 5\n" + Good, -8,
                "Error in vegdata file: 2 time steps given, while the\n"
                "F 201 data set in the control file specifies 3 data sets\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Vegetation, VegetationWithoutItsArraysIsAnInputErrorEndingWithOne) {
  auto box = vegetatedBox({}, 0);  // arrays made without F 115
  Model& m = box->m;
  ASSERT_LE(m.Cporosity.size(), static_cast<size_t>(m.grid.NoCells));
  m.ctl.VegetationMode = 1;
  m.log.create();
  EXPECT_EQ(exitCodeOf([&] { ReadVegdata(m); }), 1);
  EXPECT_EQ(box->log().rfind("Input error: F 115 asks for vegetation", 0), 0u) << box->log();
  EXPECT_EQ(box->log().find("not available"), std::string::npos);
  EXPECT_EQ(m.flags.ServicesMissing.load(), 0);
}

// The vegetation value of every cell of column (i, j), bottom first.
std::vector<double> columnValues(const Model& m, int i, int j) {
  std::vector<double> v;
  for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) v.push_back(m.Cporosity[c]);
  return v;
}

TEST(Vegetation, CellsTakeTheirColumnsProfile) {
  auto box = vegetatedBox();
  Model& m = box->m;
  // Levels 0.3 .. 0.8: the bottom cell (1/6) lies below the first level,
  // the middle one (1/2) between the first two, the top one (5/6) above the
  // last. Lines, spaces and other letters around the records are skipped.
  box->dir.write("vegdata", "plants of the left bank\nV 2 3   0.3 0.6 0.7 0.8\n  2 4 6 8\nx y\nV 4 2 0 1 2 3 1 1 1 1\n");
  m.eq.Equation = 5;
  ASSERT_EQ(ReadVegdata(m), 0) << box->log();
  EXPECT_EQ(m.flow.VegdataRead, 1);
  const double f = (0.6 - 0.5) / (0.6 - 0.3);
  const std::vector<double> left = columnValues(m, 2, 3);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_DOUBLE_EQ(left[0], 2.0);
  EXPECT_NEAR(left[1], f * 2.0 + (1.0 - f) * 4.0, 1e-9);
  EXPECT_DOUBLE_EQ(left[2], 0.0);
  for (double v : columnValues(m, 4, 2)) EXPECT_DOUBLE_EQ(v, 1.0);
  for (double v : columnValues(m, 3, 2)) EXPECT_DOUBLE_EQ(v, 0.0);  // no table
}

TEST(Vegetation, ValuesFollowTheTimeRecords) {
  // Records given before the first T belong to record 0; that T starts record 1.
  for (const char* file : {"U 1 4 2\nT 0\nV 2 2 0 1 2 3 1 1 1 1\nT 100\nV 2 2 0 1 2 3 3 3 3 3\n",
                           "U 1 4 2\nV 2 2 0 1 2 3 1 1 1 1\nT 100\nV 2 2 0 1 2 3 3 3 3 3\n"}) {
    auto box = vegetatedBox({1, 4, 2});
    Model& m = box->m;
    box->dir.write("vegdata", file);
    m.eq.Equation = 5;
    m.Bvegtime[0] = 0.0;
    struct {
      double time, value;
    } at[] = {{-5.0, 1.0}, {0.0, 1.0}, {25.0, 0.75 * 1.0 + 0.25 * 3.0}, {100.0, 3.0}, {500.0, 3.0}};
    for (auto [t, value] : at) {
      m.flow.stime = t;
      ASSERT_EQ(ReadVegdata(m), 0) << box->log();
      for (double v : columnValues(m, 2, 2)) EXPECT_NEAR(v, value, 1e-12) << file << " at " << t;
    }
  }
}

// Drag of the plants: mode 1 adds 1000 h P |u| A to the centre coefficient
// of U, V and W; mode 2 adds 1000 h P u |u| A to the source of U and V. A is
// the bed area of the cell when the file held only A or C tables, else 1.
struct DragCase {
  const char* what;
  int mode;
  const char* file;
  bool bedArea;
};

class PlantDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(PlantDrag, IsTheDragLawOfTheVelocity) {
  const DragCase& d = GetParam();
  auto box = vegetatedBox({}, d.mode);
  Model& m = box->m;
  box->dir.write("vegdata", d.file);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.1 * c, m.Cyvel[c] = -0.2 * c, m.Czvel[c] = 0.01 * c;
  for (int e = 1; e <= 4; ++e) {
    m.eq.Equation = e;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = 1.0, m.Csource[c] = 2.0;
    ASSERT_EQ(ReadVegdata(m), 0) << box->log();
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      const double u = e == 1 ? m.Cxvel[c] : e == 2 ? m.Cyvel[c] : e == 3 ? m.Czvel[c] : 0.0;
      const double A = d.bedArea ? 1.0 * 1.0 : 1.0;  // the cells stand on 1 m x 1 m of bed
      const double h = 1.0 / 6.0;                    // half of a third of a metre
      const double k = 1000.0 * h * m.Cporosity[c] * A;
      const bool implicit = d.mode == 1 && e <= 3, explicit_ = d.mode == 2 && e <= 2;
      const double cap = 1.0 + (implicit ? k * std::fabs(u) : 0.0);
      const double source = 2.0 + (explicit_ ? k * u * std::fabs(u) : 0.0);
      EXPECT_NEAR(m.Cap[c], cap, 1e-8 * std::fabs(cap)) << e << " " << c;
      EXPECT_NEAR(m.Csource[c], source, 1e-8 * std::fabs(source)) << e << " " << c;
    }
  }
  double plants = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) plants += m.Cporosity[c];
  EXPECT_GT(plants, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlantDrag,
                         ::testing::Values(DragCase{"implicit_V", 1, "V 2 2 0 0.4 0.5 0.9 1 2 3 4\n", false},
                                           DragCase{"implicit_A", 1, "A 2 2 0 0.4 0.5 0.9 1 2 3 4\n", true},
                                           DragCase{"explicit_V", 2, "V 3 3 0 0.4 0.5 0.9 1 2 3 4\n", false},
                                           DragCase{"explicit_C", 2, "C 3 3 0 0.4 0.5 0.9 1 2 3 4\n", true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace nivra
