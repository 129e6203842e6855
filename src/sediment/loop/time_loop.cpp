// The transient sediment computation: K 1 time steps, each writing the
// outputs that are due, moving slides where asked, computing the water flow
// of the step in one or more block passes, then the sediment stage and the
// mass balance; at the end the summary, the concentration file and the
// result files.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "discretisation/equation/equation.h"
#include "grid/generation.h"
#include "model/c_locale.h"
#include "model/flow_drivers.h"
#include "model/model.h"
#include "model/run_file.h"
#include "model/sediment_inflow_source.h"
#include "model/size_diameters.h"
#include "model/transient.h"
#include "model/write_failure.h"
#include "sediment/bed/bed.h"
#include "sediment/loop/input_gap.h"
#include "sediment/loop/side_models.h"
#include "sediment/loop/time_loop.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

constexpr int CohesionUnreadable = -20;
constexpr double NoDischarge = 1e-20;

// ---- start-up ----

void wholeGridActive(Model& m) {
  GridState& g = m.grid;
  g.FirstCell = 1, g.LastCell = g.NoCells, g.FirstSurface = 1, g.LastSurface = g.NoSurfaces;
  g.FirstBedCell = 1, g.LastBedCell = g.NoColumns;
  const int blocks = std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  for (int k = 1; k <= blocks; ++k) g.blocks[k].active = g.blocks[k].coarse == 0 ? 1 : 0;
}

int flowPasses(const Model& m) {
  int passes = 1;
  for (int k = 1; k <= std::min(m.ctl.NoBlocksInFile, ControlVars::MaxBlocksInFile); ++k)
    passes = std::max(passes, m.ctl.BlocksInFile[k]);
  return passes;
}

double cellVolume(const Model& m) {
  double v = 0.0;
  for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c) v += m.Cvol[c];
  return v;
}

// The preconditions of a run, each ending it with its own code.
void checkPreconditions(Model& m) {
  if (const StartFault fault = sedimentStartFault(m); fault.code != 0) fatalText(m.log, fault.code, fault.message);
  if (m.ctl.NoTimeoRequests > 0 && !writeRunFile(m.path("timeo"), "w", ""))
    fatal(m.log, -3, "cannot open file 'timeo' \n");
}

void createRunFiles(Model& m) {
  const ControlVars& c = m.ctl;
  const auto create = [&](const char* name, const char* text, int code, const char* failure) {
    if (writeRunFile(m.path(name), "w", text)) return;
    if (code == -3) m.WarningText.set(cformat("cannot open file '%s' ", name));
    fatalText(m.log, code, failure);
  };
  if (c.BraidingGiven)
    create("braided", "Time, BIactive1, BIactive2, BIactive3,   BItotal,  BIcell,  BIdepth, sinuosity\n\n", -1,
           "Error in opening braided file\n\n");
  if (c.BraidingGiven && c.F378Option > 0)
    create("thalweg", "Thalweg file, time, x, y, z\n\n", -1, "Error in opening thalweg file\n\n");
  if (c.F174Value2 > 1 || c.F377Option > 0) create("outconc", "", -1, "Error in opening outconc file\n\n");
  if (c.RunLetter == 'D' && m.sed.InspaceInflowCount > 0)
    create("inconc.res", "Time (sec), inflow (kg) for different sizes\n\n", -1, "Error in opening inconc file\n\n");
  if (c.RunLetter == 'H') create("bootime", "", -3, "");
}

const char* formulaLine(int option) {
  switch (option) {
    case 0: return "Using van Rijns suspended load formula\n\n";
    case 1: return "Using van Rijns bed load formula\n\n";
    case 2: return "Using van Rijns suspended and bed load formulas\n\n";
    case 3: return "Using Wu's sediment transport formula\n\n";
    case 5: return "Using Mayer-Peter and M\xFCllers sediment transport formula\n\n";
    case 6: return "Using Engelund-Hansens sediment transport formula\n\n";
    case 7: return "Using Hillebrands sediment transport formulas\n\n";
    case 9: return "Using Engelund-Hansens modified formula\n\n";
    default: return "";
  }
}

