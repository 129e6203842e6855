// The initial run: letters of F 2 over F 20 passes, stops and exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "flow/drivers/drivers.h"
#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/timei_series.h"
#include "support/reach_case.h"
#include "support/recording_services.h"
#include "support/test_case_dir.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

using Calls = std::vector<std::string>;

struct InitialRunResult {
  std::unique_ptr<test::CaseDir> dir = std::make_unique<test::CaseDir>();
  std::unique_ptr<Model> m;
  Calls calls;
  bool exited = false;
  int code = 0;
  InitialRunEnd end = InitialRunEnd::Stopped;  // when it returned
  std::string log;
};

// The recording doubles make no grid: the model starts as after a grid of
// `cells` cells was made, so the letters that write a grid's cells run.
// `window`: false for a run without one, as nivra2-batch makes it. `plant`
// may put a double of its own into the service table.
InitialRunResult runInitial(const std::string& control, test::RecordingServices& rec, int cells = 1,
                            bool window = true, const std::function<void(Services&)>& plant = {}) {
  InitialRunResult r;
  r.dir->write("control", control);
  r.m = std::make_unique<Model>(r.dir->path());
  r.m->grid.NoCells = r.m->grid.NoCellsBase = cells;
  r.m->flags.NoWindow = window ? 0 : 1;
  try {
    r.m->services = rec.services();
    if (plant) plant(r.m->services);
    r.end = initialRun(*r.m);
  } catch (const FatalExit& e) {
    r.exited = true;
    r.code = e.code;
  }
  r.calls = rec.calls();
  r.log = r.dir->read("boogie");
  return r;
}

InitialRunResult runInitial(const std::string& control) {
  test::RecordingServices rec;
  return runInitial(control, rec);
}

// The grid made by the recorded letters has no blocks: this marks the last
// one (or block 1) as the slide block that D and N with F 248 2 compute in,
// when any service is called (a letter before them).
void markSlideBlock(const std::string&, Model& m) {
  m.grid.NoBlocks = std::max(m.grid.NoBlocks, 1);
  m.grid.blocks[m.grid.NoBlocks].extra = 1;
}

const Calls W = {"ComputeRange", "WaterSolve"};
Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Calls times(const Calls& a, int n) {
  Calls out;
  for (int i = 0; i < n; ++i) out = out + a;
  return out;
}

struct LetterCase {
  const char* name;
  const char* control;
  Calls calls;
  bool exits;  // ends the process: with exit code 0 (letter X), or with `code`
  int code = 0;
};

