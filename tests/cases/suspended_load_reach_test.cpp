// Suspended sand in a long straight reach over a bed that neither gives nor
// takes sediment: the non-erodible level lies at the bed (F 41 0), so the
// erodible layer is empty but keeps the grading of the N data set, and the
// inflow concentration lies well below the transport capacity. The bottom
// cells then hold the value at which their own equation balances without
// any bed flux, the load is carried unchanged through the reach, and each
// water column settles into the balance of settling and turbulent mixing,
// w C = eps dC/dz.
//
// The reach is 400 m long and 45 m wide (nine cell columns across): the
// columns along the side walls mix far more strongly than the open water,
// so the column checked lies in the middle, away from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "grid/structured_grid.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

constexpr int PointsI = 41, PointsJ = 10, MiddleJ = 6;
constexpr double Depth = 2.0, Width = 5.0 * (PointsJ - 1);
constexpr double Discharge = 45.0;   // m3/s: 0.5 m/s
constexpr double Fall = 0.008;       // m/s, about the fall velocity of 0.1 mm sand
constexpr double Inflow = 2e-5;      // volume fraction at the inflow
constexpr double Kappa = 0.41;

// 300 steps of 20 s: the water passes the reach in 800 s. One run serves
// every test of the reach.
std::unique_ptr<test::ReachRun> settledRun() {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::straightKoosurf({PointsI, PointsJ, 10.0, 5.0, 8.0, 10.0, 0.0, 0.0}));
  std::ostringstream control;
  control << "T settled reach\nG 1 45 14 11 1\nF 2 YHUS\nF 314 1 1\nF 237 1 " << Discharge << "\nF 237 2 "
          << Discharge << "\nK 1 300 5\nF 37 1\nN 0 1 1.0\nS 1 0.0001 " << Fall
          << "\nF 33 20 20\nF 255 2\nF 10 R\nF 41 0\nM 1 1 " << Inflow << "\n";
  test::runCase(*r, control.str());
  return r;
}

class SettledReach : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = settledRun().release(); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(run_->code, 0) << run_->log.substr(run_->log.size() > 3000 ? run_->log.size() - 3000 : 0);
  }
  static const Model& m() { return *run_->m; }
  static const std::string& log() { return run_->log; }

 private:
  static test::ReachRun* run_;
};
test::ReachRun* SettledReach::run_ = nullptr;

// The sediment (m3/s of solids) carried through the west faces of the
// cells of cross-section i by the face fluxes, each at the concentration
// of the cell upstream of its face.
double sectionLoad(const Model& m, int i) {
  double load = 0.0;
  for (int j = 2; j <= PointsJ; ++j)
    for (int c : cellsUp(m.mesh, bottomCell(m, i, j))) {
      const double F = m.Fflux[m.mesh.surf[MeshView::West][c]] / 1000.0;
      const int upstream = F > 0.0 ? m.mesh.nbr[MeshView::West][c] : c;
      load += F * m.Cconc(1, upstream);
    }
  return load;
}

// One water column from the bed up: cell centre heights above the bed,
// concentrations, vertical eddy viscosities (m2/s), the shear velocity
// of the bed and the depth.
struct Column {
  std::vector<double> z, C, nu;
  double ustar = 0.0, depth = 0.0;
};

Column column(const Model& m, int i, int j) {
  Column col;
  const int bottom = bottomCell(m, i, j);
  const double bed = m.Czcenter[bottom] - m.Ckdist[bottom];
  for (int c : cellsUp(m.mesh, bottom)) {
    col.z.push_back(m.Czcenter[c] - bed);
    col.C.push_back(m.Cconc(1, c));
    col.nu.push_back(m.Cgammaz[c] / 1000.0);
    col.depth = m.Czcenter[c] + m.Ckdist[c] - bed;
  }
  // The wall law puts k = u*^2 / sqrt(c_mu) into the bottom cell: the bed
  // shear stress is 300 k (Pa), u* = sqrt(0.3 k).
  col.ustar = std::sqrt(0.3 * m.Ckinen[bottom]);
  return col;
}

// Rouse's profile C(z) / C(a) for the Rouse number Z.
double rouse(double z, double a, double h, double Z) { return std::pow((h - z) / z * a / (h - a), Z); }

