#include "gui/app/start_up.h"

#include <filesystem>

#include "model/model.h"
#include "model/not_available.h"
#include "runcontrol/runcontrol.h"

namespace nivra::gui {

namespace {

// The verify data of the map are read by a reader this build does not
// have yet: a case that has the file hears so in "boogie".
void readVerifyFile(Model& m) {
  std::error_code ec;
  if (std::filesystem::exists(m.path("verify"), ec)) notAvailable(m, "readVerifyFile");
}

}  // namespace

void setWindowStartValues(Model& m) {
  static_cast<WindowViewState&>(m.view) = WindowViewState{};
  m.view.VectorScale = 1.0;
  m.view.ViewMode = 0;
  m.geo.GeodataX = {};
  m.geo.GeodataY = {};
  m.geo.GeodataZ = {};
  m.geo.GeodataFlag = {};
  m.geo.GeodataSFlag = 0;
  m.ctl.GeodataInterval = 1;
  m.ctl.P8Option = 0;
  readVerifyFile(m);
}

bool startNumerics(Model& m) {
  setWindowStartValues(m);
  return startInitialRunThread(m);
}

}  // namespace nivra::gui
