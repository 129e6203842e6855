// The initial run: read the control file, allocate the model arrays, then
// perform the run-choice letters of F 2 for F 20 passes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <optional>
#include <string>

#include "model/blocks.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/flow_drivers.h"
#include "model/grid_ties.h"
#include "model/mesh_view.h"
#include "model/model.h"
#include "model/sediment_inflow_source.h"
#include "model/size_diameters.h"
#include "model/stop_reason.h"
#include "model/text_trim.h"
#include "model/transient.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

// How a letter ended: the run goes on, or stops there. FromRest: it went
// on, but gave no flow field of what it reads (R without a result file).
// NotDone: a service it called returned its failure value and the letter
// went no further (the record of service failures tells it after the letter).
enum class Step { Go, Stop, FromRest, NotDone };

// What the letters of one run remember between them.
struct RunMemory {
  // The block table as the first grid letter (U or Y) found it. Every Y
  // starts from it again, so its koosurf block replaces the blocks of the
  // grid before it (made by an earlier Y, in F 2 or in an earlier pass of
  // F 20, or read by U) instead of lying beside them.
  std::optional<BlockTable> blocksBeforeGrid;

  // Keeps the table as it stands, unless a grid letter kept it before.
  void keepBlocksBeforeGrid(const Model& m) {
    if (!blocksBeforeGrid) blocksBeforeGrid = static_cast<const BlockTable&>(m.grid);
  }

  // The grid the last letter Y made. Every Y of a run makes its grid from
  // the same blocks and koosurf: a Y before U (F 2 YHUS with F 20 2) made
  // the grid a Y after it makes again.
  std::optional<GridKept> gridMade;
};

// Where a letter stands in the run: its pass of F 20 and its position in F 2.
struct Place {
  int pass = 1;
  int pos = 0;
};

// Letters C, G, S and W read "timei" first in a transient run: a file that
// cannot be read stops the run; a reader that returned its failure value
// leaves the letter's work undone (told after the letter).
Step transientRead(Model& m, const Services& s) {
  if (!isTransient(m.ctl)) return Step::Go;
  const int r = s.readTimei(m);
  return r > 0 ? Step::Stop : r < 0 ? Step::NotDone : Step::Go;
}

template <class Fn>
void reading(Model& m, Fn fn) {
  m.flags.ReadingFiles = 1;
  fn();
  m.flags.ReadingFiles = 0;
}

template <class Fn>
void writing(Model& m, Fn fn) {
  m.flags.ResultWriting = 1;
  fn();
  m.flags.ResultWriting = 0;
}

// A letter whose input is there but cannot be used, or that leaves no grid,
// stops the initial run there: no later letter works on what it failed to
// make, and no output of the case is written over. The message the letter
// left last in "boogie" is the reason a terminal is told.
Step stopAtLetter(Model& m) {
  m.log.noteFatal("");
  return Step::Stop;
}

// A run without a window that asks for no letter would end 0 having read,
// computed and written nothing: a script must not take that for a run.
// The window opens on such a case, to be computed from its menus.
void requireRunLetter(Model& m) {
  if (m.flags.NoWindow.load() == 0) return;
  for (int pos = 0; pos < LettersPerPass; ++pos)
    if (isRunLetter(m.ctl.RunChoice[pos])) return;
  fatal(m.log, 1, "Error: no run letter in F 2 of control; nothing would be read, computed or written\n");
}

bool anyLetter(const Model& m, char letter) {
  for (int pos = 0; pos < LettersPerPass; ++pos)
    if (m.ctl.RunChoice[pos] == letter) return true;
  return false;
}

// A sediment run whose flow driver it refuses (model/flow_drivers.h) would
// stop at S with the files of the letters before it written: the run stops
// before its first letter instead (an S after X is never performed).
void requireSedimentPassDriver(Model& m) {
  for (int pos = 0; pos < LettersPerPass && m.ctl.RunChoice[pos] != 'X'; ++pos)
    if (m.ctl.RunChoice[pos] == 'S')
      if (const StartFault fault = sedimentPassFault(m.ctl); fault.code != 0)
        fatalText(m.log, fault.code, fault.message);
}

bool hasCells(const Model& m) { return m.grid.NoCells > 0; }

// What a run letter needs of the grid before it starts.
enum class Needs {
  Nothing,       // it makes the grid (U, Y), reads a whole state (B), ends (X) or needs only blocks (A)
  CellsToWrite,  // it writes the grid or the state of its cells
  CellsToWork,   // it computes on the cells or reads values into them
};

// What a letter computes: the kind whose steps RunFlags::StepsComputed
// counts, and its name in the stop when it computed none.
struct Computes {
  Computed kind = Computed::End;  // End: the letter computes nothing
  const char* what = nullptr;
};

// What a letter does with the flow field.
enum class Flow {
  Untouched,  // neither gives one nor needs one
  Gives,      // computes the flow or reads one (W, L, R, B)
  Needs,      // computes on the flow it is given (sediment, water quality)
  Clears,     // makes the grid anew from koosurf, its water at rest (Y): a flow given before is gone
};

