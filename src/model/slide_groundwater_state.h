#pragma once
// What the slide block and the groundwater computation keep from one call
// to the next within a process.
#include <array>
#include <vector>

#include "model/unstructured_arrays.h"

namespace nivra {

// The per-slide table of the slide stability, entry k = 0..SlideZonesMax - 1
// beside the slide list BVal (slide k is in force while BVal[k] > 0).
struct SlideTable {
  explicit SlideTable(size_t n = SlideZonesMax)
      : SlideColumnCount(n), SlideMidColumn(n), SlideHeight(n), SlideLength(n), SlideDepthRatio(n),
        SlideTargetLevel(n), SlideLineA(n), SlideLineB(n), SlideLineC(n), SlideLineScale(n), SlideLineLength2(n),
        SlideMaxDepth(n), SlideValue(n), SlideSourceFactor(n), SlideCohesion(n), SlideFriction(n), SlideGravityX(n),
        SlideGravityY(n), SlideGroundwaterX(n), SlideGroundwaterY(n), SlideThickness(n), SlideWetThickness(n),
        SlideDryThickness(n) {}
  std::vector<int> SlideColumnCount;     // columns of the slide
  std::vector<int> SlideMidColumn;       // column whose top is nearest to the slide's mid level
  std::vector<double> SlideHeight;       // top of the highest minus top of the lowest column (m)
  std::vector<double> SlideLength;       // plan length between the highest and the lowest column (m)
  std::vector<double> SlideDepthRatio;   // failure-surface depth per slide length
  std::vector<double> SlideTargetLevel;  // target failure-surface level at the middle column (m)
  // Chord line from the lowest to the highest column: level at plan point
  // (x, y) = (A x + B y + C) Scale; Length2 the squared plan length.
  std::vector<double> SlideLineA, SlideLineB, SlideLineC, SlideLineScale, SlideLineLength2;
  std::vector<double> SlideMaxDepth;     // deepest failure surface below the chord (m)
  std::vector<double> SlideValue;        // safety factor
  std::vector<double> SlideSourceFactor; // source multiplier of the safety-factor iteration (F 325 = 5)
  // Area-weighted means of the resisting and driving terms (Pa) and of the
  // sliding thickness, its part under and its part over the groundwater (m).
  std::vector<double> SlideCohesion, SlideFriction;
  std::vector<double> SlideGravityX, SlideGravityY, SlideGroundwaterX, SlideGroundwaterY;
  std::vector<double> SlideThickness, SlideWetThickness, SlideDryThickness;
};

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

  // ---- slide stability ----
  int SlideStabilityStarted = 0;   // 1 after the first stability computation
  SlideTable table;
  std::vector<int> labelSlide;     // [B] work: slide index of a label, -1 none

  // ---- sand slides ----
  // Volume of each grain size taken by one slide of the layer-tracking
  // sweeps (entry 0 their sum), then the deposit's fractions; sized once.
  std::vector<double> SlideStore;
};

}  // namespace nivra
