#pragma once
// Control variables of the data sets F 201 to F 300, K and P.
namespace nivra {

struct ControlsF201to300 {
  int F205Value1 = 0;                        // F 205 value 1
  int NoThreads = 0;                         // F 206: OpenMP team size and pieces of parallel loops
  int SlideMode = 0;                         // F 236 value 1
  int StressMode = 0;                        // F 248: 1 elastic stresses, 2 slide locations
  int F255Option = 0;                        // F 255
  int GroundwaterMode = 0;                   // F 262 value 1
  int F266Value1 = 0;                        // F 266 value 1
  int F296Option = 0;                        // F 296
};

}  // namespace nivra
