#pragma once
// State of the side models of a sediment run that lives from one call to
// the next: the dredging plan read from "bagger" and the dune marks of the
// last dune survey.
#include <array>
#include <vector>

namespace nivra {

// One dredging operation of the "bagger" file: a time window and the
// rectangles of grid columns it works on.
struct DredgeOperation {
  static constexpr int MostAreas = 20;
  double tStart = 0.0, tEnd = 0.0;     // window (s); the operation works strictly inside it
  double level = 0.0;                  // L value: kept, not used
  int areaCount = 0;
  std::array<std::array<int, 4>, MostAreas> areas{};  // i1, i2, j1, j2 (grid-point indices)
};

struct SideModelState {
  static constexpr int MostDredgeOperations = 100;
  // Index (0-based) of the last operation read; -1 until "bagger" is read.
  int DredgeLastOperation = -1;
  std::vector<DredgeOperation> DredgeOps;
  // Dune survey: marks of the section's points now and at the call before
  // (1 crest, -1 trough, 0 neither) and the number of calls of the run.
  std::vector<int> DuneMark, DuneMarkPrev;
  int DuneCallCount = 0;
};

}  // namespace nivra
