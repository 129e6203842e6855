#pragma once
// Water-flow state shared by the drivers, the grid and run control: the
// discharge groups, the outer-iteration counter and simulated time, and
// what the drivers keep from one outer iteration (and one call) to the next.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace nivra {

// ---- discharge groups 0..9 of boundary cells ----
// A group is the set of boundary surfaces through which water enters (an
// inflow group) or leaves (an outflow group); the search of the water flow
// finds the surfaces from the group's polyline after every generation.
struct DischargeGroup {
  // ---- capacities: a store that would pass one is refused whole ----
  static constexpr int MaxPolylinePoints = 5000;   // entries of xPoint, yPoint
  static constexpr int MaxSurfaces = 1000000;      // entries of surfaceList, surfaceLevel
  static constexpr int MaxColumns = 9999;          // entries of columnList

  int inflow = 1;              // 1 = inflow group
  int levelFrom = 1;
  int levelTo = 151;
  int zeroGradient = 0;
  int surfaces = 0;            // number of boundary surfaces of the group
  int xyno = 0;                // polyline points defining the group
  double discharge = 0.0;      // l/s
  int noColumns = 0;
  int component = 0;           // water-quality component the inflow carries
  double concentration = 0.0;  // its inflow concentration
  // The polyline that locates the group and the boundary surfaces found
  // from it; slot 0 unused, so entries 1..xyno and 1..surfaces are filled.
  // A reader never trusts the counts beyond the lengths held here.
  std::vector<double> xPoint, yPoint;  // polyline points (m), in drawing order
  std::vector<int> surfaceList;        // surface numbers of the group
  // Set by the flow initialisation at the start of every run.
  double area = 0.0;           // summed area of the group's surfaces (m2)
  double inflowK = 0.0;        // k of the water coming in (inflow groups)
  double inflowEpsilon = 0.0;  // epsilon of the water coming in
  // Parallel to surfaceList: the level of the cell behind each surface in
  // its column, 1 for a bottom cell (set by the geometry for inflow
  // profiles that vary over the depth).
  std::vector<int> surfaceLevel;
  std::vector<int> columnList;         // columns under the bottom-cell surfaces, entries 1..noColumns

  // Whether n more surfaces (or columns) fit the record.
  bool roomForSurfaces(long long n) const { return n >= 0 && surfaces >= 0 && surfaces + n <= MaxSurfaces; }
  bool roomForColumns(long long n) const { return n >= 0 && noColumns >= 0 && noColumns + n <= MaxColumns; }
  // Appends entry xyno + 1 of the polyline; false, storing nothing, when full.
  bool appendPolylinePoint(double x, double y) {
    if (xyno < 0 || xyno >= MaxPolylinePoints) return false;
    putAfter(xPoint, xyno, x);
    putAfter(yPoint, xyno, y);
    ++xyno;
    return true;
  }
  // Appends surface s as entry surfaces + 1 (its level unknown: 0); false,
  // storing nothing, when the list is full.
  bool appendSurface(int s) {
    if (!roomForSurfaces(1)) return false;
    putAfter(surfaceList, surfaces, s);
    putAfter(surfaceLevel, surfaces, 0);
    ++surfaces;
    return true;
  }
  // Appends column b as entry noColumns + 1; false, storing nothing, when full.
  bool appendColumn(int b) {
    if (!roomForColumns(1)) return false;
    putAfter(columnList, noColumns, b);
    ++noColumns;
    return true;
  }
  // Whether the group has boundary surfaces in the grid, the list holding
  // every one of them: a group without takes and gives no water, whatever
  // discharge the control file gives it.
  bool hasSurfaces() const { return surfaces > 0 && static_cast<int>(surfaceList.size()) > surfaces; }
  // Entries 1..n of the surface list that the list really holds.
  int listedSurfaces() const {
    return static_cast<int>(std::min<long long>(surfaces, static_cast<long long>(surfaceList.size()) - 1));
  }

 private:
  // Stores v in entry n + 1 of a list, growing the list when it is shorter.
  template <class T>
  static void putAfter(std::vector<T>& list, int n, T v) {
    const size_t at = static_cast<size_t>(n) + 1;
    if (list.size() <= at) list.resize(at + 1);
    list[at] = v;
  }
};

// ---- surface-source areas 0..9: cells where a water-quality component enters ----
struct SurfaceSourceArea {
  static constexpr int MaxCells = 100;
  int component = 0;           // the water-quality component it feeds
  int noCells = 0;             // cells 0..noCells-1 of `cells`
  double value = 0.0;
  std::array<int, MaxCells> cells{};
};

// ---- water-flow state shared with the grid and run control ----
struct FlowState {
  static constexpr int TrekantFlags = 27;  // triangular-cell flag values 0..26

