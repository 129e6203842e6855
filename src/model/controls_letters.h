#pragma once
// Control variables of the W data sets and the unnumbered letters
// (H, I, L, M, N, Q, S, T) and of the block data sets.
#include <array>

namespace nivra {

struct ControlsLetters {
  double StricklerCoefficient = 50.0;        // W 1 value 1
  double W1Value2 = 1.0;                     // W 1 value 2
  double W1Value3 = 1.0;                     // W 1 value 3: top of the default grid
  int NoMDataSets = 0;                       // M data sets read
  int NoNDataSets = 0;                       // N data sets read (-1: a fracres file stands in)
  // N: grain-size distributions 0..19 by sizes 0..50.
  std::array<double, 20 * 51> NFractions = defaultFractions();
  std::array<char, 200> Title{};             // T: case title, logged from its second character

  static constexpr std::array<double, 20 * 51> defaultFractions() {
    std::array<double, 20 * 51> f{};
    f[0 * 51 + 1] = 1.0;
    return f;
  }
  double& fraction(int distribution, int size) { return NFractions[distribution * 51 + size]; }
};

}  // namespace nivra
