/*
 * Resets the model's window-side state on the calling thread before starting the initial-run
 * worker, so these plain writes cannot race it.
 */
#include "gui/app/start_up.h"

#include "model/model.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"

namespace nivra::gui {

void setWindowStartValues(Model& m) {
  // Assigning through this reference resets only the WindowViewState part of m.view; members
  // outside it keep their values.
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
