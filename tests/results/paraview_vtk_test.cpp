// The 3-D ParaView file of a converged reach, read back by VTK's own legacy
// reader (Debian's python3-vtk9 under Debian's /usr/bin/python3, through
// vtk_read_check.py): no warning, the cells and points of the grid, the
// velocity and one field per G 24 record with the values written, and the
// velocity over the inflow cross-section equal to the discharge over its
// area. Skipped when /usr/bin/python3 cannot import vtk.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

const char* const Python = "/usr/bin/python3";

bool vtkReadable() {
  return std::filesystem::exists(Python) && test::runProgram(Python, {"-c", "import vtk"}) == 0;
}

// What VTK read: the report lines split at tabs, and the values per point.
struct VtkRead {
  std::vector<std::vector<std::string>> report;
  std::vector<std::vector<double>> values;

  std::vector<std::string> item(const std::string& key) const {
    for (const auto& r : report)
      if (!r.empty() && r[0] == key) return r;
    return {};
  }
  std::vector<std::vector<std::string>> arrays() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : report)
      if (r.size() == 4 && r[0] == "array") out.push_back(r);
    return out;
  }
};

VtkRead readWithVtk(const std::filesystem::path& file, const std::filesystem::path& dir) {
  const std::string script = std::string(NIVRA_SOURCE_DIR) + "/tests/results/vtk_read_check.py";
  const std::filesystem::path report = dir / "vtk.report", values = dir / "vtk.values";
  VtkRead r;
  EXPECT_EQ(test::runProgram(Python, {script, file.string(), report.string(), values.string()}), 0);
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    r.report.push_back(fields);
  }
  std::ifstream v(values);
  for (std::string line; std::getline(v, line);) {
    std::istringstream numbers(line);
    std::vector<double> row;
    for (double x; numbers >> x;) row.push_back(x);
    r.values.push_back(row);
  }
  return r;
}

// The mean of a cell quantity over the cells having point p as a corner,
// gathered here by going through the corners of every cell.
std::vector<double> cornerMeans(const Model& m, const std::function<double(int)>& value) {
  std::vector<double> sum(static_cast<size_t>(m.grid.NoPoints) + 1, 0.0), count(sum.size(), 0.0);
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int K = 1; K <= 8; ++K) {
      const int p = m.mesh.corner[K][c];
      sum[static_cast<size_t>(p)] += value(c);
      count[static_cast<size_t>(p)] += 1.0;
    }
  for (size_t p = 1; p < sum.size(); ++p) sum[p] = count[p] > 0.0 ? sum[p] / count[p] : 0.0;
  return sum;
}

bool near(double a, double b, double relative, double absolute) {
  return std::fabs(a - b) <= relative * std::fabs(b) + absolute;
}