void startLines(Model& m) {
  const ControlVars& c = m.ctl;
  std::string t = cformat("Relaxation: %lf %lf %lf %lf\n", c.RelaxCoeff[1], c.RelaxCoeff[4], c.RelaxCoeff[5],
                          c.RelaxCoeff[6]);
  t += c.F111Option == 0 ? formulaLine(c.F84Option) : "Using sediment transport formula in DLL\n\n";
  for (int g = 1; g <= 9; ++g)
    if (m.flow.groups[g].discharge > NoDischarge)
      appendf(t, "Discharge group %d: Discharge = %lf, Area = %lf\n", g, m.flow.groups[g].discharge,
              m.flow.groups[g].area);
  m.log.text(t);
}

// Sediment between the bed and the non-erodible level of the G 29 window (m3).
double g29Thickness(const Model& m) {
  const ControlVars& c = m.ctl;
  double v = 0.0;
  for (int i = c.G29Value1; i <= c.G29Value2; ++i)
    for (int j = c.G29Value3; j <= c.G29Value4; ++j) {
      const int cell = static_cast<int>(m.Zgrid(i, j, 0));
      const int b = m.mesh.isCell(cell) ? m.Cbedcell[cell] : 0;
      if (b <= 0) continue;
      const double bed = m.Zgrid(i, j, 1) + m.Zgrid(i - 1, j, 1) + m.Zgrid(i, j - 1, 1) + m.Zgrid(i - 1, j - 1, 1);
      const double rock = m.BedIJ(3, i, j) + m.BedIJ(3, i - 1, j) + m.BedIJ(3, i, j - 1) + m.BedIJ(3, i - 1, j - 1);
      v += 0.25 * (bed - rock) * m.Barea[b];
    }
  return v;
}

void headerLines(Model& m, const SedimentRun& run) {
  const ControlVars& c = m.ctl;
  std::string t = "\n ***** In morphology_tsc **********\n\n";
  appendf(t, "FlagTSC = %d, Hydrostatic = %d, NoBlocks = %d, iterGlobalMax = %d\n", c.TransientSediment, c.Hydrostatic,
          m.grid.NoBlocks, c.iterGlobalMax);
  appendf(t, "Volume of geometry: %20.14e qubic meters\n", run.referenceVolume);
  appendf(t, "Bed concentration flags: %d %d %d %d %d %d\n", c.BedConcFlag[0], c.BedConcFlag[1], c.BedConcFlag[2],
          c.BedConcFlag[3], c.BedConcFlag[4], c.BedConcFlag[5]);
  if (c.RunLetter == 'D' && c.G29Value1 > 0) appendf(t, "G 29 data set sediment thickness: %lf m3\n", g29Thickness(m));
  m.log.text(t);
}

int startUp(Model& m, const SedimentSteps& steps, SedimentRun& run) {
  SedimentState& sd = m.sed;
  if (!m.flow.AlldataRead) m.flow.stime = 0.0;
  sd.SedBedChangeMass = sd.SedInflowMass = sd.SedOutflowMass = 0.0;
  sd.BedMoveDefAbs = sd.BedMoveMass = sd.SuspVolumeChangeDefect = sd.NonmovableDefect = 0.0;
  sd.UnconvergedSteps = sd.LastUnconvergedStep = 0;
  wholeGridActive(m);
  run.savedCf = m.Cf;
  if (!m.log.tryText("")) fatalText(m.log, -3, "");  // the log's own "cannot open file" is the reason
  checkPreconditions(m);
  if (m.ctl.TransientSediment != 0) sd.SedTime[1] = wallClockSeconds();
  createRunFiles(m);
  run.unitThickness = unitLayerThickness(m);
  run.passes = flowPasses(m);
  startMassBalance(m);
  if (const int r = steps.rebuildColumnTables(m); r < 0) return r;
  m.grid.LastBedCell = m.grid.NoColumns;
  run.referenceVolume = cellVolume(m);
  startLines(m);
  if (m.ctl.CohesionMode > 0 && steps.readCohesion(m) == CohesionUnreadable)
    fatal(m.log, CohesionUnreadable,
          "\nError: F 385 2 data set is specified in 'control' file and 'cohesion' file can not be read\n\n");
  initialBedLayers(m, run.unitThickness);
  startBedMass(m);
  startBedOfRun(m, run);
  headerLines(m, run);
  if (m.ctl.BedConcFlag[0] == 2) emptyBedLayerOne(m);
  const int sizes = m.ctl.NoSizes == 1 ? 1 : m.ctl.NoSizes;
  for (int s = m.ctl.NoSizes == 1 ? 1 : 0; s <= sizes; ++s)
    for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c) m.Cconc_old(s, c) = 0.0;
  return 0;
}

