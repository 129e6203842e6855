// Services of this subsystem that this build does not have yet.
#include <filesystem>

#include "results/results.h"
#include "model/model.h"
#include "model/not_available.h"

namespace nivra {

int readCompresCon2resFracres(Model& m) { return notAvailable(m, "readCompresCon2resFracres"); }
int writeKoosurfMpi(Model& m) { return notAvailable(m, "writeKoosurfMpi"); }
int writeCompres(Model& m) { return notAvailable(m, "writeCompres"); }
int writeCon2res(Model& m) { return notAvailable(m, "writeCon2res"); }
int writeBedroughNew(Model& m) { return notAvailable(m, "writeBedroughNew"); }

// ---- writers the result dispatcher reaches ----
int writeTecplot2D(Model& m, int, int) { return notAvailable(m, "writeTecplot2D"); }
int writeTecplotFE(Model& m, int) { return notAvailable(m, "writeTecplotFE"); }
int writeFracresNew(Model& m, int) { return notAvailable(m, "writeFracresNew"); }

int writeInterres(Model& m, int) {
  std::error_code ec;
  const bool asked = std::filesystem::exists(m.path("interpol"), ec) || m.ctl.NoInterresLines > 0;
  return asked ? notAvailable(m, "writeInterres") : 0;
}

}  // namespace nivra
