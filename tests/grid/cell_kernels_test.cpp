// The cell, surface and point building kernels: a small box of cells built
// the way the grid generator builds it, the point order of both kernels,
// flat edges, grid algorithm 2, the block-interface linking and the room
// check that keeps a full grid inside its arrays.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "grid/grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/sized_model.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// A model with small capacities in its own case folder, arrays allocated.
struct SmallModel : test::SizedModel {
  explicit SmallModel(int cells = 40, int surfaces = 120, int points = 100, int extra = 10)
      : SizedModel({.maxI = 5, .maxJ = 5, .maxK = 6, .cells = cells, .surfaces = surfaces, .points = points},
                   test::Arrays::All, [&](Model& m) {
                     m.ctl.MaxExtraSurfaces = extra;
                     m.ctl.MaxNestedElements = 0;
                     m.log.create();
                   }) {}
};

// Grid node (i, j, k) of the test geometry: 10 m in x, 5 m in y, 1 m in z,
// so a mix-up of two directions shows.
struct Node {
  double x, y, z;
};
Node node(int i, int j, int k) { return {10.0 * i, 5.0 * j, 1.0 * k}; }

// Offsets of corners 1..8 from the cell's lowest node: 1 sw, 2 se, 3 ne, 4 nw
// at the bottom, 5..8 above them.
constexpr int CornerDi[9] = {0, 0, 1, 1, 0, 0, 1, 1, 0};
constexpr int CornerDj[9] = {0, 0, 0, 1, 1, 0, 0, 1, 1};
constexpr int CornerDk[9] = {0, 0, 0, 0, 0, 1, 1, 1, 1};

using Kernel = CellBuild (*)(Model&, int, int, int, int);
CellBuild viaAddCell(Model& m, int cell, int, int, int) { return addCell(m, cell); }
CellBuild viaNeighbours(Model& m, int cell, int i, int j, int k) { return addCellFromNeighbours(m, cell, i, j, k); }

struct NamedKernel {
  const char* name;
  Kernel kernel;
};
const NamedKernel BothKernels[] = {{"addCell", viaAddCell}, {"addCellFromNeighbours", viaNeighbours}};

// The arrays by direction code and corner number, through the model's mesh view.
int* surfaceOf(Model& m, int side) { return m.mesh.surf[side]; }
int* neighbourOf(Model& m, int side) { return m.mesh.nbr[side]; }
int cornerOf(Model& m, int q, int c) { return m.mesh.corner[q][c]; }
int fpointOf(Model& m, int q, int s) { return m.mesh.fpoint[q][s]; }

// Fills the corner coordinates of the cell whose lowest node is (i-1, j-1, k-1).
void setCorners(Model& m, int i, int j, int k) {
  for (int q = 1; q <= 8; ++q) {
    const Node n = node(i - 1 + CornerDi[q], j - 1 + CornerDj[q], k - 1 + CornerDk[q]);
    m.grid.BuildCornerX[q] = n.x;
    m.grid.BuildCornerY[q] = n.y;
    m.grid.BuildCornerZ[q] = n.z;
  }
}

void clearRecord(Model& m) {
  m.grid.BuildSurface.fill(0);
  m.grid.BuildNeighbour.fill(0);
}

// A box of nI x nJ x nK cells, numbered and built as the generator does:
// j outer, i inner, each column from the bottom up; every cell reuses the
// east face of its west neighbour, the north face of its south neighbour
// and the top face of the cell below.
struct Box {
  int nI, nJ, nK;
  int cell(int i, int j, int k) const { return ((j - 1) * nI + (i - 1)) * nK + k; }
};

void buildBox(Model& m, const Box& b, Kernel kernel) {
  for (int j = 1; j <= b.nJ; ++j)
    for (int i = 1; i <= b.nI; ++i)
      for (int k = 1; k <= b.nK; ++k) m.CellIJK(i, j, k) = b.cell(i, j, k);
  m.grid.NoCells = b.nI * b.nJ * b.nK;
  for (int j = 1; j <= b.nJ; ++j)
    for (int i = 1; i <= b.nI; ++i)
      for (int k = 1; k <= b.nK; ++k) {
        clearRecord(m);
        setCorners(m, i, j, k);
        auto& n = m.grid.BuildNeighbour;
        n[1] = j > 1 ? b.cell(i, j - 1, k) : 0;
        n[2] = i < b.nI ? b.cell(i + 1, j, k) : 0;
        n[3] = j < b.nJ ? b.cell(i, j + 1, k) : 0;
        n[4] = i > 1 ? b.cell(i - 1, j, k) : 0;
        n[5] = k > 1 ? b.cell(i, j, k - 1) : 0;
        n[6] = k < b.nK ? b.cell(i, j, k + 1) : 0;
        auto& s = m.grid.BuildSurface;
        if (n[4]) s[4] = m.Csurfe[n[4]];
        if (n[1]) s[1] = m.Csurfn[n[1]];
        if (n[5]) s[5] = m.Csurft[n[5]];
        ASSERT_EQ(kernel(m, b.cell(i, j, k), i, j, k), CellBuild::Added);
      }
}

void expectPointAt(Model& m, int p, int i, int j, int k, const std::string& where) {
  const Node n = node(i, j, k);
  EXPECT_EQ(m.Px[p], n.x) << where << " point " << p;
  EXPECT_EQ(m.Py[p], n.y) << where << " point " << p;
  EXPECT_EQ(m.Pz[p], n.z) << where << " point " << p;
}