TEST_F(SettledReach, LoadPassesEveryCrossSectionAndTheBedNeitherGainsNorLoses) {
  const Model& m = this->m();
  const double in = Discharge * Inflow;
  for (int i = 3; i <= PointsI; ++i) EXPECT_NEAR(sectionLoad(m, i), in, 0.01 * in) << "cross-section " << i;
  // The bed change of the whole run is a trace of what came in.
  const std::string key = "Continuity: Bedchange ";
  const size_t at = log().rfind(key);
  ASSERT_NE(at, std::string::npos);
  double bed = 0.0, inflow = 0.0;
  ASSERT_EQ(std::sscanf(log().c_str() + at, "Continuity: Bedchange %lg kg, Inflow %lg kg", &bed, &inflow), 2);
  EXPECT_NEAR(inflow, in * 2650.0 * 300 * 20.0, 1e-6 * inflow);
  EXPECT_LT(std::fabs(bed), 1e-3 * inflow);
}

// In a steady column without net vertical flux the settling w C through a
// face balances the mixing eps dC/dz across it. Between two cell centres
// dz apart with the face diffusivity eps this gives the ratio
// C(upper) / C(lower) = exp(-w dz / eps), the face-by-face form of the
// Rouse integral C(z) / C(a) = exp(-int_a^z w / eps dz'). The diffusivity of
// the sediment is the vertical eddy viscosity (F 12 1: Schmidt number 1).
TEST_F(SettledReach, EveryColumnBalancesSettlingAndMixing) {
  for (int i : {25, 30, 35}) {
    const Column col = column(m(), i, MiddleJ);
    ASSERT_GE(col.z.size(), 8u);
    double integral = 0.0;
    for (size_t k = 0; k + 1 < col.z.size(); ++k) {
      const double dz = col.z[k + 1] - col.z[k], eps = 0.5 * (col.nu[k] + col.nu[k + 1]);
      const double expected = std::exp(-Fall * dz / eps);
      EXPECT_NEAR(col.C[k + 1] / col.C[k], expected, 0.02 * expected) << "column " << i << ", face above level " << k;
      integral += Fall * dz / eps;
      // C(z) / C(a) from the bottom cell's centre, with the model's own eddy viscosity
      EXPECT_NEAR(col.C[k + 1] / col.C[0], std::exp(-integral), 0.05 * std::exp(-integral))
          << "column " << i << ", level " << k + 1;
    }
  }
}

// Against Rouse's profile, with the Rouse number Z = w / (kappa u*) of the
// bed shear: near the bed, where the k-epsilon eddy viscosity follows
// kappa u* z, the profile is Rouse's within 10 %. Higher up the eddy
// viscosity of the k-epsilon model lies below the parabola
// kappa u* z (1 - z/h) (about 0.085 u* h at mid-depth against 0.1025 u* h)
// and stays high at the surface, where the parabola falls to 0: the
// profile falls faster than Rouse's up to mid-depth (about 25 % below it
// there) and more slowly near the surface. The bands below hold that
// shape; a diffusivity off by its Schmidt number (F 12 0.8), a fall
// velocity left out of the vertical faces or a bed that takes the sediment
// fall outside them. (With F 30 2 the emptied layer has the fraction 0, so
// the erosion cap is 0 and the bottom cell keeps only what settles into
// it: the bed swallows the load, and on a reach of three columns the ratio
// of the top to the bottom cell came out 0.34.)
TEST_F(SettledReach, ProfileFollowsRouseNearTheBedAndTheModelsViscosityAbove) {
  for (int i : {20, 30}) {
    const Column col = column(m(), i, MiddleJ);
    ASSERT_NEAR(col.depth, Depth, 1e-6);
    const double Z = Fall / (Kappa * col.ustar);
    ASSERT_GT(Z, 0.5);
    ASSERT_LT(Z, 0.8);
    const double a = col.z[0], h = col.depth;
    // The eddy viscosity of the bottom cell is the log law's kappa u* z.
    EXPECT_NEAR(col.nu[0], Kappa * col.ustar * a, 0.05 * Kappa * col.ustar * a);
    const double low = rouse(col.z[1], a, h, Z);
    EXPECT_NEAR(col.C[1] / col.C[0], low, 0.1 * low) << "column " << i;
    for (size_t k = 1; k < col.z.size(); ++k) {
      const double z = col.z[k], ratio = col.C[k] / col.C[0], R = rouse(z, a, h, Z);
      if (z <= 0.5 * h) {
        EXPECT_LE(ratio, R * 1.02) << "column " << i << ", z " << z;
        EXPECT_GE(ratio, 0.7 * R) << "column " << i << ", z " << z;
      }
    }
    const double top = col.C.back() / col.C[0];
    EXPECT_GT(top, rouse(col.z.back(), a, h, Z));
    EXPECT_LT(top, 2.0 * rouse(col.z.back(), a, h, Z));
  }
}

}  // namespace
}  // namespace nivra
