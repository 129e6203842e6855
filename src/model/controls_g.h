#pragma once
// Control variables of the G data sets: grid and array sizes, the vertical
// distribution of the grid levels, the water-level reference cells, blocked
// areas, exchange-file variables, block lists, parallel switches and the
// smaller G record tables. Member initialisers are the defaults the
// control-file reader stores before reading.
//
// Record tables have a fixed capacity; the count variable never exceeds it
// (a data set that would add one record too many is refused before it
// stores anything). Tables counted from 1 keep slot 0 unused.
#include <array>

#include "model/sediment_sizes.h"

namespace nivra {

// ---- records of the G tables ----

// G 7: one record of eight integers and four reals (int1 of records 1..9 is
// the discharge-balance switch of one discharge group).
struct G7Rec {
  int int1 = 0, int2 = 0, int3 = 0, int4 = 0, int5 = 0, int6 = 0, int7 = 0, int8 = 0;
  double real1 = 0.0, real2 = 0.0, real3 = 0.0, real4 = 0.0;
};

// G 10 / G 11: an i, j and level box with two values.
struct G10Rec {
  int istart = 0, iend = 0, jstart = 0, jend = 0, kstart = 0, kend = 0;
  double value1 = 0.0, value2 = 0.0;
};

// G 12: concentration fractions of sizes 1..50 for one group.
struct G12Rec {
  int group = 0;
  std::array<double, SizeSlots> fraction{};  // entries 1..MaxSizes used
};

// G 13: a blocked area; the cell columns inside get no cells.
struct OutblockedRec {
  int type = 0, istart = 0, iend = 0, jstart = 0, jend = 0, kstart = 0, kend = 0;
};

// G 14: one typed grid point.
struct G14Rec {
  int type = 0, i = 0, j = 0, k = 0;
};

// G 18: six initial-flow parameters.
struct G18Rec {
  double value1 = 0.0, value2 = 0.0, value3 = 0.0, value4 = 0.0, value5 = 0.0, value6 = 0.0;
};

// G 22: a drag zone of the momentum equations, between two levels.
struct DragZoneRec {
  int istart = 0, iend = 0, jstart = 0, jend = 0;
  double zlow = 0.0, zhigh = 0.0, coefficient = 0.0;
};

// G 24: one variable of the exchange files (int3 only for the letter Z).
struct OutputVarRec {
  int int1 = 0, int2 = 0, int3 = 0;
  char letter = 0;
};

// G 28: an outflow zone with a stage-discharge relation.
struct OutflowZoneRec {
  int istart = 0, iend = 0, jstart = 0, jend = 0;
  double coef1 = 0.0, coef2 = 0.0, coef3 = 0.0;
};

struct ControlsG {
  // ---- capacities of the tables ----
  static constexpr int MaxZdistrib = 999;        // highest level entry of zdistrib
  static constexpr int MaxG7Records = 19;
  static constexpr int MaxG10Records = 19;
  static constexpr int MaxG12Records = 19;
  static constexpr int MaxG12Sizes = MaxSizes;   // fractions kept per G 12 record
  static constexpr int MaxOutblocked = 499;
  static constexpr int MaxG14Records = 29;
  static constexpr int MaxG18Records = 19;
  static constexpr int MaxDragZones = 19;
  static constexpr int MaxOutputVars = 299;      // records 0..298
  static constexpr int MaxBlocksInFile = 99;
  static constexpr int MaxG26Count = 90;
  static constexpr int MaxDivisionMPI = 999;
  static constexpr int MaxOutflowZones = 20;     // records 0..19
  static constexpr int MaxG40Pairs = 49;         // pairs 0..48
  static constexpr int MaxG41Records = 10;       // records 0..9
  static constexpr int MaxG41Pairs = 49;         // pairs 0..48 per record
  static constexpr int MaxG42Records = 20;       // records 0..19
  static constexpr int NoOpenMPSwitches = 10;

  // ---- G 1: grid and array sizes ----
  int MaxI = 300;                            // structured grid size in i
  int MaxJ = 300;                            // structured grid size in j
  int MaxK = 11;                             // vertical grid levels
  int NoSizes = 1;                           // sediment sizes (also F 79 value 2)

  // ---- G 2: an i and a j range (stored only) ----
  int G2Value1 = 0, G2Value2 = 0, G2Value3 = 0, G2Value4 = 0;

  // ---- G 3 / G 30: vertical distribution of the grid levels ----
  // Entries 1..MaxK (entry 0 stays 0.0); the reader lays down (k - 1) / 10
  // for k = 1..11.
  std::array<double, 1000> zdistrib = defaultZdistrib();
  // Whether entries 1..MaxK are levels a G 3 line may give: the list holds
  // them and none lies below the one before (entry 0, 0.0, comes first),
  // the check the reader makes level by level as it reads them
  // (datasets_g.cpp, readLevels). Without G 3 the defaults are such levels
  // up to MaxK 11 only.
  bool levelsReadable() const {
    if (MaxK > MaxZdistrib) return false;
    for (int k = 1; k <= MaxK; ++k)
      if (zdistrib[k - 1] > zdistrib[k]) return false;
    return true;
  }

  // ---- G 4 / G 5: a grid point or box with one value per size (stored only) ----
  int G5Value1 = 0, G5Value2 = 0, G5Value3 = 0, G5Value4 = 0, G5Value5 = 0, G5Value6 = 0;
  std::array<double, SizeSlots> G5SizeValues{};  // sizes 1..NoSizes

