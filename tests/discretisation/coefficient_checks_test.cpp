// Coefficient checks and diagnostic dumps: the unset marker, the report of
// negative neighbour coefficients (which never stops the run), the
// centre-coefficient dump that ends the computation and the watched-cell
// dump, their texts compared line by line with what the grid holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "discretisation/discretisation.h"
#include "model/fatal.h"
#include "model/region_failure.h"
#include "solvers/solvers.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::dumpShape;

// The arguments fill the format in the fixed order int, double, int, so a format passed here must
// hold %d, %lf, %d in that order. Text beyond 199 characters would be cut off by snprintf.
std::string line(const char* format, int c, double v, int iter) {
  char buf[200];
  std::snprintf(buf, sizeof buf, format, c, v, iter);
  return buf;
}

TEST(ResetCoefficients, MarksTheNeighbourCoefficientsOfTheRange) {
  // All four combinations run because the second-neighbour coefficients are marked only when
  // option 2 and stencil switch 1 meet; the direct neighbours are marked in each of them.
  for (int option : {1, 2})
    for (int k6 : {0, 1}) {
      test::BoxChannel box(dumpShape([&](ControlVars& c) {
        c.SecondNeighbourStencil[1] = 1;  // makes the second-neighbour arrays
        c.F223Option = option;
      }));
      Model& m = box.m;
      // The switch is 1 while the box is built, so the second-neighbour arrays exist even for k6 =
      // 0 and can be read below to show they were left alone.
      m.ctl.SecondNeighbourStencil[1] = k6;
      test::fillDistinctValues(m);
      ResetCoefficients(m, 3, 5);
      const bool second = option == 2 && k6 == 1;
      // One cell on either side of the range 3..5 is checked too, so a reset that starts early or
      // runs past its last cell shows up. This relies on the fill values never being -10.
      for (int c = 2; c <= 6; ++c)
        for (int d = 1; d <= 6; ++d) {
          const bool inside = c >= 3 && c <= 5;
          EXPECT_EQ(sideCoefficients(m, d)[c] == -10.0, inside) << c << " " << d;
          EXPECT_EQ(secondSideCoefficients(m, d)[c] == -10.0, inside && second) << c << " " << d;
        }
    }
}

TEST(CheckCoefficients, ReportsEveryNeighbourCoefficientBelowMinusOneHundredthAndGoesOn) {
  test::BoxChannel box(dumpShape([](ControlVars& c) { c.F223Option = 1; }));
  Model& m = box.m;
  test::fillDistinctValues(m);
  m.grid.FirstCell = 2, m.grid.LastCell = 9;
  m.flow.Iter = 7;
  m.Cat[4] = -0.01;        // exactly the limit: not reported
  // Just past the limit, yet %lf rounds it to six decimals: the report reads -0.010000, the same
  // text the unreported -0.01 of Cat[4] would give.
  m.Cas[4] = -0.0100001;
  m.Cab[4] = -10.0;        // left at the marker by an incomplete assembly
  m.Can[9] = -2.5;
  m.Caw[1] = -1.0;         // outside the range
  // The log may already hold text from building the box; its length is taken so that only what the
  // check appends is compared.
  const std::string before = box.log();
  EXPECT_NO_THROW(CheckCoefficients(m));
  // The reports come cell by cell, and within cell 4 Cab precedes Cas although the test set them
  // the other way round. The comparison is exact, so changing the order of the checks breaks it.
  EXPECT_EQ(box.log().substr(before.size()),
            line("Error in setting coefficients: Cab[%d] = %lf for Iter = %d\n", 4, -10.0, 7) +
                line("Error in setting coefficients: Cas[%d] = %lf for Iter = %d\n", 4, -0.0100001, 7) +
                line("Error in setting coefficients: Can[%d] = %lf for Iter = %d\n", 9, -2.5, 7));
  // With F 223 = 2 the coefficients are reset but not checked.
  m.ctl.F223Option = 2;
  // The bad coefficients are still in place, so an unchanged log shows that the check was skipped
  // and not that it found nothing.
  const std::string after = box.log();
  CheckCoefficients(m);
  EXPECT_EQ(box.log(), after);
}