  int Iter = 0;                // outer iteration counter
  double stime = 0.0;          // simulated time (s)
  int SlideBlockActive = 0;    // 1 while the slide block's flow is computed
  std::array<DischargeGroup, 10> groups{};
  // Per group: bit c set once the run has logged that the group brings
  // water-quality component c in twice, with itself and by an M data set
  // (every read of the control file clears them).
  std::array<unsigned, 10> DoubleInflowTold{};
  std::array<SurfaceSourceArea, 10> SurfaceSource{};
  std::array<double, 20> GroupDischarge = minusOnes();  // discharge in force per group 1..9 (l/s)
  int ResultFileRead = 0;      // 1 once a result file has given the flow field
  int GridLevel = 0;           // level the grid-level driver works on; 1 or less: the fine grid
  // ---- the free surface: reference levels and what the updates leave ----
  double ZRef = -1e20;         // reference water level (m); below -1e10 while unset
  double ZRef2 = 0.0;          // second reference level (m)
  // The second reference level the inflow group of the second reference
  // (F 250) gave at the last update where one of its cells was a top cell
  // (m); below -1e10 while it never gave one.
  double ZRef2Group = -1e20;
  double PRef = 0.0;           // pressure of the reference cell (Pa)
  double PRef2 = 0.0;          // pressure of the second reference cell (Pa)
  // The outflow discharge group whose boundary holds the reference cell:
  // -1 until found (every read of the control file sets -1 again).
  int OutflowGroup = -1;
  int SurfaceRefState = 0;     // reference updates performed
  int TraceHeaderWritten = 0;  // 1 once "boogie-t" has its header (for the process)
  double SurfaceVolumeChange = 0.0;  // water volume before minus after the last level update (m3)
  // Simulated times (s) of the previous and of the last update of the
  // reference water level: their difference is the storage interval of the
  // pressure correction and the outflow balance.
  double RefUpdateTime1 = 0.0;
  double RefUpdateTime2 = 0.0;

  // ---- vegetation ("vegdata", F 115) ----
  int VegdataRead = 0;         // 1 once "vegdata" has been read (0 after every read of the control file)
  // The drag acts on the bed area of a cell (Farea of its bottom surface)
  // when the file held C or A tables only; per unit area otherwise.
  int VegdataBedArea = 0;

  // ---- the flow field ----
  int HaveFlowField = 0;       // 1 once a flow field exists (computed by a driver or read)
  int AlldataRead = 0;         // 1 once the model state came from an "alldata" file
  // 1 after a velocity step has solved an equation, 0 after every read of
  // the control file: from then on each velocity step computes the face
  // fluxes anew before its coefficients (the first uses the driver's).
  int VelocitiesSolved = 0;

  // ---- one run of a three-dimensional driver ----
  int FlagPrint = 1;           // 0 in an outer iteration whose residuals are printed
  int FlushCount = 0;          // flushes of the iteration check in the present run
  int LastInnerIterations = 0; // inner iterations of the latest outer iteration
  int CellPieceSize = 0;       // cells per piece of the parallel loops (F 206 > 0)
  int SurfacePieceSize = 0;    // surfaces per piece of the parallel loops
  // Wall-clock stamps (s) at fixed places of the run, 1..33 (the timing
  // lines of the iteration check read them all; unstamped places stay 0).
  std::array<double, 34> OmpTime{};

  // ---- the iteration check's largest residual, kept across runs ----
  double ResMax = 0.0;         // largest residual of the latest check
  double ResMaxOld = 0.0;      // that of the check before it

  // ---- running sums over every run of the process (cleared while no flow field exists) ----
  double ResMaxSum = 0.0;      // largest residual of each outer iteration, summed
  int InnerIterationSum = 0;   // inner iterations of each outer iteration, summed
  int OuterIterationCount = 0; // outer iterations summed
  // MbFlowNew's own sums of the same kind, kept apart from WaterSolve's.
  double ResMaxSumNew = 0.0;
  int InnerIterationSumNew = 0;
  int OuterIterationCountNew = 0;
  int SurfaceUpdateFailures = 0;  // due surface updates skipped for a high residual
  int SurfaceUpdateCount = 0;     // surface updates made
  int PresTopIter = 0;         // samples of the top-cell pressures (F 143)
  // Per triangular-cell flag value: how often the largest continuity defect
  // of an outer iteration lay in such a cell (cleared by the control reader).
  std::array<int, TrekantFlags> NoErrorsTrekant{};

  static constexpr std::array<double, 20> minusOnes() {
    std::array<double, 20> a{};
    for (double& v : a) v = -1.0;
    return a;
  }
};

}  // namespace nivra