TEST(InitialRun, LettersAndPassesGiveTheirServices) {
  const LetterCase cases[] = {
      {"W then S, one pass", "F 2 WS\n", W + Calls{"morphology_tsc"}, false},
      {"U only in pass 1", "F 2 UW\nF 20 3\n", Calls{"ReadUnstructure"} + times(W, 3), false},
      // A word of lower-case letters after a blank is a note; a byte glued to
      // the letters that is no run letter ends the read before any letter.
      {"a lower-case word is a note", "F 2 W water\n", W, false},
      {"a word of a capital W is refused", "F 2 W Water\n", {}, true, 1},
      {"Z is refused", "F 2 ZW\n", {}, true, 1},
      {"a letter at position 10 is refused", "F 2 MMMMMMMMMW\n", {}, true, 1},
      {"X before W ends first", "F 2 XW\n", {}, true},
      {"W before X computes then ends", "F 2 WX\n", W, true},
      {"no F 2: nothing", "G 1 10 10 11 1\n", {}, false},
      {"empty F 2: nothing", "F 2\n", {}, false},
      {"P, Q and T are refused", "F 2 PQTW\n", {}, true, 1},
      {"reading and writing letters", "F 2 ORBEFHJKM\n",
       {"readCompresCon2resFracres", "readres", "readAlldata", "writeCompres", "writeCon2res", "writeUnstruc",
        "writeAlldata", "writeBedroughNew", "writeResultFiles"},
       false},
      // L gives C and I their flow; each computing letter its data set.
      {"the other letters", "F 2 ALCDGINVY\nF 50 1\nF 262 1 0.1\nF 37 1\nF 248 1\nS 1 0.002 0.1\n",
       {"writeKoosurfMpi", "SolveShallowWater2D", "solveComponents", "slideMovement", "computeGroundwater",
        "concRijn", "InitFlow", "elasticStress", "bedinter", "readKoosurf", "Unstructure", "checkGrid"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingServices rec;
    rec.onCall = markSlideBlock;
    InitialRunResult r = runInitial(c.control, rec);
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(r.exited, c.exits);
    if (c.exits) {
      EXPECT_EQ(r.code, c.code);
    }
  }
}

TEST(InitialRun, NormalEndLeavesTheFinishMessageAndFlags) {
  InitialRunResult r = runInitial("F 2 W\n");
  EXPECT_EQ(r.m->WarningText.get(), " Initial run finished       ");
  EXPECT_EQ(r.m->flags.ControlFileRead.load(), 1);
  EXPECT_EQ(r.m->flags.ComputeRunning.load(), 0);
  EXPECT_EQ(r.m->flags.ReadingFiles.load(), 0);
}

TEST(InitialRun, ReadingAndWritingFlagsAreSetDuringTheCall) {
  test::RecordingServices rec;
  std::map<std::string, std::pair<int, int>> seen;  // name -> (ReadingFiles, ResultWriting)
  rec.onCall = [&](const std::string& name, Model& m) {
    seen[name] = {m.flags.ReadingFiles.load(), m.flags.ResultWriting.load()};
  };
  InitialRunResult r = runInitial("F 2 OREMSW\n", rec);
  EXPECT_EQ(seen["readCompresCon2resFracres"], std::make_pair(1, 0));
  EXPECT_EQ(seen["readres"], std::make_pair(1, 0));
  EXPECT_EQ(seen["writeCompres"], std::make_pair(0, 1));
  EXPECT_EQ(seen["writeResultFiles"], std::make_pair(0, 1));
  EXPECT_EQ(r.m->ResultLabel, "Written from initial");
  EXPECT_EQ(r.m->flags.ReadingFiles.load(), 0);
  EXPECT_EQ(r.m->flags.ResultWriting.load(), 0);
}

TEST(InitialRun, ComputeRunningMarksTheComputationLetters) {
  test::RecordingServices rec;
  std::map<std::string, int> running, sediment;
  rec.onCall = [&](const std::string& name, Model& m) {
    running[name] = m.flags.ComputeRunning.load();
    sediment[name] = m.flags.SedimentRunning.load();
  };
  runInitial("F 2 WSC\n", rec);
  EXPECT_EQ(running["WaterSolve"], 1);
  EXPECT_EQ(running["morphology_tsc"], 2);
  EXPECT_EQ(sediment["morphology_tsc"], 1);
  EXPECT_EQ(running["solveComponents"], 0);
}

TEST(InitialRun, LetterAAnywhereMarksAPartitionedRunBeforeTheFirstLetter) {
  test::RecordingServices rec;
  int seenByU = -1;
  rec.onCall = [&](const std::string& name, Model& m) {
    if (name == "ReadUnstructure") seenByU = m.flags.MpiPartitionRun.load();
  };
  runInitial("F 2 UA\n", rec);
  EXPECT_EQ(seenByU, 1);
  InitialRunResult r = runInitial("F 2 U\n");
  EXPECT_EQ(r.m->flags.MpiPartitionRun.load(), 0);
}

TEST(InitialRun, FailedGridReadStopsTheRunWithItsMessage) {
  const std::pair<int, const char*> cases[] = {
      {-58, " Error in x or y values in koomin file       "},
      {-54, " Error on 2nd integer, G 1 data set "},
      {-55, " Error on 1st integer, G 1 data set "},
      {-1, " Error reading unstruc file  "},
  };
  for (const auto& [result, text] : cases) {
    SCOPED_TRACE(result);
    test::RecordingServices rec;
    rec.setResult("ReadUnstructure", result);
    InitialRunResult r = runInitial("F 2 UW\n", rec);
    EXPECT_EQ(r.calls, Calls{"ReadUnstructure"});
    EXPECT_EQ(r.m->WarningText.get(), text);
    EXPECT_EQ(r.m->flags.ReadingFiles.load(), 1);  // view commands stay inactive
  }
}

// A letter whose input is there but cannot be used, or a grid letter that
// leaves no grid, stops the run there: no later letter runs. The reason is
// the letter's last message in the log (here the recorded call's line).
// Without a result file R is a cold start and the run goes on.
TEST(InitialRun, ALetterThatFailsStopsTheRunBeforeTheNextLetter) {
  struct Case {
    const char* letters;
    const char* service;
    int result;
    Calls calls;
    bool stops;
  } cases[] = {
      {"F 2 UW\n", "ReadUnstructure", 1, {"ReadUnstructure"}, true},
      {"F 2 RMW\n", "readres", -1, {"readres"}, true},
      {"F 2 RMW\n", "readres", 1, Calls{"readres", "writeResultFiles"} + W, false},
      {"F 2 YHW\n", "Unstructure", -108, {"readKoosurf", "Unstructure"}, true},
      // A fracres that is there but gives no record; none at all is no fault.
      {"F 2 OMW\n", "readCompresCon2resFracres", -2, {"readCompresCon2resFracres"}, true},
      {"F 2 OMW\n", "readCompresCon2resFracres", 2, Calls{"readCompresCon2resFracres", "writeResultFiles"} + W,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letters) + c.service);
    test::RecordingServices rec;
    rec.setResult(c.service, c.result);
    rec.onCall = [](const std::string& name, Model& m) { m.log.text("the message of " + name + "\n"); };
    InitialRunResult r = runInitial(c.letters, rec);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.calls, c.calls);
    const std::string reason = c.stops ? r.m->log.lastFatal().message : "";
    if (std::string(c.service) == "Unstructure")
      EXPECT_EQ(reason, "Error: no grid generated from the koosurf file, result -108\n");
    else
      EXPECT_EQ(reason, c.stops ? "the message of " + std::string(c.service) + "\n" : "");
  }
}