struct RunLetter {
  char letter;
  Needs needs;
  const char* withoutCells = nullptr;  // what cannot be done without cells (CellsToWork)
  Computes computes = {};
  // What the letter lacks of the control file or the grid to compute at
  // all, as the reason its stop gives; "" when it lacks nothing.
  std::string (*lacks)(const Model&) = nullptr;
  Flow flow = Flow::Untouched;
  // For Flow::Needs, a letter that can compute the flow it needs itself:
  // why it computes none with these controls, "" when it does. nullptr:
  // it never computes one.
  std::string (*noOwnFlow)(const Model&) = nullptr;
};

// ---- what the computing letters need of the controls and the grid ----

std::string componentsLacked(const Model& m) {
  if (m.ctl.NoComponents > 0) return "";
  return "Error: letter C of F 2 computes the water-quality components of F 50, and the control file gives none\n";
}

// The discharge groups of the grid, "1, 2": those with boundary surfaces.
std::string groupList(const Model& m) {
  std::string list;
  for (int g = 1; g < ControlsLetters::MGroups; ++g)
    if (m.flow.groups[static_cast<size_t>(g)].surfaces >= 1) list += (list.empty() ? "" : ", ") + std::to_string(g);
  return list.empty() ? "none" : list;
}

// The entry of the first M data set of discharge group g; -1: none.
int firstMEntry(const ControlVars& c, int g) {
  for (int e = 0; e < ControlsLetters::MEntries; ++e)
    if (c.mGiven(g, e) >= 0) return e;
  return -1;
}

// An M data set gives a discharge group an inflow concentration: for a
// group the grid has no boundary surface of, the sediment or component it
// names would flow in nowhere, and the run would compute as if it had none.
std::string mGroupsLacked(const Model& m) {
  const ControlVars& c = m.ctl;
  if (c.NoMDataSets < 1) return "";
  for (int g = 1; g < ControlsLetters::MGroups; ++g) {
    if (m.flow.groups[static_cast<size_t>(g)].surfaces >= 1) continue;
    if (const int e = firstMEntry(c, g); e >= 0)
      return cformat("Error: M %d %d of control gives discharge group %d an inflow concentration, and the grid has "
                     "no group %d (its groups: %s); nothing would flow in with it\n",
                     g, e, g, g, groupList(m).c_str());
  }
  return "";
}

// Letter C: the components of F 50, and the groups its M data sets name.
std::string qualityLacked(const Model& m) {
  if (std::string lacked = componentsLacked(m); !lacked.empty()) return lacked;
  return mGroupsLacked(m);
}

// Every size of G 1 needs its diameter from an S data set: of a grain of
// no diameter the bed concentration is no number.
std::string sizesLacked(const Model& m) {
  const ControlVars& c = m.ctl;
  if (c.NoSizes < 1)
    return "Error: letter I of F 2 computes the bed concentrations of the sediment sizes, and G 1 gives none\n";
  if (const int s = firstSizeWithoutDiameter(c); s > 0)
    return cformat("Error: letter I of F 2 computes the bed concentrations of the %d sediment sizes of G 1, and "
                   "the control file gives no diameter for size %d (S %d)\n",
                   c.NoSizes, s, s);
  return "";
}

const char* const NoSlideBlock =
    "the grid has none; a grid generated (letter Y) with F 236 2 or 3 in the control file has one\n";

std::string slideBlockLacked(const Model& m) {
  if (lastExtraBlock(m.grid) > 0) return "";
  return std::string("Error: letter D of F 2 moves the sand slides of the slide block, and ") + NoSlideBlock;
}

// Letter G computes the groundwater of F 262 1 in the extra block that Y
// makes with it, and keeps the bed level of the groundwater columns in the
// slide levels, which the arrays hold only with F 236 or F 248. Each
// refusal gives the whole of what the letter needs.
const char* const GroundwaterNeeds =
    "give F 262 1 with its coefficient (F 262 1 5.3e-06) and F 248 1, and generate the grid with them after U "
    "(F 2 YHUYGX)\n";

std::string groundwaterLacked(const Model& m) {
  if (m.ctl.GroundwaterMode != 1)
    return cformat("Error: letter G of F 2 computes the groundwater with F 262 1; the control file gives F 262 %d: ",
                   m.ctl.GroundwaterMode) +
           GroundwaterNeeds;
  if (m.Bthixolevel.null())
    return std::string("Error: letter G of F 2 computes the groundwater of F 262 1 on the slide levels of the "
                       "columns, which a run keeps only with F 236 or F 248, and the control file gives neither: ") +
           GroundwaterNeeds;
  if (lastExtraBlock(m.grid) > 0) return "";
  return std::string("Error: letter G of F 2 computes the groundwater in the groundwater block, and the grid has none "
                     "(a grid read from unstruc holds none): ") +
         GroundwaterNeeds;
}

std::string stressesLacked(const Model& m) {
  if (m.ctl.StressMode == 1) return "";
  if (m.ctl.StressMode == 2)
    return lastExtraBlock(m.grid) > 0
               ? ""
               : std::string("Error: letter N of F 2 computes the slide locations of F 248 2 in the slide block, and ") +
                     NoSlideBlock;
  return cformat("Error: letter N of F 2 computes the elastic stresses of F 248 1 or the slide locations of F 248 2; "
                 "the control file gives F 248 %d\n",
                 m.ctl.StressMode);
}