// Nodes of each side's surface in Fpoint1..Fpoint4 order, as offsets from the
// cell's lowest node (the face table drawn on the box).
constexpr int FaceNode[7][4][3] = {
    {},
    {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}},  // south
    {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // east
    {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // north
    {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}},  // west
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},  // bottom
    {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},  // top
};

// Every corner, neighbour and face of the box where the geometry puts it.
void expectBoxLinks(Model& m, const Box& b) {
  std::set<int> surfaces;
  for (int j = 1; j <= b.nJ; ++j)
    for (int i = 1; i <= b.nI; ++i)
      for (int k = 1; k <= b.nK; ++k) {
        const int c = b.cell(i, j, k);
        const std::string where = "cell " + std::to_string(c);
        for (int q = 1; q <= 8; ++q)
          expectPointAt(m, cornerOf(m, q, c), i - 1 + CornerDi[q], j - 1 + CornerDj[q], k - 1 + CornerDk[q],
                        where + " corner " + std::to_string(q));
        const int nb[7] = {0,
                           j > 1 ? b.cell(i, j - 1, k) : 0,
                           i < b.nI ? b.cell(i + 1, j, k) : 0,
                           j < b.nJ ? b.cell(i, j + 1, k) : 0,
                           i > 1 ? b.cell(i - 1, j, k) : 0,
                           k > 1 ? b.cell(i, j, k - 1) : 0,
                           k < b.nK ? b.cell(i, j, k + 1) : 0};
        for (int d = 1; d <= 6; ++d) {
          EXPECT_EQ(neighbourOf(m, d)[c], nb[d]) << where << " side " << d;
          const int s = surfaceOf(m, d)[c];
          surfaces.insert(s);
          // the cell sits on the north, east or upper side of a south, west or bottom face
          const bool cellFirst = d == 2 || d == 3 || d == 6;
          EXPECT_EQ(m.Fcell1[s], cellFirst ? c : nb[d]) << where << " side " << d;
          EXPECT_EQ(m.Fcell2[s], cellFirst ? nb[d] : c) << where << " side " << d;
          for (int q = 1; q <= 4; ++q) {
            const int* o = FaceNode[d][q - 1];
            expectPointAt(m, fpointOf(m, q, s), i - 1 + o[0], j - 1 + o[1], k - 1 + o[2],
                          where + " side " + std::to_string(d) + " Fpoint" + std::to_string(q));
          }
        }
      }
  const int faces = (b.nI + 1) * b.nJ * b.nK + b.nI * (b.nJ + 1) * b.nK + b.nI * b.nJ * (b.nK + 1);
  EXPECT_EQ(static_cast<int>(surfaces.size()), faces);
  EXPECT_EQ(*surfaces.begin(), 1);
  EXPECT_EQ(*surfaces.rbegin(), faces);
}

// Nodes in the order the points of the 2 x 2 x 2 box are created.
using NodeList = std::vector<std::array<int, 3>>;
const NodeList AddCellOrder = {
    {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}, {0, 1, 0}, {0, 1, 1},  // cell 1
    {0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2},                                              // cell 2
    {2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1},                                              // cell 3
    {2, 0, 2}, {2, 1, 2},                                                                    // cell 4
    {1, 2, 0}, {1, 2, 1}, {0, 2, 0}, {0, 2, 1},                                              // cell 5
    {1, 2, 2}, {0, 2, 2},                                                                    // cell 6
    {2, 2, 0}, {2, 2, 1},                                                                    // cell 7
    {2, 2, 2},                                                                               // cell 8
};
// addCellFromNeighbours creates missing corners in Fpoint order of each face.
const NodeList FpointOrder = {
    {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 0}, {0, 1, 1},  // cell 1
    {0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2},                                              // cell 2
    {2, 0, 1}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1},                                              // cell 3
    {2, 0, 2}, {2, 1, 2},                                                                    // cell 4
    {1, 2, 0}, {1, 2, 1}, {0, 2, 0}, {0, 2, 1},                                              // cell 5
    {1, 2, 2}, {0, 2, 2},                                                                    // cell 6
    {2, 2, 0}, {2, 2, 1},                                                                    // cell 7
    {2, 2, 2},                                                                               // cell 8
};

struct BoxCase {
  const char* name;
  Kernel kernel;
  const NodeList* order;
};

TEST(CellKernels, BoxOfEightCellsHasTheFaceTableLinksAndPointOrder) {
  const BoxCase cases[] = {{"addCell", viaAddCell, &AddCellOrder},
                           {"addCellFromNeighbours", viaNeighbours, &FpointOrder}};
  for (const BoxCase& bc : cases) {
    SCOPED_TRACE(bc.name);
    SmallModel s;
    Model& m = s.m;
    const Box box{2, 2, 2};
    buildBox(m, box, bc.kernel);
    EXPECT_EQ(m.grid.NoCells, 8);
    EXPECT_EQ(m.grid.NoSurfaces, 36);
    EXPECT_EQ(m.grid.NoPoints, 27);
    for (int p = 1; p <= 27; ++p) {
      const auto& n = (*bc.order)[p - 1];
      expectPointAt(m, p, n[0], n[1], n[2], "creation order");
    }
    expectBoxLinks(m, box);
    // Surfaces are numbered as the sides are visited: south, east, north,
    // west, bottom, top; cell 2 reuses the top of cell 1 as its bottom.
    const int cell1[7] = {0, 1, 2, 3, 4, 5, 6}, cell2[7] = {0, 7, 8, 9, 10, 6, 11};
    for (int d = 1; d <= 6; ++d) {
      EXPECT_EQ(surfaceOf(m, d)[1], cell1[d]) << "side " << d;
      EXPECT_EQ(surfaceOf(m, d)[2], cell2[d]) << "side " << d;
    }
  }
}

