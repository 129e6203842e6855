#pragma once
// The under-relaxation factors of K 3 as the water flow uses them, and the
// working factors the drivers start every flow and every outer iteration
// from. An entry outside (its lowest value, 2) falls to that lowest value:
// a factor of 0 would divide the centre coefficients by zero, one of 2 or
// more over-relaxes every update. The floor holds for the whole run; only a
// flush of the iteration check lowers the working factors, until the next
// outer iteration sets them again.
namespace nivra {

struct ControlVars;
struct Model;

inline constexpr double LowestFlowRelax = 0.001;       // U, V, W and the pressure correction (K 3 entries 1 to 4)
inline constexpr double LowestTurbulenceRelax = 0.01;  // k and epsilon (entries 5 and 6)
inline constexpr double RelaxBelow = 2.0;              // every factor lies below it

// K 3 entry `equation` (1..6) as a factor, floored as above.
double relaxationOfK3(const ControlVars& c, int equation);
// The pressure correction's K 3 factor itself (entry 4, floored), for the
// terms that take the value of the control file rather than the working
// factor, which a flush may have halved.
double pressureRelaxOfK3(const ControlVars& c);

// Which working factors a driver sets from K 3.
enum class RelaxedEquations {
  All,           // U, V, W, the pressure correction, k and epsilon
  FlowOnly,      // U, V, W and the pressure correction: the step-routine driver's
                 // turbulence step relaxes k and epsilon with K 3 itself
};
// Sets the working factors of m.eq (VelocityRelax and its inverse,
// PressureRelax, KinEnergyRelax, EpsilonRelax) from K 3.
void setWorkingRelaxation(Model& m, RelaxedEquations which = RelaxedEquations::All);

}  // namespace nivra
