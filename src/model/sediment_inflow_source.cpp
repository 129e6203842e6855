/*
 * Detects a transient sediment run with inflow from both sources and returns the fault for the
 * caller to act on.
 */
#include "model/sediment_inflow_source.h"

#include "model/model.h"

namespace nivra {

StartFault sedimentInflowGivenTwice(const Model& m) {
  if (m.ctl.TransientSediment > 0 && m.ctl.NoMDataSets > 0 && m.timei.gives(TimeiQuantity::SedimentInflow))
    return {-6,
            "Error: Sediment inflow can not be specified in both the timei file and\n"
            "on the M data sets in the control file\n\n"};
  return {};
}

}  // namespace nivra