TEST(ParaView3DInVtk, AConvergedReachReadByVtksLegacyReader) {
  if (!vtkReadable()) GTEST_SKIP() << Python << " cannot import vtk (Debian's python3-vtk9)";
  // The reach with a level bed, so that the cells next to the inflow carry
  // the velocity of the inflow cross-section itself.
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf(0.0));
  test::runCase(*r, test::reachControl("YHUW", 2, "G 24 5 p 0 0 k 0 0 y 0 0 D 0 0 H 0 0\n"));
  ASSERT_EQ(r->code, 0) << r->log;
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  Model& m = *r->m;
  ASSERT_EQ(writeParaView3D(m, 0), 0);
  const VtkRead vtk = readWithVtk(r->dir / "ParaView3U.vtk", r->dir.path());

  EXPECT_EQ(vtk.item("messages"), (std::vector<std::string>{"messages", "0"}));
  const std::string points = std::to_string(m.grid.NoPoints);
  EXPECT_EQ(vtk.item("points"), (std::vector<std::string>{"points", points}));
  EXPECT_EQ(vtk.item("cells"), (std::vector<std::string>{"cells", std::to_string(m.grid.NoCells)}));
  EXPECT_EQ(vtk.item("celltypes"), (std::vector<std::string>{"celltypes", "12"}));  // hexahedra only
  const std::vector<std::vector<std::string>> arrays = {
      {"array", "Velocity", "3", points},
      {"array", "Pressure", "1", points},
      {"array", "Turbulent_k", "1", points},
      {"array", "Depth", "1", points},
      {"array", "Depth-averaged_velocity", "1", points},
      {"array", "Residual_horizontal_velocity", "1", points},
  };
  EXPECT_EQ(vtk.arrays(), arrays);
  ASSERT_EQ(vtk.values.size(), static_cast<size_t>(m.grid.NoPoints));

  // x y z, u v w, p, k, depth, depth-averaged velocity, residual
  const auto u = cornerMeans(m, [&](int c) { return m.Cxvel[c]; });
  const auto v = cornerMeans(m, [&](int c) { return m.Cyvel[c]; });
  const auto w = cornerMeans(m, [&](int c) { return m.Czvel[c]; });
  const auto p = cornerMeans(m, [&](int c) { return m.Pres[c]; });
  const auto k = cornerMeans(m, [&](int c) { return m.Ckinen[c]; });
  const auto H = cornerMeans(m, [&](int c) { return std::hypot(m.Cxvel_res[c], m.Cyvel_res[c]); });
  selectOutputVariable(m, {0, 0, 0, 'D'});
  const auto D = cornerMeans(m, [&](int c) { return cellOutputValue(m, {0, 0, 0, 'D'}, c, 0.5); });
  double minX = 1e300;
  for (const auto& row : vtk.values) minX = std::min(minX, row.empty() ? minX : row[0]);
  double inflowU = 0.0;
  int inflowPoints = 0;
  for (int n = 1; n <= m.grid.NoPoints; ++n) {
    const std::vector<double>& row = vtk.values[static_cast<size_t>(n - 1)];
    ASSERT_EQ(row.size(), 11u) << "point " << n;
    EXPECT_TRUE(near(row[0], m.Px[n], 1e-6, 1e-6) && near(row[1], m.Py[n], 1e-6, 1e-6) &&
                near(row[2], m.Pz[n], 1e-6, 1e-6))
        << "point " << n;
    EXPECT_TRUE(near(row[3], u[n], 1e-6, 2e-6) && near(row[4], v[n], 1e-6, 2e-6) && near(row[5], w[n], 1e-6, 2e-6))
        << "velocity of point " << n;
    EXPECT_TRUE(near(row[6], p[n], 1e-5, 1e-9)) << "pressure of point " << n;
    EXPECT_TRUE(near(row[7], k[n], 1e-5, 1e-12)) << "k of point " << n;
    // the water stands at 10 m over a bed at 8 m
    EXPECT_TRUE(near(row[8], 2.0, 1e-6, 2e-6)) << "depth of point " << n;
    EXPECT_TRUE(near(row[9], D[n], 1e-5, 1e-12)) << "depth-averaged velocity of point " << n;
    EXPECT_TRUE(near(row[10], H[n], 1e-5, 1e-12)) << "horizontal residual of point " << n;
    if (std::fabs(row[0] - minX) < 1e-6) inflowU += row[3], ++inflowPoints;
  }

  // The inflow cross-section: 15 m wide, 2 m deep.
  int levels = 1;  // the points of a grid line: one above each cell of its column, and the bed
  for (int c = bottomCell(m, 2, 2); c > 0; c = m.Ccellt[c]) ++levels;
  ASSERT_EQ(inflowPoints, test::Reach::PointsJ * levels);
  const double width = 5.0 * (test::Reach::PointsJ - 1), depth = 10.0 - 8.0;
  const double expected = test::Reach::Discharge / (width * depth);
  EXPECT_NEAR(inflowU / inflowPoints, expected, 0.02 * expected);
}

}  // namespace
}  // namespace nivra