// Without a window, a control file whose F 2 asks for no letter the run
// performs ends with 1 before anything is made; the window opens on it
// (its menus compute). A byte that is no letter ends the read, window or
// not, naming the byte.
TEST(InitialRun, ARunWithoutAWindowNeedsARunLetter) {
  struct Case {
    const char* name;
    std::string control;
    bool window;
    Calls calls;
    int code;  // -1: no end
    std::string said = "Error: no run letter in F 2 of control; nothing would be read, computed or written\n";
  };
  const auto refused = [](const std::string& byte, int pos) {
    return "Error for F 2 in control: " + byte + " at position " + std::to_string(pos) +
           " (0 is the blank after the number) is no run letter; the run letters are A, B, C, D, E, F, G, H, I, J, K, "
           "L, M, N, O, R, S, U, V, W, X, Y\n";
  };
  const Case cases[] = {
      {"a note alone", "F 2 yhumx\n", false, {}, 1},
      {"blanks only", "F 2          \n", false, {}, 1},
      {"a bare F 2", "F 2\n", false, {}, 1},
      {"a title alone", "T Reach\n", false, {}, 1},
      {"letters that do nothing", "F 2 PQTZ\n", false, {}, 1, refused("'P'", 1)},
      {"a letter at position 10 only", "F 2          W\n", false, {}, 1,
       "Error for F 2 in control: 'W' at position 10 (0 is the blank after the number) lies beyond the 10 positions 0 "
       "to 9 whose letters a pass performs\n"},
      {"the window opens on no letter", "F 2\n", true, {}, -1},
      {"nor on a byte that is no letter", "F 2 YHUwX\n", true, {}, 1, refused("'w'", 4)},
      {"a tab before the letters", "F 2\tYHUWX\n", false,
       Calls{"readKoosurf", "Unstructure", "checkGrid", "writeUnstruc", "ReadUnstructure"} + W, 0},
      {"a 0xFF byte among the letters", "F 2 YHU\xFFWX\n", false, {}, 1, refused("byte 0xFF", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingServices rec;
    InitialRunResult r = runInitial(c.control, rec, 1, c.window);
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(r.exited, c.code >= 0);
    EXPECT_EQ(r.code, std::max(c.code, 0));
    if (c.code == 1) {
      EXPECT_EQ(r.m->log.lastFatal().message, c.said);
      EXPECT_TRUE(r.m->Csurfe.null());  // stopped before the arrays
    }
  }
}

// Letter S on a grid that Y made again after U read one, in the same pass
// or in the next one, is performed as any other letter. A sediment run
// whose flow driver it refuses (F 68 4) stops before the first letter,
// naming F 68, with nothing read or written; an S after X is never
// performed, and letter W refuses F 68 4 itself.
TEST(InitialRun, SedimentOnAGridMadeAgainRunsAndF68FourStopsAtTheStart) {
  struct Case {
    const char* name;
    std::string control;
    bool refused;
    long sedimentRuns = 0;
  };
  const Case cases[] = {
      {"Y after U before S", "F 2 YHUYSX\n", false, 1},
      {"in the second pass", "F 2 YHUS\nF 20 2\n", false, 2},
      {"F 68 4 on the grid read", "F 2 YHUSX\nF 68 4\n", true},
      {"F 68 4 on the grid made again", "F 2 YHUYSX\nF 68 4\n", true},
      {"F 68 4 with S after the end", "F 2 YHUXS\nF 68 4\n", false},
      {"F 68 4 without S", "F 2 YHUX\nF 68 4\n", false},
  };
  const std::string said = "Error: F 68 4 computes the flow of a sediment time step on the depth-averaged layer";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingServices rec;
    InitialRunResult r = runInitial(c.control, rec);
    EXPECT_EQ(r.m->log.lastFatal().message.find(said) == 0, c.refused) << r.log;
    if (c.refused) {
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.calls, Calls{});
      EXPECT_NE(r.log.find("Compute the sediment transport with F 68 0"), std::string::npos) << r.log;
    } else {
      EXPECT_NE(std::find(r.calls.begin(), r.calls.end(), "readKoosurf"), r.calls.end()) << r.log;
      EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "morphology_tsc"), c.sedimentRuns) << r.log;
    }
  }
}

