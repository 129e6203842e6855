#pragma once
// The wiring of the program: the real services of this build put into the
// model's service table, and the sequences that call up from one subsystem
// into those above it. Only the executables (and tests) include this.
#include "model/services.h"

namespace nivra {

// The real services of this build.
Services realServices();
// Puts the real services into m.services.
void wireServices(Model& m);
// For the programs, at their start: a file that reaches the process's
// file-size limit (ulimit -f) does not kill the process (SIGXFSZ is
// ignored); its write fails with EFBIG and the writer ends the run naming
// the file (cannotWrite, 253), its temporary removed.
void ignoreFileSizeSignal();

// The regeneration sequence every mover of the bed or the water surface
// runs once the new levels are in Zgrid: keeps the flow field of
// FirstCell..LastCell, CinvAp included (into Cwork3e4), in the old-value
// arrays (a steady run borrows them for a surface move), generates the grid (coarse levels after a bed
// change with F 152), metric, rebuildColumnTables, after a bed change
// clears CinvAp over the computation range (a surface move keeps it with
// the field), the face fluxes of FirstSurface..LastSurface and, after a
// surface move with F 168, the multigrid levels. The caller
// keeps its own extra old values before (the second old time level, the
// sediment concentrations) and sets GridUpdated after. The subsystems below
// reach it as m.services.regenerateGrid.
RegenerationResult regenerateGrid(Model& m, GridChange change);

}  // namespace nivra
