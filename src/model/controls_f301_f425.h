#pragma once
// Control variables of the data sets F 301 to F 425.
namespace nivra {

struct ControlsF301to425 {
  int MpiBlocks = 0;                         // F 308: partitions, ".mpi%d" suffix
  int F316Option = 0;                        // F 316
  int F323Option = 0;                        // F 323
  int UseMbFlowNew = 0;                      // F 328: 1 selects MbFlowNew in letter W
  int F357Value1 = 0;                        // F 357 value 1
  int F373Option = 0;                        // F 373
  int F400Option = 0;                        // F 400: raises NoComponents after the read
  int F419Option = 0;                        // F 419
};

}  // namespace nivra
