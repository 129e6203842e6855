/*
 * Counts and logs a call to an absent service, then returns NotAvailable.
 */
#include "model/not_available.h"

#include "model/model.h"

namespace nivra {

int notAvailable(Model& m, const char* name) {
  m.flags.ServicesMissing.fetch_add(1);
  m.log.write("%s: not available in this build\n", name);
  return NotAvailable;
}

}  // namespace nivra