TEST(CellKernels, ReusedSurfaceTakesTheCellByItsSide) {
  // A reused lateral face fills Fcell1 when it is free, else overwrites
  // Fcell2; addCellFromNeighbours always puts the cell above a reused bottom
  // face into Fcell2.
  struct Case {
    const char* name;
    Kernel kernel;
    int side, fcell1, fcell2;        // the reused surface before
    int wantFcell1, wantFcell2;      // and after the cell 3 is added
  };
  const Case cases[] = {
      {"lateral, Fcell1 taken: Fcell2 overwritten", viaAddCell, 4, 5, 9, 5, 3},
      {"lateral, Fcell1 free", viaAddCell, 4, 0, 9, 3, 9},
      {"lateral, Fcell1 taken (neighbours)", viaNeighbours, 4, 5, 9, 5, 3},
      {"bottom with Fcell1 free: addCell fills Fcell1", viaAddCell, 5, 0, 0, 3, 0},
      {"bottom with Fcell1 free: always Fcell2", viaNeighbours, 5, 0, 0, 0, 3},
      {"top with Fcell1 taken: always Fcell1", viaNeighbours, 6, 7, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallModel s;
    Model& m = s.m;
    m.grid.NoSurfaces = 1;  // surface 1 exists already
    m.Fcell1[1] = c.fcell1;
    m.Fcell2[1] = c.fcell2;
    m.CellIJK(2, 2, 1) = 1;  // a cell below, so no bottom face is made first
    clearRecord(m);
    setCorners(m, 2, 2, 2);
    m.grid.BuildSurface[c.side] = 1;
    ASSERT_EQ(c.kernel(m, 3, 2, 2, 2), CellBuild::Added);
    EXPECT_EQ(surfaceOf(m, c.side)[3], 1);
    EXPECT_EQ(m.Fcell1[1], c.wantFcell1);
    EXPECT_EQ(m.Fcell2[1], c.wantFcell2);
    EXPECT_EQ(m.grid.NoSurfaces, 6);
  }
}

TEST(CellKernels, FlatEdgesShareAPointOnlyWhenTheLowerCornerIsKnown) {
  // The flat cell has a south-west edge of no height. With F 299 the upper
  // corner takes the lower corner's point when the lower one is known (here
  // from a reused bottom face). When it is not, addCell gives the upper
  // corner a point of its own even when a reused top face had supplied one;
  // addCellFromNeighbours keeps what the top face supplied.
  enum Setup { Lone, OnTop, UnderCell };
  struct Case {
    const char* name;
    Kernel kernel;
    int merge;
    Setup setup;
    bool sharedWithLower;  // corner 5 has corner 1's point
    bool keptFromTop;      // corner 5 has the point the reused top face gave it
    int newPoints;         // points the flat cell adds
  };
  const Case cases[] = {
      {"addCell, F 299, lower known", viaAddCell, 1, OnTop, true, false, 3},
      {"neighbours, F 299, lower known", viaNeighbours, 1, OnTop, true, false, 3},
      {"addCell, no F 299", viaAddCell, 0, OnTop, false, false, 4},
      {"neighbours, no F 299", viaNeighbours, 0, OnTop, false, false, 4},
      {"addCell, F 299, lone cell", viaAddCell, 1, Lone, false, false, 8},
      {"neighbours, F 299, lone cell", viaNeighbours, 1, Lone, false, false, 8},
      {"addCell, F 299, only the top known", viaAddCell, 1, UnderCell, false, false, 5},
      {"neighbours, F 299, only the top known", viaNeighbours, 1, UnderCell, false, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallModel s;
    Model& m = s.m;
    m.ctl.MergeFlatCorners = c.merge;
    // the flat cell is cell 2 at level 2 (OnTop), or cell 1 at level 1
    const int cell = c.setup == OnTop ? 2 : 1, level = cell;
    if (c.setup != Lone) {
      const int other = 3 - cell;  // the ordinary cell, built first
      m.CellIJK(1, 1, 1) = 1;
      m.CellIJK(1, 1, 2) = 2;
      clearRecord(m);
      setCorners(m, 1, 1, other);
      ASSERT_EQ(c.kernel(m, other, 1, 1, other), CellBuild::Added);
    }
    const int before = m.grid.NoPoints;
    clearRecord(m);
    setCorners(m, 1, 1, level);
    m.grid.BuildCornerZ[1] = m.grid.BuildCornerZ[5] = 1.0;  // no height at the south-west edge, at z = 1
    if (c.setup == OnTop) m.grid.BuildSurface[5] = m.Csurft[1];
    if (c.setup == UnderCell) m.grid.BuildSurface[6] = m.Csurfb[2];
    ASSERT_EQ(c.kernel(m, cell, 1, 1, level), CellBuild::Added);
    EXPECT_EQ(m.grid.NoPoints - before, c.newPoints);
    EXPECT_EQ(m.Cpoint5[cell] == m.Cpoint1[cell], c.sharedWithLower);
    if (c.setup == UnderCell) {
      EXPECT_EQ(m.Cpoint5[cell] == m.Cpoint1[2], c.keptFromTop);
    }
    EXPECT_NE(m.Cpoint5[cell], 0);
    EXPECT_EQ(m.Pz[m.Cpoint5[cell]], 1.0);
  }
}

// Column (1,1) of two cells (1 and 2), and cell 3 numbered as the lone cell
// of column (2,1), not yet built.
void buildWestColumnOfTwo(Model& m, Kernel kernel) {
  m.CellIJK(1, 1, 1) = 1;
  m.CellIJK(1, 1, 2) = 2;
  m.CellIJK(2, 1, 1) = 3;
  for (int k = 1; k <= 2; ++k) {
    clearRecord(m);
    setCorners(m, 1, 1, k);
    if (k == 2) m.grid.BuildSurface[5] = m.Csurft[1];
    ASSERT_EQ(kernel(m, k, 1, 1, k), CellBuild::Added);
  }
}

TEST(CellKernels, CornersComeFromTheNextCellUpInTheWestColumn) {
  // Column (1,1) holds two cells, column (2,1) one cell that does not reuse
  // the west face (a block edge): its top corners 5 and 8 are the bottom
  // corners 2 and 3 of the second cell of the west column.
  for (const NamedKernel& nk : BothKernels) {
    SCOPED_TRACE(nk.name);
    const Kernel kernel = nk.kernel;
    const bool shared = kernel == viaNeighbours;
    SmallModel s;
    Model& m = s.m;
    buildWestColumnOfTwo(m, kernel);
    clearRecord(m);
    setCorners(m, 2, 1, 1);
    ASSERT_EQ(kernel(m, 3, 2, 1, 1), CellBuild::Added);
    EXPECT_EQ(m.Cpoint5[3] == m.Cpoint2[2], shared);
    EXPECT_EQ(m.Cpoint8[3] == m.Cpoint3[2], shared);
    EXPECT_EQ(m.grid.NoPoints, 12 + (shared ? 6 : 8));
    expectPointAt(m, m.Cpoint5[3], 1, 0, 1, "corner 5");
    expectPointAt(m, m.Cpoint8[3], 1, 1, 1, "corner 8");
  }
}

TEST(CellKernels, NextCellUpGivesItsCornersOnlyWhereTheyLie) {
  // As above, but the lone cell of column (2,1) reaches higher than the
  // second cell of the west column begins (the columns hold different
  // numbers of cells): its top corners are its own.
  SmallModel s;
  Model& m = s.m;
  buildWestColumnOfTwo(m, viaNeighbours);
  clearRecord(m);
  setCorners(m, 2, 1, 1);
  m.grid.BuildCornerZ[5] = m.grid.BuildCornerZ[8] = 1.5;
  ASSERT_EQ(addCellFromNeighbours(m, 3, 2, 1, 1), CellBuild::Added);
  EXPECT_NE(m.Cpoint5[3], m.Cpoint2[2]);
  EXPECT_NE(m.Cpoint8[3], m.Cpoint3[2]);
  EXPECT_EQ(m.Pz[m.Cpoint5[3]], 1.5);
  EXPECT_EQ(m.Pz[m.Cpoint8[3]], 1.5);
  EXPECT_EQ(m.grid.NoPoints, 12 + 8);
}

TEST(CellKernels, CellOnPointsMadeBeforehandMakesNoPoint) {
  // Two cells side by side on the twelve points of a 2 x 1 x 1 box: the
  // second reuses the first one's east face, and neither makes a point.
  SmallModel s;
  Model& m = s.m;
  int p[3][2][2];  // point of node (i, j, k)
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        const int n = ++m.grid.NoPoints;
        const Node at = node(i, j, k);
        m.Px[n] = at.x, m.Py[n] = at.y, m.Pz[n] = at.z;
        p[i][j][k] = n;
      }
  for (int c = 1; c <= 2; ++c) {
    std::array<int, 9> corners{};
    for (int q = 1; q <= 8; ++q) corners[q] = p[c - 1 + CornerDi[q]][CornerDj[q]][CornerDk[q]];
    clearRecord(m);
    setCorners(m, c, 1, 1);
    if (c == 2) {
      m.grid.BuildNeighbour[4] = 1;
      m.grid.BuildSurface[4] = m.Csurfe[1];
    } else {
      m.grid.BuildNeighbour[2] = 2;
    }
    ASSERT_EQ(addCellOnPoints(m, c, corners), CellBuild::Added);
    for (int q = 1; q <= 8; ++q) EXPECT_EQ(cornerOf(m, q, c), corners[q]) << "cell " << c << " corner " << q;
  }
  m.grid.NoCells = 2;
  EXPECT_EQ(m.grid.NoPoints, 12);
  EXPECT_EQ(m.grid.NoSurfaces, 11);
  EXPECT_EQ(m.Csurfw[2], m.Csurfe[1]);
  // A corner that is no point of the grid is refused, and nothing is written.
  std::array<int, 9> bad{};
  for (int q = 1; q <= 8; ++q) bad[q] = q == 6 ? 13 : 1;
  clearRecord(m);
  EXPECT_EQ(addCellOnPoints(m, 3, bad), CellBuild::BadRecord);
  EXPECT_EQ(m.grid.NoSurfaces, 11);
  EXPECT_EQ(m.Csurfe[3], 0);
  m.grid.FirstCell = 1;
  m.grid.LastCell = 2;
  refreshMeshView(m);
  for (const GridCheckError& e : checkCellNeighbours(m)) ADD_FAILURE() << e.line;
}

TEST(CellKernels, AlgorithmTwoMakesTheBottomFaceFirst) {
  // A lone cell with no cell below under grid algorithm 2: the bottom face
  // is surface 1 with corners 1..4 as points 1..4, and the flat north-west
  // edge shares its point even without F 299.
  SmallModel s;
  Model& m = s.m;
  m.ctl.GridAlgorithm = 2;
  m.CellIJK(1, 1, 1) = 1;
  clearRecord(m);
  setCorners(m, 1, 1, 1);
  m.grid.BuildCornerZ[8] = m.grid.BuildCornerZ[4];
  ASSERT_EQ(addCellFromNeighbours(m, 1, 1, 1, 1), CellBuild::Added);
  EXPECT_EQ(m.grid.BuildSurface[5], 1);
  const int want[7] = {0, 2, 3, 4, 5, 1, 6};  // s, e, n, w, b, t
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(surfaceOf(m, d)[1], want[d]) << "side " << d;
  EXPECT_EQ(m.Fcell1[1], 0);
  EXPECT_EQ(m.Fcell2[1], 1);
  EXPECT_EQ(m.grid.NoPoints, 7);
  for (int q = 1; q <= 4; ++q) {
    EXPECT_EQ(cornerOf(m, q, 1), q);
    EXPECT_EQ(fpointOf(m, q, 1), q);
  }
  EXPECT_EQ(m.Cpoint8[1], 4);
  // the south face then creates corners 5 and 6, the east face corner 7
  EXPECT_EQ(m.Cpoint5[1], 5);
  EXPECT_EQ(m.Cpoint6[1], 6);
  EXPECT_EQ(m.Cpoint7[1], 7);
  expectPointAt(m, 7, 1, 1, 1, "corner 7");
}

TEST(CellKernels, AlgorithmTwoTakesTheBedPointsOfTheLowestSouthCell) {
  // Cell 2 in column (1,2) starts at the bed level of column (1,1), whose
  // lowest cell is cell 1; its south face is not reused. Its south-west and
  // south-east corners are then the north corners of cell 1 at the bed,
  // both at the bottom and at the top of those edges.
  SmallModel s;
  Model& m = s.m;
  m.ctl.GridAlgorithm = 2;
  m.CellIJK(1, 1, 1) = 1;
  m.CellIJK(1, 2, 1) = 2;
  clearRecord(m);
  setCorners(m, 1, 1, 1);
  ASSERT_EQ(addCellFromNeighbours(m, 1, 1, 1, 1), CellBuild::Added);
  ASSERT_EQ(m.grid.NoSurfaces, 6);
  ASSERT_EQ(m.grid.NoPoints, 8);
  clearRecord(m);
  setCorners(m, 1, 2, 1);
  m.grid.BuildCornerZ[5] = m.grid.BuildCornerZ[1];  // a wedge: no height on the south side
  m.grid.BuildCornerZ[6] = m.grid.BuildCornerZ[2];
  ASSERT_EQ(addCellFromNeighbours(m, 2, 1, 2, 1), CellBuild::Added);
  EXPECT_EQ(m.Cpoint1[2], m.Cpoint4[1]);
  EXPECT_EQ(m.Cpoint5[2], m.Cpoint4[1]);
  EXPECT_EQ(m.Cpoint2[2], m.Cpoint3[1]);
  EXPECT_EQ(m.Cpoint6[2], m.Cpoint3[1]);
  EXPECT_EQ(m.Csurfb[2], 7);  // the bottom face comes first
  EXPECT_EQ(m.grid.NoSurfaces, 12);
  EXPECT_EQ(m.grid.NoPoints, 12);  // corners 3, 4, then 7 and 8
  expectPointAt(m, m.Cpoint3[2], 1, 2, 0, "corner 3");
  expectPointAt(m, m.Cpoint8[2], 0, 2, 1, "corner 8");
}

// Everything a kernel may write, to see that a refused cell wrote nothing.
std::vector<double> snapshot(Model& m) {
  std::vector<double> v;
  auto add = [&](auto& a) {
    for (size_t i = 0; i < a.size(); ++i) v.push_back(a[i]);
  };
  for (auto* a : {&m.Csurfs, &m.Csurfe, &m.Csurfn, &m.Csurfw, &m.Csurfb, &m.Csurft, &m.Ccells, &m.Ccelle,
                  &m.Ccelln, &m.Ccellw, &m.Ccellb, &m.Ccellt, &m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4,
                  &m.Cpoint5, &m.Cpoint6, &m.Cpoint7, &m.Cpoint8, &m.Fcell1, &m.Fcell2, &m.Fpoint1,
                  &m.Fpoint2, &m.Fpoint3, &m.Fpoint4})
    add(*a);
  for (auto* a : {&m.Px, &m.Py, &m.Pz}) add(*a);
  for (int x : m.grid.BuildSurface) v.push_back(x);
  v.push_back(m.grid.NoSurfaces);
  v.push_back(m.grid.NoPoints);
  return v;
}

TEST(CellKernels, RoomCheckRefusesACellThatWouldNotFitAndWritesNothing) {
  // A cell with no reused face needs 6 surfaces and 8 points; numbers must
  // stay below MaxCeller = 10, MaxFlater = 20 and MaxPoints = 30 (slot 0
  // belongs to nothing).
  struct Case {
    const char* name;
    int cell, noSurfaces, noPoints;
    int badSide;  // a record entry set out of range: 1..6 neighbour, -1 a reused surface
    CellBuild want;
  };
  const Case cases[] = {
      {"last cell slot", 9, 0, 0, 0, CellBuild::Added},
      {"cell number at MaxCeller", 10, 0, 0, 0, CellBuild::NoRoom},
      {"cell number 0", 0, 0, 0, 0, CellBuild::NoRoom},
      {"surfaces just fit: 13 + 6 = 19", 1, 13, 0, 0, CellBuild::Added},
      {"one surface too many", 1, 14, 0, 0, CellBuild::NoRoom},
      {"points just fit: 21 + 8 = 29", 1, 0, 21, 0, CellBuild::Added},
      {"one point too many", 1, 0, 22, 0, CellBuild::NoRoom},
      {"neighbour beyond MaxCeller", 1, 0, 0, 2, CellBuild::NoRoom},
      {"reused surface beyond MaxFlater", 1, 0, 0, -1, CellBuild::BadRecord},
  };
  for (const Case& c : cases) {
    for (const NamedKernel& nk : BothKernels) {
      SCOPED_TRACE(std::string(c.name) + ", " + nk.name);
      const Kernel kernel = nk.kernel;
      SmallModel s(10, 20, 30);
      Model& m = s.m;
      m.grid.NoSurfaces = c.noSurfaces;
      m.grid.NoPoints = c.noPoints;
      clearRecord(m);
      setCorners(m, 1, 1, 1);
      if (c.badSide > 0) m.grid.BuildNeighbour[c.badSide] = 10;
      if (c.badSide < 0) m.grid.BuildSurface[4] = 20;
      const std::vector<double> before = snapshot(m);
      EXPECT_EQ(kernel(m, c.cell, 1, 1, 1), c.want);
      if (c.want != CellBuild::Added) {
        EXPECT_EQ(snapshot(m), before);
      } else {
        EXPECT_EQ(m.grid.NoSurfaces, c.noSurfaces + 6);
        EXPECT_EQ(m.grid.NoPoints, c.noPoints + 8);
      }
    }
  }
}

TEST(CellKernels, RoomCheckCountsOnlyWhatTheCellAdds) {
  // Cell 2 on top of cell 1 adds 5 surfaces and 4 points: it fits exactly
  // into MaxFlater = 12 and MaxPoints = 13, one slot less refuses it.
  for (auto [surfaces, points, want] : {std::tuple{12, 13, CellBuild::Added}, std::tuple{11, 13, CellBuild::NoRoom},
                                        std::tuple{12, 12, CellBuild::NoRoom}}) {
    for (const NamedKernel& nk : BothKernels) {
      SCOPED_TRACE(std::string(nk.name) + " surfaces " + std::to_string(surfaces) + " points " +
                   std::to_string(points));
      const Kernel kernel = nk.kernel;
      SmallModel s(10, surfaces, points);
      Model& m = s.m;
      m.CellIJK(1, 1, 1) = 1;
      m.CellIJK(1, 1, 2) = 2;
      clearRecord(m);
      setCorners(m, 1, 1, 1);
      ASSERT_EQ(kernel(m, 1, 1, 1, 1), CellBuild::Added);
      clearRecord(m);
      setCorners(m, 1, 1, 2);
      m.grid.BuildSurface[5] = m.Csurft[1];
      const std::vector<double> before = snapshot(m);
      EXPECT_EQ(kernel(m, 2, 1, 1, 2), want);
      if (want == CellBuild::Added) {
        EXPECT_EQ(m.grid.NoSurfaces, surfaces - 1);
        EXPECT_EQ(m.grid.NoPoints, points - 1);
      } else {
        EXPECT_EQ(snapshot(m), before);
      }
    }
  }
}

TEST(CellKernels, RoomCheckComesBeforeTheBottomFaceOfAlgorithmTwo) {
  SmallModel s(10, 20, 30);
  Model& m = s.m;
  m.ctl.GridAlgorithm = 2;
  m.CellIJK(1, 1, 1) = 1;
  m.grid.NoSurfaces = 14;  // 14 + 6 passes MaxFlater - 1
  clearRecord(m);
  setCorners(m, 1, 1, 1);
  const std::vector<double> before = snapshot(m);
  EXPECT_EQ(addCellFromNeighbours(m, 1, 1, 1, 1), CellBuild::NoRoom);
  EXPECT_EQ(snapshot(m), before);
}

TEST(CellKernels, PositionOutsideTheCellMapIsRefused) {
  SmallModel s;
  Model& m = s.m;
  clearRecord(m);
  setCorners(m, 1, 1, 1);
  const std::vector<double> before = snapshot(m);
  // CellIJK is (MaxI + 2) x (MaxJ + 2) x (MaxK + 2) = 7 x 7 x 8; k + 1 must stay inside
  for (auto [i, j, k] : {std::tuple{0, 1, 1}, std::tuple{1, 0, 1}, std::tuple{1, 1, 0}, std::tuple{7, 1, 1},
                         std::tuple{1, 7, 1}, std::tuple{1, 1, 7}}) {
    EXPECT_EQ(addCellFromNeighbours(m, 1, i, j, k), CellBuild::BadRecord) << i << " " << j << " " << k;
  }
  EXPECT_EQ(snapshot(m), before);
}

TEST(CellKernels, KernelsRefuseBeforeTheArraysExist) {
  test::CaseDir dir;
  Model m(dir.path());
  EXPECT_EQ(addCell(m, 1), CellBuild::NoRoom);
  EXPECT_EQ(addCellFromNeighbours(m, 1, 1, 1, 1), CellBuild::NoRoom);
  EXPECT_EQ(linkCellAcrossEdge(m, 1, 2, 1, 1), 0);
  EXPECT_EQ(m.grid.NoSurfaces, 0);
  EXPECT_EQ(m.grid.NoPoints, 0);
}

TEST(CellKernels, MatchEdgesComparesPlanPositionsStrictlyWithinTheTolerance) {
  test::CaseDir dir;
  Model m(dir.path());
  m.ctl.EdgeMatchTolerance = 0.5;  // a binary fraction, so "exactly the tolerance" is exact
  struct Case {
    const char* name;
    double xA, xB, xP, xQ, yA, yB, yP, yQ;
    int want;
  };
  const Case cases[] = {
      {"same order", 0, 10, 0, 10, 0, 5, 0, 5, 1},
      {"reverse order", 0, 10, 10, 0, 0, 5, 5, 0, 2},
      {"within the tolerance", 0, 10, 0.25, 10.25, 0, 5, -0.25, 5, 1},
      {"x differs by exactly the tolerance", 0, 10, 0.5, 10, 0, 5, 0, 5, 0},
      {"y differs by exactly the tolerance", 0, 10, 10, 0, 0, 5, 5, 0.5, 0},
      {"one end only", 0, 10, 0, 20, 0, 5, 0, 5, 0},
      {"a point edge: same order is tested first", 3, 3, 3, 3, 4, 4, 4, 4, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchEdges(m, c.xA, c.xB, c.xP, c.xQ, c.yA, c.yB, c.yP, c.yQ), c.want) << c.name;
}

// One column of cells first..first+n-1 over the plan rectangle [x0,x1] x
// [y0,y1], levels 0..n, built with addCell and no lateral neighbours.
void buildColumn(Model& m, double x0, double x1, double y0, double y1, int n, int first) {
  for (int k = 1; k <= n; ++k) {
    const int c = first + k - 1;
    clearRecord(m);
    auto& g = m.grid;
    const double xs[9] = {0, x0, x1, x1, x0, x0, x1, x1, x0};
    const double ys[9] = {0, y0, y0, y1, y1, y0, y0, y1, y1};
    for (int q = 1; q <= 8; ++q) {
      g.BuildCornerX[q] = xs[q];
      g.BuildCornerY[q] = ys[q];
      g.BuildCornerZ[q] = q <= 4 ? k - 1 : k;
    }
    g.BuildNeighbour[5] = k > 1 ? c - 1 : 0;
    g.BuildNeighbour[6] = k < n ? c + 1 : 0;
    if (k > 1) g.BuildSurface[5] = m.Csurft[c - 1];
    ASSERT_EQ(addCell(m, c), CellBuild::Added);
    g.NoCells = c;
  }
}

TEST(CellKernels, LinkingColumnsOfFiveAndThreeCells) {
  // Column A (cells 1..5) lies west of column B (cells 6..8) in another
  // block. The west side of B's top cell finds A's top cell on its east
  // side; the pairs are linked down both columns. Where columns may differ
  // in depth (F 64 = 11) the third pair is undone on A's side and A's
  // bottom cell is linked to B's bottom cell instead.
  struct Case {
    int algorithm;
    std::array<int, 6> east;    // Ccelle of cells 1..5 (entry 0 unused)
    std::array<int, 3> west;    // Ccellw of cells 6..8
    std::array<int, 2> pair3;   // cells of the third recorded pair (west cell, east cell)
  };
  const Case cases[] = {
      {11, {0, 6, 0, 0, 7, 8}, {1, 4, 5}, {1, 6}},
      {5, {0, 0, 0, 6, 7, 8}, {3, 4, 5}, {3, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("F 64 = " + std::to_string(c.algorithm));
    SmallModel s;
    Model& m = s.m;
    m.ctl.GridAlgorithm = c.algorithm;
    buildColumn(m, 0, 10, 0, 5, 5, 1);
    buildColumn(m, 10, 20, 0, 5, 3, 6);
    m.grid.FirstCell = 1;
    m.grid.LastCell = 8;
    EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint4[8], m.Cpoint1[8], 8, 4), 1);
    for (int a = 1; a <= 5; ++a) EXPECT_EQ(m.Ccelle[a], c.east[a]) << "cell " << a;
    for (int b = 6; b <= 8; ++b) EXPECT_EQ(m.Ccellw[b], c.west[b - 6]) << "cell " << b;
    EXPECT_EQ(m.grid.NoExtraSurfaces, 3);
    // pairs from the top down; the west cell's east face comes first
    const int pairs[4][2] = {{0, 0}, {5, 8}, {4, 7}, {c.pair3[0], c.pair3[1]}};
    for (int n = 1; n <= 3; ++n) {
      const int sw = m.Csurfe[pairs[n][0]], se = m.Csurfw[pairs[n][1]];
      EXPECT_EQ(m.ExtraSurface(n, 0), sw) << "pair " << n;
      EXPECT_EQ(m.ExtraSurface(n, 1), se) << "pair " << n;
      for (int f : {sw, se}) {
        EXPECT_EQ(m.Fcell1[f], pairs[n][0]) << "pair " << n;
        EXPECT_EQ(m.Fcell2[f], pairs[n][1]) << "pair " << n;
      }
    }
    if (c.algorithm == 11) {
      // the third cell of A from the top keeps a wall: its face names only itself
      EXPECT_EQ(m.Fcell1[m.Csurfe[3]], 3);
      EXPECT_EQ(m.Fcell2[m.Csurfe[3]], 0);
    }
    // the links agree with each other and with the faces
    for (const GridCheckError& e : checkCellNeighbours(m)) ADD_FAILURE() << e.line;
  }
}

TEST(CellKernels, LinkingPicksTheLowestCandidateAndSouthFirst) {
  // The south side of cell 3 (edge y = 0) is sought. Cells 1 and 2 are two
  // columns of one cell over the same plan south of it: the lower number
  // wins. Then a flat cell whose south and north edges both lie on y = 0:
  // its south side wins.
  {
    SmallModel s;
    Model& m = s.m;
    buildColumn(m, 0, 10, -5, 0, 1, 1);
    buildColumn(m, 0, 10, -5, 0, 1, 2);
    buildColumn(m, 0, 10, 0, 5, 1, 3);
    m.grid.FirstCell = 1;
    m.grid.LastCell = 3;
    EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint1[3], m.Cpoint2[3], 3, 1), 1);
    EXPECT_EQ(m.Ccells[3], 1);
    EXPECT_EQ(m.Ccelln[1], 3);
    EXPECT_EQ(m.Ccelln[2], 0);
  }
  {
    SmallModel s;
    Model& m = s.m;
    buildColumn(m, 0, 10, 0, 0, 1, 1);  // no extent in y
    buildColumn(m, 0, 10, 0, 5, 1, 2);
    m.grid.FirstCell = 1;
    m.grid.LastCell = 2;
    EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint1[2], m.Cpoint2[2], 2, 1), 1);
    EXPECT_EQ(m.Ccells[1], 2);
    EXPECT_EQ(m.Ccelln[1], 0);
    EXPECT_EQ(m.ExtraSurface(1, 0), m.Csurfs[2]);  // the partner's side is south, so it comes second
    EXPECT_EQ(m.ExtraSurface(1, 1), m.Csurfs[1]);
  }
}

