#pragma once
// Whether a run is transient: one question that the drivers, the equations,
// the allocation of the old-time arrays, the time series and the sediment
// and water-quality runs all ask of the control values.
#include "model/control_vars.h"

namespace nivra {

// A time step (F 17 / F 33) above this makes a run transient: the equations
// keep their storage terms and the time advances by it every step. At or
// below it the run seeks a steady state.
inline constexpr double TransientTimeStep = 1e-8;

// Whether the run is transient (its time step above TransientTimeStep).
inline bool isTransient(const ControlVars& c) { return c.TimeStep > TransientTimeStep; }

}  // namespace nivra