// A run without a grid of cells writes none and computes on none: Y or U
// that leave no cell stop there, and a letter that writes the cells of the
// grid (H, M, E, F, J, K), computes on them or reads values into them stops
// before its service when there are none. The reason names it.
TEST(InitialRun, WithoutCellsNothingIsWrittenAndTheRunStops) {
  struct Case {
    const char* letters;
    Calls calls;
    const char* reason;
  } cases[] = {
      {"F 2 YHUMX\n", {"readKoosurf", "Unstructure"},
       "Error: the grid generated from the koosurf file has no cells; the water level must lie above the bed\n"},
      {"F 2 UMX\n", {"ReadUnstructure"}, "Error: the unstruc file holds a grid of no cells\n"},
      {"F 2 HUMX\n", {}, "Error: letter H of F 2 has no grid of cells to write"},
      {"F 2 MX\n", {}, "Error: letter M of F 2 has no grid of cells to write"},
      {"F 2 EX\n", {}, "Error: letter E of F 2 has no grid"},
      {"F 2 FX\n", {}, "Error: letter F of F 2 has no grid"},
      {"F 2 JX\n", {}, "Error: letter J of F 2 has no grid"},
      {"F 2 KX\n", {}, "Error: letter K of F 2 has no grid"},
      {"F 2 CX\n", {}, "Error: the grid has no cells, the water quality cannot be computed.\n"},
      {"F 2 DX\n", {}, "Error: the grid has no cells, the slide movement cannot be computed.\n"},
      {"F 2 GX\n", {}, "Error: the grid has no cells, the groundwater flow cannot be computed.\n"},
      {"F 2 IX\n", {}, "Error: the grid has no cells, the sediment concentrations cannot be computed.\n"},
      {"F 2 LX\n", {}, "Error: the grid has no cells, the shallow-water flow cannot be computed.\n"},
      {"F 2 NX\n", {}, "Error: the grid has no cells, the stresses cannot be computed.\n"},
      {"F 2 OX\n", {}, "Error: the grid has no cells, the files compres, con2res and fracres cannot be read into it.\n"},
      {"F 2 RX\n", {}, "Error: the grid has no cells, the flow field of the result file cannot be read into it.\n"},
      {"F 2 SX\n", {}, "Error: the grid has no cells, the sediment transport cannot be computed.\n"},
      {"F 2 VX\n", {}, "Error: the grid has no cells, the bed levels cannot be interpolated.\n"},
      // The water flow's own reason, as Compute > Waterflow gives it.
      {"F 2 WX\n", {}, NoCellsForFlow},
      // In a transient run too, before "timei" is read.
      {"F 2 CX\nF 17 10\n", {}, "Error: the grid has no cells, the water quality cannot be computed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    test::RecordingServices rec;
    InitialRunResult r = runInitial(c.letters, rec, 0);
    EXPECT_FALSE(r.exited);  // stopped, not ended by X
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(r.m->log.lastFatal().message.rfind(c.reason, 0), 0u) << r.m->log.lastFatal().message;
    EXPECT_NE(r.m->WarningText.get(), " Initial run finished       ");
  }
}

// Every run letter but those that make the grid (U, Y), read a whole state
// with its grid (B), need only the blocks (A) or end the run (X) stops
// without cells before it does anything, with a reason that says so.
TEST(InitialRun, EveryLetterThatWorksOnCellsStopsWithoutThem) {
  for (char letter = ' '; letter <= '~'; ++letter) {
    if (!isRunLetter(letter)) continue;
    SCOPED_TRACE(std::string(1, letter));
    test::RecordingServices rec;
    InitialRunResult r = runInitial(std::string("F 2 ") + letter + "X\n", rec, 0, false);
    const std::string reason = r.m->log.lastFatal().message;
    const bool said = reason.rfind(std::string("Error: letter ") + letter + " of F 2 has no grid of cells", 0) == 0 ||
                      reason.rfind("Error: the grid has no cells, ", 0) == 0;
    if (std::string("ABUXY").find(letter) != std::string::npos) {
      EXPECT_FALSE(said) << reason;  // U and Y may stop with their own reason
      EXPECT_EQ(r.calls.empty(), letter == 'X');  // the others call their service
      continue;
    }
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(r.calls.empty()) << r.calls.front();
    EXPECT_TRUE(said) << reason;
  }
}

// Every Y (a second Y in F 2, Y in a later pass of F 20, or Y after U)
// reads koosurf into the block table the first grid letter (U or Y)
// found, so its block replaces the blocks of the grid before it, made by Y
// or read by U, rather than lying beside them and doubling the grid. A Y
// after letters that work on the grid U read (USY in two passes) has its
// grid made once more before U reads, to be weighed against U's, unless a
// Y before that U made it (YHUS in two passes).
TEST(InitialRun, EveryLetterYStartsFromTheBlocksTheFirstGridLetterFound) {
  struct Row {
    const char* control;
    int koosurfReads;
  };
  const Row rows[] = {
      {"F 2 YY\nF 20 2\n", 4},
      {"F 2 UY\n", 1},
      {"F 2 UYHUY\n", 2},
      {"F 2 USY\nF 20 2\n", 3},
      {"F 2 YHUS\nF 20 2\n", 2},  // U weighs its grid against the one Y made before it
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    test::RecordingServices rec;
    std::vector<int> blocksSeen;
    rec.onCall = [&](const std::string& name, Model& m) {
      if (name == "ReadUnstructure") {  // the grid file's one block takes the table
        m.grid.NoBlocks = 1;
        m.grid.blocks[1].iend = 9;
      }
      if (name != "readKoosurf") return;
      blocksSeen.push_back(m.grid.NoBlocks);
      m.grid.blocks[++m.grid.NoBlocks].iend = 7;  // the block the reader appends
    };
    InitialRunResult r = runInitial(row.control, rec);
    EXPECT_FALSE(r.exited) << r.log;
    EXPECT_EQ(blocksSeen, std::vector<int>(row.koosurfReads, 0));
    EXPECT_EQ(r.m->grid.NoBlocks, 1);
    EXPECT_EQ(r.m->grid.blocks[1].iend, 7);
  }
  test::RecordingServices rec;
  EXPECT_EQ(runInitial("F 2 YY\nF 20 2\n", rec).calls, times(Calls{"readKoosurf", "Unstructure", "checkGrid"}, 4));
}

// The files letter U reads with its grid are tied to it: a Y after U
// whose grid is another (here one of two cells, U's of one) stops the run
// before a letter after it that works on the grid read's column tables
// (W) does, right after Y made it, or, with letters that work on U's grid
// before that Y (UWY in two passes), right after U read, Y's grid made
// first. The run here has a window, which goes on with the grid U read:
// a stop right after Y reads it again. A U that another U follows before
// any Y is held to nothing; the U after it is. A Y that no letter works on after it, or whose letters
// take nothing of the read grid's cells (H writes a grid file without
// groups), goes on.
TEST(InitialRun, AYAfterUStopsBeforeALetterThatWorksOnWhatItsGridDoesNotFit) {
  const Calls Y = {"readKoosurf", "Unstructure", "checkGrid"};
  const Calls U = {"ReadUnstructure"};
  const Calls H = {"writeUnstruc"};
  struct Row {
    const char* control;
    Calls calls;
    bool stops;
  };
  const Row rows[] = {
      {"F 2 UYWX\n", U + Y + U, true},
      {"F 2 UWY\nF 20 2\n", Y + U, true},
      {"F 2 UHUYWX\n", U + H + U + Y + U, true},
      {"F 2 UY\n", U + Y, false},
      {"F 2 UYH\n", U + Y + H, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    test::RecordingServices rec;
    rec.onCall = [](const std::string& name, Model& m) {
      if (name == "ReadUnstructure") {
        m.grid.NoCells = m.grid.NoCellsBase = 1;
        keepGridRead(m);  // as the grid-file reader keeps what it read
      }
      if (name == "Unstructure") m.grid.NoCells = m.grid.NoCellsBase = 2;
    };
    const InitialRunResult r = runInitial(row.control, rec);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.end, row.stops ? InitialRunEnd::Stopped : InitialRunEnd::Finished);
    EXPECT_EQ(r.calls, row.calls);
    const bool told = r.log.find("does not fit the files letter U read with its grid, and letter W after it") !=
                      std::string::npos;
    EXPECT_EQ(told, row.stops) << r.log;
    if (row.stops) {
      EXPECT_NE(r.log.find("the grid Y makes has 2 cells"), std::string::npos) << r.log;
    }
  }
}

// Every run letter after such a Y is weighed for what it does with the
// grid: only those that do nothing with it (P, Q, T), end the run (X),
// read a grid again (U) or make it again (Y) go unweighed, and S and H,
// which take nothing of the read grid's cells where no discharge group
// lists surfaces (S finds the column tables anew), find it fitting. Any
// other letter, one added later among them, takes the read grid's column
// tables and groups and is stopped before it.
TEST(InitialRun, EveryRunLetterAfterAYWhoseGridHasOtherCellsIsWeighed) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!isRunLetter(letter)) continue;
    SCOPED_TRACE(std::string("F 2 UY") + letter);
    test::RecordingServices rec;
    rec.onCall = [](const std::string& name, Model& m) {
      if (name == "ReadUnstructure") {
        m.grid.NoCells = m.grid.NoCellsBase = 1;
        keepGridRead(m);
      }
      if (name == "Unstructure") m.grid.NoCells = m.grid.NoCellsBase = 2;
    };
    const InitialRunResult r = runInitial(std::string("F 2 UY") + letter + "\n", rec);
    const bool weighed = std::string("PQTUXYHS").find(letter) == std::string::npos;
    const bool stopped = r.log.find(std::string("and letter ") + letter + " after it works on it") != std::string::npos;
    EXPECT_EQ(stopped, weighed) << r.log;
  }
}

