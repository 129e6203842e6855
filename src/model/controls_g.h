#pragma once
// Control variables of the G data sets: grid and array sizes, level
// distribution and the G record tables.
#include <array>

namespace nivra {

struct ControlsG {
  int MaxI = 300;                            // G 1: structured grid size in i
  int MaxJ = 300;                            // G 1: structured grid size in j
  int MaxK = 11;                             // G 1: vertical grid levels
  int NoSizes = 1;                           // G 1 value 4 / F 79 value 2: sediment sizes
  // G 3 / G 30: vertical distribution of the grid levels, entries 1..MaxK
  // (entry 0 stays 0.0); the reader lays down (k - 1) / 10 for k = 1..11.
  std::array<double, 1000> zdistrib = defaultZdistrib();
  int NoG7Records = 0;                       // G 7 record count

  static constexpr std::array<double, 1000> defaultZdistrib() {
    std::array<double, 1000> z{};
    for (int k = 1; k <= 11; ++k) z[k] = (k - 1) / 10.0;
    return z;
  }
};

}  // namespace nivra