// ---- one time step ----

int flagPrint(const Model& m) {
  const int it = m.flow.Iter;
  const char letter = m.ctl.RunLetter;
  const bool print = letter == 'E' || letter == 'D' || it < 10 || it == m.ctl.iterGlobalMax ||
                     (it < 100 && everyNSteps(it, 10)) || everyNSteps(it, m.ctl.PrintInterval);
  return print ? 0 : 1;
}

int periodicOutputs(Model& m, const SedimentSteps& steps, SedimentRun& run) {
  const int it = m.flow.Iter;
  m.flow.FlagPrint = flagPrint(m);
  if (m.ctl.RunLetter == 'D')
    m.log.write("Before print-out, FlagPrint = %d, Iter = %d\n", m.flow.FlagPrint, it);
  if (it > 1 && everyNSteps(it, m.ctl.F389Option))
    if (const int r = steps.writeAlldata(m); r < 0) return r;
  int& served = m.sed.NumberAlldata;
  if (served < m.timei.NoTimeiPrintTimes && served < TimeiState::PrintTimesMax &&
      m.flow.stime > m.timei.TimeiPrintTime[served]) {
    if (const int r = steps.writeAlldata(m); r < 0) return r;
    if (const int r = steps.writeParaView3D(m); r < 0) return r;
    const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
    for (int k = 1; k <= blocks; ++k) {
      const Block& blk = m.grid.blocks[k];
      if (!isOrdinaryBlock(blk)) continue;
      for (int i = blk.istart - 1; i <= blk.iend; ++i)
        for (int j = blk.jstart - 1; j <= blk.jend; ++j) restartRecordAt(m, run, i, j);
    }
    ++served;
  }
  if (m.ctl.RunLetter == 'D') m.log.write("After print-out, NumberAlldata = %d, stime = %lf\n", served, m.flow.stime);
  if (m.ctl.NoTimeoRequests > 0 && m.flow.stime >= m.ctl.TimeoRequest[0].time &&
      (everyNSteps(it, m.ctl.PrintOption) || it == 2))
    if (const int r = steps.writeTimeo(m); r < 0) return r;
  return 0;
}

}  // namespace

void timeStepOfSeries(Model& m) {
  if (const int k = seriesRecordAtOrAfter(m, TimeiQuantity::TimeStep); k >= 0) m.ctl.TimeStep = m.TimeiTimeStep[k];
}