// Letter B without its snapshot ends the run with 1 and the reader's message as the reason.
TEST(InitialRun, LetterBWithoutItsSnapshotEndsTheRunWithTheReadersMessage) {
  test::RecordingServices rec;
  rec.setResult("readAlldata", 1);
  rec.onCall = [](const std::string& name, Model& m) {
    if (name == "readAlldata") m.log.text("Error, have not been able to open alldata file\n");
  };
  InitialRunResult r = runInitial("F 2 BW\n", rec);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.calls, Calls{"readAlldata"});
  EXPECT_EQ(r.m->log.lastFatal().message, "Error, have not been able to open alldata file\n");
}

TEST(InitialRun, SecondAllocationEndsTheProcess) {
  test::CaseDir dir;
  dir.write("control", "F 2 W\n");
  Model m(dir.path());
  allocateUnstructuredArrays(m);  // arrays already made once: the run's own call is refused
  test::RecordingServices rec;
  try {
    m.services = rec.services();
    initialRun(m);
    FAIL() << "no exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -1);
  }
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(m.flags.ControlFileRead.load(), 1);
}

TEST(InitialRun, MissingServicesSayPlainlyTheyAreNotAvailable) {
  // Every operation of the sediment loop (letter S) on the reach is built:
  // the run goes through its time steps, the bed change moving the grid,
  // without a "not available" line. A service taken out of the table says so.
  const char* control =
      "G 1 10 20 11 1\nF 2 YHUS\nF 314 1 1\nF 237 1 20\nF 237 2 20\nK 1 1 5\nF 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\n"
      "F 33 20 20\nF 10 R\n";
  {
    test::CaseDir dir;
    dir.write("koosurf", test::reachKoosurf());
    dir.write("control", control);
    Model m(dir.path());
    wireServices(m);
    initialRun(m);
    const std::string log = dir.read("boogie");
    EXPECT_EQ(log.find("not available"), std::string::npos) << log;
    EXPECT_EQ(m.flags.ServicesMissing.load(), 0);
  }
  test::CaseDir dir;
  dir.write("koosurf", test::reachKoosurf());
  dir.write("control", control);
  Model m(dir.path());
  wireServices(m);
  m.services.morphology_tsc = unwiredServices().morphology_tsc;
  initialRun(m);
  EXPECT_NE(dir.read("boogie").find("morphology_tsc: not available in this build"), std::string::npos);
  EXPECT_GE(m.flags.ServicesMissing.load(), 1);
}

}  // namespace
}  // namespace nivra

