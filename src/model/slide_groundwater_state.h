#pragma once
// What the slide block and the groundwater computation keep from one call
// to the next within a process.
#include <array>

namespace nivra {

struct SlideGroundwaterState {
  // ---- time step of the extra block ----
  double OriginalTimeStep = -1.0;   // the time step of the first limitTimeStepForBlock call; -1 before it

  // ---- groundwater set-up, done once per grid and control file ----
  enum class StartFile { Untried, Read, Missing };
  StartFile wlinit = StartFile::Untried;  // state of the start file "wlinit"
  int groundwaterBlock = -1;              // the groundwater block, -1 when there is none
  bool groundwaterReady = false;          // the one-time set-up is done
  // The block layout the set-up was made for; a new grid or control file
  // that changes it makes the set-up run again.
  std::array<int, 8> groundwaterLayout{};
};

}  // namespace nivra