// Every free side seeks its partner in cell order, whichever way its edge
// runs: the north side of a cell runs against x (corner 3 to 4) and finds
// the south side of the cell north of it as a south side finds a north
// side. Cells 1 and 3 lie south of cells 4 and 2, in two pairs 10 m apart:
// cell 1's north side links first, then cell 2's south side, each pair
// recorded with its south cell's face first.
TEST(CellKernels, FreeSidesLinkInCellOrderWhicheverWayTheirEdgeRuns) {
  SmallModel s;
  Model& m = s.m;
  buildColumn(m, 0, 10, 0, 5, 1, 1);
  buildColumn(m, 20, 30, 5, 10, 1, 2);
  buildColumn(m, 20, 30, 0, 5, 1, 3);
  buildColumn(m, 0, 10, 5, 10, 1, 4);
  m.grid.FirstCell = 1;
  m.grid.LastCell = 4;
  linkFreeSidesAcrossEdges(m, 1, 4);
  EXPECT_EQ(m.grid.NoExtraSurfaces, 2);
  EXPECT_EQ(m.Ccelln[1], 4);
  EXPECT_EQ(m.Ccells[2], 3);
  const int pairs[3][2] = {{0, 0}, {m.Csurfn[1], m.Csurfs[4]}, {m.Csurfn[3], m.Csurfs[2]}};
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(m.ExtraSurface(n, 0), pairs[n][0]) << "pair " << n;
    EXPECT_EQ(m.ExtraSurface(n, 1), pairs[n][1]) << "pair " << n;
  }
  for (const GridCheckError& e : checkCellNeighbours(m)) ADD_FAILURE() << e.line;
}

