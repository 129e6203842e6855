// Block data sets and companion files: not part of this build yet. When a
// case has any of them, the log says plainly that they were not read.
#include "runcontrol/control_second_pass.h"

#include <cstdio>

#include "model/model.h"
#include "model/not_available.h"
#include "runcontrol/control_reader.h"

namespace nivra {

void readBlockDataSets(ControlReader& r) {
  for (int ch = r.in.get(); ch != EOF && ch != 0xFF; ch = r.in.get()) {
    if (ch == 'B') {
      notAvailable(r.m, "Block data sets (B)");
      return;
    }
  }
}

void readCompanionFiles(Model& m) {
  for (const char* name : {"cyclic", "inflow", "inspace"}) {
    if (FILE* f = std::fopen(m.path(name).c_str(), "r")) {
      std::fclose(f);
      m.log.write("%s: not available in this build\n", name);
    }
  }
}

}  // namespace nivra
