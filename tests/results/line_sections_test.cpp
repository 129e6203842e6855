// The outputs along measuring points on a converged straight reach of six
// cell columns across: the discharge profile across the channel against
// the depth-integrated velocity of each column and the discharge of the
// reach; the cross section of a P 18 grid line written at a dispatch and
// the vertical sections along the points, read back by VTK's own legacy
// reader (Debian's python3-vtk9 under Debian's /usr/bin/python3).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "grid/structured_grid.h"
#include "model/model.h"
#include "results/results.h"
#include "support/reach_case.h"
#include "vtk_read.h"

namespace nivra {
namespace {

using test::readWithVtk;
using test::VtkRead;

// Grid points (i, j) at x = 10 i, y = 2.5 j: cell columns i = 2..6 along
// the reach, j = 2..7 across it; a level bed at 8 m (so the section drawn
// on a grid line carries the flow of the cells beside it), the water at 10 m.
constexpr int PointsI = 6, PointsJ = 7;
constexpr double Dy = 2.5;

std::unique_ptr<test::ReachRun>& reach() {
  static std::unique_ptr<test::ReachRun> r;
  if (!r) {
    r = std::make_unique<test::ReachRun>();
    r->dir.write("koosurf", test::straightKoosurf({PointsI, PointsJ, 10.0, Dy, 8.0, 10.0, 0.0, 0.0}));
    test::runCase(*r, test::reachControl("YHUW", 2, "G 24 1 V 0 0\n"));
  }
  return r;
}

// The plan centre of column (i, j) from its bottom cell.
void columnCentre(const Model& m, int i, int j, double& x, double& y) {
  const int c = bottomCell(m, i, j);
  x = m.Cxcenter[c], y = m.Cycenter[c];
}

// The flow of column (i, j) per metre across it: u times the cell heights.
double columnFlow(const Model& m, int i, int j) {
  double q = 0.0;
  for (int c = bottomCell(m, i, j); c > 0; c = m.Ccellt[c]) q += m.Cxvel[c] * 2.0 * m.Ckdist[c];
  return q;
}

std::vector<std::vector<double>> rows(const std::string& text) {
  std::vector<std::vector<double>> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line.substr(1));
    out.emplace_back();
    for (double v; l >> v;) out.back().push_back(v);
  }
  return out;
}

