// The walks of the mesh view: the cells of a column in both directions, the
// interior faces and the ordinary blocks, on tables laid out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "model/blocks.h"
#include "model/mesh_view.h"

namespace nivra {
namespace {

// Two columns of a grid with 8 cell slots: cells 1-2-3 (bottom to top) and
// 4-5; cells 6 and 7 hold a fault, each the other's neighbour above.
struct TwoColumns {
  std::vector<int> below{0, 0, 1, 2, 0, 4, 7, 6};
  std::vector<int> above{0, 2, 3, 0, 5, 0, 7, 6};
  MeshView v;
  TwoColumns() {
    v.NoCells = 7;
    v.cellSlots = 8;
    v.nbr[MeshView::Bottom] = below.data();
    v.nbr[MeshView::Top] = above.data();
  }
};

std::vector<int> collect(ColumnCells walk) {
  std::vector<int> cells;
  for (int c : walk) cells.push_back(c);
  return cells;
}

TEST(MeshWalks, ColumnCellsRunFromTheGivenCellToTheEndOfTheColumn) {
  TwoColumns g;
  EXPECT_EQ(collect(cellsUp(g.v, 1)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(collect(cellsUp(g.v, 2)), (std::vector<int>{2, 3}));
  EXPECT_EQ(collect(cellsDown(g.v, 3)), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(collect(cellsDown(g.v, 4)), (std::vector<int>{4}));
  EXPECT_EQ(columnTop(g.v, 1), 3);
  EXPECT_EQ(columnBottom(g.v, 5), 4);
  EXPECT_EQ(cellsAbove(g.v, 1), 3);
  EXPECT_TRUE(isBottomCell(g.v, 4));
  EXPECT_TRUE(isTopCell(g.v, 3));
  EXPECT_FALSE(isTopCell(g.v, 2));
}

TEST(MeshWalks, AWalkFromNoCellOrOverMissingLinksIsEmpty) {
  TwoColumns g;
  for (int from : {0, -1, 8, 100}) {
    EXPECT_TRUE(cellsUp(g.v, from).empty()) << from;
    EXPECT_EQ(columnTop(g.v, from), 0) << from;
  }
  MeshView none;  // arrays not allocated
  EXPECT_TRUE(collect(cellsUp(none, 1)).empty());
  EXPECT_EQ(columnBottom(none, 1), 0);
}

TEST(MeshWalks, ALinkOutsideTheTablesEndsTheWalk) {
  TwoColumns g;
  g.above[3] = 99;  // past the slots
  EXPECT_EQ(collect(cellsUp(g.v, 1)), (std::vector<int>{1, 2, 3}));
  g.above[3] = -5;
  EXPECT_EQ(columnTop(g.v, 1), 3);
}

TEST(MeshWalks, ALoopOfLinksEndsAfterTheSlotCount) {
  TwoColumns g;
  const std::vector<int> cells = collect(cellsUp(g.v, 6));
  EXPECT_EQ(static_cast<int>(cells.size()), g.v.cellSlots - 1);
  EXPECT_GT(columnTop(g.v, 6), 0);  // returns, whatever cell it stopped on
}

TEST(MeshWalks, InteriorFacesAreThoseWithACellOnBothSides) {
  std::vector<int> f1{0, 1, 2, 0, 3, 4};
  std::vector<int> f2{0, 2, 0, 5, 6, -1};
  MeshView v;
  v.NoSurfaces = 5;
  v.surfaceSlots = 6;
  v.fcell1 = f1.data();
  v.fcell2 = f2.data();
  std::vector<int> faces;
  for (int s : interiorFaces(v)) faces.push_back(s);
  EXPECT_EQ(faces, (std::vector<int>{1, 4}));
  EXPECT_FALSE(isInteriorFace(v, 0));
  EXPECT_FALSE(isInteriorFace(v, 6));
  v.NoSurfaces = 9;  // counts past the tables stop at the last slot
  faces.clear();
  for (int s : interiorFaces(v)) faces.push_back(s);
  EXPECT_EQ(faces, (std::vector<int>{1, 4}));
}

TEST(MeshWalks, OrdinaryBlocksLeaveOutSkippedAndCoarseBlocks) {
  BlockTable t;
  t.NoBlocks = 5;
  t.blocks[2].skip = 1;
  t.blocks[4].coarse = 2;
  t.blocks[6].skip = 0;  // past NoBlocks
  std::vector<int> blocks;
  for (int b : ordinaryBlocks(t)) blocks.push_back(b);
  EXPECT_EQ(blocks, (std::vector<int>{1, 3, 5}));
  t.NoBlocks = 500;  // a count past the table stops at its last record
  blocks.clear();
  for (int b : ordinaryBlocks(t)) blocks.push_back(b);
  EXPECT_EQ(blocks.back(), BlockTable::MaxBlockNumber);
}

}  // namespace
}  // namespace nivra
