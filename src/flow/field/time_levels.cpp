// The old time levels of the flow field that both the drivers and the
// surface computation keep.
#include "flow/field/field.h"
#include "model/model.h"

namespace nivra {

void keepSecondOldVelocities(Model& m) {
  if (m.Cwork3ec.null()) return;
  const int first = m.grid.FirstCell, last = m.grid.LastCell;
  copyRange(m.Cwork3ec, m.Cxvel_old, first, last);
  copyRange(m.Cwork3f0, m.Cyvel_old, first, last);
  copyRange(m.Cwork3f4, m.Czvel_old, first, last);
}

}  // namespace nivra
