#pragma once
// Counts of the unstructured grid, the range the present computation works
// on, and the scratch record that every grid builder fills before it creates
// a cell.
//
// Cell corners: 1..4 the bottom face (south-west, south-east, north-east,
// north-west; south is the side of lower j, west of lower i), 5..8 above
// 1..4. Direction codes: 1 south, 2 east, 3 north, 4 west, 5 bottom, 6 top.
#include <array>

namespace nivra {

struct GridTopology {
  // ---- counts (cells, surfaces and points are numbered from 1) ----
  int NoCells = 0;                 // cells numbered so far
  int NoSurfaces = 0;              // surfaces created so far
  int NoPoints = 0;                // points created so far
  int NoColumns = 0;               // columns (bed cells); 0 until the column tables are built
  int NoExtraSurfaces = 0;         // extra surface pairs recorded by the block-interface linking
  int SavedNoExtraSurfaces = 0;    // NoExtraSurfaces when the grid generator finished

  // ---- range of the present computation, both ends included ----
  int FirstCell = 0;
  int LastCell = 0;
  int FirstSurface = 0;
  int LastSurface = 0;
  int FirstBedCell = 0;            // columns of the computation (set by the sediment loop)
  int LastBedCell = 0;

  // ---- cell build record: filled by the caller before each cell ----
  std::array<double, 9> BuildCornerX{};  // x of corners 1..8 (m); entry 0 unused
  std::array<double, 9> BuildCornerY{};  // y of corners 1..8 (m)
  std::array<double, 9> BuildCornerZ{};  // z of corners 1..8 (m)
  std::array<int, 7> BuildNeighbour{};   // neighbour cell per direction code 1..6, 0 = none
  std::array<int, 7> BuildSurface{};     // existing surface to reuse per direction code 1..6,
                                         // 0 = create one; entry 0 cleared by callers, read by none

  // ---- kept by the grid generator (Unstructure) from one generation to the next ----
  double MaxDepth = 0.0;               // largest water depth of the depth law (m); never lowered unless F 209
  double LargestDepth = 0.0;           // largest water depth of the ordinary blocks in the last generation (m)
  int BoundaryInterpolationNeeded = 0; // 1 after a generation until the boundary surfaces are found anew
  int GridRegenerated = 0;             // 1 after a generation until the flow field is moved to the new grid
  int NoNestedElements = 0;            // nested-block boundary elements of the last generation
  int NoCellsBase = 0;                 // NoCells before the depth-averaged column layer was added
  int SavedNoSurfaces = 0;             // NoSurfaces at the end of the last generation
  int SavedNoConnections = 0;          // NoConnections at the end of the last generation
  int GridGenerationCount = 0;         // generations summed into the time-averaged bed statistics
  bool MergeCoincidentPoints = true;   // one point per place after generation (tests turn it off to compare)

  // ---- multigrid hierarchy (SetupMultigrid) ----
  int MultigridLevels = 0;             // levels 1..MultigridLevels - 1 are built; 0 before the first set-up

  // ---- grid file ----
  int UnstrucVersion = 0;              // format version of the last "unstruc" read (0 before any)
};

}  // namespace nivra
