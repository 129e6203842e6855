// The bed-layer ParaView file: the rectangles of the layers of the columns
// along the middle line of a block, their fractions, median and dominant
// grain sizes (worked out here from the cumulative curve), the bed
// continuity records of "bedtest", the file names, and files that cannot
// be written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

constexpr double Coarse = 0.01, Fine = 0.001;  // grain diameters of sizes 1 and 2 (m)

// One layer of a column: thickness and the fractions of the coarse and the fine size.
struct Layer {
  double thickness, coarse, fine;
};

// Columns 2..4 by 2..4 of 2 m x 1 m, bed layers of two sizes, up to three
// layers a column; the middle line of the block is j = 3.
struct BedStack {
  test::BoxChannel box{test::boxShape(3, 3, 1, 2.0, 1.0, 1.0, [](ControlVars& c) {
    c.NoSizes = 2;
    c.NoLayers = 3;
    c.F404Mode = 5;  // the bed planes up to 7, and "bedtest"
  })};
  Model& m = box.m;
  // the stacks of the columns (2, 3), (3, 3), (4, 3), bottom layer first
  const std::vector<std::vector<Layer>> stacks = {
      {{0.5, 0.5, 0.5}},
      {{0.2, 1.0, 0.0}, {0.3, 0.0, 1.0}},
      {{0.1, 0.25, 0.75}, {0.2, 0.6, 0.4}, {0.4, 1e-15, 1.0 - 1e-15}},
  };

  BedStack() {
    m.ctl.SedDiameter[1] = Coarse;
    m.ctl.SedDiameter[2] = Fine;
    // the non-erodible level and the bed at the start at every grid point
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) {
        m.BedIJ(3, i, j) = -1.0 - 0.1 * i - 0.01 * j;
        m.BedIJ(0, i, j) = m.BedIJ(3, i, j) + 0.6;
        m.BedIJ(5, i, j) = 0.001 * (10 * i + j);
      }
    // the line's last grid point moved 1.5 m across: the last column's side is 2.5 m long
    m.Ygrid(4, 3) += 1.5;
    for (int i = 2; i <= 4; ++i) put(column(i, 3), stacks[static_cast<size_t>(i - 2)]);
  }
  int column(int i, int j) const { return m.BcellIJ(i, j); }
  void put(int b, const std::vector<Layer>& layers) {
    m.Bnolayers[b] = static_cast<int>(layers.size()) - 1;
    for (size_t l = 0; l < layers.size(); ++l) {
      m.BSedDistrib(l, 0, b) = layers[l].thickness;
      m.BSedDistrib(l, 1, b) = layers[l].coarse;
      m.BSedDistrib(l, 2, b) = layers[l].fine;
    }
  }
  // The mean non-erodible level of the corners of column (i, j).
  double base(int i, int j) const {
    return 0.25 * (m.BedIJ(3, i - 1, j - 1) + m.BedIJ(3, i, j - 1) + m.BedIJ(3, i, j) + m.BedIJ(3, i - 1, j));
  }
};

// The median diameter of two sizes: the cumulative fraction, summed from
// the finest size, reaches the middle of the fine class at f/2 and the
// middle of the coarse class at f + c/2; between them the diameter goes
// linearly from the fine to the coarse one.
double median(double coarse, double fine) {
  const double atFine = fine / 2.0, atCoarse = fine + coarse / 2.0;
  if (0.5 <= atFine) return Fine;
  if (0.5 >= atCoarse) return Coarse;
  return Fine + (0.5 - atFine) / (atCoarse - atFine) * (Coarse - Fine);
}

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> out;
  for (double x; in >> x;) out.push_back(x);
  return out;
}

// The lines after the line `first` in a file's lines.
std::vector<std::string> linesAfter(const std::vector<std::string>& lines, const std::string& first, size_t count) {
  for (size_t n = 0; n < lines.size(); ++n)
    if (lines[n] == first) {
      const size_t end = std::min(lines.size(), n + 1 + count);
      return {lines.begin() + static_cast<long>(n) + 1, lines.begin() + static_cast<long>(end)};
    }
  return {};
}