TEST(CellKernels, LinkingWithoutPartnerOrRangeLinksNothing) {
  SmallModel s;
  Model& m = s.m;
  buildColumn(m, 0, 10, 0, 5, 2, 1);
  buildColumn(m, 10.5, 20, 0, 5, 2, 3);  // a gap of 0.5 m: no common edge
  m.grid.FirstCell = 1;
  m.grid.LastCell = 4;
  EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint4[4], m.Cpoint1[4], 4, 4), 0);
  buildColumn(m, 10, 20, 0, 5, 2, 5);
  m.grid.FirstCell = 6;
  m.grid.LastCell = 5;  // empty range
  EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint4[6], m.Cpoint1[6], 6, 4), 0);
  m.grid.FirstCell = 1;
  m.grid.LastCell = 6;
  EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint4[6], m.Cpoint1[6], 6, 9), 0);  // no such side
  for (int c = 1; c <= 6; ++c) {
    EXPECT_EQ(m.Ccelle[c], 0);
    EXPECT_EQ(m.Ccellw[c], 0);
  }
  EXPECT_EQ(m.grid.NoExtraSurfaces, 0);
}

TEST(CellKernels, LinkingStopsWhenTheExtraSurfacesAreFull) {
  // With room for 3 pairs (pairs 1 and 2, slot 0 unused) the third pair is
  // linked but not recorded; the count stays raised and every call logs.
  SmallModel s(40, 120, 100, 3);
  Model& m = s.m;
  buildColumn(m, 0, 10, 0, 5, 3, 1);
  buildColumn(m, 10, 20, 0, 5, 3, 4);
  m.grid.FirstCell = 1;
  m.grid.LastCell = 6;
  EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint4[6], m.Cpoint1[6], 6, 4), -47);
  EXPECT_EQ(m.grid.NoExtraSurfaces, 3);
  EXPECT_EQ(m.Ccelle[1], 4);  // the third pair from the top: the bottom cells
  EXPECT_EQ(m.Ccellw[4], 1);
  EXPECT_EQ(m.ExtraSurface(2, 0), m.Csurfe[2]);
  const std::string line = "Error, increase 5th integer on F 65 data set, now at: 3\n";
  const std::string log = m.log.contents();
  ASSERT_GE(log.size(), line.size());
  EXPECT_EQ(log.substr(log.size() - line.size()), line);

  // a log that cannot be opened: the message line says so, the run goes on
  std::filesystem::remove(m.log.path());
  std::filesystem::create_directory(m.log.path());
  m.Ccelle[3] = m.Ccellw[6] = 0;  // free the top sides again
  EXPECT_EQ(linkCellAcrossEdge(m, m.Cpoint4[6], m.Cpoint1[6], 6, 4), -47);
  EXPECT_EQ(m.grid.NoExtraSurfaces, 4);
  EXPECT_EQ(m.WarningText.get(), "cannot open file 'boogie' ");
}

}  // namespace
}  // namespace nivra
