// Run letter L of the initial run: the explicit depth-averaged solver on a
// strip made from "koosurf" with the depth-averaged block of F 311.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"
#include "support/readme_words.h"

namespace nivra {
namespace {

// The set-up README gives for L, run as it words it.
TEST(ShallowWaterStrip, LetterLCarriesTheInflowDischargeThroughEveryCell) {
  EXPECT_NE(test::readmeWords(NIVRA_SOURCE_DIR)
                .find("a `koosurf` of 21 x 2 grid points 0.5 m apart in x and y, each with its bed at 0 and its water "
                      "at 0.22, with `G 1 25 5 11 1`, `F 311 1`, `F 33 0.1 1`, `K 1 20000` and `F 2 YLX`; every cell "
                      "then carries the inflow's 0.066 m2/s"),
            std::string::npos)
      << "README gives this set-up no more";
  test::ReachRun r;
  // 20 cells of 0.5 m along x, one across, flat bed at 0, water 0.22 m deep.
  r.dir.write("koosurf", test::straightKoosurf({21, 2, 0.5, 0.5, 0.0, 0.22, 0.0, 0.0}));
  test::runCase(r, "T shallow strip\nG 1 25 5 11 1\nF 311 1\nF 33 0.1 1\nK 1 20000\nF 2 YLX\n");
  ASSERT_EQ(r.code, 0);
  const Model& m = *r.m;
  const Block& b = m.grid.blocks[m.grid.NoBlocks];
  ASSERT_EQ(b.skip, 1);
  EXPECT_EQ(b.cellend - b.cellstart + 1, 20);
  const double q = 0.22 * 0.3;  // m2/s
  for (int c = b.cellstart; c <= b.cellend; ++c)
    EXPECT_NEAR(m.C2Dwork1(1, c), q, 0.01 * q) << "cell " << c;
  EXPECT_NE(r.log.find("Iter 19999\n"), std::string::npos);
  // The three-dimensional cells below keep their grid: the depth-averaged
  // block moves points of its own.
  for (int c = 1; c < b.cellstart; ++c)
    for (int K = 1; K <= 8; ++K) {
      const double z = m.Pz[m.mesh.corner[K][c]];
      EXPECT_TRUE(z >= 0.0 && z <= 0.22 + 1e-12) << "cell " << c << " corner " << K << " at " << z;
    }
}

}  // namespace
}  // namespace nivra