// Letter W computes with the driver it chooses (model/flow_drivers.h); for
// an F 68 it has none for, the reason names the letter that computes with
// it, if any.
std::string waterFlowDriverLacked(const Model& m) {
  const ControlVars& c = m.ctl;
  if (chooseFlowDriver(c, FlowRoad::LetterW) != FlowDriver::None) return "";
  const char* other = c.Hydrostatic == 2 ? "letter S computes the sediment transport with it, on the flow it is given"
                                         : "no letter computes a water flow with it";
  return cformat("Error: letter W computes no water flow with F 68 %d: %s. Letter W computes with F 68 0, 1 or 3\n",
                 c.Hydrostatic, other);
}

// The sediment computation computes the flow of each time step itself,
// unless its driver gives none or it has no inner iteration to compute.
std::string sedimentComputesNoFlow(const Model& m) {
  const FlowDriver driver = chooseFlowDriver(m.ctl, FlowRoad::SedimentPass);
  if (driver == FlowDriver::GroupAreas || driver == FlowDriver::None)
    return cformat(", nor does the sediment computation compute one with F 68 %d", m.ctl.Hydrostatic);
  if (m.ctl.InnerIterations < 1)
    return cformat(", nor does the sediment computation compute one with F 33 %d inner iterations",
                   m.ctl.InnerIterations);
  return "";
}

// Every letter the initial run performs, with what it needs of the grid,
// for a letter that must compute what it computes, what it needs to compute
// at all, and what it does with the flow field; a byte of F 2 that is not
// in this table is skipped.
constexpr RunLetter RunLetters[] = {
    {.letter = 'A', .needs = Needs::Nothing},
    {.letter = 'B', .needs = Needs::Nothing, .flow = Flow::Gives},
    {.letter = 'C',
     .needs = Needs::CellsToWork,
     .withoutCells = "the water quality cannot be computed",
     .computes = {Computed::WaterQuality, "water quality"},
     .lacks = qualityLacked,
     .flow = Flow::Needs},
    {.letter = 'D',
     .needs = Needs::CellsToWork,
     .withoutCells = "the slide movement cannot be computed",
     .computes = {Computed::SlideMovement, "slide movement"},
     .lacks = slideBlockLacked},
    {.letter = 'E', .needs = Needs::CellsToWrite},
    {.letter = 'F', .needs = Needs::CellsToWrite},
    {.letter = 'G',
     .needs = Needs::CellsToWork,
     .withoutCells = "the groundwater flow cannot be computed",
     .computes = {Computed::Groundwater, "groundwater flow"},
     .lacks = groundwaterLacked},
    {.letter = 'H', .needs = Needs::CellsToWrite},
    {.letter = 'I',
     .needs = Needs::CellsToWork,
     .withoutCells = "the sediment concentrations cannot be computed",
     .computes = {Computed::BedConcentrations, "bed concentrations"},
     .lacks = sizesLacked,
     .flow = Flow::Needs},
    {.letter = 'J', .needs = Needs::CellsToWrite},
    {.letter = 'K', .needs = Needs::CellsToWrite, .computes = {Computed::BedRoughness, "bed roughness"}},
    {.letter = 'L',
     .needs = Needs::CellsToWork,
     .withoutCells = "the shallow-water flow cannot be computed",
     .computes = {Computed::WaterFlow, "shallow-water flow"},
     .flow = Flow::Gives},
    {.letter = 'M', .needs = Needs::CellsToWrite},
    {.letter = 'N',
     .needs = Needs::CellsToWork,
     .withoutCells = "the stresses cannot be computed",
     .computes = {Computed::Stresses, "stresses"},
     .lacks = stressesLacked},
    {.letter = 'O',
     .needs = Needs::CellsToWork,
     .withoutCells = "the files compres, con2res and fracres cannot be read into it"},
    {.letter = 'R',
     .needs = Needs::CellsToWork,
     .withoutCells = "the flow field of the result file cannot be read into it",
     .flow = Flow::Gives},
    {.letter = 'S',
     .needs = Needs::CellsToWork,
     .withoutCells = "the sediment transport cannot be computed",
     .computes = {Computed::Sediment, "sediment transport"},
     .lacks = mGroupsLacked,
     .flow = Flow::Needs,
     .noOwnFlow = sedimentComputesNoFlow},
    {.letter = 'U', .needs = Needs::Nothing},
    {.letter = 'V',
     .needs = Needs::CellsToWork,
     .withoutCells = "the bed levels cannot be interpolated",
     .computes = {Computed::BedLevels, "bed levels"}},
    {.letter = 'W',
     .needs = Needs::CellsToWork,
     .withoutCells = "the water flow cannot be computed",
     .computes = {Computed::WaterFlow, "water flow"},
     .lacks = waterFlowDriverLacked,
     .flow = Flow::Gives},
    {.letter = 'X', .needs = Needs::Nothing},
    {.letter = 'Y', .needs = Needs::Nothing, .flow = Flow::Clears},
};

