#include "model/not_available.h"

#include "model/model.h"

namespace nivra {

int notAvailable(Model& m, const char* name) {
  m.log.write("%s: not available in this build\n", name);
  return NotAvailable;
}

}  // namespace nivra
