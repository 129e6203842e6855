// The control-file reader: log start, defaults, the first pass over the
// data sets, the checks across data sets, thread set-up, the structured
// arrays, the second pass and the default grid.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/grid_algorithms.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/physics.h"
#include "model/text_file.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/control_second_pass.h"
#include "runcontrol/geodata_records.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

constexpr int FirstPassCycleLimit = 30000;

bool numbered(int ch) { return ch != EOF && ch != 0 && std::strchr(NumberedLetters, ch) != nullptr; }
bool startsDataSet(int ch) {
  return numbered(ch) || (ch != EOF && ch != 0 && std::strchr(UnnumberedLetters, ch) != nullptr);
}

// Every control variable back to its default, and the state the
// reader lays down although no data set of the first pass writes it.
void storeDefaults(Model& m) {
  // The control variables hold large tables: build the defaults in place,
  // neither on the worker's stack nor through a fresh heap block.
  std::destroy_at(&m.ctl);
  std::construct_at(&m.ctl);
  m.grid.blocks.fill(Block{});
  for (DischargeGroup& g : m.flow.groups) g = DischargeGroup{};
  m.flow.DoubleInflowTold.fill(0);
  m.view.storeReaderDefaults();
  m.flags.ComputeRunning = 0;
  m.flags.WriteRequest = 0;
  m.flags.ErrorBreak = 0;
  m.flags.FlowFailed = 0;  // a new run
  m.flags.PauseFlag = 0;  // F 156 gives the start value
  m.flow.Iter = 0;
  m.flow.VelocitiesSolved = 0;
  m.flow.VegdataRead = 0;
  m.flow.NoErrorsTrekant.fill(0);
  m.flow.OutflowGroup = -1;
  m.flow.ZRef = -1e20;  // the reference level is unset until the first surface update
  m.flow.ZRef2Group = -1e20;
  m.grid.NoConnections = 0;
  m.grid.UnstrucVersion = 0;
  m.timei.TimeiGiven = 0;  // a new control file takes nothing of an earlier series until "timei" is read
  m.flow.GroupDischarge = FlowState::minusOnes();
}

// Performs the data set that starts with `letter`; the letter is consumed.
void performDataSet(ControlReader& r, char letter) {
  const long start = r.in.offset();
  int number = 0;
  if (numbered(letter)) {
    // A letter without a readable number is ordinary text.
    if (r.in.scan("%d", &number) != 1) return;
    if (letter == 'K' || letter == 'P' || letter == 'W') r.in.scan(" ");
    if (letter == 'P' && number <= 0) fatal(r.m.log, -1, "Error in boogie file: data set P %d does not exist\n\n", number);
  }
  const DataSet* ds = findDataSet(letter, number);
  if (!ds) return;  // not handled: its values are scanned as text
  r.current = ds;
  r.currentStart = start;
  r.in.setRecord(dataSetName(*ds));
  if (ds->read)
    ds->read(r);
  else
    r.readFields(*ds);
  if (ds->after) ds->after(r);
  r.in.setRecord({});
  r.current = nullptr;
  r.currentStart = -1;
}

// Whether anything but white space is left to read.
bool textAhead(TextFile& in) {
  for (int ch = in.get(); ch != EOF; ch = in.get())
    if (!std::isspace(ch)) return true;
  return false;
}

// Only the end of the file ends the pass (every byte, 0xFF too, is text).
// At the cycle limit the data sets still ahead would go unread: the run
// stops rather than compute a case other than the file describes.
void firstPass(ControlReader& r) {
  int cycles = 0;
  while (true) {
    if (cycles == FirstPassCycleLimit) {
      if (textAhead(r.in))
        fatal(r.m.log, 1,
              "Error: stopped reading the control file after %d cycles; "
              "the data sets after this point are not read\n",
              FirstPassCycleLimit);
      return;
    }
    int ch = r.in.get();
    if (ch == EOF) return;
    ++cycles;
    if (startsDataSet(ch)) performDataSet(r, static_cast<char>(ch));
  }
}

// Without W 1 the vertical range comes from the "geodata" points, as the
// bed interpolation reads them (runcontrol/geodata_records.h).
void verticalRangeFromGeodata(Model& m) {
  double lo = 1e20, hi = -1e20;
  const long long points = scanGeodataPoints(m, [&](double, double, double z) {
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  });
  if (points <= 0) return;  // no file: keep the defaults rather than a range of +-1e20
  m.ctl.W1Value3 = hi + 1.0;
  for (int k = 1; k <= 11; ++k) m.ctl.zdistrib[k] = lo + (k - 1) * (hi - lo) / 10.0;
}