namespace nivra {
namespace {

TEST(InitialRun, LetterWWithF37EndsWithMinusFive) {
  auto r = runInitial("F 37 1\nF 2 SW\n");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, -5);
  EXPECT_EQ(r.calls, Calls{"morphology_tsc"});
  const std::string tail =
      "Error in control file. The F 37 data set should not be used\n"
      "when computing only water flow (F 2 W)\n\n";
  ASSERT_GE(r.log.size(), tail.size());
  EXPECT_EQ(r.log.substr(r.log.size() - tail.size()), tail);
}

// Letter U reads the grid and its discharge groups: here group 1, which the
// M data sets of these runs name.
void readGroupOne(const std::string& name, Model& m) {
  if (name == "ReadUnstructure") m.flow.groups[1].surfaces = 1;
}

// The sediment computation itself stops at its start on it (its start
// check); the recorded one here does not, and the initial run's end does.
TEST(InitialRun, SedimentInflowFromTimeiAndMDataSetsEndsWithMinusSix) {
  const char* control = "F 37 1\nF 17 10\nM 1 1 2.5\nF 2 US\n";
  test::RecordingServices rec;
  rec.onCall = [](const std::string& name, Model& m) {
    readGroupOne(name, m);
    if (name == "readTimei") test::markSeries(m, 1, {TimeiQuantity::SedimentInflow});  // I records
  };
  auto r = runInitial(control, rec);
  EXPECT_EQ(r.calls, (Calls{"ReadUnstructure", "readTimei", "morphology_tsc"}));
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, -6);
  const std::string tail =
      "Error: Sediment inflow can not be specified in both the timei file and\n"
      "on the M data sets in the control file\n\n";
  EXPECT_EQ(r.log.substr(r.log.size() - tail.size()), tail);
  // Without the time series' inflow the run ends normally, also with a
  // series of discharges alone (D records).
  test::RecordingServices discharges, none;
  discharges.onCall = [](const std::string& name, Model& m) {
    readGroupOne(name, m);
    if (name == "readTimei") test::markSeries(m, 1, {TimeiQuantity::GroupDischarges});
  };
  none.onCall = readGroupOne;
  for (const bool withDischarges : {false, true}) {
    const InitialRunResult fine = runInitial(control, withDischarges ? discharges : none);
    EXPECT_FALSE(fine.exited) << withDischarges;
    EXPECT_EQ(fine.m->WarningText.get(), " Initial run finished       ");
  }
}

TEST(InitialRun, FailedTimeiStopsAtTheFirstLetterThatNeedsIt) {
  test::RecordingServices rec;
  rec.setResult("readTimei", 5);
  auto r = runInitial("F 17 10\nF 2 HVWSC\n", rec);
  EXPECT_EQ(r.calls, (Calls{"writeUnstruc", "bedinter", "readTimei"}));
  EXPECT_FALSE(r.exited);
  EXPECT_NE(r.m->WarningText.get(), " Initial run finished       ");
}

// A letter that computes and whose computation computed nothing stops the
// run there, whichever way the computation left: the doubles planted here
// stop in ways no code of the letter loop knows of (at once and silently,
// with a message and a result of their own, after a step-less message of
// the kind a solver writes). The record of computed steps is all the loop
// reads: the run stops at the letter, M after it writes nothing, and the
// reason is the computation's last message in the log with the stop.
TEST(InitialRun, ALetterWhoseComputationComputedNothingStopsTheRun) {
  const std::string stop = "Error: letter W of F 2 computed no water flow; the run stops here and no later letter is "
                           "performed\n";
  struct Case {
    const char* name;
    ServiceFn driver;
    std::string reason;
  } cases[] = {
      {"returns at once", [](Model&) { return 0; }, stop},
      {"a message and a result of its own",
       [](Model& m) {
         m.log.text("a door of its own\n");
         return 7;
       },
       "a door of its own\n" + stop},
      {"stops as a driver does, message line and flags",
       [](Model& m) {
         m.WarningText.set(" stopped early ");
         m.flags.ErrorBreak = 1;
         m.flags.WaterFlowActive = 0;
         return 0;
       },
       stop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingServices rec;
    InitialRunResult r = runInitial("F 68 3\nF 2 WMX\n", rec, 1, false, [&](Services& s) { s.MbFlow2D = c.driver; });
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.end, InitialRunEnd::Stopped);
    EXPECT_EQ(r.calls, Calls{"ComputeRange"});  // no writeResultFiles: M never ran
    EXPECT_EQ(r.m->log.lastFatal().message, c.reason);
    EXPECT_EQ(r.m->flags.ComputeRunning.load(), 0);
  }
  // The same driver that computes a step goes on to M.
  test::RecordingServices rec;
  InitialRunResult r = runInitial("F 68 3\nF 2 WM\n", rec, 1, false, [](Services& s) {
    s.MbFlow2D = [](Model& m) {
      m.flags.noteStepComputed(Computed::WaterFlow);
      return 0;
    };
  });
  EXPECT_EQ(r.end, InitialRunEnd::Finished);
  EXPECT_EQ(r.calls, (Calls{"ComputeRange", "writeResultFiles"}));
}

// Letter S whose sediment run completed no time step (it stopped before
// its first, as a slide block that the grid lacks stops it) stops the run
// as W does: M after it writes nothing, and the reason is in the log.
TEST(InitialRun, ASedimentRunThatComputedNoStepStopsTheRun) {
  test::RecordingServices rec;
  InitialRunResult r = runInitial("F 2 SMX\n", rec, 1, false, [](Services& s) {
    s.morphology_tsc = [](Model& m) {
      m.log.text("Error: Tried to compute sand slide in block 1, which is not prepared for slides\n\n");
      return -1;
    };
  });
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.end, InitialRunEnd::Stopped);
  EXPECT_EQ(r.calls, Calls{});  // no writeResultFiles: M never ran
  const std::string reason = r.m->log.lastFatal().message;
  EXPECT_NE(reason.find("not prepared for slides"), std::string::npos) << reason;
  EXPECT_NE(reason.find("Error: letter S of F 2 computed no sediment transport"), std::string::npos) << reason;
  EXPECT_EQ(r.m->flags.SedimentRunning.load(), 0);
}

