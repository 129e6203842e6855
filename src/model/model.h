#pragma once
// The model state that every subsystem shares. The numerical functions take
// it as their first parameter; a test builds its own small Model in its own
// case folder.
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/arrays.h"
#include "model/control_vars.h"
#include "model/editor_state.h"
#include "model/equation_state.h"
#include "model/flow_state.h"
#include "model/folder_lock.h"
#include "model/geodata_state.h"
#include "model/grid_joins.h"
#include "model/grid_state.h"
#include "model/grid_ties.h"
#include "model/log.h"
#include "model/mesh_view.h"
#include "model/point_files_state.h"
#include "model/message_line.h"
#include "model/failure.h"
#include "model/run_flags.h"
#include "model/services.h"
#include "model/side_model_state.h"
#include "model/slide_groundwater_state.h"
#include "model/structured_arrays.h"
#include "model/surface_source.h"
#include "model/timei_state.h"
#include "model/unstructured_arrays.h"
#include "model/view_state.h"

namespace nivra {

class FileSet;

// ---- sediment state shared with the grid ----
struct SedimentState {
  // Per size s = 1..NoSizes (slot 0 unused): the sediment volume in the
  // water, sum over the cells of Cvol x Cconc[s], recorded by the sediment
  // time loop just before a bed change regenerates the grid; the transfer
  // to the new grid scales the concentrations back to it. Empty while none
  // are recorded (then the transfer leaves the concentrations unscaled).
  std::vector<double> CconcTotal;
  // Kept by the slide location: subtracted from F 334 in the viscosity of
  // a sliding block.
  double SlideValue = 0.0;
  // Scale of the boundary-mode 5 coefficients of the elastic displacement
  // equations, set by the elastic stress computation.
  double StressScale = 0.0;
  // Continuity bookkeeping of the sediment loop since the start of a run (kg).
  double SedBedChangeMass = 0.0;   // sediment gone into (or come from) the bed
  double SedInflowMass = 0.0;      // sediment come in with the water
  double SedOutflowMass = 0.0;     // sediment gone out with the water
  // The same per size s = 1..NoSizes (slot 0 unused), sized by the sediment loop.
  std::vector<double> SizeInflowMass;
  std::vector<double> SizeOutflowMass;
  // Recirculated inflow concentration of the last time step per size
  // s = 1..NoSizes (slot 0 unused); empty, or -1 for a size, until the
  // first recirculation of the run sets it.
  std::vector<double> RecirculationPrevConc;
  // Sediment mass of the bed change of one concentration iteration (kg),
  // summed over the bed cells by computeBedCellMove; the caller zeroes it.
  double IterBedChangeMass = 0.0;
  // 1 once a "fracres" file has given the bed layers their composition.
  int FracresRead = 0;

  // ---- mass balance and bookkeeping of the sediment time loop ----
  // Per size s = 1..NoSizes (slot 0 unused), sized and zeroed at the start
  // of every run (kg unless said otherwise).
  std::vector<double> SizeSuspendedMass;   // in suspension now
  std::vector<double> SizeSuspendedMass0;  // in suspension at the start
  std::vector<double> SizeBedMass0;        // in the bed layers at the start
  std::vector<double> SizeBedLayerChange;  // in the bed layers now minus at the start
  std::vector<double> BedchangeSum;        // solid volume summed by the fraction updates (x SedDensity = kg)
  std::vector<double> BedDefectSum;        // erosion the layers could not supply (F 37 = 3)
  double BedMoveDefAbs = 0.0;              // bed-move defect of the bed-change drivers
  double BedMoveMass = 0.0;                // bed-move mass of the bed-change drivers
  double SuspVolumeChangeDefect = 0.0;     // suspended mass lost to grid regeneration
  double BedOutflowMoveDefect = 0.0;       // block-edge bed change (not reset by a run)
  double NonmovableDefect = 0.0;           // erosion the non-erodible level refused
  int InspaceInflowCount = 0;              // inflows inside the grid (sediment sources)
  int NumberAlldata = 0;                   // print times of the time series served
  int TimeStepKeptLogged = 0;              // 1 once a step without discharge kept the time step
  int UnconvergedSteps = 0;                // time steps whose concentrations ended above their tolerance
  int LastUnconvergedStep = 0;             // the last of them (Iter)
  // Wall-clock stamps (s) of the run, 1..53: 1 at the start, 35..37 in the
  // sediment stage, the others by the bed-change drivers.
  std::array<double, 54> SedTime{};

