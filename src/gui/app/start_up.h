#pragma once
// The start of the window program, in this order: the window's display
// start values and the empty geodata store, then the initial-run worker,
// and only then the window. The control reader on the worker stores its
// own defaults and the control file's values after the window's, so a
// value the control file gives always wins.
namespace nivra {
struct Model;
}

namespace nivra::gui {

// The display start values the window owns, the empty geodata store and
// the map's P 8 option 0; the picture stays empty (view mode 0) until the
// control reader has stored its defaults.
void setWindowStartValues(Model& m);
// setWindowStartValues, then the initial-run worker; false when the
// worker could not be started.
bool startNumerics(Model& m);

}  // namespace nivra::gui