// After the first pass: the team size of F 206, logged.
void finishThreadSetup(Model& m) {
  if (m.ctl.NoThreads == 0) applyTeamSize(m);
  m.log.write("Number of threads: %d (F 206)\n", m.ctl.NoThreads);
}

// A grain-fraction file stands in for the N data sets.
void lookForFracres(Model& m) {
  if (m.ctl.NoNDataSets != 0) return;
  char name[40];
  if (m.ctl.MpiBlocks != 0)
    std::snprintf(name, sizeof name, "fracres.mpi%d", m.ctl.MpiBlocks);
  else
    std::snprintf(name, sizeof name, "fracres");
  if (FILE* f = std::fopen(m.path(name).c_str(), "r")) {
    m.ctl.NoNDataSets = -1;
    std::fclose(f);
  }
}

// Data sets that do not work together end the read with 1 after their
// message: a refused combination is a failure like any other control error,
// and a script must never take it for success.
constexpr int CombinationExit = 1;

// The fast coupled driver runs its coupled point iteration only with
// F 170 = 1 on one thread through the ordinary point solver; any other
// setting would solve nothing (or divide its cells into zero pieces), so
// it is refused here with the value that stands in the way.
void fastSolverChecks(Model& m) {
  const ControlVars& c = m.ctl;
  if (c.FastSolver <= 0) return;
  if (c.FastSolver != 1)
    fatal(m.log, CombinationExit, "Error in control file: F 170 %d is not a fast solver, use F 170 1 or 0\n\n",
          c.FastSolver);
  if (c.NoThreads > 0)
    fatal(m.log, CombinationExit, "Error in control file: F 170 only works with F 206 = 0, not F 206 %d\n\n",
          c.NoThreads);
  // G 50 value 9 switches the point solver to the single-variable sweep.
  if (c.OpenMPSwitch[8] == 1)
    fatal(m.log, CombinationExit, "Error in control file: F 170 does not work with value 9 of G 50 set to 1\n\n");
  if (c.SolverVariant > 20)
    fatal(m.log, CombinationExit, "Error in control file: F 170 only works with F 164 up to 20, not F 164 %d\n\n",
          c.SolverVariant);
  // The step driver of F 328 runs before the fast driver in the initial run
  // and the sediment loop; with F 170 = 1 its U equation would go to the
  // coupled iteration and stay unsolved.
  if (c.UseMbFlowNew == 1)
    fatal(m.log, CombinationExit, "Error in control file: F 170 does not work with F 328 = 1\n\n");
}

// Entry e of an M data set is water-quality component e (0 to F 50 - 1)
// or sediment size e (1 to the sizes of G 1). Looked at once the whole
// file is read, so the order of F 50, G 1 and M does not matter: an entry
// that is neither (entry 0 of a case without components) gives its inflow
// concentration to nothing, and the terminal is told. (An entry beyond
// both when the data set is read is refused there.)
void mEntriesTold(Model& m) {
  const ControlVars& c = m.ctl;
  for (int g = 1; g < ControlsLetters::MGroups; ++g)
    for (int e = 0; e < ControlsLetters::MEntries; ++e) {
      if (c.mGiven(g, e) < 0 || e < c.NoComponents || (e >= 1 && e <= c.NoSizes)) continue;
      m.log.warning(cformat("Warning: M %d %d of control names entry %d, which is no water-quality component of "
                            "F 50 (the case has %d) and no sediment size of G 1 (the case has %d); it is not used\n",
                            g, e, e, c.NoComponents, c.NoSizes));
    }
}

// The data sets that give one sediment size a value, and whether the
// control file gave size s one (a value other than the default). The
// computation reads sizes 1 to those of G 1 only.
struct SizeDataSet {
  const char* name;  // as the control file writes it
  const char* what;  // what it gives
  int slots;         // the sizes its table holds (0 .. slots - 1)
  bool (*gives)(const ControlVars& c, int s);
};