TEST(ParaBed2D, RectanglesOfTheLayersAlongTheMiddleLine) {
  BedStack s;
  ASSERT_EQ(writeParaBed2D(s.m, 1), 0) << s.box.log();
  EXPECT_EQ(s.m.WarningText.get(), "have written ParaBed file  ");
  const std::vector<std::string> lines = test::lines(s.box.dir.read("ParaBed2D.vtk"));
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(lines[2], "ASCII");
  EXPECT_EQ(lines[3], "DATASET POLYDATA");
  EXPECT_EQ(lines[4], "POINTS 24 float");  // 1 + 2 + 3 layers, four corners each

  // along the line: 2 m, 2 m, then 2.5 m
  const double from[] = {0.0, 2.0, 4.0}, to[] = {2.0, 4.0, 6.5};
  size_t line = 5;
  for (int i = 2; i <= 4; ++i) {
    double z = s.base(i, 3);
    for (const Layer& layer : s.stacks[static_cast<size_t>(i - 2)]) {
      const double top = z + layer.thickness;
      const std::vector<double> corners = {from[i - 2], 0.0, z,   to[i - 2],   0.0, z,
                                           to[i - 2],   0.0, top, from[i - 2], 0.0, top};
      const std::vector<double> written = numbers(lines[line++]);
      ASSERT_EQ(written.size(), 12u);
      for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(written[k], corners[k], 1e-6) << "column " << i << " corner " << k;
      z = top;
    }
  }
  EXPECT_EQ(lines[line], "");
  EXPECT_EQ(lines[line + 1], "POLYGONS 6 30");
  for (int r = 0; r < 6; ++r)
    EXPECT_EQ(lines[line + 2 + r], "4 " + std::to_string(4 * r) + " " + std::to_string(4 * r + 1) + " " +
                                       std::to_string(4 * r + 2) + " " + std::to_string(4 * r + 3));
  EXPECT_EQ(lines[line + 8], "");
  EXPECT_EQ(lines[line + 9], "CELL_DATA 6");
}

// A line per column, a value per layer: the fractions as they stand (one
// of 1e-15 written 0.0), the median and the dominant diameter.
TEST(ParaBed2D, FractionsMedianAndDominantSizeOfEachLayer) {
  BedStack s;
  ASSERT_EQ(writeParaBed2D(s.m, 1), 0) << s.box.log();
  const std::vector<std::string> lines = test::lines(s.box.dir.read("ParaBed2D.vtk"));
  EXPECT_EQ(linesAfter(lines, "SCALARS Sediment_fraction_1 float 1", 4),
            (std::vector<std::string>{"LOOKUP_TABLE default", " 0.5", " 1 0.0", " 0.25 0.6 0.0"}));
  EXPECT_EQ(linesAfter(lines, "SCALARS Sediment_fraction_2 float 1", 4),
            (std::vector<std::string>{"LOOKUP_TABLE default", " 0.5", " 0.0 1", " 0.75 0.4 1"}));

  const std::vector<std::string> medians = linesAfter(lines, "SCALARS D50 float 1", 4);
  const std::vector<std::string> dominant = linesAfter(lines, "SCALARS Dominant_size float 1", 4);
  ASSERT_EQ(medians.size(), 4u);
  ASSERT_EQ(dominant.size(), 4u);
  for (size_t col = 0; col < 3; ++col) {
    const std::vector<Layer>& stack = s.stacks[col];
    const std::vector<double> d50 = numbers(medians[col + 1]), big = numbers(dominant[col + 1]);
    ASSERT_EQ(d50.size(), stack.size());
    ASSERT_EQ(big.size(), stack.size());
    for (size_t l = 0; l < stack.size(); ++l) {
      const double expected = median(stack[l].coarse, stack[l].fine);
      EXPECT_NEAR(d50[l], expected, 1e-5 * expected) << "column " << col << " layer " << l;
      // the coarse size wins a tie
      EXPECT_DOUBLE_EQ(big[l], stack[l].coarse >= stack[l].fine ? Coarse : Fine) << "column " << col << " layer " << l;
    }
  }
  // half and half: the median midway between the two diameters
  EXPECT_EQ(medians[1], " 0.0055");
  EXPECT_EQ(dominant[1], " 0.010000");
  EXPECT_EQ(lines.back(), " 0.001000 0.010000 0.001000");
}

// With F 404 = 5 each call appends a record of every column of the block
// to "bedtest", whose header the first call of the process writes.
TEST(ParaBed2D, BedContinuityRecords) {
  BedStack s;
  Model& m = s.m;
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cxvel[c] = 0.5 + c, m.Czvel[c] = -0.01 * c, m.Ckinen[c] = 0.001 * c;
  m.flow.Iter = 7;
  ASSERT_EQ(writeParaBed2D(m, 1), 0);
  m.flow.Iter = 8;
  ASSERT_EQ(writeParaBed2D(m, 1), 0);
  const std::vector<std::string> lines = test::lines(s.box.dir.read("bedtest"));
  ASSERT_EQ(lines.size(), 2u + 2u * (3u + 9u));
  EXPECT_EQ(lines[0],
            "Continuity test file: Bed defect, Bedmove[b],Sum BSedDistrib[0], Surf[OR]-Surf[LB], Cxvel, Cyvel, Ckinen");
  EXPECT_EQ(lines[1], "");
  for (int call = 0; call < 2; ++call) {
    const size_t at = 2 + 12 * static_cast<size_t>(call);
    EXPECT_EQ(lines[at], "");
    EXPECT_EQ(lines[at + 1], "Iter " + std::to_string(7 + call));
    EXPECT_EQ(lines[at + 2], "");
    size_t line = at + 3;
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 4; ++j) {
        const int b = s.column(i, j);
        double T = 0.0;
        for (int l = 0; l <= m.Bnolayers[b]; ++l) T += m.BSedDistrib(l, 0, b);
        const double zne = s.base(i, j), d0 = 0.6;  // the bed began 0.6 m above the non-erodible level
        const double moved = 0.001 * (10 * i + j);
        const int c = m.Bcellt[b];
        const std::vector<double> expected = {moved + d0 - T, moved,       T - d0,      T, d0, zne,
                                              m.Cxvel[c],     m.Czvel[c], m.Ckinen[c]};
        const std::vector<double> written = numbers(lines[line++]);
        ASSERT_EQ(written.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(written[k], expected[k], 1e-6) << i << " " << j;
      }
  }
}