  // ---- G 6 / G 62: water-level reference cells ----
  int RefCellGroup = 0;                      // cell group, 0..MaxCeller
  int RefCell1 = 0;
  int RefCell2 = 0;
  // (G 62 value 4 is RefGroup2 of F 250)
  // 1e-5..10: the relaxation of the level changes of the free surface
  // (a reference column given by F 91 alone relaxes by a tenth).
  double RefLevel = 0.1;
  // the residual under which the inner loop calls the reference-level
  // surface update (a G 6 with four values keeps this)
  double RefRelax = 0.01;

  // ---- G 7: discharge-balance records ----
  int NoG7Records = 0;
  std::array<G7Rec, 20> G7Record{};          // records 1..19

  // ---- G 9 (stored only) ----
  int G9Option = 0;

  // ---- G 10 / G 11: box records (stored only), one shared count ----
  int NoG10Records = 0;
  std::array<G10Rec, 20> G10Record{};        // records 1..19

  // ---- G 12: concentration fractions per group ----
  int NoG12Records = 0;
  std::array<G12Rec, 20> G12Record{};        // records 1..19

  // ---- G 13: blocked areas ----
  int NoOutblocked = 0;
  std::array<OutblockedRec, 500> Outblocked{};  // records 1..499

  // ---- G 14: typed grid points (stored only) ----
  int NoG14Records = 0;
  std::array<G14Rec, 30> G14Record{};        // records 1..29

  // ---- G 18: initial-flow parameters ----
  int NoG18Records = 0;
  std::array<G18Rec, 20> G18Record{};        // records 1..19

  // ---- G 22: drag zones ----
  int NoDragZones = 0;
  std::array<DragZoneRec, 20> DragZone{};    // records 1..19

  // ---- G 24: variables of the exchange files ----
  int NoOutputVars = 0;
  std::array<OutputVarRec, 299> OutputVar{}; // records 0..298

  // ---- G 25: blocks of the computation ranges and the sediment loop ----
  int NoBlocksInFile = 0;
  std::array<int, 100> BlocksInFile{};       // entries 1..99

  // ---- G 26: blocks of the water-level computation ----
  int G26Count = 0;
  std::array<int, 99> G26List = gFilled<int, 99>(1);  // entry k belongs to block k, 1..98

  // ---- G 27: block division of the MPI partitions ----
  std::array<int, 1000> divisionMPI{};       // entries 1..MpiBlocks (at most 999)

  // ---- G 28: outflow zones with a stage-discharge relation ----
  int NoOutflowZones = 0;
  std::array<OutflowZoneRec, 20> OutflowZone{};  // records 0..19

  // ---- G 29: an i and a j range of the sediment time loop ----
  int G29Value1 = 0, G29Value2 = 0, G29Value3 = 0, G29Value4 = 0;

  // ---- G 31: factor on the inflow concentration per size ----
  std::array<double, SizeSlots> InflowConcFactor = gFilled<double, SizeSlots>(1.0);  // sizes 0..MaxSizes

  // ---- G 40: initial-flow and density-source pairs ----
  int G40Value = 0;                          // number of pairs, 1..49
  std::array<double, 49 * 2> G40Pairs{};     // pairs 0..48, two reals each

  // ---- G 41: initial-flow records of pairs ----
  int NoG41Records = 0;
  std::array<int, 10> G41Value1{};           // records 0..9
  std::array<int, 10> G41PairCount{};
  std::array<double, 10 * 49 * 2> G41Pairs{};  // record, pair 0..48, two reals

  // ---- G 42: integer pairs (stored only) ----
  int NoG42Records = 0;
  std::array<int, 20 * 2> G42Pairs{};        // records 0..19, two integers each

  // ---- G 50: switches of single parallel regions, 0..2 ----
  std::array<int, 10> OpenMPSwitch{};

  // ---- G 6 / G 62: grid column of the second reference cell, found by the grid readers ----
  int RefI2 = 0;
  int RefJ2 = 0;

  // ---- index helpers of the flat pair tables (v = 0 first, 1 second value) ----
  double& g40Pair(int pair, int v) { return G40Pairs[pair * 2 + v]; }
  double& g41Pair(int record, int pair, int v) { return G41Pairs[(record * 49 + pair) * 2 + v]; }
  int& g42Pair(int record, int v) { return G42Pairs[record * 2 + v]; }
  double g40Pair(int pair, int v) const { return G40Pairs[pair * 2 + v]; }
  double g41Pair(int record, int pair, int v) const { return G41Pairs[(record * 49 + pair) * 2 + v]; }
  int g42Pair(int record, int v) const { return G42Pairs[record * 2 + v]; }

  static constexpr std::array<double, 1000> defaultZdistrib() {
    std::array<double, 1000> z{};
    for (int k = 1; k <= 11; ++k) z[k] = (k - 1) / 10.0;
    return z;
  }
  template <typename T, std::size_t N>
  static constexpr std::array<T, N> gFilled(T v) {
    std::array<T, N> a{};
    for (T& x : a) x = v;
    return a;
  }
};

// The per-size tables of the G data sets hold every size G 1 accepts.
static_assert(holdsEverySize(std::tuple_size_v<decltype(ControlsG::G5SizeValues)>));
static_assert(holdsEverySize(std::tuple_size_v<decltype(ControlsG::InflowConcFactor)>));
static_assert(holdsEverySize(std::tuple_size_v<decltype(G12Rec::fraction)>));

}  // namespace nivra