const RunLetter* findRunLetter(char letter) {
  for (const RunLetter& row : RunLetters)
    if (row.letter == letter) return &row;
  return nullptr;
}

// A letter that needs a grid of cells and finds none stops before it
// starts: a writer would write empty files over the user's, and a
// computation would end having done nothing.
std::string gridLacked(const Model& m, const RunLetter& row) {
  if (row.needs == Needs::Nothing || hasCells(m)) return "";
  if (row.needs == Needs::CellsToWrite)
    return cformat(
        "Error: letter %c of F 2 has no grid of cells to write; generate one from koosurf (Y) or read one from "
        "unstruc (U) before it\n",
        row.letter);
  return cformat("Error: the grid has no cells, %s.\nWas the grid generated (letter Y) or read (letter U)?\n",
                 row.withoutCells);
}

// Once U has read the grid and its discharge groups: a data set that gives
// a group the grid has no boundary surface of its discharge (F 237), its
// boundary condition (F 263) or its inflow fractions (G 12) gives nothing,
// and the terminal is told, once per data set. (An M data set of such a
// group stops the letter that would take it in: mGroupsLacked.)
void tellGroupsTheGridLacks(Model& m) {
  const ControlVars& c = m.ctl;
  const auto lacked = [&m](int g) {
    return g >= 1 && g <= ControlVars::NoDischargeGroups && m.flow.groups[static_cast<size_t>(g)].surfaces < 1;
  };
  const auto tell = [&m](const std::string& dataSet, const char* what, int g) {
    m.log.warning(cformat("Warning: %s of control gives discharge group %d %s, and the grid has no group %d (its "
                          "groups: %s); it is not used\n",
                          dataSet.c_str(), g, what, g, groupList(m).c_str()));
  };
  for (int g = 1; g <= ControlVars::NoDischargeGroups; ++g) {
    if (!lacked(g)) continue;
    if (c.GroupDischargeGiven[static_cast<size_t>(g)] > 0.0) tell(cformat("F 237 %d", g), "a discharge", g);
    if (c.GroupZeroGradientGiven[static_cast<size_t>(g)] >= 0) tell(cformat("F 263 %d", g), "a boundary condition", g);
  }
  for (int r = 1; r <= std::min(c.NoG12Records, ControlsG::MaxG12Records); ++r)
    if (const int g = c.G12Record[static_cast<size_t>(r)].group; lacked(g))
      tell(cformat("G 12 %d", g), "inflow concentration fractions", g);
}

// An M data set of a group the grid has that takes no inflow (an outflow
// group) gives its concentration to water that only leaves: the sediment
// and the water quality take in through the inflow groups alone. Told
// once per group, naming its first such data set.
void tellMOfGroupsTakingNoInflow(Model& m) {
  const ControlVars& c = m.ctl;
  for (int g = 1; g < ControlsLetters::MGroups; ++g) {
    const DischargeGroup& group = m.flow.groups[static_cast<size_t>(g)];
    if (group.surfaces < 1 || group.inflow == 1) continue;
    if (const int e = firstMEntry(c, g); e >= 0)
      m.log.warning(cformat("Warning: M %d %d of control gives discharge group %d an inflow concentration, and group "
                            "%d takes no inflow (an outflow group); nothing flows in with it, and it is not used\n",
                            g, e, g, g));
  }
}

// Letter U: the grid file, which must be there, be read and hold cells.
Step readGrid(Model& m, const Services& s) {
  m.flags.ReadingFiles = 1;
  int result = s.ReadUnstructure(m);
  if (result == 0 && !hasCells(m)) {
    m.log.write("Error: the unstruc file holds a grid of no cells\n");
    m.WarningText.set(" Error reading unstruc file  ");
    return stopAtLetter(m);  // ReadingFiles stays 1, as for a file that cannot be read
  }
  if (result == 0) {
    refreshMeshView(m);  // the geometry and the flow run on the grid read
    m.flags.ReadingFiles = 0;
    tellGroupsTheGridLacks(m);
    tellMOfGroupsTakingNoInflow(m);
    return Step::Go;
  }
  switch (result) {
    case 1: break;  // no grid file: the reader's message line names it
    case -58: m.WarningText.set(" Error in x or y values in koomin file       "); break;
    case -54: m.WarningText.set(" Error on 2nd integer, G 1 data set "); break;
    case -55: m.WarningText.set(" Error on 1st integer, G 1 data set "); break;
    default: m.WarningText.set(" Error reading unstruc file  "); break;
  }
  return stopAtLetter(m);  // ReadingFiles stays 1: the view commands stay inactive
}

// Letter R: without a result file the flow starts from rest (the reader
// warns); a result file that is there but refused stops the run.
Step readResult(Model& m, const Services& s) {
  int result = 0;
  reading(m, [&] { result = s.readres(m); });
  if (result < 0) return stopAtLetter(m);
  return result == 0 ? Step::Go : Step::FromRest;
}

