#pragma once
// The display state: what the window shows and how. One copy, reached by
// the window's commands and renderers and by the workers (the control
// reader lays down its part, the unstruc reader and the result writers
// read and write a few fields).
//
// Two parts with two owners:
// - ReaderViewState: the control reader stores these defaults as it starts
//   reading the control file (P 4 replaces PlotVariable).
// - WindowViewState: the window sets these once, before the initial run
//   starts, and nothing resets them later.
// The profile choice (ProfileIndex, ProfileDirection, PlotLevel, PlotSize),
// the contour values of the L data set, the map's P 8 option, the start
// drawing mode (F 267), the nested-block display (F 268), the sieve
// fraction of the result writers (F 265) and the geodata interval (F 356)
// stay in the control variables, where the reader and the control.new
// writer keep them.
//
// Threads. The window thread paints and runs the commands; the initial run
// and each computation run on one worker at a time (the compute slot). The
// fields that both sides touch are Relaxed (model/relaxed.h): every field of
// ReaderViewState (the control reader on the initial-run worker writes them
// all, the grid readers and the grid completion write SelectedBlock and
// PlotVariable, the interpolation-point reader InterpolCount, while the
// window reads and sets them), StressComponent (set by the window, read
// by the result writers on a worker), and, among the control variables,
// ProfileDirection, PlotLevel and PlotSize (set by the window's commands,
// read by the plan exports of a computation on its worker: the plan files
// of the letters and of a write request). Each is a value complete in itself:
// a paint that meets the old value or the new one draws a whole picture of
// either, and the next paint draws the new one. The rest of WindowViewState
// is the window thread's alone and stays plain.
//
// The model's arrays are shared without a lock as well: a worker writes the
// fields of the flow, the sediment and the water quality (and, at a
// free-surface regeneration, the grid levels) while a paint reads them. Their
// memory stays put while the window reads it: the initial run makes them
// before it sets ArraysReady (release; the views load it with acquire), and
// only the initial run and the window's grid-changing commands free or
// remake them, which a computation holding the compute slot refuses. Their
// values are not ordered: a paint that reads a cell while the worker writes
// it meets the value of one iteration or of the next (an aligned double or
// int is loaded and stored in one access on every machine we build for),
// draws a whole if not current picture, and the next paint draws the new
// state; the renderers test every index against the array's present extent
// (model/array_entry.h). By the letter of the language those element
// reads race with the worker's writes. The program accepts that for the
// arrays alone, where an atomic access in every inner loop of the numerics
// would cost too much; the tests that drive a live computation look at the
// picture only while the worker waits at a pause point or after it ended,
// so the thread-sanitizer leg (./tsan.sh) meets no such pair.
//
// The control variables (m.ctl): the control reader lays them down whole on
// the initial-run worker, then sets ControlFileRead (release). The paint, the
// menu rewrite and the editor guard read them only once RunFlags::
// controlRead() has loaded that flag with acquire; until then the text page
// shows the residuals and the status lines alone, and the component items
// stay blank. A new initial run clears the flag on the window thread before
// its worker starts. After the read the display choices among them
// (ProfileIndex, PlotLevel, the contour values, ...) are set by the window
// alone; the three that a worker's plan exports read are Relaxed (above). Two
// the grid read still writes while ReadingFiles is 1: BedAngleMode (1 -> 2
// when a "bedangle" file is found) and the fixed points the grid completion
// adds (NoMovePoints); the view commands are refused then, and only a grid
// editor opened in the moment between the control read and the grid read
// could meet them, each an int complete in itself, as with the arrays. The
// residuals of the text page and the map (m.eq.MaxResidual) are Relaxed.
#include <algorithm>
#include <array>

#include "model/relaxed.h"

