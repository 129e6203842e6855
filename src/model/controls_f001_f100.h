#pragma once
// Control variables of the data sets F 1 to F 100 (member initialisers are
// the defaults the control-file reader stores before reading).
#include <array>

namespace nivra {

struct ControlsF1to100 {
  char RunLetter = 'N';                      // F 1: D debug, E extra residuals, Q grid statistics
  std::array<char, 20> RunChoice{};          // F 2: run-choice letters (positions 0..9 performed)
  std::array<char, 9> F7Letters{};           // F 7: option letters, positions 1..8
  int AllOutflowCorrection = 0;              // F 7 E
  double ArtViscosity = 0.0;                 // F 14: artificial viscosity
  double TimeStep = 1e-20;                   // F 17 / F 33 value 1: transient above 1e-8
  int RunPasses = 1;                         // F 20: passes of the initial run over F 2
  double F23Value1 = 0.0;                    // F 23: accelerated deposition
  double F23Value2 = 0.0;
  int TurbulenceModel = 0;                   // F 24
  int FreeSurfaceAlgorithm = 0;              // F 36
  int TransientSediment = 0;                 // F 37: transient sediment variant, 0 none
  int NoComponents = 0;                      // F 50: water-quality components
  int GridAlgorithm = 11;                    // F 64
  int Hydrostatic = 0;                       // F 68
};

}  // namespace nivra
