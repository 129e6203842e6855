// A converged reach followed by run letter I: the bed concentration of the
// van Rijn family over the computed flow, written with the result file
// (letter M) among the fields of the ParaView 3-D file. At the bed points
// of the middle of the reach the field is the reference concentration
// worked out here from k of the bottom cells as the result file holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/mesh_view.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

constexpr double D = 0.0001, Theta = 0.001, Delta = 1.65;  // fine sand, a low Shields value (F 11)

// k of every cell as "result" holds it.
std::map<int, double> kFromResult(const std::string& text) {
  std::map<int, double> k;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    int c = 0;
    double u, v, w, kin;
    if (std::sscanf(line.c_str(), "C %d %lf %lf %lf %lf", &c, &u, &v, &w, &kin) == 5) k[c] = kin;
  }
  return k;
}

std::vector<double> pointField(const std::string& text, const std::string& name, int points) {
  std::vector<double> values;
  const size_t at = text.find("\nSCALARS " + name + " float\nLOOKUP_TABLE default\n");
  if (at == std::string::npos) return values;
  std::istringstream in(text.substr(text.find("default\n", at) + 8));
  for (double x; static_cast<int>(values.size()) < points && in >> x;) values.push_back(x);
  return values;
}

// Van Rijn's reference concentration at the bottom cell's centre height.
double referenceConcentration(double k, double a) {
  const double tau = 300.0 * k, tauc = Theta * 9810.0 * Delta * D + 1e-20;
  if (tau - tauc <= 1e-6) return 0.0;
  const double T = (tau - tauc) / tauc;
  const double dstar = std::pow(Delta * 9.81e12, 0.3333) * D;
  return std::min(0.015 * D * std::pow(T, 1.5) / (a * std::pow(dstar, 0.3)), 0.1);
}

TEST(BedConcentrationCase, LetterIOverAConvergedReach) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  test::runCase(*r, test::reachControl("YHUWIM", 2, "F 11 2.65 0.001\nS 1 0.0001 0.01\nF 48 10\nG 24 1 O 0 1\n"));
  ASSERT_EQ(r->code, 0) << r->log;
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  ASSERT_TRUE(r->dir.exists("ParaView3U.vtk"));
  const Model& m = *r->m;
  const MeshView& v = m.mesh;
  const std::map<int, double> k = kFromResult(r->dir.read("result"));
  const std::vector<double> field =
      pointField(r->dir.read("ParaView3U.vtk"), "Potential_bed_concentration", m.grid.NoPoints);
  ASSERT_EQ(field.size(), static_cast<size_t>(m.grid.NoPoints));

  // The bottom cells around every bed point, and the largest value anywhere.
  std::map<int, std::vector<int>> around;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (m.Ccellb[c] == 0)
      for (int K = 1; K <= 4; ++K) around[v.corner[K][c]].push_back(c);
  double largest = 0.0;
  for (double x : field) largest = std::max(largest, x);
  EXPECT_LE(largest, 0.1);

  int checked = 0;
  for (const auto& [p, cells] : around) {
    const double x = m.Px[p];
    if (x < 15.0 || x > 35.0) continue;  // the middle of the 40 m reach
    double want = 0.0;
    for (int c : cells) {
      ASSERT_TRUE(k.count(c)) << "cell " << c;
      want += referenceConcentration(k.at(c), m.Ckdist[c]);
    }
    want /= static_cast<double>(cells.size());
    ASSERT_GT(want, 0.0) << "point " << p;
    EXPECT_NEAR(field[p - 1], want, 0.01 * want) << "bed point " << p << " at x = " << x;
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

}  // namespace
}  // namespace nivra