namespace {

// F 68 2: no flow is computed, the discharge groups take the areas of
// their surfaces.
void groupAreas(Model& m) {
  for (int g = 0; g <= 9; ++g) {
    DischargeGroup& grp = m.flow.groups[g];
    if (std::abs(grp.discharge) <= NoDischarge) continue;
    grp.area = 0.0;
    for (int k = 1; k <= grp.listedSurfaces(); ++k)
      if (m.mesh.isSurface(grp.surfaceList[k])) grp.area += m.Farea[grp.surfaceList[k]];
  }
}

// The water flow of a pass, as chooseFlowDriver chooses it for the pass.
int flowOfPass(Model& m) {
  const FlowDriver driver = chooseFlowDriver(m.ctl, FlowRoad::SedimentPass);
  if (driver == FlowDriver::GroupAreas) groupAreas(m);
  return runFlowDriver(m, driver);
}

enum class StepEnd { Next, Stop, Return };

// A flow that returned its failure value without a break computed no flow
// for the step: the run returns with it before the bed moves on it.
StepEnd flowPassesOfStep(Model& m, const SedimentSteps& steps, SedimentRun& run, int& failure) {
  run.stimeBeforeFlow = m.flow.stime;
  for (int p = 1; p <= run.passes; ++p) {
    selectBlockRanges(m, p);
    if (m.grid.FirstCell == 0) continue;
    const int flow = flowOfPass(m);
    if (flow < 0 && m.flags.ErrorBreak == 0) return failure = flow, StepEnd::Return;
    if (m.flags.ErrorBreak == 1) {
      m.log.write("Written from morphology due to ErrorBreak %d in a WaterSolve function\n", m.flags.ErrorBreak.load());
      m.ResultLabel = "Written from morphology due to error";
      steps.writeResultFiles(m);
      return StepEnd::Return;
    }
  }
  return StepEnd::Next;
}

// A time step before its sediment stage: outputs, time step, slides, flow.
StepEnd beforeStage(Model& m, const SedimentSteps& steps, SedimentRun& run, int& failure) {
  const ControlVars& c = m.ctl;
  if ((failure = periodicOutputs(m, steps, run)) < 0) return StepEnd::Return;
  if (c.AdaptiveTimeStep) steps.adaptTimeStep(m);
  for (int s = 1; s <= c.NoSizes; ++s)
    for (int cell = std::max(m.grid.FirstCell, 1); cell <= m.grid.LastCell; ++cell)
      m.Cconc_old(s, cell) = m.Cconc(s, cell);
  timeStepOfSeries(m);
  if (c.SlideMode > 1) {
    m.StatusText.set(" Slide movement             ");
    const int r = c.SlideMode == 3 ? steps.regridAfterSlide(m) : steps.computeSlideBlockFlow(m);
    if (r < 0) return failure = r, StepEnd::Return;
  }
  if (flowPassesOfStep(m, steps, run, failure) == StepEnd::Return) return StepEnd::Return;
  if (c.F128Option == 1) {
    m.Pres[0] = 0.0;
    for (int cell = std::max(m.grid.FirstCell, 1); cell <= m.grid.LastCell; ++cell) m.Pres[cell] = 0.0;
  }
  if (!m.Bdebug.null() && !m.Bfroude.null()) steps.computeColumnAverages(m);
  return StepEnd::Next;
}

// A time step after the mass balance: results, braiding, dunes, volume stop.
StepEnd afterStage(Model& m, const SedimentSteps& steps, const SedimentRun& run, int& failure) {
  const ControlVars& c = m.ctl;
  const int it = m.flow.Iter;
  if (c.Hydrostatic == 2 && c.ResultInterval != 0 && everyNSteps(it, c.ResultInterval)) steps.writeResultFiles(m);
  if (c.BraidingGiven && everyNSteps(it, 100) && (failure = steps.braidingIndex(m)) < 0) return StepEnd::Return;
  if (c.F370Value2 > 0 && everyNSteps(it, c.F370Value1) && (failure = steps.duneModel(m)) < 0) return StepEnd::Return;
  if (c.F421Value > 0.0) {
    const double fraction = cellVolume(m) / run.referenceVolume;
    if (fraction < c.F421Value) {
      m.log.write("Stopped due to %lf percent left of reservoir volume\n\n", fraction * 100.0);
      return StepEnd::Stop;
    }
  }
  return StepEnd::Next;
}

StepEnd timeStep(Model& m, const SedimentSteps& steps, SedimentRun& run, int& failure) {
  if (const StepEnd e = beforeStage(m, steps, run, failure); e != StepEnd::Next) return e;
  const int stage = sedimentStage(m, steps, run);
  if (stage < 0) return failure = stage, StepEnd::Return;
  if (stage == StageErrorBreak) return StepEnd::Return;
  continuityAfterStep(m, run);
  m.flags.noteStepComputed(Computed::Sediment);  // the bed has moved and the mass is balanced
  return afterStage(m, steps, run, failure);
}

// The files of the run's end, put in place together or none of them (a
// restart reads con2res.new, the result and the bed result as one state);
// a con2res not written (its writer's failure value) is the run's failure,
// and the result files are not written after it.
int endOfRun(Model& m, const SedimentSteps& steps, const SedimentRun& run) {
  m.WarningText.set("Sediment calculation finished");
  endSummary(m);
  unconvergedStepsWarning(m);
  FileSet endState(m);
  const int con2res = steps.writeCon2res(m);  // a file that cannot be written ends the run
  m.flags.SedimentRunning = 0;
  if (con2res < 0) return con2res;
  m.log.text("Have written con2res file \n");
  bedChangeTotals(m, run);
  m.ResultLabel = "Written from end of morphology";
  // Result files that were not all written (a writer's failure value)
  // leave every file of the end as it was.
  if (steps.writeResultFiles(m) >= 0) placeOrEnd(m, endState);
  return 0;
}

}  // namespace