TEST(ParaBed2D, SeriesNamesAndABlockOutsideTheTable) {
  BedStack s;
  s.m.ctl.ResultInterval = 5;
  s.m.ctl.F404Mode = 0;
  ASSERT_EQ(writeParaBed2D(s.m, 1), 0);
  ASSERT_EQ(writeParaBed2D(s.m, 1), 0);
  EXPECT_EQ(s.box.dir.read("pab2_00000.vtk"), s.box.dir.read("pab2_00001.vtk"));
  EXPECT_FALSE(s.box.dir.exists("ParaBed2D.vtk"));
  EXPECT_FALSE(s.box.dir.exists("bedtest"));

  ASSERT_EQ(writeParaBed2D(s.m, 2), 0);  // the grid has one block
  const std::string text = s.box.dir.read("pab2_00002.vtk");
  EXPECT_NE(text.find("\nPOINTS 0 float\n\nPOLYGONS 0 0\n\nCELL_DATA 0\n"), std::string::npos) << text;
}

// A ParaView file that cannot be created ends the run with -3 whatever its
// name, and leaves nothing behind; a "bedtest" that cannot be made or
// appended to is reported and the ParaView file stays.
TEST(ParaBed2D, FilesThatCannotBeWritten) {
  {
    SCOPED_TRACE("a directory in the way");
    BedStack s;
    std::filesystem::create_directory(s.box.dir / "ParaBed2D.vtk");
    EXPECT_EQ(test::exitCode([&] { writeParaBed2D(s.m, 1); }), -3);
    EXPECT_EQ(s.m.WarningText.get(), "cannot write file 'ParaBed2D.vtk' ");
    EXPECT_NE(s.box.log().find("cannot write file 'ParaBed2D.vtk' \n"), std::string::npos);
    for (const auto& e : std::filesystem::directory_iterator(s.box.dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    EXPECT_FALSE(s.box.dir.exists("bedtest"));
  }
  {
    SCOPED_TRACE("a numbered name in a case folder that is gone");
    BedStack s;
    s.m.ctl.ResultInterval = 1;
    s.m.dir = s.box.dir / "gone";
    EXPECT_EQ(test::exitCode([&] { writeParaBed2D(s.m, 1); }), -3);
    EXPECT_EQ(s.m.WarningText.get(), "cannot open file 'ParaBed2D.vtk' ");
    EXPECT_FALSE(std::filesystem::exists(s.box.dir / "gone"));
  }
  {
    SCOPED_TRACE("bedtest");
    BedStack s;
    std::filesystem::create_directory(s.box.dir / "bedtest");
    EXPECT_LT(writeParaBed2D(s.m, 1), 0);
    EXPECT_EQ(s.m.WarningText.get(), "cannot open file 'bedtest' ");
    EXPECT_NE(s.box.log().find("cannot open file 'bedtest' \n"), std::string::npos);
    EXPECT_TRUE(s.box.dir.exists("ParaBed2D.vtk"));
    EXPECT_EQ(s.m.results.BedTestStarted, 0);  // the next call tries to make it again
  }
  {
    SCOPED_TRACE("bedtest after its first record");
    BedStack s;
    ASSERT_EQ(writeParaBed2D(s.m, 1), 0);
    std::filesystem::remove(s.box.dir / "bedtest");
    std::filesystem::create_directory(s.box.dir / "bedtest");
    s.m.WarningText.set("");
    EXPECT_LT(writeParaBed2D(s.m, 1), 0);
    EXPECT_EQ(s.m.WarningText.get(), "cannot open file 'bedtest' ");
    EXPECT_NE(s.box.log().find("cannot open file 'bedtest' \n"), std::string::npos);
  }
}

}  // namespace
}  // namespace nivra