// Letter O: a fracres that is there but gives no record stops the run; its
// line in "boogie" is the reason.
Step readStateFiles(Model& m, const Services& s) {
  int result = 0;
  reading(m, [&] { result = s.readCompresCon2resFracres(m); });
  return result < 0 ? stopAtLetter(m) : Step::Go;
}

// A block of the last generation that is one column long (one cell index
// i) and wider than one column.
bool oneColumnLong(const Model& m) {
  for (int b = 1; b <= std::clamp(m.grid.NoBlocks, 0, BlockTable::MaxBlockNumber); ++b) {
    const Block& blk = m.grid.blocks[b];
    if (blk.skip == 0 && blk.coarse == 0 && blk.istart == blk.iend && blk.jstart < blk.jend) return true;
  }
  return false;
}

// Why a grid generated from koosurf has no cells, as far as the generation
// lets it be told: no water above the bed, water everywhere shallower than
// the dry depth of F 94 (computed from the largest cell when F 94 does not
// give it, so one grid point far off makes the whole reach dry), or a reach
// one column long, whose every column the width-averaged rule of F 159
// removes for having fewer than two wet sides.
std::string noCellsCause(const Model& m) {
  const double deepest = m.grid.LargestDepth, dry = m.ctl.MinDepth;
  if (deepest <= 0.0) return "the water level must lie above the bed";
  if (deepest < dry)
    return cformat("the water is at most %lf m deep, less than the dry depth of F 94, %lf m (computed from the "
                   "largest cell when F 94 does not give it: look for a grid point far off)",
                   deepest, dry);
  if (m.ctl.F159Mode == 1 && oneColumnLong(m))
    return "the reach is one column long (two grid lines in i), and F 159 1 removes every column with fewer than "
           "two wet sides";
  return "no column kept a cell under the wet and dry rules (F 94, F 159, F 380)";
}

// The grid from "koosurf", made anew on the block table the first grid
// letter found (RunMemory). A grid that cannot be generated, that has no
// cells (its cause named) or that the checks refuse (a cell of no volume,
// more columns than the tables hold) stops the run before a later letter
// writes or computes on it.
Step makeGridFromKoosurf(Model& m, const Services& s, RunMemory& run) {
  run.keepBlocksBeforeGrid(m);
  static_cast<BlockTable&>(m.grid) = *run.blocksBeforeGrid;
  s.readKoosurf(m);
  const int result = s.Unstructure(m);
  if (result < 0) {
    m.log.write("Error: no grid generated from the koosurf file, result %d\n", result);
    char text[80];
    std::snprintf(text, sizeof text, " Error in grid generation, result %d ", result);
    m.WarningText.set(text);
    return stopAtLetter(m);
  }
  if (!hasCells(m)) {
    m.log.write("Error: the grid generated from the koosurf file has no cells; %s\n", noCellsCause(m).c_str());
    m.WarningText.set(" Error in grid generation, no cells ");
    return stopAtLetter(m);
  }
  s.checkGrid(m);  // a refused grid ends the run with the check's code
  return Step::Go;
}

// ---- a grid made again after letter U ----
// The files U read beside its grid are tied to that grid
// (model/grid_ties.h). A Y after U makes the grid again from koosurf and
// keeps them: the letters after it that work on the grid (until a U reads
// a grid again, or X) must find it fitting them for what each does with
// it, or the run stops before any of them works on it.

// A letter the run performs, and where.
struct LetterAt {
  char letter = 0;
  Place at;
};

// The letters performed after the letter at `from`, in order, through the
// next pass (later passes repeat it); U in pass 1 only.
std::vector<LetterAt> lettersAfter(const Model& m, Place from) {
  std::vector<LetterAt> letters;
  for (int pass = from.pass; pass <= std::min(m.ctl.RunPasses, from.pass + 1); ++pass)
    for (int pos = pass == from.pass ? from.pos + 1 : 0; pos < LettersPerPass; ++pos) {
      const char letter = m.ctl.RunChoice[pos];
      if (isRunLetter(letter) && (letter != 'U' || pass == 1)) letters.push_back({letter, {pass, pos}});
    }
  return letters;
}

// What a letter does with the grid in hand.
GridUse gridUseOf(char letter) {
  return letter == 'S' ? GridUse::Sediment : letter == 'H' ? GridUse::GridFile : GridUse::Other;
}

// A letter after Y that works on the grid, and how.
struct GridWork {
  char letter = 0;
  GridUse use = GridUse::Other;
};

// The letters after the letter at `from` that work on the grid in hand,
// up to a U that reads another (pass 1 only) or X. `readAgain`: a U reads
// the grid again after them.
std::vector<GridWork> gridWorkAfter(const Model& m, Place from, bool* readAgain) {
  std::vector<GridWork> work;
  *readAgain = false;
  for (const LetterAt& l : lettersAfter(m, from)) {
    if (l.letter == 'U') *readAgain = true;
    if (l.letter == 'U' || l.letter == 'X') break;
    if (l.letter == 'Y' || l.letter == 'P' || l.letter == 'Q' || l.letter == 'T') continue;
    work.push_back({l.letter, gridUseOf(l.letter)});
  }
  return work;
}

