// Bounded convection by deferred correction (K 6 = 10..19): the limiters as
// a table and against the total-variation-diminishing region, the
// correction with psi = 1 against the implicit second-order scheme, the
// schemes and equations that get no correction, and the parallel form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "model/openmp_team.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

// ---- the limiters ----

TEST(TvdLimiter, ValuesAtSampleRatios) {
  // psi(r) worked out by hand from each scheme's law at r = -1, 0, 0.5, 1,
  // 2 and 10.
  constexpr double r[] = {-1.0, 0.0, 0.5, 1.0, 2.0, 10.0};
  struct Row {
    int scheme;
    const char* name;
    double psi[6];
  } table[] = {
      // 0.75 r + 0.25
      {10, "QUICK", {-0.5, 0.25, 0.625, 1.0, 1.75, 7.75}},
      // 0.5 (1.3333 r + 0.666667)
      {11, "upwind-biased", {-0.3333165, 0.3333335, 0.6666585, 0.9999835, 1.6666335, 6.9998335}},
      // max(0, min(2 r, 0.75 r + 0.25, 4))
      {12, "SMART", {0.0, 0.0, 0.625, 1.0, 1.75, 4.0}},
      // 2 (r + |r|) / (r + 3)
      {13, "HQUICK", {0.0, 0.0, 2.0 / 3.5, 1.0, 8.0 / 5.0, 40.0 / 13.0}},
      // (r + |r|) / (r + 1); at r = -1 it is 0/0
      {14, "van Leer", {0.0, 0.0, 1.0 / 1.5, 1.0, 4.0 / 3.0, 20.0 / 11.0}},
      // max(0, min(2 r, 1), min(r, 2))
      {15, "superbee", {0.0, 0.0, 1.0, 1.0, 2.0, 2.0}},
      // max(0, min(r, 1))
      {16, "minmod", {0.0, 0.0, 0.5, 1.0, 1.0, 1.0}},
      {17, "second-order upwind", {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
      {18, "first-order upwind", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      // max(0, min(2 r, 0.5 r + 0.5, 2))
      {19, "monotonised central", {0.0, 0.0, 0.75, 1.0, 1.5, 2.0}},
      {20, "beyond the table", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
  };
  for (const Row& row : table)
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(tvdLimiter(row.scheme, r[k]), row.psi[k], 1e-12) << row.name << " at r = " << r[k];
}

TEST(TvdLimiter, BoundedSchemesStayInTheTvdRegion) {
  // 0 <= psi <= min(2 r, 2) for r > 0 and psi = 0 for r <= 0 keeps the
  // scheme free of new extrema; psi(1) = 1 makes it second order (to the
  // constants of scheme 11 as they are written).
  for (int scheme : {14, 15, 16, 19}) {
    for (double r = -5.0; r <= 20.0; r += 0.125) {
      const double psi = tvdLimiter(scheme, r);
      if (r <= 0.0) {
        EXPECT_EQ(psi, 0.0) << scheme << " " << r;
      } else {
        EXPECT_GE(psi, 0.0) << scheme << " " << r;
        EXPECT_LE(psi, std::min(2.0 * r, 2.0) + 1e-15) << scheme << " " << r;
      }
    }
  }
  for (int scheme : {10, 11, 12, 13, 14, 15, 16, 17, 19}) EXPECT_NEAR(tvdLimiter(scheme, 1.0), 1.0, 2e-5) << scheme;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int scheme = 10; scheme <= 19; ++scheme) {
    if (scheme == 17) continue;
    EXPECT_EQ(tvdLimiter(scheme, nan), 0.0) << scheme;
  }
}

// ---- the correction ----

// A closed box with the 13-point arrays: faces with fluxes that vary from
// face to face and none through the boundary, a velocity field that varies
// from cell to cell, no diffusion.
struct CorrectionBox {
  test::BoxChannel box{test::boxShape(8, 5, 4, 1.0, 1.0, 1.0,
                                      [](ControlVars& c) { c.SecondNeighbourStencil[1] = 1; })};
  Model& m = box.m;
  CorrectionBox() {
    for (int s = 1; s <= m.grid.NoSurfaces; ++s)
      m.Fflux[s] = isInteriorFace(m.mesh, s) ? 5.0 * std::sin(0.9 * s) : 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      m.Cgamma[c] = m.Cgammaz[c] = 0.0;
      m.Cxvel[c] = std::cos(0.37 * c) + 0.1 * c;
      m.Cyvel[c] = std::sin(0.21 * c);
      m.Czvel[c] = 0.01 * c;
      m.Ckinen[c] = 1e-3 * (1.0 + std::sin(c));
      m.Cepsilon[c] = 1e-4 * (1.0 + std::cos(c));
    }
    m.ctl.MinGamma = 0.0;
    selectEquation(m, 1);
  }
  void clearSources() {
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Csource[c] = 0.0;
  }
  std::vector<double> sources() const { return {m.Csource.data() + 1, m.Csource.data() + m.grid.NoCells + 1}; }
};

// The residual of cell c: sum a_nb phi_nb + Csource - (sum a_nb) phi[c]
// over the first and, when `second`, the second neighbours.
double residual(Model& m, const double* phi, int c, bool second) {
  double r = m.Csource[c];
  for (int d = 1; d <= 6; ++d) {
    const int n = m.mesh.nbr[d][c];
    if (n <= 0) continue;
    r += sideCoefficients(m, d)[c] * (phi[n] - phi[c]);
    const int nn = m.mesh.nbr[d][n];
    if (second && nn > 0) r += secondSideCoefficients(m, d)[c] * (phi[nn] - phi[c]);
  }
  return r;
}

TEST(TvdDeferredCorrection, WithPsiOneItIsTheSecondOrderScheme) {
  // Upwind coefficients plus the correction of psi = 1 carry the face
  // value 1.5 phi[U] - 0.5 phi[UU], exactly what the second-order
  // coefficients carry implicitly on a uniform grid: every cell has the
  // same residual both ways, for any field.
  CorrectionBox b;
  Model& m = b.m;
  const double* phi = m.Cxvel.data();
  m.ctl.SecondNeighbourStencil[1] = 1;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  b.clearSources();
  std::vector<double> implicit(m.grid.NoCells + 1);
  for (int c = 1; c <= m.grid.NoCells; ++c) implicit[c] = residual(m, phi, c, true);

  m.ctl.SecondNeighbourStencil[1] = 17;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);  // first-order upwind: no diffusion, no power law
  b.clearSources();
  TvdDeferredCorrection(m, 1, m.grid.NoSurfaces);
  double largest = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    EXPECT_NEAR(residual(m, phi, c, false), implicit[c], 1e-9) << c;
    largest = std::max(largest, std::fabs(m.Csource[c]));
  }
  EXPECT_GT(largest, 0.5);  // the correction is no small term here
}