const SizeDataSet SizeDataSets[] = {
    {"S", "a diameter and a fall velocity", ControlsLetters::NSizes + 1,
     [](const ControlVars& c, int s) { return c.SedDiameter[s] != 0.0 || c.SedFallVelocity[s] != 0.0; }},
    // Size 1 holds the whole of the default distribution.
    {"N 0", "a fraction", ControlsLetters::NSizes,
     [](const ControlVars& c, int s) { return s >= 2 && c.fraction(0, s) != 0.0; }},
    {"G 31", "an inflow concentration factor", SizeSlots,
     [](const ControlVars& c, int s) { return c.InflowConcFactor[s] != 1.0; }},
    {"F 131", "a cohesion", SizeSlots, [](const ControlVars& c, int s) { return c.CohesionPerSize[s] != 0.0; }},
};

// A value given to a size G 1 does not give the case reaches nothing: the
// terminal is told, once per data set, with the first such size.
void sizesBeyondG1Told(Model& m) {
  const ControlVars& c = m.ctl;
  for (const SizeDataSet& d : SizeDataSets)
    for (int s = std::max(c.NoSizes + 1, 1); s < d.slots; ++s)
      if (d.gives(c, s)) {
        m.log.warning(cformat("Warning: %s %d of control gives %s to sediment size %d, and G 1 gives the case %d "
                              "sizes; it is not used\n",
                              d.name, s, d.what, s, c.NoSizes));
        break;
      }
}

void combinationChecks(Model& m) {
  const ControlVars& c = m.ctl;
  mEntriesTold(m);
  sizesBeyondG1Told(m);
  if (c.TransientSediment > 0 && c.NoSizes > 1 && c.NoNDataSets == 0)
    fatal(m.log, CombinationExit,
          "For sediment computations (F 37) it is necessary to specify N data sets\n"
          "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n");
  if (c.AllOutflowCorrection == 1 && c.NoThreads > 0)
    fatal(m.log, CombinationExit,
          "The combination F 206 > 0 and F 7 E will give inconsistent results in the\n"
          "pressure-correction function\n\n");
  if (c.FreeSurfaceAlgorithm == 9 && c.F323Option == 0)
    m.log.write("Using F 36 9 in the control file should only be done in combination with F 323 1\n\n");
  if (c.MgLevelsRequested > 0 && c.FreeSurfaceAlgorithm >= 13 && c.FreeSurfaceAlgorithm <= 19 &&
      c.F357Value1 != -1)
    fatal(m.log, CombinationExit,
          "The combination of values on the F 168 and F 36 data sets in the control file \n"
          "will not work. It is recommended to set the F 168 data set to zero when using \n"
          "your choise of F 36 data set.\n\n");
  if (c.F296Option > 0 && c.NoThreads != 0)
    fatal(m.log, CombinationExit, "Error in control file: F 296 data set only works for F 206 0\n\n");
  if (c.F419Option > 0 && (c.NoThreads > 0 || c.UseMbFlowNew > 0))
    fatal(m.log, CombinationExit,
          "Error in control file: F 419 data set only works with F 206 = 0 and F 328 = 0\n\n");
  if (c.F104Option > 0 && c.NoThreads > 0)
    fatal(m.log, CombinationExit, "Error in control file: F 104 data set only works with F 206 = 0\n\n");
  if (c.F316Option > 0 && c.NoThreads > 0)
    fatal(m.log, CombinationExit, "Error in control file: F 316 only works with F 206 = 0\n\n");
  if (c.F373Option > 0 && (c.NoThreads == 0 || c.UseMbFlowNew > 0))
    fatal(m.log, CombinationExit,
          "Error in control file: F 373 data set will only work with F 206 > 0 and F 328 = 0\n\n");
  fastSolverChecks(m);
}

// The case title, from the second character of the T text.
void writeTitle(Model& m) {
  const auto& t = m.ctl.Title;
  size_t len = strnlen(t.data() + 1, t.size() - 1);
  m.log.write("%.*s\n\n", static_cast<int>(len), t.data() + 1);
}

