// Second-order upwind coefficients (K 6 = 1) on the generated box channel:
// the weights of a uniform grid along each axis as a table, the linear
// extrapolation of a stretched grid, the parallel passes against the
// serial ones, the orientation faults, the folding of F 362, the faces
// joined across blocks and the fallback without the 13-point arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "discretisation/discretisation.h"
#include "flow_fields.h"
#include "model/openmp_team.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

using Dir = MeshView::Direction;

// A box of uniform cells (1 m x 1 m x `height`) whose arrays include the
// second neighbours of the 13-point stencil.
test::BoxChannelShape secondOrderShape(int columnsX, int columnsY, int cells) {
  return test::boxShape(columnsX, columnsY, cells, 1.0, 1.0, 1.0, [](ControlVars& c) { c.SecondNeighbourStencil[1] = 1; });
}

void uniformViscosity(Model& m, double gamma) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cgamma[c] = m.Cgammaz[c] = gamma;
}

// A box of `shape` assembling the U equation, its fields set by `fill`.
struct UBox {
  test::BoxChannel box;
  Model& m = box.m;
  UBox(const test::BoxChannelShape& shape, const std::function<void(Model&)>& fill) : box(shape) {
    fill(m);
    m.eq.Equation = 1;
  }
};

// Farea x Gamma / (d1 + d2): the diffusion of interior face s.
double diffusion(const Model& m, int s, double gamma) { return m.Farea[s] * gamma / (m.Fdist1[s] + m.Fdist2[s]); }

// A flow of F along one axis: every face across the axis (boundary faces
// too) carries F out of its cell on the `down` side, every other face
// nothing.
void axisFlow(Model& m, int down, double F) {
  const int up = MeshView::opposite(down);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const bool first = m.Fcell1[s] > 0;
    const int t = first ? m.Ftype1[s] : m.Ftype2[s];
    const double out = t == down ? F : t == up ? -F : 0.0;  // out of that cell
    m.Fflux[s] = first ? out : -out;
  }
}

// The cells from cell c across side after side d to the boundary, c first
// (no more than the grid has cells, whatever the links).
std::vector<int> lineFrom(const Model& m, int c, int d) {
  std::vector<int> cells;
  for (int x = c; m.mesh.isCell(x) && static_cast<int>(cells.size()) < m.grid.NoCells; x = m.mesh.nbr[d][x])
    cells.push_back(x);
  return cells;
}
// Steps from cell c to the boundary on side d.
int stepsTo(const Model& m, int c, int d) { return static_cast<int>(lineFrom(m, c, d).size()) - 1; }

// All twelve coefficients of every cell.
std::vector<double> coefficients(Model& m) {
  std::vector<double> v;
  for (int d = 1; d <= 6; ++d)
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      v.push_back(sideCoefficients(m, d)[c]);
      v.push_back(secondSideCoefficients(m, d)[c]);
    }
  return v;
}

void scramble(Model& m) {
  for (int d = 1; d <= 6; ++d)
    for (int c = 1; c <= m.grid.NoCells; ++c) sideCoefficients(m, d)[c] = secondSideCoefficients(m, d)[c] = -7.0;
}

// ---- the weights of a uniform grid ----

// Where a cell lies along the flow.
enum Position { Inflow, Second, Middle, Outflow };
Position positionOf(const Model& m, int c, int up, int down) {
  const int fromInflow = stepsTo(m, c, up);
  if (fromInflow == 0) return Inflow;
  if (stepsTo(m, c, down) == 0) return Outflow;
  return fromInflow == 1 ? Second : Middle;
}

// The coefficients of a cell toward its upstream and downstream neighbour,
// as multiples of the face diffusion D and of the flux F, worked out from
// the face values 1.5 phi[U] - 0.5 phi[UU] (phi[U] where UU is missing):
// the inflow face gives 1.5 F toward U and -0.5 F toward UU; the outflow
// face carries 1.5 phi[P] - 0.5 phi[U], which moves 0.5 F onto U.
struct Weights {
  Position where;
  double upD, upF, upSecondF;  // toward the upstream neighbour
  double downD;                // toward the downstream neighbour (no convection)
};
// The velocity step's form: a boundary outflow face is extrapolated too.
constexpr Weights Uniform[] = {
    {Inflow, 0.0, 0.0, 0.0, 1.0},   // nothing comes in through a boundary face
    {Second, 1.0, 1.5, 0.0, 1.0},   // no cell behind the upstream one: F, plus 0.5 F of the outflow
    {Middle, 1.0, 2.0, -0.5, 1.0},
    {Outflow, 1.0, 2.0, -0.5, 0.0},
};
// The two passes of DiffusionCoefficients leave boundary faces alone: the
// outflow cell passes its own value.
constexpr Weights TwoPass[] = {
    {Inflow, 0.0, 0.0, 0.0, 1.0},
    {Second, 1.0, 1.5, 0.0, 1.0},
    {Middle, 1.0, 2.0, -0.5, 1.0},
    {Outflow, 1.0, 1.5, -0.5, 0.0},
};

