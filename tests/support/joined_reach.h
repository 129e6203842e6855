#pragma once
// The sediment reach of examples/sediment held in two blocks joined by
// connections, as the window's grid editor joins them (Blocks > Add block
// from koosurf for each part, Connect points along the join, Generate > 3D
// Grid, File > Write unstruc):
//   - cut across the flow at grid line i = 5 (the upstream 20 m one block,
//     the rest the other), or
//   - cut along the reach at grid line j = 3 (one bank's half and the
//     other's),
//   - cut into a T: the upstream half one block (i = 1 to 20), the
//     downstream half cut along at j = 3 into two, so that three blocks
//     meet at point (20, 3),
// or the same reach in one block, made the same way, as the measure, or
// that one block numbered backwards (from the outflow's last grid point
// across: i and j both run the other way, so the cells keep their
// handedness); with
// or without a trench 1 m deep across the reach at i = 5 or along it at
// j = 3, a sill at the outflow and a thicker bed.
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_case_dir.h"

namespace nivra {
struct Model;
}

namespace nivra::test {

struct JoinedReach {
  static constexpr int PointsI = 41, PointsJ = 6;  // the example's grid points (5 m x 4 m apart)
  static constexpr int CutI = 5, CutJ = 3;         // the grid lines of the joins
  static constexpr int TeeI = 20;                  // the grid line across of the T's join
  static constexpr double Trench = 1.0;            // m, along the join
};

enum class Cut { None, Across, Along, Tee, Backwards };
// "one block", "joined across", "joined along", "joined in a T", "one block
// numbered backwards".
const char* cutName(Cut cut);
enum class TrenchAt { None, Across, Along };  // a trench across the reach at i = CutI, along it at j = CutJ, or none

// The shape of the reach's bed: its trench, a sill on the outflow's grid
// line (m above the bed), how much deeper than the example's the
// non-erodible level lies (m), and a bump (m high) on the point where the
// joins cross, (CutI, CutJ), in a moat half as deep on the four points
// beside it along the grid lines (a peak whose neighbours lie below the
// points beyond them, with the bed twisted in the four cells around it).
struct ReachShape {
  TrenchAt trench = TrenchAt::None;
  double outflowSill = 0.0;
  double deeperRock = 0.0;
  double bump = 0.0;
  bool operator<(const ReachShape& o) const {
    if (trench != o.trench) return trench < o.trench;
    if (outflowSill != o.outflowSill) return outflowSill < o.outflowSill;
    if (deeperRock != o.deeperRock) return deeperRock < o.deeperRock;
    return bump < o.bump;
  }
};

// A grid point (i, j) of the arrays.
struct ReachPoint {
  int i, j;
};
// The pairs of grid points of the arrays that the join holds twice.
struct ReachCopy {
  ReachPoint a, b;
};
std::vector<ReachCopy> joinedPoints(Cut cut);

// One line "i j x y level [water]" of a grid-point file (koosurf, koomin).
struct ReachPointLine {
  int i, j;
  double x, y, level, water;
  int values;  // 5 or 6
};
std::vector<ReachPointLine> reachPointLines(const std::string& text);
// Discharge group g along the edge grid line (i) of every block that has
// one at plan x = `x`: one polyline point in the middle of each cell edge;
// false when no block has such a line.
bool edgeGroup(Model& m, int g, double x, bool inflow);
// The whole of file p ("" when it cannot be read).
std::string readWholeFile(const std::filesystem::path& p);
// The points i0..i1 by j0..j1 of a grid-point file renumbered from (1, 1),
// the shape cut into their levels: the trench and, for the bed, the sill;
// for the non-erodible level (`rock`), the deeper rock.
std::string reachPart(const std::string& text, int i0, int i1, int j0, int j1, const ReachShape& shape, bool rock);

// The point of the one block's arrays (the example's numbering) that point
// (i, j) of the cut's arrays stands for; {0, 0} for none.
ReachPoint examplePoint(Cut cut, int i, int j);

// Makes the grid of the cut as the window does from the example in folder
// `example` (its koosurf and koomin) and writes its "unstruc" and "koomin"
// into `dir`, for `sizes` sediment sizes (G 1). Returns "" or what failed.
// Without `connect` the blocks meet where the cut puts them but are not
// joined (no Connect points): each keeps its own copy of the points there.
std::string makeJoinedGrid(const std::filesystem::path& example, const CaseDir& dir, Cut cut, const ReachShape& shape,
                           int sizes, bool connect = true);

}  // namespace nivra::test
