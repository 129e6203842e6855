#pragma once
// Control variables of the W data sets and the unnumbered letters
// (H, I, L, M, N, Q, S, T), of the block data sets B and of the companion
// files "cyclic", "inflow" and "inspace" read at the end of the control file.
// Record tables have fixed capacities; the readers refuse data beyond them.
#include <array>

#include "model/sediment_sizes.h"

namespace nivra {

// ---- record types ----

// W 4: a wall plane normal to grid direction `dir` at grid index `node`.
struct MWallRecord {
  int dir = 0;     // 1, 2, 3: normal to i, j or the level k
  int posneg = 0;  // -1 .. 1
  int node = 0;    // grid index of the plane in direction `dir`
  int start1 = 0, end1 = 0;  // range in the first other direction (order i, j, k)
  int start2 = 0, end2 = 0;  // range in the second other direction
};

// W 7: a point that attracts grid lines in the elliptic grid generation.
struct AttractionRecord {
  int i = 0, j = 0;
  int type = 0;    // 0 .. 3
  double c1 = 0.0, c2 = 0.0;
};

// H: one point list (points 0..19 used).
struct HPointList {
  std::array<double, 21> value{};
  std::array<int, 21> int1{};
  std::array<int, 21> int2{};
  int count = 0;
};

// Q: one water-quality record (reaction rates, growth and decay terms...).
struct WaterQualityRecord {
  int component = 0;
  int type = 0;
  std::array<int, 6> ints{};       // component numbers
  std::array<double, 10> reals{};
};

// B: a block and an i and j range of the structured grid.
struct BlockDataSetRecord {
  int block = 0, istart = 0, iend = 0, jstart = 0, jend = 0;
};

// An output request of "timei" for "timeo": up to 25 variables at one time.
struct TimeoOutputRequest {
  static constexpr int MaxEntries = 25;
  double time = 0.0;
  int count = 0;
  std::array<char, MaxEntries> letter = blanks();
  std::array<int, MaxEntries> col1{}, col2{}, col3{}, col4{}, col5{};

  static constexpr std::array<char, MaxEntries> blanks() {
    std::array<char, MaxEntries> b{};
    for (char& ch : b) ch = ' ';
    return b;
  }
};

struct ControlsLetters {
  // ---- capacities of the tables below ----
  static constexpr int W2ListMax = 303;          // W 2 list entries 1..303
  static constexpr int MWallMax = 29;            // W 4 records 1..29
  static constexpr int MovePointsMax = 19999;    // W 6 points 1..19999
  static constexpr int AttractionMax = 199;      // W 7 records 1..199
  static constexpr int HListCount = 15;          // H lists 0..14
  static constexpr int HPointsMax = 20;          // H points 0..19
  static constexpr int ContourMax = 20;          // L values 0..19
  static constexpr int MGroups = 10;             // M groups 0..9 (1..9 used)
  static constexpr int MEntries = SizeSlots;     // M components (0..F 50 - 1) or sizes 0..MaxSizes
  static constexpr int MDataSetsMax = (MGroups - 1) * MEntries;  // M data sets: one per group 1..9 and entry
  static constexpr int NDistributions = 20;      // N distributions 0..19
  static constexpr int NSizes = SizeSlots;       // N sizes 0..MaxSizes
  static constexpr int QRecordsMax = 200;        // Q records 0..199
  static constexpr int TitleLength = 68;         // T: title characters 1..68
  static constexpr int BDataSetsMax = 20;        // B records 0..19
  static constexpr int ProfileLevels = 500;      // "cyclic" levels 0..499
  static constexpr int InflowRows = 500;         // "inflow" rows 0..499
  static constexpr int InflowColumns = 51;       // "inflow" columns 0..49 (rows of 51 entries)
  static constexpr int InflowColumnMax = 49;
  static constexpr int InspaceSizes = SizeSlots; // "inspace" sizes 0..MaxSizes
  static constexpr int InspacePoints = 20;       // "inspace" points 0..19 (1..10 used)
  static constexpr int TimeoRequestsMax = 20;

  // ---- W 1: roughness and vertical range ----
  double StricklerCoefficient = 50.0;        // W 1 value 1: Strickler coefficient M of the wall laws
  double W1Value2 = 1.0;                     // W 1 value 2
  double W1Value3 = 1.0;                     // W 1 value 3: top of the default grid

  // ---- W 2: grid-line list ----
  int W2Count = 0;
  std::array<int, W2ListMax + 1> W2List{};   // entries 1..W2Count, entry 0 stays 0

  // ---- W 4: wall records 1..MWallNo ----
  int MWallNo = 0;
  std::array<MWallRecord, MWallMax + 1> MWall{};

  // ---- W 6: fixed grid points of the grid editor, 1..NoMovePoints ----
  int NoMovePoints = 0;
  std::array<int, MovePointsMax + 1> NoMovePointI{};
  std::array<int, MovePointsMax + 1> NoMovePointJ{};

  // ---- W 7: attraction records 1..AttractionCount ----
  int AttractionCount = 0;
  std::array<AttractionRecord, AttractionMax + 1> AttractionList{};