void expectWeights(Model& m, const Weights (&table)[4], int down, double F, double gamma) {
  const int up = MeshView::opposite(down);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const Weights& w = table[positionOf(m, c, up, down)];
    for (int d = 1; d <= 6; ++d) {
      const int s = m.mesh.surf[d][c];
      const bool interior = isInteriorFace(m.mesh, s);
      const double D = interior ? diffusion(m, s, gamma) : 0.0;  // no power law, also on bed-side faces
      double a = D, aa = 0.0;
      if (d == up) a = w.upD * D + w.upF * F, aa = w.upSecondF * F;
      if (d == down) a = w.downD * D;
      // The generated cells are equal to about 1e-11: so are the factors.
      ASSERT_NEAR(sideCoefficients(m, d)[c], a, 1e-9) << "cell " << c << " side " << d;
      ASSERT_NEAR(secondSideCoefficients(m, d)[c], aa, 1e-9) << "cell " << c << " side " << d;
    }
  }
}

struct Axis {
  const char* name;
  int down;  // the side the water leaves a cell by
};
constexpr Axis Axes[] = {{"+x", Dir::East}, {"-x", Dir::West}, {"+y", Dir::North},
                         {"-y", Dir::South}, {"up", Dir::Top},  {"down", Dir::Bottom}};

TEST(SecondOrderUpwind, UniformGridWeightsAlongEveryAxis) {
  // 6 x 4 columns of 3 cells: every axis has an inflow, an outflow and (but
  // the vertical) middle cells. The flux makes a cell Peclet number of about
  // 1 on the bed-side faces, where the power law would cut the diffusion.
  constexpr double Gamma = 0.6, F = 2.0;
  UBox f(secondOrderShape(6, 4, 3), [](Model& m) { uniformViscosity(m, Gamma); });
  Model& m = f.m;
  for (const Axis& axis : Axes) {
    SCOPED_TRACE(axis.name);
    axisFlow(m, axis.down, F);
    scramble(m);
    souFaceCoefficients(m, 1, m.grid.NoSurfaces);
    expectWeights(m, Uniform, axis.down, F, Gamma);
    scramble(m);
    DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
    expectWeights(m, TwoPass, axis.down, F, Gamma);
  }
}

// ---- the linear extrapolation of a stretched grid ----

// Net outflow of phi from cell c by its coefficients: sum a_nb (phi[c] -
// phi[nb]) over the first and second neighbours.
double netOutflow(Model& m, const double* phi, int c) {
  double net = 0.0;
  for (int d = 1; d <= 6; ++d) {
    const int n = m.mesh.nbr[d][c];
    if (n <= 0) continue;
    net += sideCoefficients(m, d)[c] * (phi[c] - phi[n]);
    const int nn = m.mesh.nbr[d][n];
    if (nn > 0) net += secondSideCoefficients(m, d)[c] * (phi[c] - phi[nn]);
  }
  return net;
}

TEST(SecondOrderUpwind, StretchedGridCarriesALinearFieldExactly) {
  // A row of cells (the generator makes at least two columns across x)
  // whose sizes grow by 1.3 from cell to cell, pure
  // convection. Extrapolating linearly from the two upstream cells to the
  // face is exact for a linear field, so every cell with two cells
  // upstream and one downstream passes on F times the field's rise across
  // it, whatever its size.
  struct Case {
    const char* name;
    int columnsX, columnsY, cells;
    Array<double> UnstructuredArrays::*size;
    int down;
    double F;
  } cases[] = {
      {"along x", 8, 1, 1, &UnstructuredArrays::Cidist, Dir::East, 3.0},
      {"against x", 8, 1, 1, &UnstructuredArrays::Cidist, Dir::West, 3.0},
      {"along y", 2, 8, 1, &UnstructuredArrays::Cjdist, Dir::North, 3.0},
      {"against y", 2, 8, 1, &UnstructuredArrays::Cjdist, Dir::South, 3.0},
      {"up", 1, 1, 8, &UnstructuredArrays::Ckdist, Dir::Top, 3.0},
      {"down", 1, 1, 8, &UnstructuredArrays::Ckdist, Dir::Bottom, 3.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::BoxChannel box(secondOrderShape(k.columnsX, k.columnsY, k.cells));
    Model& m = box.m;
    uniformViscosity(m, 0.0);
    m.ctl.MinGamma = 0.0;
    m.eq.Equation = 1;
    axisFlow(m, k.down, k.F);
    // Half sizes 0.5 q^n from the inflow end; centres and the field
    // phi = 2 + 0.7 x along the flow follow from them.
    const int inflowEnd = lineFrom(m, 1, MeshView::opposite(k.down)).back();
    const std::vector<int> row = lineFrom(m, inflowEnd, k.down);
    Array<double>& half = m.*k.size;
    double x = 0.0, q = 1.0;
    for (int c : row) {
      half[c] = 0.5 * q;
      m.Cxvel[c] = 2.0 + 0.7 * (x + half[c]);
      x += 2.0 * half[c];
      q *= 1.3;
    }
    ASSERT_EQ(row.size(), 8u);
    DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
    for (size_t n = 2; n + 1 < row.size(); ++n) {
      const int p = row[n];
      EXPECT_NEAR(netOutflow(m, m.Cxvel.data(), p), k.F * 0.7 * 2.0 * half[p], 1e-12) << "cell " << n;
    }
  }
}

// ---- parallel passes ----

// Fluxes and viscosities that vary from face to face and cell to cell.
void unevenFlow(Model& m) {
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) m.Fflux[s] = 3.0 * std::sin(1.7 * s);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    m.Cgamma[c] = 0.3 + 0.01 * (c % 17);
    m.Cgammaz[c] = 0.1 + 0.02 * (c % 5);
  }
}

