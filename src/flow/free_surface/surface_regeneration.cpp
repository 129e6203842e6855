// The grid regenerated under a moved water surface: the one sequence of
// the program (keep the field, generate, geometry, column tables, fluxes,
// multigrid levels), then the debug result file and the hand-over flag
// for the drivers.
#include "flow/free_surface/free_surface.h"
#include "model/log.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/services.h"

namespace nivra {

int regenerateUnderSurface(Model& m) {
  const RegenerationResult r = m.services.regenerateGrid(m, GridChange::WaterSurface);
  // Going on with the flow on a grid the generator could not make would
  // compute on stale or empty tables: the run ends here.
  if (r.status == Regenerated::NoGrid)
    fatal(m.log, 1,
          "Error: the grid could not be generated under the new water surface (result %d), the run "
          "stops.\n",
          r.grid);
  if (m.ctl.DebugWriteIter != 0 && m.ctl.DebugWriteIter < m.flow.Iter) {
    m.ResultLabel = "Written from surface, after grid update";
    m.services.writeResultFiles(m);
  }
  m.flags.GridUpdated = 1;
  return r.status == Regenerated::Complete ? 0 : NotAvailable;
}

}  // namespace nivra
