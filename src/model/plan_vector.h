#pragma once
// Plan (x, y) vectors: the one cosine between two of them that the bed
// formulas, the bed change and the sand slides share.
#include <cmath>

#include "model/physics.h"

namespace nivra {

// Cosine of the angle between the plan vectors (ax, ay) and (bx, by); the
// Tiny in the denominator makes it 0 when either vector is 0.
inline double vectorCosine(double ax, double ay, double bx, double by) {
  return (ax * bx + ay * by) / (std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by)) + Tiny);
}

}  // namespace nivra