int morphologyTsc(Model& m, const SedimentSteps& steps) {
  SedimentRun run;
  if (const int r = startUp(m, steps, run); r < 0) return r;
  // A run of no time step would end by writing the start state over the
  // results as if it had computed them.
  if (m.ctl.iterGlobalMax < 1) {
    m.log.write("Error: K 1 gives %d time steps; the sediment transport is not computed\n", m.ctl.iterGlobalMax);
    m.flags.SedimentRunning = 0;
    return 0;
  }
  int failure = 0;
  m.flow.Iter = 1;
  while (m.flow.Iter <= m.ctl.iterGlobalMax) {
    const StepEnd e = timeStep(m, steps, run, failure);
    if (e == StepEnd::Return) return failure;
    if (e == StepEnd::Stop || m.flow.stime > m.ctl.F335Limit || m.flow.Iter + 1 > m.ctl.iterGlobalMax) break;
    ++m.flow.Iter;
  }
  return endOfRun(m, steps, run);
}

int morphology_tsc(Model& m) { return morphologyTsc(m, realSedimentSteps()); }

StartFault sedimentInputGap(const Model& m) {
  const ControlVars& c = m.ctl;
  const bool grading = m.sed.FracresRead != 0 || c.NoNDataSets != 0 || c.F306Option != 0 || m.flow.AlldataRead != 0;
  if (!grading)
    return {-8,
            "Error in input data: it is necessary to specify the grain size distribution\n"
            "on the bed. This is done with an N data set in the control file or with a \n"
            "fracres file read with the F 2 O option\n\n"};
  if (c.TransientSediment == 0)
    return {-9,
            "In NIVRA 2 you have to specify a value on the F 37 data set \n"
            "in the control file to compute sediment transport\n\n"};
  if (!isTransient(c))
    return {-7,
            "Error in control file. To do a transient sediment computation you have\n"
            "to include a time step in the control file, for example by using the \n"
            "F 33 data set\n\n"};
  static_assert(MaxSedimentRunSizes == 49, "the message below names the limit");
  if (c.NoSizes > MaxSedimentRunSizes)
    return {1, "A sediment computation takes at most 49 sizes (G 1 value 4)\n"};
  return {};
}