// The centre-coefficient dump of cell 6 (the top cell of the third column,
// a west, an east and a north neighbour), and of cell 5, its bed cell.
TEST(DumpCapError, WritesTheStencilOfTheCellAndEndsTheComputationWithOne) {
  test::BoxChannel box(dumpShape());
  Model& m = box.m;
  ASSERT_EQ(m.grid.NoCells, 12) << box.log();
  test::fillDistinctValues(m);
  m.Cap[6] = 0.0;
  try {
    DumpCapError(m, 6);
    // Reached only if the dump returns normally; without it the test would pass this point with no
    // exception thrown.
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(m.WarningText.get(), "Error, Cap(6) = 0.000000e+00\n");
  EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
  const std::string log = box.log();
  // The text is compared from the first "Error 2" to the end of the log, so nothing may be written
  // after the dump. The six-value rows run t, b, e, n, w, s. The filled coefficients encode side
  // and cell: 6.06 is the top side (6) of cell 6, 4.06 its west side (4).
  EXPECT_EQ(log.substr(log.find("Error 2")),
            "Error 2, Cap(6) = 0.000000e+00\n"
            "Velocities: 6.500000e+00 -6.000000e+00 6.000000e-02\n"
            "Volume = 1.000000e+00, Ckdist = 2.500000e-01\n"
            "Neighbour indexes: 0 5 0 12 4 0\n"
            "Ftype1: 6 6 2 3 2 0\n"
            "Ftype2: 0 5 0 1 4 1\n"
            "Neighbour anb: 6.060000e+00 5.060000e+00 2.060000e+00 3.060000e+00 4.060000e+00 1.060000e+00\n"
            "Cidist, l+nb: 1.000000e+00 0.000000e+00 1.000000e+00 0.000000e+00 1.000000e+00 1.000000e+00 "
            "0.000000e+00\n"
            "Cjdist, l+nb: 5.000000e-01 0.000000e+00 5.000000e-01 0.000000e+00 5.000000e-01 5.000000e-01 "
            "0.000000e+00\n"
            "Side fluxes (tbenws): 1.450000e+01 1.250000e+01 1.350000e+01 1.400000e+01 9.000000e+00 1.300000e+01\n"
            "Side-side fluxes (tbenws): 0.000000e+00 1.200000e+01 0.000000e+00 2.550000e+01 4.000000e+00 "
            "0.000000e+00\n"
            "Side areas (tbenws): 2.000000e+00 2.000000e+00 5.000000e-01 1.000000e+00 5.000000e-01 1.000000e+00\n"
            "Gammas: l+anbb: 6.000000e-01 0.000000e+00 1.000000e+00 0.000000e+00 1.200000e+00 4.000000e-01 "
            "0.000000e+00\n"
            "Bed level: 0.000000e+00\n"
            "b = 5, i = 4, j = 2\n"
            "Water level: 1.000000e+00\n");
  // The faces of cell 6 on the sides t, b, e, n, w, s carry these fluxes.
  const int* surf[6] = {m.Csurft.data(), m.Csurfb.data(), m.Csurfe.data(),
                        m.Csurfn.data(), m.Csurfw.data(), m.Csurfs.data()};
  // Each filled flux is half its surface number, for example 14.5 on surface 29. Reading them
  // through the side arrays ties the printed order to the faces themselves.
  const double fluxes[6] = {14.5, 12.5, 13.5, 14.0, 9.0, 13.0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(m.Fflux[surf[k][6]], fluxes[k]) << k;
}

TEST(DumpCapError, ABedCellShowsItsOwnBedAndLeavesOutAColumnNumberOf0) {
  test::BoxChannel box(dumpShape([](ControlVars& c) { c.SecondNeighbourStencil[1] = 1; }));
  Model& m = box.m;
  test::fillDistinctValues(m);
  m.Cbedcell[5] = 0;
  // The bed level is the cell centre less half the cell height: 0.5 - 0.25 = 0.25. The water level
  // in the dump stays at 1.
  m.Czcenter[5] = 0.5;  // a bed 0.25 m up
  EXPECT_THROW(DumpCapError(m, 5), FatalExit);
  const std::string log = box.log();
  const std::string dump = log.substr(log.find("Error 2"));
  // The second-neighbour row is a tenth of the direct coefficients: 6.05 for the top side of cell
  // 5 becomes 0.605.
  EXPECT_NE(dump.find("Neighbour anbb: 6.050000e-01 5.050000e-01 2.050000e-01 3.050000e-01 4.050000e-01 "
                      "1.050000e-01\n"),
            std::string::npos)
      << dump;
  // The water level must follow the bed level directly, which leaves no room for the column line
  // between them.
  EXPECT_NE(dump.find("Bed level: 2.500000e-01\nWater level: 1.000000e+00\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("b = "), std::string::npos) << dump;
}

TEST(DumpCapError, InsideARegionTheFirstCellEndsTheComputationAfterTheRegion) {
  test::BoxChannel box(dumpShape());
  Model& m = box.m;
  test::fillDistinctValues(m);
  // One value lies below the lower limit of 1e-30 and one above the upper limit of 1e20, so two
  // cells fail in the same region.
  m.Cap[3] = 0.0, m.Cap[10] = 1e21;
  forEachPiece(Pieces::even(1, m.grid.NoCells, 4), [&](int, CellRange r) {
    for (int c = r.first; c <= r.last; ++c)
      if (m.Cap[c] < 1e-30 || m.Cap[c] > 1e20) DumpCapError(m, c);
  });
  EXPECT_EQ(m.flags.ErrorBreak.load(), 0);  // nothing ended inside the region
  try {
    // The exit is raised here, on the caller's side of the region, and carries the same code 1 as
    // a direct dump.
    raiseRegionFailure(m);
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(m.flags.ErrorBreak.load(), 1);
  const std::string log = box.log();
  const size_t first = log.find("Error 2, Cap(");
  ASSERT_NE(first, std::string::npos);
  // First and last occurrence coincide only when a single dump was written, although two cells
  // failed.
  EXPECT_EQ(first, log.rfind("Error 2, Cap(")) << "one dump";
  // "Error 2, Cap(" is 13 characters long, so the cell number starts at first + 13 and ends before
  // the next bracket.
  const std::string cell = log.substr(first + 13, log.find(')', first) - first - 13);
  // Which of the two cells is met first depends on how the pieces run, so either is accepted.
  EXPECT_TRUE(cell == "3" || cell == "10") << cell;
  // A search from the end limited to position 0 tests for a prefix: the warning must name the same
  // cell as the dump.
  EXPECT_EQ(m.WarningText.get().rfind("Error, Cap(" + cell + ")", 0), 0u) << m.WarningText.get();
}

// The watched cell 6 at iteration F 218 value 1 + 1.
TEST(Bugtrap, WritesTheStencilOfTheWatchedCellAtItsIteration) {
  test::BoxChannel box(dumpShape([](ControlVars& c) {
    c.BugtrapIter = 4;
    c.BugtrapCell = 6;
  }));
  Model& m = box.m;
  test::fillDistinctValues(m);
  m.eq.Equation = 2;
  struct Case {
    int iter, inner;
    bool written;
  } cases[] = {{5, 1, true}, {5, 2, true}, {5, 3, false}, {4, 1, false}, {6, 1, false}};
  // The log grows only at iteration 4 + 1 = 5 and only in inner iterations 1 and 2; iterations 4
  // and 6 guard both neighbours of the right one.
  for (const Case& k : cases) {
    m.flow.Iter = k.iter;
    const std::string before = box.log();
    Bugtrap(m, k.inner);
    EXPECT_EQ(box.log().size() > before.size(), k.written) << k.iter << " " << k.inner;
  }
  const std::string log = box.log();
  // The last dump is the one of inner iteration 2. Its rows run w, s, e, n, t, b, unlike those of
  // the centre-coefficient dump. The last row starts with the cell itself: 1/16 = 0.0625 for cell
  // 6, 1/14 = 0.071429 for cell 4, and 0 where there is no neighbour.
  EXPECT_EQ(log.substr(log.rfind("Bugtrap")),
            "Bugtrap, values for Iter = 5, cellno = 6, Equation = 2, InnerIter = 2\n"
            "Cf = 1.500000, Cap = 26.000000, Csource = 3.000000\n"
            "Velocities: 6.500000 -6.000000 0.060000, Diffusion, k, epsilon: 0.600000 6.000000e-03 6.000000e-04, "
            "Volume: 1.000000\n"
            "Neigbours id: wsentb: 4 0 0 12 0 5\n"
            "Neigbours anb: wsentb: 4.060000e+00 1.060000e+00 2.060000e+00 3.060000e+00 6.060000e+00 5.060000e+00\n"
            "Neigbour surfaces id: 18 26 27 28 29 25\n"
            "Neigbour surfaces neighbours id 1: 4 0 6 6 6 5\n"
            "Neigbour surfaces neighbours id 2: 6 6 0 12 0 6\n"
            "Neigbours areas: wsen: 5.000000e-01 1.000000e+00 5.000000e-01 1.000000e+00\n"
            "Neigbours fluxes: wsentb: 9.000000e+00 1.300000e+01 1.350000e+01 1.400000e+01 1.450000e+01 "
            "1.250000e+01\n"
            "invAp: lwsentb: 0.062500 0.071429 0.000000 0.000000 0.045455 0.000000 0.066667\n");
  // The default F 218 (-10) waits for an iteration -9, which never comes; a
  // cell outside the grid shows nothing.
  const std::string after = box.log();
  m.ctl.BugtrapIter = ControlVars{}.BugtrapIter;
  // The watched cell is still 6 here, so only the iteration can keep the dump away.
  for (int iter : {0, 1, 2}) {
    m.flow.Iter = iter;
    Bugtrap(m, 1);
  }
  // The iteration now matches again (4 + 1 = 5), which leaves the cell number, one past the last
  // cell 12, as the sole reason for silence.
  m.ctl.BugtrapIter = 4, m.ctl.BugtrapCell = 13, m.flow.Iter = 5;
  Bugtrap(m, 1);
  EXPECT_EQ(box.log(), after);
}

}  // namespace
}  // namespace nivra
