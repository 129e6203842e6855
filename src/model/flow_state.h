#pragma once
// Water-flow state shared by the drivers, the grid and run control: the
// discharge groups, the outer-iteration counter and simulated time, and
// what the drivers keep from one outer iteration (and one call) to the next.
#include <array>
#include <vector>

namespace nivra {

// ---- discharge groups 0..9 of boundary cells ----
struct DischargeGroup {
  int inflow = 1;              // 1 = inflow group
  int levelFrom = 1;
  int levelTo = 151;
  int zeroGradient = 0;
  int surfaces = 0;            // number of boundary surfaces of the group
  int xyno = 0;                // polyline points defining the group
  double discharge = 0.0;      // l/s
  int noColumns = 0;
  // The polyline that locates the group and the boundary surfaces found
  // from it; slot 0 unused, so entries 1..xyno and 1..surfaces are filled.
  // A reader never trusts the counts beyond the lengths held here.
  std::vector<double> xPoint, yPoint;  // polyline points (m), in drawing order
  std::vector<int> surfaceList;        // surface numbers of the group
  // Set by the flow initialisation at the start of every run.
  double area = 0.0;           // summed area of the group's surfaces (m2)
  double inflowK = 0.0;        // k of the water coming in (inflow groups)
  double inflowEpsilon = 0.0;  // epsilon of the water coming in
};

// ---- water-flow state shared with the grid and run control ----
struct FlowState {
  static constexpr int TrekantFlags = 27;  // triangular-cell flag values 0..26

  int Iter = 0;                // outer iteration counter
  double stime = 0.0;          // simulated time (s)
  int SlideBlockActive = 0;    // 1 while the slide block's flow is computed
  std::array<DischargeGroup, 10> groups{};
  std::array<double, 20> GroupDischarge = minusOnes();

  // ---- the flow field ----
  int HaveFlowField = 0;       // 1 once a flow field exists (computed by a driver or read)

  // ---- one run of a three-dimensional driver ----
  int FlagPrint = 1;           // 0 in an outer iteration whose residuals are printed
  int FlushCount = 0;          // flushes of the iteration check in the present run
  int LastInnerIterations = 0; // inner iterations of the latest outer iteration
  int CellPieceSize = 0;       // cells per piece of the parallel loops (F 206 > 0)
  int SurfacePieceSize = 0;    // surfaces per piece of the parallel loops
  std::array<double, 27> OmpTime{};  // wall-clock stamps (s) at fixed places of the run

  // ---- running sums over every run of the process (cleared while no flow field exists) ----
  double ResMaxSum = 0.0;      // largest residual of each outer iteration, summed
  int InnerIterationSum = 0;   // inner iterations of each outer iteration, summed
  int OuterIterationCount = 0; // outer iterations summed
  int SurfaceUpdateFailures = 0;  // due surface updates skipped for a high residual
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
