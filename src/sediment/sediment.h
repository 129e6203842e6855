#pragma once
// Sediment transport and morphology: the sediment time loop and its steps.
// The sub-folders are layers, from the bed layers at the bottom to the time
// loop on top:
//   bed/        the layer stack of every column, its start, the top of the
//               bed within reach of the water, cohesion
//   transport/  inflow and outflow terms, the bed concentration, the
//               concentration iterations with the exchange at the bed
//   fractions/  the bed layers after the concentrations of a step
//   slides/     the slide block and its stability, groundwater, elastic
//               stresses, sand slides at the angle of repose
//   bedchange/  moving the bed: the bed-change drivers, the adjustments,
//               block edges, bank stability, region water levels
//   loop/       the time loop, the sediment stage and its steps, reports,
//               dredging, the dune survey and the braiding index
// Each has one header that declares what other folders may call. This
// header includes them all, for the other subsystems and the tests.
#include "sediment/bed/bed.h"
#include "sediment/transport/transport.h"
#include "sediment/fractions/fractions.h"
#include "sediment/slides/slides.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/bedchange/region_levels.h"
#include "sediment/loop/time_loop.h"
#include "sediment/loop/side_models.h"