TEST(TvdDeferredCorrection, SchemesAndEquationsWithoutCorrection) {
  CorrectionBox b;
  Model& m = b.m;
  struct Case {
    const char* name;
    int equation, scheme;
    bool corrected;
  } cases[] = {
      {"U, van Leer", 1, 14, true},     {"V, superbee", 2, 15, true},  {"W, QUICK", 3, 10, true},
      {"k, minmod", 5, 16, true},       {"epsilon, MC", 6, 19, true},  {"U, first-order upwind", 1, 18, false},
      {"U, beyond the table", 1, 25, false}, {"pressure correction", 4, 14, false},
      {"sediment", 7, 14, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m.eq.Equation = k.equation;
    m.ctl.SecondNeighbourStencil[k.equation] = k.scheme;
    for (int c = 1; c <= m.grid.NoCells; ++c) m.Csource[c] = 0.25 * c;
    TvdDeferredCorrection(m, 1, m.grid.NoSurfaces);
    int changed = 0;
    double total = 0.0;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      changed += m.Csource[c] != 0.25 * c;
      total += m.Csource[c] - 0.25 * c;
    }
    EXPECT_EQ(changed > 0, k.corrected);
    // What one cell gains its neighbour loses: the correction is a flux.
    EXPECT_NEAR(total, 0.0, 1e-9);
  }
}

TEST(TvdDeferredCorrection, PiecesGiveTheSerialSources) {
  CorrectionBox b;
  Model& m = b.m;
  m.ctl.SecondNeighbourStencil[1] = 14;
  b.clearSources();
  TvdDeferredCorrection(m, 1, m.grid.NoSurfaces);
  const std::vector<double> serial = b.sources();
  for (int threads : {0, 1, 4}) {
    SCOPED_TRACE(threads);
    m.ctl.NoThreads = threads;
    applyTeamSize(m);
    b.clearSources();
    forEachPiece(Pieces::even(1, m.grid.NoSurfaces, threads),
                 [&](int, CellRange r) { TvdDeferredCorrection(m, r.first, r.last); });
    const std::vector<double> inPieces = b.sources();
    for (size_t k = 0; k < serial.size(); ++k)
      ASSERT_NEAR(inPieces[k], serial[k], 1e-13 * (1.0 + std::fabs(serial[k]))) << k + 1;
  }
  m.ctl.NoThreads = 0;
  applyTeamSize(m);
}

}  // namespace
}  // namespace nivra
