#pragma once
// The sediment time loop inside: the steps it and its sediment stage call,
// gathered in one table so that a test can put recorders in their place;
// the values fixed at the start of a run; the stage and the mass balance.
//
// A time step: periodic outputs, slides, the flow passes (water-flow
// drivers through the service table), the sediment stage (concentrations,
// bed-layer fractions, bed change with grid update) and the continuity
// sums with their reports.
#include <cstddef>
#include <functional>
#include <vector>

namespace nivra {

struct Model;

// ---- the steps the loop calls (real ones from realSedimentSteps) ----
// Each returns 0, or a negative result when the step could not be taken
// (a step this build lacks); the face-coefficient steps and the column
// averages work on the active ranges of the model.
struct SedimentSteps {
  using Step = std::function<int(Model&)>;
  using SizeStep = std::function<int(Model&, int)>;          // size s or the regrid argument
  using LayerStep = std::function<int(Model&, double)>;      // with the unit thickness u

  // ---- the sediment stage, in the order of a time step ----
  Step EddyViscosity, scaleInflowByWettedArea, StratifiedFaceCoefficients, sedimentFaceCoefficients;
  Step RhieChowFluxes, horizontalFaceCoefficients, inflowConcOneSize;
  SizeStep inflowConcSizes, addBedCellOutflow;
  Step nestedBlockInterfaces, concRijn, sedimentFormulas;
  Step sedimentIterTSC, sedimentIterTSCOneSize, bedConcIter, bedConcIterOneSize, sedimentIterFractions;
  Step checkBedSteps;
  LayerStep TSC1, morphology1_fractions, morphology2_fractions, morphology3_fractions;
  Step dredgeBed, bedchange, bedchangeTimed, bedchangeSimple;
  SizeStep bedchangeRegrid;
  Step writeUnstrucStep, accumulateBedMove;
  // ---- the time loop around it ----
  Step writeAlldata, writeParaView3D, writeTimeo, adaptTimeStep, regridAfterSlide, computeSlideBlockFlow;
  Step computeColumnAverages, writeResultFiles, braidingIndex, duneModel, writeCon2res, readCohesion;
  Step rebuildColumnTables;
};

// The program's own steps.
SedimentSteps realSedimentSteps();

// ---- values fixed at the start of a run ----
struct SedimentRun {
  double unitThickness = 0.0;    // unit thickness u of the bed layers (m)
  int passes = 1;                // flow passes per time step
  double referenceVolume = 0.0;  // cell volume of the whole grid at the start (m3)
  double* savedCf = nullptr;     // the Cf the concentration iterations re-point
  double stimeBeforeFlow = 0.0;  // stime before the flow passes of the step
  // The bed the run starts from, per grid point (i, j) at i x startColumns
  // + j: its bed level and its bed-change record, so that the run's bed
  // figures count its own moves (not a level edited before it, nor the
  // moves of an earlier run).
  std::vector<double> startLevel, startRecord;
  size_t startColumns = 0;
};

// The whole run with the given steps (morphology_tsc with the real ones).
int morphologyTsc(Model& m, const SedimentSteps& steps);
int morphology_tsc(Model& m);
// The wet and dry depth thresholds of F 94 (wet_dry_depths.cpp).
int computeF94Parameters(Model& m);

// ---- helpers of the sediment time loop (time_loop_helpers.cpp) ----
// The ranges and active blocks of flow pass p: the whole grid (less an
// extra slide block) without G 25, else the blocks of pass p (FirstCell 0
// when no block has it).
void selectBlockRanges(Model& m, int p);
// F 350: the time step from the discharge of group 1; kept while group 1
// carries no water.
void adaptTimeStep(Model& m);
// F 404: bed movement summed (value 5) or averaged into row 5 of BedIJ and
// the angle between bottom and surface velocity averaged into row 6.
void accumulateBedMove(Model& m);
// F 236 = 3: the slide moves the bed, the grid is regenerated, the slide
// block gets its velocities and the water surface follows. 0 or negative.
int regridAfterSlide(Model& m);
// F 413: the east face fluxes of every cross-section of the river scaled
// to the discharge of group 1, each with its twin on a join (scaleSide); a
// section runs on through the blocks joined along it (model/grid_steps.h).
void scaleInflowByWettedArea(Model& m);
// F 414: bed movement of a column whose layers stand more than two unit
// thicknesses off the grid bed moved to the best neighbour.
void checkBedSteps(Model& m);

// ---- the sediment stage of one time step (sediment_stage.cpp) ----
// What ended the stage.
inline constexpr int StageDone = 0;
inline constexpr int StageErrorBreak = 1;   // the face coefficients met an error break: the loop returns
// StageDone, StageErrorBreak, or the negative result of a step that could not be taken.
int sedimentStage(Model& m, const SedimentSteps& steps, SedimentRun& run);
// The stage turns the velocities at the bed down the cross slope before
// the concentrations (F 78 1 with one size, or the bed load of F 84 10).
bool deflectsBedVelocities(const ControlVars& c);
// The time step of the series' J, M and N records (time_loop.cpp): that of
// the first of them at or after stime, or of the last; without them the
// time step stays as it is.
void timeStepOfSeries(Model& m);

// ---- mass balance and reports (sediment_reports.cpp) ----
// Start: per-size sums zeroed, suspended volume and mass at the start.
void startMassBalance(Model& m);
// Start: bed mass of every size in the layers.
void startBedMass(Model& m);
// Start: the bed level and the bed-change record of every grid point, the
// bed that the run's figures of the bed count from.
void startBedOfRun(const Model& m, SedimentRun& run);
// A figure of the bed: the grid's bed levels, or the bed-change record.
enum class BedFigure { Levels, Record };
// The bed's change since the run started (m3): each grid point's level or
// record now less at the start, weighed with a quarter of its plan area
// (pointArea: the wet columns around it and around every copy of a joined
// or window point), every joined point once. The one weighing of the
// log's bed figures.
double bedChangeSinceStart(const Model& m, const SedimentRun& run, BedFigure f);
// The bed-change record of grid point (i, j) counts again from 0, the
// run's start of it too (the print times of the time series).
void restartRecordAt(Model& m, SedimentRun& run, int i, int j);
// After the stage: the sums and the continuity table, "inconc.res" and "bootime".
void continuityAfterStep(Model& m, const SedimentRun& run);
// End: the summary lines of the run.
void endSummary(Model& m);
// Once at the end of a run whose concentrations ended some steps above
// their tolerance: the count of such steps, in "boogie" and on the echo
// stream of the warnings (nivra2-batch: stderr).
void unconvergedStepsWarning(Model& m);
// End: total change of the bed levels and the slide totals.
void bedChangeTotals(Model& m, const SedimentRun& run);
// Whether Iter is a whole multiple of n (n = 0 never).
bool everyNSteps(int iter, int n);

}  // namespace nivra