TEST(SecondOrderUpwind, PiecesGiveTheSerialCoefficients) {
  // Pass B adds to coefficients of cells that neighbouring pieces also add
  // to; with atomic additions nothing is lost, and only the order of the
  // additions may change the last digits.
  UBox f(secondOrderShape(12, 6, 4), unevenFlow);
  Model& m = f.m;
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  const std::vector<double> twoPass = coefficients(m);
  souFaceCoefficients(m, 1, m.grid.NoSurfaces);
  const std::vector<double> uniform = coefficients(m);
  for (int threads : {0, 1, 4}) {
    SCOPED_TRACE(threads);
    m.ctl.NoThreads = threads;
    applyTeamSize(m);
    scramble(m);
    DiffusionCoefficientsInPieces(m, 1, m.grid.NoSurfaces);
    const std::vector<double> inPieces = coefficients(m);
    for (size_t k = 0; k < twoPass.size(); ++k)
      ASSERT_NEAR(inPieces[k], twoPass[k], 1e-13 * (1.0 + std::fabs(twoPass[k]))) << k;
    scramble(m);
    souFaceCoefficientsInPieces(m, 1, m.grid.NoSurfaces);
    EXPECT_EQ(coefficients(m), uniform);  // no shared additions: the same bits
  }
  m.ctl.NoThreads = 0;
  applyTeamSize(m);
}

// ---- orientation faults ----

// The first interior surface after `after` with Ftype1 `code` whose first
// cell has a neighbour on the far side.
int interiorSurface(const Model& m, int code, int after = 0) {
  for (int s = after + 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s];
    if (isInteriorFace(m.mesh, s) && m.Ftype1[s] == code && m.mesh.nbr[MeshView::opposite(code)][c1] > 0) return s;
  }
  return 0;
}

TEST(SecondOrderUpwind, SurfaceOutOfOrientationEndsTheComputation) {
  struct Case {
    const char* name;
    int code;      // Ftype1 of the surface made faulty
    bool second;   // the fault on the second side (Ftype2)
    int fault;     // value written
    int exit;
    const char* text;
  } cases[] = {
      {"first cell sees a west face", Dir::East, false, Dir::West, -77, "type 4"},
      {"first cell sees a bottom face", Dir::Top, false, Dir::Bottom, -77, "type 5"},
      {"second cell sees an east face", Dir::East, true, Dir::East, -78, "type 2"},
      {"second cell sees a top face", Dir::Top, true, Dir::Top, -78, "type 6"},
  };
  for (const Case& k : cases) {
    for (int threads : {0, 4}) {
      SCOPED_TRACE(std::string(k.name) + ", F 206 " + std::to_string(threads));
      UBox f(secondOrderShape(6, 4, 3), unevenFlow);
      Model& m = f.m;
      m.ctl.NoThreads = threads;
      applyTeamSize(m);
      // Two faulty surfaces, far apart: the lower one is reported.
      const int s = interiorSurface(m, k.code, 0), later = interiorSurface(m, k.code, m.grid.NoSurfaces / 2);
      ASSERT_TRUE(s > 0 && later > s);
      for (int x : {s, later}) (k.second ? m.Ftype2 : m.Ftype1)[x] = k.fault;
      const int code = test::exitCodeOf([&] {
        if (threads > 0)
          souFaceCoefficientsInPieces(m, 1, m.grid.NoSurfaces);
        else
          souFaceCoefficients(m, 1, m.grid.NoSurfaces);
      });
      EXPECT_EQ(code, k.exit);
      const int cell = k.second ? m.Fcell2[s] : m.Fcell1[s];
      const std::string expected = "Error in second-order upwind coefficients, surface " + std::to_string(s) +
                                   ", cell " + std::to_string(cell) + ", " + k.text + "\n";
      EXPECT_NE(f.box.log().find(expected), std::string::npos) << f.box.log();
      EXPECT_EQ(f.box.log().find("surface " + std::to_string(later)), std::string::npos);
    }
  }
}