  // ---- H: point lists 0..14 ----
  std::array<HPointList, HListCount> HRecord{};

  // ---- I: inflow value per size 0..NoSizes (shown, not computed with) ----
  std::array<double, NSizes> IValues{};

  // ---- L: contour values of the map views ----
  int ContourCount = 0;
  std::array<double, ContourMax> ContourValues{};

  // ---- M: inflow concentration per discharge group and component or size ----
  int NoMDataSets = 0;                       // M data sets read
  std::array<int, MGroups * MEntries> MGiven = minusOnes<MGroups * MEntries>();  // order of the M data set, -1 none
  std::array<double, MGroups * MEntries> MInflowConc{};

  // ---- N: grain-size distributions 0..19 by sizes 0..50 ----
  int NoNDataSets = 0;                       // N data sets read (-1: a fracres file stands in)
  std::array<double, NDistributions * NSizes> NFractions = defaultFractions();

  // ---- Q: water-quality records 0..NoQRecords-1 ----
  int NoQRecords = 0;
  std::array<WaterQualityRecord, QRecordsMax> QRecord{};

  // ---- S: sediment sizes 1..NoSizes + 1, coarsest first ----
  std::array<double, NSizes + 1> SedDiameter{};
  std::array<double, NSizes + 1> SedFallVelocity{};

  // ---- T: case title in positions 1..68, a blank after it, then a zero ----
  std::array<char, TitleLength + 3> Title{};

  // ---- B: block data sets of the second pass, records 0..BDataSetLast ----
  int BDataSetLast = -1;
  std::array<BlockDataSetRecord, BDataSetsMax> BDataSet{};

  // ---- "cyclic": vertical boundary profile per level 1..MaxK ----
  int CyclicProfileRead = 0;                 // 1: the profile covers more than one level
  std::array<double, ProfileLevels> BoundaryWork{};
  std::array<double, ProfileLevels> BoundaryWork2{};
  std::array<double, ProfileLevels> BoundaryWork3{};

  // ---- "inflow": five tables of rows 0..499 by columns 0..49 ----
  int InflowDim1 = 0;                        // largest row read
  int InflowDim2 = 0;                        // largest column read
  int InflowFileRead = 0;                    // 1 when the file gave more than one point
  std::array<int, InflowRows> InflowRowRecords{};  // records read of each row
  std::array<double, InflowRows * InflowColumns> InflowD1{};
  std::array<double, InflowRows * InflowColumns> InflowD2{};
  std::array<double, InflowRows * InflowColumns> InflowD3{};
  std::array<double, InflowRows * InflowColumns> InflowD4{};
  std::array<double, InflowRows * InflowColumns> InflowD5{};

  // ---- output requests of "timei", cleared before "inspace" ----
  int NoTimeoRequests = 0;
  std::array<TimeoOutputRequest, TimeoRequestsMax> TimeoRequest{};

  // ---- "inspace": inflow concentrations per sediment size ----
  int InspaceMode = 0;                       // value of its A data set
  std::array<double, InspaceSizes * InspacePoints> InspaceSizeValues{};  // B records: [size][point]
  int NoInspaceTimes = 0;                    // T records read

  // ---- index helpers of the flat tables ----
  double& fraction(int distribution, int size) { return NFractions[distribution * NSizes + size]; }
  double fraction(int distribution, int size) const { return NFractions[distribution * NSizes + size]; }
  int& mGiven(int group, int entry) { return MGiven[group * MEntries + entry]; }
  int mGiven(int group, int entry) const { return MGiven[group * MEntries + entry]; }
  double& mInflowConc(int group, int entry) { return MInflowConc[group * MEntries + entry]; }
  double mInflowConc(int group, int entry) const { return MInflowConc[group * MEntries + entry]; }
  static constexpr int inflowIndex(int row, int column) { return row * InflowColumns + column; }
  double& inspaceSizeValue(int size, int point) { return InspaceSizeValues[size * InspacePoints + point]; }
  double inspaceSizeValue(int size, int point) const { return InspaceSizeValues[size * InspacePoints + point]; }

  static constexpr std::array<double, NDistributions * NSizes> defaultFractions() {
    std::array<double, NDistributions * NSizes> f{};
    f[0 * NSizes + 1] = 1.0;
    return f;
  }
  template <int N>
  static constexpr std::array<int, N> minusOnes() {
    std::array<int, N> a{};
    for (int& v : a) v = -1;
    return a;
  }
};

// The per-size tables of the letters hold every size G 1 accepts: M also
// every component of F 50 (at most 10), the S sizes one beyond NoSizes.
static_assert(holdsEverySize(ControlsLetters::MEntries) && ControlsLetters::MEntries >= 10);
static_assert(holdsEverySize(ControlsLetters::NSizes));
static_assert(holdsEverySize(ControlsLetters::InspaceSizes));
static_assert(holdsEverySize(std::tuple_size_v<decltype(ControlsLetters::IValues)>));
static_assert(holdsEverySize(std::tuple_size_v<decltype(ControlsLetters::SedDiameter)> - 1));
static_assert(holdsEverySize(std::tuple_size_v<decltype(ControlsLetters::SedFallVelocity)> - 1));

}  // namespace nivra
