#pragma once
// Control variables of the data sets F 101 to F 200.
namespace nivra {

struct ControlsF101to200 {
  int F104Option = 0;                        // F 104
  int BedAdjustMode = 0;                     // F 144 value 1
  double BedAdjustValue = 0.0;               // F 144 value 2
  int GridLevels = 0;                        // F 152: grid levels solved one after the other
  int MgLevelsRequested = 0;                 // F 168: multigrid levels
  int FastSolver = 0;                        // F 170: fast coupled driver above 0
  int F174Option = 0;                        // F 174: cyclic boundaries among others
};

}  // namespace nivra
