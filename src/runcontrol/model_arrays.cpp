// Capacities and allocation of the model arrays. Every array is created once
// per process, zero-filled, while it is still null, with the capacities the
// control file gave; nothing is freed or resized later.
#include <unistd.h>

#include <algorithm>

#include "model/array_allocator.h"
#include "model/fatal.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "runcontrol/unstructured_allocation.h"

namespace nivra {

namespace {

constexpr int MaxLevels = 997;

// The structured arrays in their order of creation; false at the first
// block that cannot be had.
bool createStructuredArrays(Model& m, ArrayAllocator& a) {
  const ControlVars& c = m.ctl;
  const long long ni = c.MaxI + 2LL, nj = c.MaxJ + 2LL, nk = c.MaxK + 2LL;
  const long long contourRows = std::max(c.MaxI, c.MaxJ) + 2LL;
  const long long contourCols = std::max(c.MaxJ, c.MaxK) + 2LL;
  const long long bedPlanes = (c.SlideMode != 0 || c.F404Mode != 0 || c.GroundwaterMode != 0) ? 8 : 5;
  bool ok = a.make(m.Xgrid, ni, nj) && a.make(m.Ygrid, ni, nj) && a.make(m.Zgrid, ni, nj, nk) &&
            a.make(m.EllipticX, ni, nj) && a.make(m.EllipticY, ni, nj) && a.make(m.BedIJ, bedPlanes, ni, nj) &&
            a.make(m.m_armap, ni, nj) && a.make(m.RoughnessIJ, ni, nj) &&
            a.make(m.ContourValue, contourRows, contourCols) && a.make(m.ContourFlag, contourRows, contourCols, 3) &&
            a.make(m.BcellIJ, ni, nj) && a.make(m.OutblockedIJ, ni, nj) && a.make(m.OldBottomCellIJ, ni, nj);
  if (ok && (c.BlockCouplingMode > 0 || c.NestedSurfaceMode > 2)) ok = a.make(m.ColumnPairIJ, ni, nj, 2);
  if (ok && c.F425Option > 0) ok = a.make(m.BlockPointFlags, ni, nj);
  if (ok && c.StatisticsStart > 0) {
    const long long s2 = c.StatisticsParam2 + 2LL, s4 = c.StatisticsParam4 + 2LL;
    ok = a.make(m.BedStatDepth, s2, s4) && a.make(m.BedStatLevel, s2, s4) && a.make(m.BedStatDev, s2, s4) &&
         a.make(m.BedStatVel, s2, s4);
  }
  if (ok && c.DredgingMode > 0) ok = a.make(m.DredgeIJ, c.DredgingMode, ni, nj);
  if (ok && c.F143Option > 0)
    ok = a.make(m.PresTopSum, ni, nj) && a.make(m.PresTopSumXY, ni, nj) && a.make(m.PresTopSumX, ni, nj) &&
         a.make(m.PresTopSumXX, ni, nj) && a.make(m.PresTopN, ni, nj);
  return ok;
}

// The bytes of physical memory of this machine; 0 when it cannot be known.
double physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
  return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize) : 0.0;
}

}  // namespace

double unstructuredArrayBytes(Model& m) {
  ArrayAllocator counted = ArrayAllocator::countingOnly(m);
  if (!createUnstructuredArrays(m, counted)) return -1.0;
  return counted.total();
}

void refuseArraysBeyondMemory(Model& m, double bytes, double memory) {
  if (bytes < 0.0 || memory <= 0.0 || bytes <= memory) return;
  fatal(m.log, 1,
        "Error for F 65 in control: the unstructured arrays would take %.0f Mbytes, "
        "more than the %.0f Mbytes of memory of this machine\n",
        bytes * 1e-6, memory * 1e-6);
}

void clearArrayPointers(Model& m) {
  static_cast<StructuredArrays&>(m) = StructuredArrays{};
  static_cast<UnstructuredArrays&>(m) = UnstructuredArrays{};
  refreshMeshView(m);  // addresses nothing now
  m.flags.ArraysReady.store(0, std::memory_order_release);
}

int allocateStructuredArrays(Model& m) {
  m.log.write("%s", "");  // the log must be writable (exit -3 otherwise)
  m.WarningText.set("Initializing arrays");
  ArrayAllocator a(m);
  if (!createStructuredArrays(m, a)) return -1;
  if (m.ctl.MaxK > MaxLevels) fatal(m.log, -2, "Error - increase zdistrib array, nz = %d\n", m.ctl.MaxK + 2);
  m.log.write("Have allocated %12.2lf Mbytes structured arrays\n", a.total() * 1e-6);
  if (m.ctl.F294Option > 0) {
    // The "inspace" tables are not part of the report.
    ArrayAllocator inspace(m);
    if (!inspace.make(m.InspaceIndex, m.ctl.F294Option + 2LL, ControlVars::InspaceSizes, ControlVars::InspacePoints) ||
        !inspace.make(m.InspaceTimes, m.ctl.F294Option + 2LL))
      return -1;
  }
  for (int i = 0; i <= m.ctl.MaxI; ++i)
    for (int j = 0; j <= m.ctl.MaxJ; ++j) m.OutblockedIJ(i, j) = 0;
  m.WarningText.set("Initiation of arrays o.k");
  return 0;
}

double allocateUnstructuredArrays(Model& m) {
  m.log.write("%s", "");  // the log must be writable (exit -3 otherwise)
  m.WarningText.set("Initializing arrays");
  // The arrays are made once per process: while the first of them exists,
  // a second call is a fault of the caller and ends the process.
  if (!m.Csurfe.null()) fatal(m.log, -1, "Error: the model arrays are already allocated\n");
  // Zero-filled memory is lent lazily: arrays beyond the machine's memory
  // would be "made" and then fill it as they are first written.
  refuseArraysBeyondMemory(m, unstructuredArrayBytes(m), physicalMemory());
  ArrayAllocator a(m);
  const bool created = createUnstructuredArrays(m, a);
  refreshMeshView(m);  // the arrays stay where they are from now on
  if (!created) return -1.0;
  initialiseUnstructuredArrays(m);
  m.log.write("Have allocated %12.2lf Mbytes unstructured arrays\n\n", a.total() * 1e-6);
  m.WarningText.set("Unstructured arrays o.k     ");
  m.flags.ArraysReady.store(1, std::memory_order_release);
  return a.total();
}

}  // namespace nivra
