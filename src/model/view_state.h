#pragma once
// The display state: what the window shows and how. One copy, reached by
// the window's commands and renderers and by the workers (the control
// reader lays down its part, the unstruc reader and the result writers
// read and write a few fields). Every field is one aligned scalar or an
// array of them, written in one store.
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
#include <algorithm>
#include <array>

namespace nivra {

struct ReaderViewState {
  int ViewMode = 3;            // 1 map, 2 profile, 3 text, 4 grid editor, 5 discharge editor,
                               // 7 contour profile, 9 roughness editor
  int ShowResiduals = 0;       // 1 shows the six residual lines in the map
  int SelectedBlock = 1;       // grid block worked on and shown, 0 all
  int PlotBedLayer = 1;        // bed layer of the bed-layer variables, 0 the lowest
  int OutputVarIndex1 = 1;
  int OutputVarIndex2 = 1;
  int AngleOfReposeKind = 0;   // term shown for letter S (1..4)
  int InterpolCount = -1;
  int PlotOption100 = 0;       // field of letter Z: 100 slide movement, 101 BedIJ row 7,
                               // 102 a size's share of the concentration
  char PlotVariable = 'g';     // letter of the variable shown
  double VectorScale = 1.0;    // length factor of the velocity vectors
};

struct WindowViewState {
  static constexpr int ProfileScales = 9;
  int StressComponent = 0;     // row of Cstress shown for letter T (0 Sxx .. 5 Tyx)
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