namespace {

// A size of G 1 without its diameter would be computed as a grain of
// diameter 0. The texts of the refusal, one per size, live as long as the
// program, as every start fault's text does.
StartFault sizeWithoutDiameterFault(const ControlVars& c) {
  static const std::array<std::string, SizeSlots> texts = [] {
    std::array<std::string, SizeSlots> t;
    for (int s = 1; s < SizeSlots; ++s)
      t[s] = cformat("Error: the sediment transport is computed for every sediment size of G 1, and the control "
                     "file gives no diameter for size %d (S %d)\n",
                     s, s);
    return t;
  }();
  const int s = firstSizeWithoutDiameter(c);
  return s > 0 && s < SizeSlots ? StartFault{1, texts[static_cast<size_t>(s)].c_str()} : StartFault{};
}

// The two-layer bed of F 37 1 and 2 gives a size from its top layer only
// (the layer under it fills it up). With several sizes and more layers
// (F 134 above 2) the supply of the bottom cells counts the deeper layers
// too, so the water would take sand the layers never give up while the
// grid falls by all of it: the bed would book less than the water took.
StartFault layerCountFault(const ControlVars& c) {
  const bool twoLayerExchange = c.TransientSediment == 1 || c.TransientSediment == 2;
  if (!twoLayerExchange || c.NoSizes < 2 || c.NoLayers <= 2) return {};
  return {1,
          "Error: F 37 1 and 2 keep the bed in two layers; with several sizes and F 134 above 2 the water would "
          "take sand from deeper layers that the bed never gives. Use F 134 2, or F 37 3 for a stack of layers\n"};
}

// The layer slide (F 270 204, or F 56 204 before an F 37 that is not 3)
// moves sand between the layer stacks that F 37 3 keeps per size; with the
// two-layer bed of F 37 1 and 2 it would find no stack to move and the
// steep bed would stand as it is, with no word.
StartFault layerSlideFault(const ControlVars& c) {
  constexpr int LayerSlideAlongI = 204;
  if (c.SandSlideMode != LayerSlideAlongI || c.TransientSediment == 3) return {};
  return {1,
          "Error: the layer slide F 270 204 (or F 56 204) moves the layer stack of F 37 3; with F 37 1 or 2 no slide "
          "would be computed. Use F 37 3, or the sweeps of F 270 1 to 199\n"};
}

// The velocities at the bed turned down the cross slope give the bottom
// cells face fluxes that no longer balance; the next step's flow computes
// them anew. With F 68 2 no flow is computed: the turned fluxes stay and
// the water gains or loses sand the bed never booked.
StartFault deflectionOnAGivenFlowFault(const ControlVars& c) {
  if (c.Hydrostatic != 2 || !deflectsBedVelocities(c)) return {};
  return {1,
          "Error: F 78 1 with one size (or F 84 10) turns the velocities at the bed, and with F 68 2 no water flow "
          "is computed to balance the turned flow: the sediment would not keep its mass. Use F 78 3 with its "
          "coefficient (F 78 3 0.6) and a formula other than F 84 10, or leave out F 68 2 so that every step "
          "computes its flow\n"};
}

// F 236 1 makes block 1 itself the sliding block, which the bed change
// leaves out like every extra block: the water would take and lay sand
// that no bed level ever shows. F 236 3 moves the water surface with the
// surface update of the slide block before each step's flow, outside the
// sediment's balance: the suspended sand gains and loses up to half a per
// cent of the throughput from step to step until the flow breaks down.
// F 236 2 computes the slide block's flow in every step, which a flow
// given once (F 68 2) does not hold: the water keeps the sand it brings.
// Its block is made by the grid generation (letter Y); a grid read from
// "unstruc" holds its cells but not which block slides, and the first time
// step would stop on it.
StartFault slideBlockFault(const Model& m) {
  const ControlVars& c = m.ctl;
  if (c.SlideMode == 2 && c.Hydrostatic == 2)
    return {1,
            "Error: F 236 2 computes the flow of the slide block in every time step, and with F 68 2 the water "
            "flow is given, not computed: the sediment would not keep its mass. Use F 255 2 for a bed that does "
            "not move the grid\n"};
  if (c.SlideMode == 1)
    return {1,
            "Error: F 236 1 computes block 1 as a sliding block, whose bed the bed change leaves out: the "
            "sediment would not keep its mass. Use F 236 2 for a slide block under the bed\n"};
  if (c.SlideMode == 3)
    return {1,
            "Error: F 236 3 moves the water surface with the slide block's surface before each time step's flow, "
            "and the suspended sediment does not keep its mass. Use F 236 2 for a sediment run with a slide "
            "block\n"};
  if (c.SlideMode == 2 && lastExtraBlock(m.grid) == 0)
    return {1,
            "Error: F 236 2 computes the slide block that letter Y makes with the grid; a grid read from the "
            "unstruc file (letter U, File > Read unstruc) holds none. Generate the grid with letter Y after U "
            "(F 2 YHUYSX)\n"};
  return {};
}

// F 222 3 puts every corner of an outflow column back on the initial bed:
// what the water took or laid there is in no bed level, for the column has
// no corner left to take it (F 222 1 and 2 lay it on the column's other
// corners).
StartFault blockEdgeFault(const ControlVars& c) {
  if (c.F222Option != 3) return {};
  return {1,
          "Error: F 222 3 puts every corner of an outflow column back on the initial bed, so the bed there holds "
          "nothing of what the water took or laid: the sediment would not keep its mass. Use F 222 1 or 2\n"};
}

// F 255 2 (and F 68 2) keeps the grid's bed where it is and shows the bed
// change in the bed-change record only; the sand slides, the bed
// adjustments of F 144 and the bank stability of F 266 move the grid's
// levels, so they would not be computed at all, with no word.
StartFault fixedGridMovesFault(const ControlVars& c) {
  const bool fixedGrid = c.F255Option == 2 || c.Hydrostatic == 2;
  const bool moves = c.SandSlideMode > 0 || c.F198Option > 0 || c.BedAdjustMode > 0 || c.F266Value1 > 0;
  if (!fixedGrid || !moves) return {};
  return {1,
          "Error: F 255 2 (and F 68 2) keeps the grid's bed levels where they are, and the sand slides (F 270, "
          "F 56, F 198), the bed adjustments (F 144) and the bank stability (F 266) move those levels: they would "
          "not be computed. Leave them out, or use F 255 0, 1, 3 or 4\n"};
}

// The bank stability of F 266 runs in the bed change of F 255 0 alone: the
// drivers of F 255 1, 3 and 4 close their step without it, so it would not
// be computed, with no word.
StartFault bankStabilityDriverFault(const ControlVars& c) {
  if (c.F266Value1 <= 0 || c.F255Option == 0) return {};
  return {1,
          "Error: the bank stability of F 266 is computed by the bed change of F 255 0 alone; the other bed changes "
          "of F 255 move the bed without it, so it would not be computed. Leave out F 266, or use F 255 0\n"};
}

// F 348 links blocks 1 and 2 at a non-matching interface: each cell there
// sees the nearest cell across through a face of its own, and the two
// sides' faces carry the same water in total, but not the same sand, for
// the cells across differ from face to face. Where the blocks are joined
// at points that meet one to one, every link names the cell the join
// makes the neighbour, face on face: the sand crosses as at a join. Blocks
// that meet one to one without a join are refused too: their copies of a
// point part as the bed moves under each, and the faces with them.
StartFault interfaceFault(const Model& m) {
  if (interfaceCellsApart(m) == 0) return {};
  return {1,
          "Error: F 348 links blocks 1 and 2 at a non-matching interface whose cells are not joined one to one to "
          "the cells across: its two sides carry the same water but not the same sand, and the sediment would not "
          "keep its mass. Join the blocks at points whose cell edges meet one to one (Connect points) for a "
          "sediment run\n"};
}

// The refined window of F 130 is made by the grid generation (letter Y),
// which keeps which block it is and where it lies in its block; a grid read
// from "unstruc" holds the window's columns but not that, so the window's
// bed would neither move with the river's nor be weighed with it.
bool windowMadeByGeneration(const GridState& g) {
  return g.RefinedBlock > 0 && g.RefinedBlock <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber) &&
         g.blocks[g.RefinedBlock].level == WindowLevel;
}