// Points at the centres of the six columns of cross-section i = 4 (moved
// 0.1 mm towards the first corner of the column, so that the column is the
// first of its stencil) give their columns' flow; laid along the reach, 0.
TEST(DischargeProfile, ColumnFlowsAcrossTheReachSumToTheDischarge) {
  auto& r = reach();
  ASSERT_EQ(r->code, 0) << r->log;
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  Model& m = *r->m;
  std::string across, along;
  for (int j = 2; j <= PointsJ; ++j) {
    double x, y;
    columnCentre(m, 4, j, x, y);
    across += "M " + std::to_string(x - 1e-4) + " " + std::to_string(y - 1e-4) + "\n";
  }
  for (int i = 2; i <= PointsI; ++i) {
    double x, y;
    columnCentre(m, i, 4, x, y);
    along += "M " + std::to_string(x - 1e-4) + " " + std::to_string(y - 1e-4) + "\n";
  }
  m.ctl.ResultFormat = 14;
  r->dir.write("interpol", across);
  m.view.InterpolCount = -1;
  ASSERT_EQ(writeInterres(m, 0), 0);
  const auto q = rows(r->dir.read("interres14"));
  ASSERT_EQ(q.size(), 6u);
  double sum = 0.0;
  for (int j = 2; j <= PointsJ; ++j) {
    const double expected = columnFlow(m, 4, j);
    EXPECT_NEAR(q[static_cast<size_t>(j - 2)][2], expected, 0.005 * expected) << "column j = " << j;
    sum += q[static_cast<size_t>(j - 2)][2] * Dy;
  }
  EXPECT_NEAR(sum, test::Reach::Discharge, 0.01 * test::Reach::Discharge);

  r->dir.write("interpol", along);
  m.view.InterpolCount = -1;
  ASSERT_EQ(writeInterres(m, 0), 0);
  const auto q0 = rows(r->dir.read("interres14"));
  ASSERT_EQ(q0.size(), 5u);
  for (const auto& row : q0) EXPECT_LT(std::fabs(row[2]), 0.01 * sum / (Dy * 6)) << row[0];
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The P 18 line i = 4 written by the dispatcher: its quadrilaterals cover
// the wetted cross-section of grid line 3, and the speed over them carries
// the discharge.
TEST(CrossSectionInVtk, AP18LineOfTheDispatchCarriesTheDischarge) {
  if (!test::vtkReadable()) GTEST_SKIP() << test::Python << " cannot import vtk (Debian's python3-vtk9)";
  auto& r = reach();
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  r->dir.write("interpol", "M 25 8\n");
  m.view.InterpolCount = -1;
  m.ctl.ResultFormat = 0;
  m.ctl.NoInterresLines = 1, m.ctl.InterresLines[1] = 4;
  ASSERT_EQ(writeResultFiles(m), 0);
  const VtkRead vtk = readWithVtk(r->dir / "ParaCross_1_4.vtk", r->dir.path());
  EXPECT_EQ(vtk.item("messages"), (std::vector<std::string>{"messages", "0"}));
  double wetted = 0.0;
  for (int j = 2; j <= PointsJ; ++j) {
    auto depth = [&](int jj) { return m.Zgrid(3, jj, m.ctl.MaxK) - m.Zgrid(3, jj, 1); };
    wetted += Dy * 0.5 * (depth(j - 1) + depth(j));
  }
  double area = 0.0, flow = 0.0;
  ASSERT_FALSE(vtk.cellValues.empty());
  for (const auto& cell : vtk.cellValues) {
    ASSERT_EQ(cell.size(), 9u);  // 4 points, their ids, the velocity, the speed
    double a = 0.0;
    for (int k = 0; k < 4; ++k) {
      const auto& p = vtk.values[static_cast<size_t>(cell[static_cast<size_t>(1 + k)])];
      const auto& n = vtk.values[static_cast<size_t>(cell[static_cast<size_t>(1 + (k + 1) % 4)])];
      a += 0.5 * (p[0] * n[2] - n[0] * p[2]);
    }
    area += std::fabs(a);
    flow += std::fabs(a) * cell[8];
  }
  EXPECT_NEAR(area, wetted, 1e-4 * wetted);
  EXPECT_NEAR(flow, test::Reach::Discharge, 0.01 * test::Reach::Discharge);
}

// The vertical sections along five points across the reach: MaxK + 1
// levels per point (3 MaxK / 2 + 1 at evenly spaced levels), the water
// surface first and the bed last.
TEST(LineSectionsInVtk, StructuredGridsFromTheSurfaceToTheBed) {
  if (!test::vtkReadable()) GTEST_SKIP() << test::Python << " cannot import vtk (Debian's python3-vtk9)";
  auto& r = reach();
  ASSERT_EQ(r->code, 0) << r->log;
  Model& m = *r->m;
  std::string points;
  std::vector<double> bed;
  for (int j = 2; j <= 6; ++j) {
    double x, y;
    columnCentre(m, 4, j, x, y);
    points += "M " + std::to_string(x - 1e-4) + " " + std::to_string(y - 1e-4) + "\n";
    const int c = bottomCell(m, 4, j);
    bed.push_back(m.Czcenter[c] - m.Ckdist[c]);
  }
  const int K = m.ctl.MaxK;
  struct Case {
    int code;
    const char* file;
    int levels;
    const char* array;
  } cases[] = {{12, "ParaView2c.vtk", K + 1, "Velocities"},
               {16, "ParaView2cc.vtk", K + 1, "Concentrations_0"},
               {20, "ParaView2cc.vtk", 3 * K / 2 + 1, "Concentrations_0"}};
  for (const Case& k : cases) {
    m.ctl.ResultFormat = k.code, m.ctl.NoInterresLines = 0;
    r->dir.write("interpol", points);
    m.view.InterpolCount = -1;
    ASSERT_EQ(writeInterres(m, 0), 0);
    const VtkRead vtk = readWithVtk(r->dir / k.file, r->dir.path());
    EXPECT_EQ(vtk.item("messages"), (std::vector<std::string>{"messages", "0"})) << k.code;
    EXPECT_EQ(vtk.item("dimensions"),
              (std::vector<std::string>{"dimensions", std::to_string(k.levels), "5", "1"}))
        << k.code;
    ASSERT_EQ(vtk.values.size(), static_cast<size_t>(5 * k.levels)) << k.code;
    EXPECT_EQ(vtk.arrays().at(0).at(1), k.array) << k.code;
    for (int p = 0; p < 5; ++p) {
      const auto& top = vtk.values[static_cast<size_t>(p * k.levels)];
      const auto& last = vtk.values[static_cast<size_t>((p + 1) * k.levels - 1)];
      EXPECT_TRUE(near(top[2], 10.0, 1e-3)) << k.code << " point " << p << " surface " << top[2];
      EXPECT_TRUE(near(last[2], bed[static_cast<size_t>(p)], 1e-3)) << k.code << " point " << p << " bed " << last[2];
      if (p > 0) {
        EXPECT_NEAR(top[0] - vtk.values[static_cast<size_t>((p - 1) * k.levels)][0], Dy, 1e-3);
      }
    }
  }
}

}  // namespace
}  // namespace nivra
