#pragma once
// The grid algorithms of F 64 (GridAlgorithm) by family: which builder a
// value runs, and every other rule of the run control, the generator and
// the cell kernels that depends on the value. Code that asks what an F 64
// value means asks here; nothing else compares GridAlgorithm with numbers.
//
// A value n + 30 (n = 0..7) generates the cells as n does; it differs only
// in running the wet/dry post steps. The main algorithm takes 8, 11, 13, 38
// and every value of 100 and above; 111 to 114 add wet/dry rules to it.

namespace nivra {

// ---- which builder lays the cells into the water columns ----
enum class GridBuilder {
  None,           // 16..29, 34, 39..99 and negative values: no cells
  ZLevelSnapped,  // 0, 30: the levels of G 3, the bed moved onto a level
  ZLevelCut,      // 1, 31: the levels of G 3, the lowest cell cut by the bed
  Variant,        // 2..7, 9, 10, 12, 14, 15, 32, 33, 35, 36, 37: the other variants
  Main,           // 8, 11, 13, 38, 100 and above: levels per column from the depth
};

constexpr GridBuilder gridBuilder(int a) {
  if (a == 8 || a == 11 || a == 13 || a == 38 || a >= 100) return GridBuilder::Main;
  if (a == 0 || a == 30) return GridBuilder::ZLevelSnapped;
  if (a == 1 || a == 31) return GridBuilder::ZLevelCut;
  if ((a >= 2 && a <= 7) || a == 9 || a == 10 || a == 12 || a == 14 || a == 15 || a == 32 || a == 33 ||
      (a >= 35 && a <= 37))
    return GridBuilder::Variant;
  return GridBuilder::None;
}

// ---- the other variants (GridBuilder::Variant) ----
// Each value n + 30 builds as n.
enum class GridVariant {
  None,               // not a variant value
  BedCollapse,        // 2, 32: top-down, surplus cells collapse onto the bed
  BottomUp,           // 3, 33: cells counted from the bed, surplus cells collapse onto the surface
  BottomUpSpaced,     // 4: as 3, levels kept one spacing below the surface
  Uncapped,           // 5, 35: top-down, corner fractions without the cap of the main algorithm
  ThreeLevels,        // 6, 36: main algorithm corners, at least three levels at a wet point
  SteepMarks,         // 7, 37: main algorithm corners, levels go on below the bed at steep points
  SlopeRules,         // 9: main algorithm, lowest cells thickened at the slope marks of F 232
  ShorelineShift,     // 10: main algorithm, dry corners of the shoreline columns moved to the water line
  ShallowPairWalls,   // 12: main algorithm, walls between shallow single-cell columns
  PointColumns,       // 14: every grid point a column of points of its own
  PointColumnsRaised, // 15: as 14, upper cells kept above the first level over the bed
};

constexpr GridVariant gridVariant(int a) {
  switch (a) {
    case 2: case 32: return GridVariant::BedCollapse;
    case 3: case 33: return GridVariant::BottomUp;
    case 4: return GridVariant::BottomUpSpaced;
    case 5: case 35: return GridVariant::Uncapped;
    case 6: case 36: return GridVariant::ThreeLevels;
    case 7: case 37: return GridVariant::SteepMarks;
    case 9: return GridVariant::SlopeRules;
    case 10: return GridVariant::ShorelineShift;
    case 12: return GridVariant::ShallowPairWalls;
    case 14: return GridVariant::PointColumns;
    case 15: return GridVariant::PointColumnsRaised;
    default: return GridVariant::None;
  }
}

// ---- steps of the generator ----

// The wet/dry post steps follow the cells: 2..4, 11..13, 30..40, 100 and above.
constexpr bool runsWetDryPostSteps(int a) {
  return (a >= 2 && a <= 4) || (a >= 11 && a <= 13) || (a >= 30 && a <= 40) || a >= 100;
}

// Neighbouring columns may hold different numbers of cells, so the linking
// of connected blocks always joins their bottom cells: 8..13, 30..40, 100
// and above.
constexpr bool columnCountsMayDiffer(int a) { return (a >= 8 && a <= 13) || (a >= 30 && a <= 40) || a >= 100; }

// The lowest cell stands for its column (SurfaceLevelFlag 0): 3, 4, 8,
// 10..13, 33, 38, 100 and above. The other values count a column from its
// top cell (SurfaceLevelFlag 1).
constexpr bool bottomReferenceCells(int a) {
  return a == 3 || a == 4 || a == 8 || (a >= 10 && a <= 13) || a == 33 || a == 38 || a >= 100;
}

// ---- rules of single variants ----

// Every grid point keeps a column of points of its own, mapped in
// PointIJK: 14, 15.
constexpr bool sharedPointColumns(int a) { return a == 14 || a == 15; }

// Steep steps between columns are marked in ColumnWork1..ColumnWork3: 9.
constexpr bool slopeMarkedColumns(int a) { return a == 9; }

// A bed that steps down beside a lower column shares that column's points,
// and the cell kernel makes the bottom face first: 2.
constexpr bool sharesPointsWithLowerColumns(int a) { return a == 2; }

// A column dry in the previous grid stays dry until the mean depth of its
// corners reaches F 162: 13.
constexpr bool dryColumnsWaitForWetting(int a) { return a == 13; }

// A column whose four corner depths sum to less than 0 is emptied: 111, 113.
constexpr bool emptiesColumnsOutOfWater(int a) { return a == 111 || a == 113; }

// A column whose mean corner depth lies below F 162 is emptied: 112.
constexpr bool emptiesShallowColumns(int a) { return a == 112; }

// The corners of a column standing out of the water keep at most two
// levels: 114.
constexpr bool dryColumnsKeepTwoLevels(int a) { return a == 114; }

// ---- run control ----

// 0, the value that stands for "no grid algorithm given": a transient
// sediment run (F 37) needs one.
constexpr bool noGridAlgorithmGiven(int a) { return a == 0; }

}  // namespace nivra
