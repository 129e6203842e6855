// The pressure-correction step as SIMPLE means it: the coefficients of the
// assembled equation are exactly the ones the flux correction uses, so a
// correction that solves the equation leaves every cell without defect.
#include <gtest/gtest.h>

#include "discretisation/discretisation.h"
#include "pressure_test_support.h"

namespace nivra {
namespace {

struct Channel {
  const char* name;
  double bedSlope;
  int columnsX, columnsY, cellsPerColumn;
};

TEST(PressureCorrection, SolvedCorrectionRemovesEveryDefect) {
  for (const Channel& ch : {Channel{"flat bed", 0.0, 6, 4, 3}, Channel{"sloping bed", 0.05, 7, 3, 4}}) {
    SCOPED_TRACE(ch.name);
    test::BoxChannelShape shape;
    shape.bedSlope = ch.bedSlope;
    shape.columnsX = ch.columnsX, shape.columnsY = ch.columnsY, shape.cellsPerColumn = ch.cellsPerColumn;
    test::BoxChannel box(shape);
    Model& m = box.m;
    test::wholeRange(m);
    test::randomInverseAp(m, 7, 1e-3, 5e-3);
    test::randomInteriorFluxes(m, 11, 40.0);
    // 300 l/s enter through the west end and leave through the east end.
    test::setGroup(m, 1, true, test::boundaryFaces(m, MeshView::West), 300.0);
    test::setGroup(m, 2, false, test::boundaryFaces(m, MeshView::East), 300.0);

    pressure_coeff(m);
    pressure_fluxes(m);
    test::neighbourSum(m);
    // The equation is symmetric: a face gives both its cells one coefficient.
    for (int c = 1; c <= m.grid.NoCells; ++c)
      for (int d = 1; d <= 6; ++d)
        if (const int n = m.mesh.nbr[d][c]; n > 0) {
          ASSERT_EQ(sideCoefficients(m, d)[c], sideCoefficients(m, MeshView::opposite(d))[n]) << c << " " << d;
        }
    const double before = test::largestDefect(m);
    EXPECT_GT(before, 1.0);

    test::solveDensely(m, {1});
    correctVelocities(m, 1, 1, m.grid.NoSurfaces, 1, m.grid.NoCells);
    pressure_fluxes(m);
    const double tolerance = 1e-9 * test::largestFlux(m);
    for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_LT(std::fabs(m.Csource[c]), tolerance) << c;
  }
}

// The same step with the correction applied in parallel pieces gives the
// same fluxes, velocities and pressures as one call.
TEST(PressureCorrection, CorrectionInPiecesMatchesOneCall) {
  for (int variant : {0, 3, 6}) {
    SCOPED_TRACE(variant);
    auto run = [&](bool pieces) {
      test::BoxChannelShape shape;
      shape.bedSlope = 0.05;
      auto box = std::make_unique<test::BoxChannel>(shape);
      Model& m = box->m;
      test::wholeRange(m);
      m.ctl.F157Option = variant;
      test::randomInverseAp(m, 3, 1e-3, 5e-3);
      test::randomInteriorFluxes(m, 5, 20.0);
      std::mt19937 gen(9);
      std::uniform_real_distribution<double> r(-100.0, 100.0);
      for (int c = 1; c <= m.grid.NoCells; ++c) m.Cf[c] = r(gen), m.Pres[c] = 5000.0 + r(gen);
      if (!pieces) {
        correctVelocities(m, 1, 1, m.grid.NoSurfaces, 1, m.grid.NoCells);
      } else {
        correctionBeforePieces(m);
        // Surface piece k goes with cell piece k, as the drivers pair them.
        const int P = 3, nc = m.grid.NoCells / P, ns = m.grid.NoSurfaces / P;
#pragma omp parallel for schedule(static) num_threads(P)
        for (int k = 1; k <= P; ++k)
          correctionPiece(m, 1 + (k - 1) * ns, k == P ? m.grid.NoSurfaces : k * ns, 1 + (k - 1) * nc,
                          k == P ? m.grid.NoCells : k * nc);
        correctionAfterPieces(m, 1, 1, m.grid.NoCells);
      }
      return box;
    };
    const auto one = run(false), split = run(true);
    const Model &a = one->m, &b = split->m;
    for (int s = 1; s <= a.grid.NoSurfaces; ++s) ASSERT_EQ(a.Fflux[s], b.Fflux[s]) << s;
    for (int c = 1; c <= a.grid.NoCells; ++c) {
      ASSERT_EQ(a.Cxvel[c], b.Cxvel[c]) << c;
      ASSERT_EQ(a.Cyvel[c], b.Cyvel[c]) << c;
      ASSERT_EQ(a.Czvel[c], b.Czvel[c]) << c;
      ASSERT_EQ(a.Pres[c], b.Pres[c]) << c;
    }
  }
}

}  // namespace
}  // namespace nivra