// ---- F 362: second neighbours folded into the first ----

TEST(SecondOrderUpwind, FoldingMovesTheSecondNeighboursOfOneDirection) {
  UBox f(secondOrderShape(6, 4, 3), unevenFlow);
  Model& m = f.m;
  souFaceCoefficients(m, 1, m.grid.NoSurfaces);
  const std::vector<double> plain = coefficients(m);
  struct Case {
    int option;
    int folded[2];  // the sides whose second neighbours move (0: none)
  } cases[] = {{0, {0, 0}}, {1, {Dir::East, Dir::West}}, {2, {0, 0}}, {3, {Dir::Top, Dir::Bottom}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.option);
    m.ctl.F362Option = k.option;
    souFaceCoefficients(m, 1, m.grid.NoSurfaces);
    const int n = m.grid.NoCells;
    int moved = 0;
    for (int d = 1; d <= 6; ++d) {
      const bool folded = d == k.folded[0] || d == k.folded[1];
      for (int c = 1; c <= n; ++c) {
        // Index of (d, c) in coefficients(): first and second neighbour side by side.
        const size_t at = 2 * (static_cast<size_t>(d - 1) * n + (c - 1));
        const double a = plain[at], aa = plain[at + 1];
        ASSERT_NEAR(sideCoefficients(m, d)[c], folded ? a + aa : a, 1e-12) << d << " " << c;
        ASSERT_EQ(secondSideCoefficients(m, d)[c], folded ? 0.0 : aa) << d << " " << c;
        moved += folded && aa != 0.0;
      }
    }
    EXPECT_EQ(moved > 0, k.folded[0] != 0);
  }
}

// ---- faces joined across blocks, missing 13-point arrays ----

TEST(SecondOrderUpwind, FaceJoinedAcrossBlocksGetsDiffusionOnly) {
  // One face carries water; every other face is still.
  constexpr double Gamma = 0.5, F = 4.0;
  UBox f(secondOrderShape(6, 4, 3), [](Model& m) { uniformViscosity(m, Gamma); });
  Model& m = f.m;
  const int s = interiorSurface(m, Dir::East);  // with a cell behind the upstream one
  ASSERT_GT(s, 0);
  const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
  const double D = diffusion(m, s, Gamma);
  for (int group : {0, 1}) {
    SCOPED_TRACE(group);
    for (int x = 1; x <= m.grid.NoSurfaces; ++x) m.Fflux[x] = 0.0, m.Fgroup[x] = 0;
    m.Fflux[s] = F;
    m.Fgroup[s] = group;
    DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
    EXPECT_NEAR(m.Caw[c2], group ? D : D + 1.5 * F, 1e-12);
    EXPECT_NEAR(m.Caww[c2], group ? 0.0 : -0.5 * F, 1e-12);
    EXPECT_NEAR(m.Caw[c1], group ? diffusion(m, m.Csurfw[c1], Gamma) : diffusion(m, m.Csurfw[c1], Gamma) + 0.5 * F,
                1e-12);
    EXPECT_NEAR(m.Cae[c1], D, 1e-12);
  }
}

TEST(SecondOrderUpwind, WithoutTheThirteenPointArraysThePowerLawHolds) {
  UBox f(test::boxShape(6, 4, 3, 1.0, 1.0, 1.0), unevenFlow);
  Model& m = f.m;
  ASSERT_TRUE(m.Caee.null());
  DiffusionCoefficients(m, 1, m.grid.NoSurfaces);
  std::vector<double> powerLaw;
  for (int d = 1; d <= 6; ++d)
    for (int c = 1; c <= m.grid.NoCells; ++c) powerLaw.push_back(sideCoefficients(m, d)[c]);
  m.ctl.SecondNeighbourStencil[1] = 1;
  for (auto run : {DiffusionCoefficients, souFaceCoefficients}) {
    for (int d = 1; d <= 6; ++d)
      for (int c = 1; c <= m.grid.NoCells; ++c) sideCoefficients(m, d)[c] = -7.0;
    run(m, 1, m.grid.NoSurfaces);
    size_t k = 0;
    for (int d = 1; d <= 6; ++d)
      for (int c = 1; c <= m.grid.NoCells; ++c) ASSERT_EQ(sideCoefficients(m, d)[c], powerLaw[k++]) << d << " " << c;
  }
}

}  // namespace
}  // namespace nivra