// L whose solver refuses the grid computes nothing: it stops the run with
// the reason it gave.
TEST(InitialRun, LWithoutItsBlockStopsTheRun) {
  struct Case {
    const char* control;
    Calls calls;
    const char* reason;  // a piece of the stop's reason
  } cases[] = {
      {"F 2 LM\n", {}, "The F 311 data set has to be used"},
      {"F 311 1\nF 2 LM\n", {}, "Error in computation of Shallow Water Equations: 2D block not correctly made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    test::RecordingServices rec;
    InitialRunResult r = runInitial(c.control, rec, 1, false,
                                    [](Services& s) { s.SolveShallowWater2D = SolveShallowWater2D; });
    EXPECT_FALSE(r.exited) << r.log;
    EXPECT_EQ(r.end, InitialRunEnd::Stopped);
    EXPECT_EQ(r.calls, c.calls);
    const std::string reason = r.m->log.lastFatal().message;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_NE(reason.find("computed no "), std::string::npos) << reason;
  }
}

TEST(InitialRun, ControlVariablesSteerTheLetters) {
  struct Case {
    const char* name;
    const char* control;
    Calls calls;
  } cases[] = {
      {"N with F 248 0 does nothing", "F 2 N\n", {}},
      {"N with F 248 1", "F 248 1\nF 2 N\n", {"InitFlow", "elasticStress"}},
      // The grid read by U has the slide block (markSlideBlock).
      {"N with F 248 2", "F 248 2\nF 2 UN\n", {"ReadUnstructure", "InitFlow", "computeSlideLocation"}},
      {"G without F 262 1", "F 2 G\n", {}},
      // The groundwater keeps its columns' bed in the slide levels of F 248
      // (or F 236), in the extra block of the grid.
      {"G with F 262 1", "F 262 1 0.1\nF 248 1\nF 2 UG\n", {"ReadUnstructure", "computeGroundwater"}},
      {"W with F 328 1", "F 328 1\nF 2 W\n", {"ComputeRange", "MbFlowNew"}},
      {"W with F 68 3", "F 68 3\nF 2 W\n", {"ComputeRange", "MbFlow2D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingServices rec;
    rec.onCall = markSlideBlock;
    auto r = runInitial(c.control, rec);
    ASSERT_FALSE(r.exited) << r.log;
    EXPECT_EQ(r.calls, c.calls);
  }
  auto slide = runInitial("F 236 1 0 0 0.8\nF 2 W\n");
  EXPECT_EQ(slide.m->flow.SlideBlockActive, 1);
}

// Every letter of the run, as its table gives them.
std::string runLetters() {
  std::string letters;
  for (char letter = ' '; letter <= '~'; ++letter)
    if (isRunLetter(letter)) letters += letter;
  return letters;
}

// A control in which every letter has what it needs to compute: the data
// sets (F 37 but for W, which refuses it), a flow read by R before it, and M
// after it to write the results.
std::string everythingGiven(char letter) {
  return std::string("F 50 1\nF 262 1 0.1\nF 248 1\nS 1 0.002 0.1\n") + (letter == 'W' ? "" : "F 37 1\n") +
         "F 2 R" + letter + "M\n";
}

// Walks every letter of the run's table. With doubles that compute, each
// goes on to M. With every computing service of the table planted as one
// that returns at once having computed nothing, a letter that called one
// stops the run there, M never writes the start field over the user's
// results, and the reason names the letter and what it computed none of.
// The letters that compute are the tests' own knowledge of the services
// they call, not read from the run's table: a letter whose table entry
// says nothing of what it computes goes on to M and fails here.
TEST(InitialRun, EveryLetterThatComputedNothingStopsTheRun) {
  std::string computingLetters;
  for (const char letter : runLetters()) {
    SCOPED_TRACE(std::string(1, letter));
    test::RecordingServices working;
    working.onCall = markSlideBlock;
    const InitialRunResult done = runInitial(everythingGiven(letter), working, 1, false);
    if (letter == 'X') {
      EXPECT_TRUE(done.exited);
      continue;
    }
    EXPECT_EQ(done.end, InitialRunEnd::Finished) << done.m->log.lastFatal().message;
    ASSERT_FALSE(done.calls.empty());
    EXPECT_EQ(done.calls.back(), "writeResultFiles");

    test::RecordingServices rec;
    rec.onCall = markSlideBlock;
    Calls computing;
    const InitialRunResult r = runInitial(everythingGiven(letter), rec, 1, false, [&](Services& s) {
      for (const test::ComputingService& c : test::computingServices())
        s.*c.member = [&computing, name = c.name](Model&) {
          computing.push_back(name);
          return 0;
        };
    });
    if (computing.empty()) {
      EXPECT_EQ(r.end, InitialRunEnd::Finished);
      continue;
    }
    computingLetters += letter;
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.end, InitialRunEnd::Stopped);
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "writeResultFiles"), 0);
    const std::string reason = r.m->log.lastFatal().message;
    EXPECT_NE(reason.find(std::string("letter ") + letter + " of F 2 computed no "), std::string::npos) << reason;
  }
  EXPECT_EQ(computingLetters, "CDGIKLNSVW");
}