// The run's letters computing on the grid read: F 2 without its Ys after
// the first U; or, where a refined window is in either grid (a sediment
// run refuses a window read back), made by Y, written by H and read by U
// as the first U reads it.
std::string adviceFor(const Model& m, const GridKept& read, const GridKept& made) {
  const bool window = read.frame.window != 0 || made.frame.window != 0;
  std::string letters;
  bool afterU = false;
  for (int pos = 0; pos < LettersPerPass; ++pos) {
    const char letter = m.ctl.RunChoice[pos];
    if (!isRunLetter(letter)) continue;
    if (letter == 'Y' && afterU) continue;
    if (letter == 'U' && !afterU && window) letters += "YH";
    afterU = afterU || letter == 'U';
    letters += letter;
  }
  if (window)
    return cformat("make the grid with Y, write it with H and read it with U (F 2 %s), which writes unstruc anew",
                   letters.c_str());
  return cformat("compute on the grid U read, without Y (F 2 %s)", letters.c_str());
}

// The grid `made` (made or to be made by the letter Y at `y`) fits the
// files letter U read, for every letter after that Y, or the run stops
// here (exit 1) with what does not fit. A window then goes on with the
// grid U read: where Y's grid is in hand (`madeInHand`) U reads it again.
Step gridFitsWorkAfter(Model& m, const Services& s, RunMemory& run, const GridKept& made, Place y, bool madeInHand) {
  if (!m.gridTies.read) return Step::Go;
  bool readAgain = false;
  for (const GridWork& w : gridWorkAfter(m, y, &readAgain)) {
    const std::string why = gridMisfit(m, *m.gridTies.read, made, w.use, readAgain);
    if (why.empty()) continue;
    const std::string text = cformat(
        "Error: letter Y of F 2 makes from koosurf a grid that does not fit the files letter U read with its grid, "
        "and letter %c after it works on it: %s. The run stops before any letter works on it; %s\n",
        w.letter, why.c_str(), adviceFor(m, *m.gridTies.read, made).c_str());
    m.log.text(text);
    m.WarningText.set(" Error: Y makes a grid the files U read do not fit ");
    if (madeInHand && m.flags.NoWindow.load() == 0) {
      static_cast<BlockTable&>(m.grid) = *run.blocksBeforeGrid;
      readGrid(m, s);
    }
    m.log.noteFatal(text);
    m.gridTies.stopToTell = 1;
    return Step::Stop;
  }
  return Step::Go;
}

// Letter Y: the grid from koosurf, weighed against the grid a letter U
// read before it (m.gridTies) for the letters after it.
Step generateGridFromKoosurf(Model& m, const Services& s, RunMemory& run, Place at) {
  if (const Step made = makeGridFromKoosurf(m, s, run); made != Step::Go) return made;
  run.gridMade = weighGridMade(m);
  return gridFitsWorkAfter(m, s, run, *run.gridMade, at, true);
}

// The letter Y after letter U that makes the grid again with letters
// between them that work on the grid U read (F 2 USY with F 20 2: U in
// pass 1 only); none where Y comes next, or X or another U first.
std::optional<Place> laterYAfterOthers(const Model& m, Place u) {
  bool others = false;
  for (const LetterAt& l : lettersAfter(m, u)) {
    if (l.letter == 'X' || l.letter == 'U') return std::nullopt;
    if (l.letter == 'Y') return others ? std::optional<Place>(l.at) : std::nullopt;
    others = true;
  }
  return std::nullopt;
}

// Letter U (pass 1 only). Where a Y after it comes after letters that work
// on the grid U reads, and letters after that Y work on its grid, the run
// must stop before the first of them computes if that grid will not fit
// the files U reads: the grid Y makes is made first, before U reads (a Y
// before U made it already: F 2 YHUS with F 20 2), and everything of the
// grid state the generation sets is put back before U reads, so that the
// letters before Y work on the grid read as without it.
Step readGridForLaterY(Model& m, const Services& s, RunMemory& run, Place u) {
  run.keepBlocksBeforeGrid(m);
  const std::optional<Place> laterY = laterYAfterOthers(m, u);
  bool readAgain = false;
  const bool weighed = laterY && !gridWorkAfter(m, *laterY, &readAgain).empty();
  if (weighed && !run.gridMade) {
    const GridState before = m.grid;
    if (const Step made = makeGridFromKoosurf(m, s, run); made != Step::Go) return made;
    run.gridMade = keepGrid(m);
    m.grid = before;
  }
  if (const Step read = readGrid(m, s); read != Step::Go || !weighed) return read;
  return gridFitsWorkAfter(m, s, run, *run.gridMade, *laterY, false);
}

Step computeWaterFlow(Model& m, const Services& s) {
  if (const Step read = transientRead(m, s); read != Step::Go) return read;
  if (m.ctl.TransientSediment > 0)
    fatal(m.log, -5,
          "Error in control file. The F 37 data set should not be used\n"
          "when computing only water flow (F 2 W)\n\n");
  const FlowDriver driver = chooseFlowDriver(m.ctl, FlowRoad::LetterW);
  if (const StartFault parts = partitionFault(m.ctl, driver); parts.code != 0)
    fatalText(m.log, parts.code, parts.message);
  if (s.ComputeRange(m) < 0) return Step::NotDone;
  if (m.ctl.SlideMode > 0) m.flow.SlideBlockActive = 1;
  // letter W's row lacks no driver here (waterFlowDriverLacked)
  m.flags.ComputeRunning = 1;
  m.flags.WaterFlowActive = 1;
  runFlowDriver(m, driver);
  m.flags.ComputeRunning = 0;
  return Step::Go;
}