// A window the grid holds (the grid's join table finds it from the grid,
// with or without F 130 in the control file) that the generation did not
// make in this run: read from "unstruc".
StartFault windowReadBackFault(const Model& m) {
  if (windowMadeByGeneration(m.grid)) return {};
  if (m.ctl.ModifyGridParams[0] > 0)
    return {1,
            "Error for F 130 in control: the refined window is made by letter Y; a grid read from the unstruc "
            "file (letter U, File > Read unstruc) holds the window's cells but not the window, and its bed would "
            "not move with the river's. Generate the grid with letter Y before the sediment computation (F 2 "
            "YHUSX, or Generate > 3D Grid in the window)\n"};
  return {1,
          "Error: the grid read from the unstruc file holds a refined window of F 130 (a block of nesting level 2 "
          "joined by connections to the river's block around it); read back, it holds the window's cells but not "
          "the window, and its bed would not move with the river's. Generate the grid with the window's F 130 "
          "line and letter Y before the sediment computation (F 2 YHUSX, or Generate > 3D Grid in the window)\n"};
}

// The moves of the bed that find the neighbours of a point or a column by
// the grid lines of its own block, which stop at the window's rim and at
// the rectangle it replaces: each moves the window's points at the rim
// apart from the river's points they share.
StartFault windowBedMoveFault(const ControlVars& c) {
  if (c.SandSlideMode > 0)
    return {1,
            "Error for F 130 in control: the sand slides (F 270, F 56) move each block's points by the grid "
            "lines of their own block, which stop at the refined window's rim, so the levels of the window's "
            "rim would part from the river's there. Leave the slides or the window out\n"};
  if (c.BedAdjustMode > 0)
    return {1,
            "Error for F 130 in control: the bed adjustments of F 144 move each block's points by the grid lines "
            "of their own block, which stop at the refined window's rim, so the levels of the window's rim would "
            "part from the river's there. Leave F 144 or the window out\n"};
  if (c.F266Value1 > 0)
    return {1,
            "Error for F 130 in control: the bank stability of F 266 takes a column for a bank where a grid "
            "neighbour has no column, as the river's columns around the refined window and the window's columns "
            "inside its closed rim have, and would flatten the bed there. Leave F 266 or the window out\n"};
  if (c.F255Option == 3)
    return {1,
            "Error for F 130 in control: the bed change of F 255 3 does not weigh the refined window's points "
            "over the window's plan areas, and the bed would not keep the sand the water left. Use F 255 0, 1 "
            "or 4 with the window\n"};
  if (c.F255Option == 2 || c.Hydrostatic == 2)
    return {1,
            "Error for F 130 in control: F 255 2 (and F 68 2) keeps the grid's bed where it is and books the "
            "bed change in the record of the grid points, which does not hold what the water left under the "
            "refined window. Move the grid with the bed under the window (F 255 0, 1 or 4, and no F 68 2), or leave "
            "the window out\n"};
  return {};
}