// Checks and notes after the structured arrays exist.
void laterChecks(Model& m) {
  const ControlVars& c = m.ctl;
  if (c.NoG7Records < 0)
    fatal(m.log, -1, "Input error for G 7 in control\nError = %d\n", c.NoG7Records);
  if (c.TransientSediment > 0 && noGridAlgorithmGiven(c.GridAlgorithm))
    fatal(m.log, -1,
          "Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n"
          "Often F 64 11 is used in combination with F 37\n");
  if (c.F255Option > 0 && (c.F205Value1 > 0 || c.F266Value1 > 0 || c.BedAdjustMode > 0))
    m.log.write(
        "Warning: possible problem in control file: combination of the F 255 data with one of the "
        "F 144, F 205 or F 266 data sets\n\n");
  if (std::fabs(c.ArtViscosity) > Tiny) m.log.write("Warning: using artificial viscosity of %e\n", c.ArtViscosity);
  if (c.F23Value1 > 1e-10) m.log.write("Using accellertated deposition routine\n");
  // Without sediment sizes there are no fractions to sum.
  if (c.NoSizes > 0) {
    ControlVars& cv = m.ctl;
    double sum = 0.0;
    for (int s = 1; s <= c.NoSizes; ++s) sum += cv.fraction(0, s);
    if (std::fabs(sum - 1.0) > 0.0001)
      fatal(m.log, -4, "Error, N - data sets : Sum of fractions = %e\nNumber of N data sets read: %d\n\n", sum,
            c.NoNDataSets);
  }
}

// The default grid: unit spacing in plan, levels from 0 to W 1's
// top, and the non-erodible bed 10 m below the bed.
void layDefaultGrid(Model& m) {
  const ControlVars& c = m.ctl;
  StructuredArrays& a = m;
  for (int i = 1; i <= c.MaxI + 1; ++i) {
    for (int j = 1; j <= c.MaxJ + 1; ++j) {
      a.Xgrid(i, j) = i;
      a.Ygrid(i, j) = j;
      for (int k = 1; k <= c.MaxK; ++k) a.Zgrid(i, j, k) = (k - 1) * c.W1Value3 / (c.MaxK - 1);
      a.Zgrid(i, j, c.MaxK + 1) = a.Zgrid(i, j, c.MaxK);
      a.BedIJ(3, i, j) = a.Zgrid(i, j, 1) - 10.0;
      if (c.SlideMode > 0) a.BedIJ(6, i, j) = 0.0;
    }
  }
}

}  // namespace

void setupThreadsFromF206(Model& m) {
  int largest = maxTeamSize();
  m.log.write("Max. number of threads: %d, value F 206: %d\n", largest, m.ctl.NoThreads);
  if (m.ctl.NoThreads > largest) m.ctl.NoThreads = largest;
  if (m.ctl.NoThreads < 0) {
    m.log.write("F 206 below 0: computing with one thread\n");
    m.ctl.NoThreads = 0;
  }
  applyTeamSize(m);
}

int kread(Model& m) {
  if (!m.log.create()) {
    m.WarningText.set("cannot open file 'boogie' ");
    throw FatalExit{-3};
  }
  auto control = TextFile::open(m.path("control"), m.log);
  if (!control) {
    m.WarningText.set("cannot open file 'control' ");
    fatal(m.log, -4, "Error, cannot open file 'control'\n");
  }
  if (!control->isText()) fatal(m.log, 1, "Error: control is not a text file (%s)\n", m.pathAsGiven("control").c_str());
  control->skipByteOrderMark();
  m.WarningText.set(" Reading data file    ");
  m.StatusText.set(" In kread         ");
  m.log.write("NIVRA 2 2019 output file.\n");
  m.log.write("In kread \n\n");
  storeDefaults(m);

  ControlReader reader(m, *control);
  firstPass(reader);
  control.reset();

  ControlVars& c = m.ctl;
  if (c.F400Option > 0) c.NoComponents = std::max(c.NoComponents, c.NoSizes + 1);
  if (!reader.w1Read) verticalRangeFromGeodata(m);
  m.log.write("TurbulenceModel = %d (F 24)\n", c.TurbulenceModel);
  finishThreadSetup(m);
  lookForFracres(m);
  combinationChecks(m);

  if (allocateStructuredArrays(m) != 0) fatal(m.log, -3, "Could not allocate enough memory");
  writeTitle(m);
  laterChecks(m);

  // Opened again for the block data sets: gone or taken away meanwhile, it
  // ends the run as it does at the first opening.
  auto again = TextFile::open(m.path("control"), m.log);
  if (!again) {
    m.WarningText.set("cannot open file 'control' ");
    fatal(m.log, -4, "Error, cannot open file 'control'\n");
  }
  again->skipByteOrderMark();
  ControlReader second(m, *again);
  readBlockDataSets(second);
  again.reset();
  layDefaultGrid(m);
  readCompanionFiles(m);
  m.WarningText.set(" Have read data file    ");
  return 0;
}

}  // namespace nivra
