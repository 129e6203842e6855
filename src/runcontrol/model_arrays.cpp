// Capacities and allocation of the model arrays. Every array is created once
// per process, zero-filled, while it is still null.
#include "runcontrol/runcontrol.h"

namespace nivra {

void clearArrayPointers(Model& m) {
  static_cast<StructuredArrays&>(m) = StructuredArrays{};
  static_cast<UnstructuredArrays&>(m) = UnstructuredArrays{};
}

int allocateStructuredArrays(Model& m) {
  const ControlVars& c = m.ctl;
  StructuredArrays& a = m;
  const long long ni = c.MaxI + 2LL, nj = c.MaxJ + 2LL, nk = c.MaxK + 2LL;
  const long long bedPlanes = c.SlideMode != 0 ? 8 : 5;
  bool ok = (!a.Xgrid.null() || a.Xgrid.allocate(ni, nj)) && (!a.Ygrid.null() || a.Ygrid.allocate(ni, nj)) &&
            (!a.Zgrid.null() || a.Zgrid.allocate(ni, nj, nk)) &&
            (!a.BedIJ.null() || a.BedIJ.allocate(bedPlanes, ni, nj));
  return ok ? 0 : -1;
}

double allocateUnstructuredArrays(Model& m) {
  if (m.unstructuredAllocated) return -1.0;
  m.unstructuredAllocated = true;
  return 0.0;
}

}  // namespace nivra