void copyConcentrationsToOld(Model& m) {
  if (m.ctl.TransientSediment <= 0 || m.Cconc_old.null() || m.Cconc.null()) return;
  const int cells = static_cast<int>(m.Cconc.cols()) - 1;
  for (int s = 1; s <= m.ctl.NoSizes && s < static_cast<int>(m.Cconc.rows()); ++s)
    for (int c = 1; c <= cells; ++c) m.Cconc_old(s, c) = m.Cconc(s, c);
}

// The letters isRunLetter passes; each case is one letter's work.
Step performLetter(Model& m, const Services& s, RunMemory& run, const RunLetter& row, Place at) {
  switch (row.letter) {
    case 'A': s.writeKoosurfMpi(m); break;
    case 'B':
      // A restart that has lost its state must not compute on as if it had
      // one: the reader's message is the reason.
      if (s.readAlldata(m) != 0) fatalText(m.log, 1, "");
      break;
    case 'C':
      if (const Step read = transientRead(m, s); read != Step::Go) return read;
      m.flags.WaterQualityRunning = 1;
      s.solveComponents(m);
      m.flags.WaterQualityRunning = 0;
      break;
    case 'D': s.slideMovement(m); break;
    case 'E': writing(m, [&] { s.writeCompres(m); }); break;
    case 'F': writing(m, [&] { s.writeCon2res(m); }); break;
    case 'G':
      if (const Step read = transientRead(m, s); read != Step::Go) return read;
      if (m.ctl.GroundwaterMode == 1) s.computeGroundwater(m);
      break;
    case 'H': writing(m, [&] { s.writeUnstruc(m); }); break;
    case 'I':
      s.concRijn(m);
      copyConcentrationsToOld(m);
      break;
    case 'J': s.writeAlldata(m); break;
    case 'K': s.writeBedroughNew(m); break;
    case 'L': s.SolveShallowWater2D(m); break;
    case 'M':
      writing(m, [&] {
        m.ResultLabel = "Written from initial";
        s.writeResultFiles(m);
      });
      break;
    case 'N':
      if (m.ctl.StressMode == 1) {
        s.InitFlow(m);
        s.elasticStress(m);
      } else if (m.ctl.StressMode == 2) {
        s.InitFlow(m);
        s.computeSlideLocation(m);
      }
      break;
    case 'O': return readStateFiles(m, s);
    case 'R': return readResult(m, s);
    case 'S':
      if (const Step read = transientRead(m, s); read != Step::Go) return read;
      m.flags.SedimentRunning = 1;
      m.flags.ComputeRunning = 2;
      s.morphology_tsc(m);
      m.flags.SedimentRunning = 0;
      m.flags.ComputeRunning = 0;
      break;
    case 'U':
      if (at.pass != 1) break;
      return readGridForLaterY(m, s, run, at);
    case 'V': s.bedinter(m); break;
    case 'W': return computeWaterFlow(m, s);
    case 'X': throw FatalExit{0};
    case 'Y': return generateGridFromKoosurf(m, s, run, at);
    default: break;  // none: the loop passes only the letters of RunLetters
  }
  return Step::Go;
}

// A letter that did not do its work stops the run there, before a later
// letter writes a start field over the user's results. The reason told is
// what the letter last gave "boogie", if anything, and `line`.
Step stopAfter(Model& m, const Log::Appended& before, const std::string& line) {
  const Log::Appended after = m.log.appended();
  m.log.text(line);
  m.log.noteFatal(after.groups != before.groups ? trimmed(after.last) + "\n" + line : line);
  return Step::Stop;
}

// A letter that computes and left the record of computed steps as it found
// it computed nothing, whichever way its computation ended.
// A service failure met on the way is named before it.
Step computedNothing(Model& m, const RunLetter& row, const Log::Appended& before, const ServiceFailures& failures) {
  const std::string line = cformat(
      "Error: letter %c of F 2 computed no %s; the run stops here and no later letter is performed\n", row.letter,
      row.computes.what);
  return stopAfter(m, before, failures.any() ? failures.reason() + "\n" + line : line);
}

// A letter during which a service of the table returned its failure value
// did not do its whole work, whatever its callers made of the value. A
// computation that broke off or whose water flow failed has its own way on
// (the break is its reason; the letters after a failed flow are performed
// and the run ends with 1), but for a letter that went no further (NotDone).
Step serviceFailed(Model& m, const RunLetter& row, Step step, const ServiceFailures& failures,
                   const Log::Appended& before) {
  if (!failures.any()) return step;
  const bool ownWayOn = m.flags.ErrorBreak.load() != 0 || m.flags.FlowFailed.load() != 0;
  if (ownWayOn && step != Step::NotDone) return step;
  return stopAfter(m, before,
                   failures.reason() + "\n" +
                       cformat("Error: letter %c of F 2 did not complete; the run stops here and no later letter "
                               "is performed\n",
                               row.letter));
}