// The inflow scaling of F 413 brings each cross-section of the river's
// blocks to group 1's discharge over the river's columns alone. Across the
// refined window the section's columns under the window are taken out, so
// the river's faces left there would be scaled up to the whole discharge
// while the window carries its share besides: the reach would carry more
// water than comes in, and its bed would gain sand that no water brought.
StartFault windowInflowScalingFault(const ControlVars& c) {
  if (c.F413Option != 1) return {};
  return {1,
          "Error for F 130 in control: the inflow scaling of F 413 brings every cross-section of the river's "
          "blocks to group 1's discharge over the river's columns, and across the refined window those leave out "
          "the window's columns, whose water would come on top of it: the bed would gain sand the water never "
          "brought. Leave F 413 or the window out\n"};
}

// Under the refined window only the bed change of F 255 0, 1 and 4 moves
// the window's points with the river's, weighed over the window's plan
// areas. F 198 alone (no slide mode) moves nothing, and is computed.
StartFault windowFault(const Model& m) {
  if (m.ctl.ModifyGridParams[0] <= 0 && m.joins.frame.window == 0) return {};
  if (const StartFault read = windowReadBackFault(m); read.code != 0) return read;
  if (const StartFault move = windowBedMoveFault(m.ctl); move.code != 0) return move;
  return windowInflowScalingFault(m.ctl);
}

}  // namespace

StartFault sedimentStartFault(const Model& m) {
  if (const StartFault gap = sedimentInputGap(m); gap.code != 0) return gap;
  if (const StartFault diameter = sizeWithoutDiameterFault(m.ctl); diameter.code != 0) return diameter;
  if (const StartFault twice = sedimentInflowGivenTwice(m); twice.code != 0) return twice;
  if (const StartFault layers = layerCountFault(m.ctl); layers.code != 0) return layers;
  if (const StartFault slide = layerSlideFault(m.ctl); slide.code != 0) return slide;
  if (const StartFault turned = deflectionOnAGivenFlowFault(m.ctl); turned.code != 0) return turned;
  if (const StartFault slide = slideBlockFault(m); slide.code != 0) return slide;
  if (const StartFault edge = blockEdgeFault(m.ctl); edge.code != 0) return edge;
  if (const StartFault fixed = fixedGridMovesFault(m.ctl); fixed.code != 0) return fixed;
  if (const StartFault window = windowFault(m); window.code != 0) return window;
  if (const StartFault bank = bankStabilityDriverFault(m.ctl); bank.code != 0) return bank;
  if (const StartFault linked = interfaceFault(m); linked.code != 0) return linked;
  if (const StartFault layer = sedimentPassFault(m.ctl); layer.code != 0) return layer;
  return driverStartFault(m.ctl, chooseFlowDriver(m.ctl, FlowRoad::SedimentPass));
}

}  // namespace nivra
