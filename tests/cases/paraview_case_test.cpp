// A converged reach whose control file asks for the ParaView files (F 48 10
// and F 329 value 7): the dispatch at convergence writes the 3-D file, the
// bed-layer file and the plan file, and the plan's depth-averaged velocity
// times its depth, summed across the reach, is the discharge.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

// The values of the field `name` of a plan file, row by row.
std::vector<double> planField(const std::string& text, const std::string& name, int points) {
  std::vector<double> values;
  const size_t at = text.find("\nSCALARS " + name + " float\nLOOKUP_TABLE default\n");
  if (at == std::string::npos) return values;
  std::istringstream in(text.substr(text.find("default\n", at) + 8));
  for (double x; static_cast<int>(values.size()) < points && in >> x;) values.push_back(x);
  return values;
}

TEST(ParaViewCase, AConvergedReachWritesItsPlanAndBedFiles) {
  const auto r = test::computeReach(2, "F 48 10\nF 329 1 1 0 0 0 0 1\nG 24 2 D 0 0 y 0 0\n");
  ASSERT_EQ(r->code, 0) << r->log;
  ASSERT_NE(r->log.find("Solution converged"), std::string::npos) << r->log;
  EXPECT_EQ(r->log.find("not available"), std::string::npos) << r->log;
  EXPECT_TRUE(r->dir.exists("ParaView3U.vtk"));
  EXPECT_TRUE(r->dir.exists("ParaBed2D.vtk"));
  ASSERT_TRUE(r->dir.exists("pav2_00000.vtk"));

  // Columns i = 2..5 by j = 2..4, 10 m by 5 m: a plan of 6 x 5 points,
  // the inner ones at the column centres.
  const std::string text = r->dir.read("pav2_00000.vtk");
  ASSERT_NE(text.find("\nDIMENSIONS 6 5 1\n"), std::string::npos) << text.substr(0, 200);
  const int ni = 6, nj = 5;
  const std::vector<double> D = planField(text, "Depth-averaged_velocity", ni * nj);
  const std::vector<double> depth = planField(text, "Depth", ni * nj);
  ASSERT_EQ(D.size(), static_cast<size_t>(ni * nj));
  ASSERT_EQ(depth.size(), static_cast<size_t>(ni * nj));
  const double width = 5.0;
  for (int i = 1; i < ni - 1; ++i) {
    double q = 0.0;
    for (int j = 1; j < nj - 1; ++j) {
      const size_t p = static_cast<size_t>(j * ni + i);
      q += D[p] * depth[p] * width;
    }
    EXPECT_NEAR(q, test::Reach::Discharge, 0.01 * test::Reach::Discharge) << "plan column " << i;
  }
}

}  // namespace
}  // namespace nivra
