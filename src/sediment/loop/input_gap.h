#pragma once
// What the input of a sediment run lacks before it can start: a
// grain-size distribution of the bed, the F 37 scheme, a time step, a size
// count the tables hold. morphology_tsc ends the run with the first gap's
// message and exit code; the window refuses its command with the message.
namespace nivra {

struct Model;

struct SedimentInputGap {
  int code = 0;             // 0 when nothing is missing
  const char* message = "";  // as the log gets it
};
SedimentInputGap sedimentInputGap(const Model& m);

}  // namespace nivra