// A letter without the data set or the grid it computes with stops before
// its service, and the reason names what is missing.
TEST(InitialRun, ALetterWithoutWhatItComputesWithStopsNamingIt) {
  struct Case {
    const char* control;
    bool slideBlock;
    const char* reason;  // its start
  } cases[] = {
      {"F 2 RCM\n", false, "Error: letter C of F 2 computes the water-quality components of F 50, and the control"},
      {"F 2 UDM\n", false, "Error: letter D of F 2 moves the sand slides of the slide block, and the grid has none"},
      {"F 2 GM\n", true, "Error: letter G of F 2 computes the groundwater with F 262 1; the control file gives F 262 0"},
      {"F 262 2 0.1\nF 2 GM\n", true, "Error: letter G of F 2 computes the groundwater with F 262 1; the control "
                                       "file gives F 262 2"},
      {"F 2 NM\n", true, "Error: letter N of F 2 computes the elastic stresses of F 248 1 or the slide locations of "
                          "F 248 2; the control file gives F 248 0"},
      {"F 248 2\nF 2 UNM\n", false, "Error: letter N of F 2 computes the slide locations of F 248 2 in the slide "
                                     "block, and the grid has none"},
      // W with an F 68 for which it has no driver
      {"F 68 2\nF 2 WM\n", false, "Error: letter W computes no water flow with F 68 2: letter S computes the "
                                   "sediment transport with it"},
      {"F 68 4\nF 2 WM\n", false, "Error: letter W computes no water flow with F 68 4: no letter computes a water "
                                   "flow with it"},
      {"F 68 5\nF 2 WM\n", false, "Error: letter W computes no water flow with F 68 5: no letter computes a water "
                                   "flow with it"},
      {"F 37 1\nF 68 2\nF 2 WM\n", false, "Error: letter W computes no water flow with F 68 2"},
      // I without a diameter for a size of G 1 (no S data set), or no size
      {"F 37 1\nF 2 RIM\n", false, "Error: letter I of F 2 computes the bed concentrations of the 1 sediment sizes "
                                    "of G 1, and the control file gives no diameter for size 1 (S 1)\n"},
      {"G 1 10 10 11 2\nS 1 0.002 0.1\nN 0 1 0.5\nN 0 2 0.5\nF 37 1\nF 2 RIM\n", false,
       "Error: letter I of F 2 computes the bed concentrations of the 2 sediment sizes of G 1, and the control file "
       "gives no diameter for size 2 (S 2)\n"},
      {"G 1 10 10 11 0\nF 37 1\nF 2 RIM\n", false,
       "Error: letter I of F 2 computes the bed concentrations of the sediment sizes, and G 1 gives none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    test::RecordingServices rec;
    if (c.slideBlock) rec.onCall = markSlideBlock;
    const InitialRunResult r = runInitial(c.control, rec, 1, false);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.end, InitialRunEnd::Stopped);
    // Neither its service nor M: only the letter before it.
    EXPECT_LE(r.calls.size(), 1u);
    if (!r.calls.empty()) {
      EXPECT_TRUE(r.calls[0] == "readres" || r.calls[0] == "ReadUnstructure") << r.calls[0];
    }
    EXPECT_EQ(r.m->log.lastFatal().message.rfind(c.reason, 0), 0u) << r.m->log.lastFatal().message;
  }
}

// Sediment and water quality are computed on a flow: one that W or L of this
// run computed, or R or B read, before the letter, in this pass or an
// earlier one. Letter S computes the flow of each time step itself, unless
// F 68 chooses no flow driver for it or F 33 gives no inner iteration.
TEST(InitialRun, ASedimentOrWaterQualityLetterNeedsAFlow) {
  struct Case {
    const char* name;
    const char* control;
    int readres;      // the result of the result file's reader
    bool stops;
    const char* why;  // a piece of the reason
  } cases[] = {
      {"C on the grid alone", "F 2 CEM\n", 0, true, "letter C of F 2 computes the water quality on a flow field, "
                                                     "and no letter of this run gave one; compute it with W or L, or "
                                                     "read it with R (the result file) or B (alldata), before C\n"},
      {"C before W", "F 2 CWM\n", 0, true, "before C"},
      {"C after R without a result file", "F 2 RCM\n", 1, true, "letter C of F 2"},
      {"I on the grid alone", "F 37 1\nF 2 IM\n", 0, true, "letter I of F 2 computes the bed concentrations"},
      {"S with F 68 2", "F 37 1\nF 68 2\nF 2 SM\n", 0, true,
       "no letter of this run gave one, nor does the sediment computation compute one with F 68 2; "},
      {"S with F 33 30 0", "F 37 1\nF 33 30 0\nF 2 SM\n", 0, true,
       "nor does the sediment computation compute one with F 33 0 inner iterations; "},
      {"S computes its own flow", "F 37 1\nF 33 30 2\nF 2 SM\n", 0, false, ""},
      {"C after R", "F 2 RCEM\n", 0, false, ""},
      {"S with F 68 2 after R", "F 37 1\nF 68 2\nF 2 RSM\n", 0, false, ""},
      {"C after W", "F 2 WCEM\n", 0, false, ""},
      {"I after L", "F 37 1\nS 1 0.002 0.1\nF 2 LIM\n", 0, false, ""},
      // A grid made anew from koosurf holds water at rest.
      {"C after R and Y", "F 2 RYCEM\n", 0, true, "letter C of F 2 computes the water quality on a flow field, "
                                                    "and no letter of this run gave one"},
      {"S with F 68 2 after R and Y", "F 37 1\nF 68 2\nF 2 RYSM\n", 0, true, "no letter of this run gave one"},
      {"C after Y and R", "F 2 YRCEM\n", 0, false, ""},
      {"C after B", "F 2 BCEM\n", 0, false, ""},
      {"C in the second pass after W", "F 20 2\nF 2 WMC\n", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingServices rec;
    rec.setResult("readres", c.readres);
    const InitialRunResult r = runInitial(std::string("F 50 1\n") + c.control, rec, 1, false);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.end, c.stops ? InitialRunEnd::Stopped : InitialRunEnd::Finished) << r.m->log.lastFatal().message;
    if (!c.stops) continue;
    for (const char* service : {"solveComponents", "concRijn", "morphology_tsc", "writeResultFiles"})
      EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), service), 0) << service;
    EXPECT_NE(r.m->log.lastFatal().message.find(c.why), std::string::npos) << r.m->log.lastFatal().message;
  }
}

}  // namespace
}  // namespace nivra
