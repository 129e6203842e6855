#pragma once
// Result files and exports: grid and model-state readers and writers. The
// sub-folders are layers, from the restart files at the bottom to the
// dispatcher on top:
//   restart/     the result file, the bed-result file and the state files
//                a later run starts from, and the rule of output names
//   exports/     the output variables, ParaView, Tecplot, OpenFOAM and STL
//   grid_files/  the grid file "unstruc", the surface grids "koosurf", the
//                snapshot "alldata" and the companion inputs
//   points/      measuring points, line sections, "timeo", bed roughness
//                from the bed points
//   dispatch/    the result-writer dispatcher and its small files
// Each has one header that declares what other folders may call. This
// header includes them all, for the other subsystems and the tests.
#include "results/restart/restart.h"
#include "results/exports/exports.h"
#include "results/grid_files/grid_files.h"
#include "results/points/points.h"
#include "results/dispatch/dispatch.h"
