/*
 * Constructs the model, fills its service table with placeholders that fail, and rebuilds or
 * checks the mesh view. A new Model starts from unwiredServices, so a service nobody has replaced
 * logs its name and returns a failure. refreshMeshView stores the view that the two checks later
 * compare with a freshly made one.
 */
#include "model/model.h"

#include <cstdlib>
#include <type_traits>

#include "model/grid_topology.h"
#include "model/not_available.h"

namespace nivra {

// Members initialise in declaration order, so dir and WarningText exist before log uses them.
// _Exit ends the process without running destructors or atexit handlers.
Model::Model(std::filesystem::path caseDir)
    : dir(std::move(caseDir)),
      log(dir / Log::FileName, WarningText),
      exitProcess([](int code) { std::_Exit(code); }) {}

// A service this build lacks says so in "boogie" and fails.
int notAvailable(Model& m, const char* name) {
  m.flags.ServicesMissing.fetch_add(1);
  m.log.write("%s: not available in this build\n", name);
  return NotAvailable;
}

namespace {

// A service of type Fn that logs "<name>: not available in this build" and
// fails.
template <class Fn>
Fn missing(const char* name) {
  // A regeneration returns a struct, not an int, so its failure code travels beside
  // Regenerated::NoGrid.
  if constexpr (std::is_same_v<Fn, RegenerationFn>)
    return [name](Model& m, GridChange) { return RegenerationResult{Regenerated::NoGrid, notAvailable(m, name)}; };
  else
    return [name](Model& m, auto... /*range or equation*/) { return notAvailable(m, name); };
}

// Whether two views address the same arrays.
bool sameAddresses(const MeshView& a, const MeshView& b) {
  bool same = a.cellSlots == b.cellSlots && a.surfaceSlots == b.surfaceSlots && a.pointSlots == b.pointSlots &&
              a.fcell1 == b.fcell1 && a.fcell2 == b.fcell2 && a.ftype1 == b.ftype1 && a.ftype2 == b.ftype2 &&
              a.px == b.px && a.py == b.py && a.pz == b.pz;
  for (int d = 1; d <= 6; ++d) same = same && a.nbr[d] == b.nbr[d] && a.surf[d] == b.surf[d];
  for (int k = 1; k <= 8; ++k) same = same && a.corner[k] == b.corner[k];
  for (int k = 1; k <= 4; ++k) same = same && a.fpoint[k] == b.fpoint[k];
  return same;
}

}  // namespace

Services unwiredServices() {
  Services s;
  // decltype(fn) is a reference type; unless it is stripped, the RegenerationFn test in missing
  // would not match.
  forEachService(s, [](const char* name, auto& fn) { fn = missing<std::remove_reference_t<decltype(fn)>>(name); });
  return s;
}

void refreshMeshView(Model& m) {
  m.mesh = makeMeshView(m, m.grid);
  findGridJoins(m);
}

// The grid counts are left out, so this can hold while a generation is still adding cells.
bool meshViewAddressesArrays(Model& m) { return sameAddresses(m.mesh, makeMeshView(m, m.grid)); }

bool meshViewIsCurrent(Model& m) {
  const GridTopology& t = m.grid;
  return meshViewAddressesArrays(m) && m.mesh.NoCells == t.NoCells && m.mesh.NoSurfaces == t.NoSurfaces &&
         m.mesh.NoPoints == t.NoPoints;
}

}  // namespace nivra