namespace nivra {

struct ReaderViewState {
  Relaxed<int> ViewMode = 3;            // 1 map, 2 profile, 3 text, 4 grid editor, 5 discharge editor,
                                        // 7 contour profile, 9 roughness editor
  Relaxed<int> ShowResiduals = 0;       // 1 shows the six residual lines in the map
  Relaxed<int> SelectedBlock = 1;       // grid block worked on and shown, 0 all
  Relaxed<int> PlotBedLayer = 1;        // bed layer of the bed-layer variables, 0 the lowest
  Relaxed<int> OutputVarIndex1 = 1;
  Relaxed<int> OutputVarIndex2 = 1;
  Relaxed<int> AngleOfReposeKind = 0;   // term shown for letter S (1..4)
  Relaxed<int> InterpolCount = -1;
  Relaxed<int> PlotOption100 = 0;       // field of letter Z: 100 slide movement, 101 BedIJ row 7,
                                        // 102 a size's share of the concentration
  Relaxed<char> PlotVariable = 'g';     // letter of the variable shown
  Relaxed<double> VectorScale = 1.0;    // length factor of the velocity vectors
};

struct WindowViewState {
  static constexpr int ProfileScales = 9;
  Relaxed<int> StressComponent = 0;  // row of Cstress shown for letter T (0 Sxx .. 5 Tyx)
  int WqComponent = 0;         // water-quality component shown for letter q
  double SieveFraction = 0.0;  // fraction of the bed grain-size curve for letter a

  // ---- pan and zoom of each view ----
  double MapOffsetX = 0.0, MapOffsetY = 0.0, MapZoom = 1.0;
  double ProfileOffsetX = 0.0, ProfileOffsetY = 0.0, ProfileHScale = 1.0, ProfileVScale = 1.0;
  double GridEditorOffsetX = 0.0, GridEditorOffsetY = 0.0, GridEditorZoom = 1.0;
  double DischargeEditorOffsetX = 0.0, DischargeEditorOffsetY = 0.0, DischargeEditorZoom = 1.0;
  double RoughnessEditorOffsetX = 0.0, RoughnessEditorOffsetY = 0.0, RoughnessEditorZoom = 1.0;
  double VectorPixelScale = 0.0;  // device units per m/s of a vector, left by the map and profile
  double ProfileExtentMax = 0.0;  // largest plan extent a profile has shown (m); never shrinks
  std::array<double, ProfileScales> ProfileVariableScale = {1, 1, 1, 1, 1, 1, 1, 1, 1};

  // ---- contours, legends and styles ----
  int ContourLevels = 6;       // contour levels of the current picture
  int LogContours = 0;
  int LegendMode = 0;          // 0..3, cycled
  int LineStyle = 0;           // 0..3, cycled
  int Show1dInflowOutflow = 0;
  double GeodataZMax = 0.0, GeodataZMin = 0.0;

  // ---- editor state ----
  int EditorMode = 0;
  int PickedI = 0, PickedJ = 0;
  int DragActive = 0;
  int ClickX = 0, ClickY = 0;  // last left click, y from the bottom edge
  int ConnectPointsMode = 0;
  int AttractionType = 0;
  double NewPointLevel = 0.0;
  int SurfacePointCount = 0;
  int AreaSeriesStep = 0;
  int SideDischargeGroup = 0;
  int SurfaceSourceComponent = 0;
  int GridDialogBlock = 0;
  int RoughnessBrushSize = 1;
  double RoughnessBrushValue = 0.0;

  // ---- picture geometry left by the renderers ----
  double PlotScale = 1.0;
  double PlotOriginX = 0.0, PlotOriginY = 0.0;
  double DrawWidth = 0.0, DrawHeight = 0.0;
  double PrintExtent = 0.0;    // 0 on screen; half the page height while printing
  int MetafileDrawing = 0;
};

struct ViewState : ReaderViewState, WindowViewState {
  // The control reader's defaults; the window's part stays as it is.
  void storeReaderDefaults() { static_cast<ReaderViewState&>(*this) = ReaderViewState{}; }
};

// Every n-th geodata point is drawn: F 356 read as a step of at least 1.
inline int geodataStep(int geodataInterval) { return std::max(1, geodataInterval); }

}  // namespace nivra
