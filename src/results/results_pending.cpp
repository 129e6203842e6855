// Services of this subsystem that this build does not have yet.
#include <filesystem>

#include "results/results.h"
#include "model/model.h"
#include "model/not_available.h"

namespace nivra {

int writeBedroughNew(Model& m) { return notAvailable(m, "writeBedroughNew"); }

// ---- writers the result dispatcher reaches ----

int writeInterres(Model& m, int) {
  std::error_code ec;
  const bool asked = std::filesystem::exists(m.path("interpol"), ec) || m.ctl.NoInterresLines > 0;
  return asked ? notAvailable(m, "writeInterres") : 0;
}

}  // namespace nivra
