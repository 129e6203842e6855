#pragma once
// The structured model arrays: indexed by grid position (i, j) and level k.
#include "model/arrays.h"

namespace nivra {

// In the order of creation; i = 0..MaxI + 1, j = 0..MaxJ + 1, k = 0..MaxK + 1.
struct StructuredArrays {
  Array2<double> Xgrid, Ygrid;         // plan coordinates of grid point (i, j) (m)
  Array3<double> Zgrid;                // [i][j][k]: k = 1 bed .. MaxK surface; k = 0 the bottom cell
  Array2<double> EllipticX, EllipticY; // control functions P and Q of the elliptic smoother
  Array3<double> BedIJ;                // [plane][i][j]: 0 initial bed, 1 change, 3 non-erodible,
                                       // 5 averaged movement, 6 slide movement, 7 diagnostic
  Array2<double> m_armap;              // plan area of grid column (i, j) (m2)
  Array2<double> RoughnessIJ;          // roughness of grid column (i, j) from "bedrough"
  Array2<double> ContourValue;         // [A][B] contouring values of the map and sections
  Array3<int> ContourFlag;             // [A][B][3] contouring flags
  Array2<int> BcellIJ;                 // column number of (i, j), 0 = none
  Array2<int> OutblockedIJ;            // 1 inside a G 13 outblocked area
  Array2<int> OldBottomCellIJ;         // bottom cell of the column in the previous grid
  Array3<int> ColumnPairIJ;            // [i][j][2] linked point of the next nesting level (F 261, F 238)
  Array2<int> BlockPointFlags;         // per-point marks of block 1 (F 425)
  Array2<double> BedStatDepth, BedStatLevel, BedStatDev, BedStatVel;  // F 358 statistics
  Array3<double> DredgeIJ;             // [record][i][j] dredging planes (F 386)
  Array2<double> PresTopSum, PresTopSumXY;            // F 143 top-pressure sums
  Array2<double> PresTopSumX, PresTopSumXX;           // F 143 sums of the sample numbers and their squares
  Array2<int> PresTopN;                               // F 143 samples
  Array3<double> InspaceIndex;         // [step][size][point] "inspace" values (F 294)
  Array<double> InspaceTimes;          // time of each "inspace" step (F 294)
};

// Visits every structured array as visit(name, array), in the order of
// creation; the assertion below keeps it complete when a member is added.
// Given several, visit(name, a1.X, a2.X, ...): member by member, so that a
// copy kept of a model meets the model it goes back into array by array.
template <class Visit, class... A>
constexpr void visitStructuredArrays(Visit&& visit, A&... a) {
  visit("Xgrid", a.Xgrid...);
  visit("Ygrid", a.Ygrid...);
  visit("Zgrid", a.Zgrid...);
  visit("EllipticX", a.EllipticX...);
  visit("EllipticY", a.EllipticY...);
  visit("BedIJ", a.BedIJ...);
  visit("m_armap", a.m_armap...);
  visit("RoughnessIJ", a.RoughnessIJ...);
  visit("ContourValue", a.ContourValue...);
  visit("ContourFlag", a.ContourFlag...);
  visit("BcellIJ", a.BcellIJ...);
  visit("OutblockedIJ", a.OutblockedIJ...);
  visit("OldBottomCellIJ", a.OldBottomCellIJ...);
  visit("ColumnPairIJ", a.ColumnPairIJ...);
  visit("BlockPointFlags", a.BlockPointFlags...);
  visit("BedStatDepth", a.BedStatDepth...);
  visit("BedStatLevel", a.BedStatLevel...);
  visit("BedStatDev", a.BedStatDev...);
  visit("BedStatVel", a.BedStatVel...);
  visit("DredgeIJ", a.DredgeIJ...);
  visit("PresTopSum", a.PresTopSum...);
  visit("PresTopSumXY", a.PresTopSumXY...);
  visit("PresTopSumX", a.PresTopSumX...);
  visit("PresTopSumXX", a.PresTopSumXX...);
  visit("PresTopN", a.PresTopN...);
  visit("InspaceIndex", a.InspaceIndex...);
  visit("InspaceTimes", a.InspaceTimes...);
}

// One of them: visit(name, a.X).
template <class Visit>
constexpr void forEachStructuredArray(StructuredArrays& a, Visit&& visit) {
  visitStructuredArrays(visit, a);
}

namespace detail {
constexpr size_t structuredMembersCovered() {
  StructuredArrays a;
  size_t n = 0;
  forEachStructuredArray(a, [&](const char*, auto& array) { n += sizeof(array); });
  return n;
}
}  // namespace detail
static_assert(detail::structuredMembersCovered() == sizeof(StructuredArrays),
              "forEachStructuredArray must visit every array member");

}  // namespace nivra