// A letter that computes on a flow field and computes none itself needs one
// that a letter before it (in this pass or an earlier one, or a command of
// the window) computed or read: on the water at rest of a grid just made
// it would compute a sediment transport or a water quality of no flow.
std::string flowLacked(const Model& m, const RunLetter& row) {
  if (row.flow != Flow::Needs || m.flags.FlowGiven.load() != 0) return "";
  const std::string own = row.noOwnFlow ? row.noOwnFlow(m) : "";
  if (row.noOwnFlow && own.empty()) return "";
  return cformat("Error: letter %c of F 2 computes the %s on a flow field, and no letter of this run gave one%s; "
                 "compute it with W or L, or read it with R (the result file) or B (alldata), before %c\n",
                 row.letter, row.computes.what, own.c_str(), row.letter);
}

// A computation on a grid made from koosurf after letter U read the grid
// file (a start run's Y that no letter after it worked on, in the window)
// needs the grid to fit the files read with the grid file, as the letters
// after that Y did (gridFitsWorkAfter).
std::string gridTiesBroken(const Model& m, const RunLetter& row) {
  if (row.computes.what == nullptr) return "";
  const std::string& why = m.gridTies.misfit[static_cast<size_t>(gridUseOf(row.letter))];
  if (why.empty()) return "";
  return cformat("Error: letter %c of F 2 computes on a grid made from koosurf after letter U read the grid file, and "
                 "the grid does not fit the files read with it: %s. Read the grid again with U before %c\n",
                 row.letter, why.c_str(), row.letter);
}

// What a letter needs before it starts, the first it lacks: the grid, the
// data sets, the grid and the driver it computes with, and a flow field.
std::string refusal(const Model& m, const RunLetter& row) {
  if (std::string lacked = gridLacked(m, row); !lacked.empty()) return lacked;
  if (std::string misfit = gridTiesBroken(m, row); !misfit.empty()) return misfit;
  if (row.lacks)
    if (std::string lacked = row.lacks(m); !lacked.empty()) return lacked;
  return flowLacked(m, row);
}

// One letter, and for a letter that computes, the record read after it.
Step performCounted(Model& m, const Services& s, RunMemory& run, const RunLetter& row, Place at) {
  if (const std::string why = refusal(m, row); !why.empty()) {
    m.log.text(why);
    return stopAtLetter(m);
  }
  const ServiceFailures failures(m);
  const int steps = row.computes.what ? m.flags.stepsComputed(row.computes.kind) : 0;
  const Log::Appended before = m.log.appended();
  const Step step = performLetter(m, s, run, row, at);
  if (step == Step::Stop) return step;
  if (row.computes.what != nullptr && m.flags.stepsComputed(row.computes.kind) == steps)
    return computedNothing(m, row, before, failures);
  return serviceFailed(m, row, step, failures, before);
}

}  // namespace

bool isRunLetter(char letter) { return findRunLetter(letter) != nullptr; }

const char* letterComputes(char letter) {
  const RunLetter* row = findRunLetter(letter);
  return row ? row->computes.what : nullptr;
}

std::string letterRefusal(const Model& m, char letter) {
  const RunLetter* row = findRunLetter(letter);
  return row ? refusal(m, *row) : "";
}

void noteLetterDone(Model& m, char letter) {
  const RunLetter* row = findRunLetter(letter);
  if (row && row->flow == Flow::Gives) m.flags.FlowGiven = 1;
  if (row && row->flow == Flow::Clears) m.flags.FlowGiven = 0;
}

InitialRunEnd initialRun(Model& m) {
  const Services& s = m.services;
  kread(m);
  m.flags.ControlFileRead = 1;
  requireRunLetter(m);
  requireSedimentPassDriver(m);
  if (allocateUnstructuredArrays(m) < -0.01) {
    m.log.write(
        "Error in allocation of arrays. The array size is probably\n"
        "larger than what is available of memory on your computer\n\n");
    m.WarningText.set(" Error in array allocation       ");
    return InitialRunEnd::Stopped;
  }
  m.flags.MpiPartitionRun = anyLetter(m, 'A') ? 1 : 0;
  RunMemory run;
  m.flags.FlowGiven = 0;
  for (int pass = 1; pass <= m.ctl.RunPasses; ++pass) {
    for (int pos = 0; pos < LettersPerPass; ++pos) {
      const RunLetter* row = findRunLetter(m.ctl.RunChoice[pos]);
      if (row == nullptr) continue;
      const Step step = performCounted(m, s, run, *row, {pass, pos});
      if (step == Step::Stop) return InitialRunEnd::Stopped;
      if (step == Step::Go) noteLetterDone(m, row->letter);
    }
  }
  m.WarningText.set(" Initial run finished       ");
  if (const StartFault twice = sedimentInflowGivenTwice(m); twice.code != 0) fatalText(m.log, twice.code, twice.message);
  return InitialRunEnd::Finished;
}

}  // namespace nivra