  // ---- the path of the main flow through block 1 (F 371 from 48 on) ----
  static constexpr int RegionPathLength = 10000;
  // Its columns in walking order; an entry 0 ends it (0 first: no path).
  std::array<int, RegionPathLength> RegionPath{};
  // Per column 1..NoColumns: 1 once the walk has stood on it (kept from call
  // to call so that a walk allocates nothing once the grid has its size).
  std::vector<unsigned char> RegionPathWalked;
};

// ---- what the result writers keep from one dispatch to the next ----
struct ResultFilesState {
  int ProfileSeriesStarted = 0;    // 1 once the appended profile series of "boogie.spe" has its header
  int BedTestStarted = 0;          // 1 once "bedtest" has been made with its header
};

// What a case holds besides its arrays: the values the user gives, edits
// and computes, which the window copies when a command starts and puts back
// when the command meets a fatal end (model/kept_state.h). A new piece of
// the case's state belongs here, so the copy takes it too; what belongs to
// the run in hand (flags, log, message lines, services) stays in Model.
struct CaseState {
  // ---- control variables ----
  ControlVars ctl;
  std::string ResultLabel;     // header text of the next result file

  // ---- shared state of the subsystems ----
  ViewState view;
  EditorRecords editor;        // the grid editor's click records
  FlowState flow;
  EquationState eq;            // the equation in hand and the residual record
  GridState grid;
  TimeiState timei;
  GeodataState geo;            // geodata points and their window
  SedimentState sed;           // sediment values other subsystems read
  SideModelState side;         // dredging plan and dune marks of the side models
  ResultFilesState results;    // state of the result writers
  SlideGroundwaterState slides;  // slide block and groundwater between calls
  PointFilesState pointFiles;  // points of "interpol" and profiles of "verify"
  std::array<SurfaceSource, SurfaceSource::Areas> SurfaceSources{};  // surface-source areas 0..9
};

// The arrays and the case's state are bases of the model, so kernels reach
// them as m.Zgrid(i, j, k), m.Cconc(s, c) or m.ctl; each family stays
// declared in its own group.
// A table whose every service logs "<name>: not available in this build"
// and fails (the regeneration makes no grid).
Services unwiredServices();

struct Model : StructuredArrays, UnstructuredArrays, CaseState {
  explicit Model(std::filesystem::path caseDir = std::filesystem::current_path());
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // A file of the case folder.
  std::filesystem::path path(const std::string& name) const { return dir / name; }

  // A file of the case folder named as the user knows it, for messages:
  // the folder as given on the command line, or the bare name when the
  // run is in the working folder.
  std::string pathAsGiven(const std::string& name) const { return (dirAsGiven / name).string(); }

  std::filesystem::path dir;   // the case folder every file name is relative to
  std::filesystem::path dirAsGiven;  // that folder as the user named it (empty: the working folder)
  FolderLock folderLock;       // held from the start of a run: no second run in the folder

  // ---- run-state flags ----
  RunFlags flags;
  RegionFailure regionFailure; // a fatal exit met inside an OpenMP region, raised after it
  // ---- message line, status line and log ----
  MessageLine WarningText;
  MessageLine StatusText;
  // The first line in "boogie" of the run's first failed water-flow
  // computation ("Solution diverged after ...", "Error in continuity, ..."),
  // set with RunFlags::FlowFailed (noteFlowFailure); read once it is set.
  MessageLine FlowFailure;
  // The message line of the last error break (errorBreak, stop_reason.h),
  // kept when a result writer writes its own line after it.
  MessageLine BreakReason;
  // The reason of the fault a worker is halted on (haltOnFault), while
  // RunFlags::FaultHalted says so.
  MessageLine HaltReason;
  // Why the last failed writing the window asked of a computation failed
  // (RunFlags::AskedWritesFailed).
  MessageLine AskedWriteFailure;
  // The first service failure noted since the watch in hand began
  // (ServiceFailures, stop_reason.h).
  MessageLine ServiceFailure;
  Log log;
  // The writing whose files are put in place together (model/file_set.h):
  // the outermost FileSet open on the model, null while none is.
  std::atomic<FileSet*> OpenWriting{nullptr};

  MeshView mesh;               // addressing of the present grid (refreshMeshView)
  GridJoins joins;             // the copies of joined points and the window's frame (refreshMeshView)
  GridTies gridTies;           // what the files read with the grid file are tied to, and whether the grid fits them

  // ---- services of the subsystems above the caller's (filled by the wiring) ----
  Services services = unwiredServices();

  // How the process ends when a thread body meets a fatal exit; tests
  // replace it to watch the code instead of dying.
  std::function<void(int)> exitProcess;
  // Bytes one allocation routine may create before it fails as if memory
  // ran out; below 0 no limit (tests use it to reach the failure paths).
  double AllocationLimit = -1.0;
  // Files ReplacingFile may finish before the next one fails as on a full
  // disk; below 0 none fails (tests plant a failure at each file of a
  // writing with it).
  std::atomic<int> WriteFaultAfter{-1};
};

// Makes Model::mesh anew from the model's arrays and grid counts, and finds
// the joins of the blocks again (Model::joins).
void refreshMeshView(Model& m);
// Whether Model::mesh addresses the model's arrays as they are now (for the
// debug checks of the kernels that build the grid).
bool meshViewAddressesArrays(Model& m);
// Whether Model::mesh also holds the grid counts of m.grid (for the debug
// checks of the kernels that run on a finished grid).
bool meshViewIsCurrent(Model& m);

}  // namespace nivra
