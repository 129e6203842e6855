// The initial run: letters of F 2 over F 20 passes, stops and exits.
#include <gtest/gtest.h>

#include "model/fatal.h"
#include "runcontrol/runcontrol.h"
#include "support/recording_services.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using Calls = std::vector<std::string>;

struct InitialRunResult {
  std::unique_ptr<test::CaseDir> dir = std::make_unique<test::CaseDir>();
  std::unique_ptr<Model> m;
  Calls calls;
  bool exited = false;
  int code = 0;
  std::string log;
};

InitialRunResult runInitial(const std::string& control, test::RecordingServices& rec) {
  InitialRunResult r;
  r.dir->write("control", control);
  r.m = std::make_unique<Model>(r.dir->path());
  try {
    initialRun(*r.m, rec.services());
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
  bool exits;  // ends with exit code 0 (letter X)
};

TEST(InitialRun, LettersAndPassesGiveTheirServices) {
  const LetterCase cases[] = {
      {"W then S, one pass", "F 2 WS\n", W + Calls{"morphology_tsc"}, false},
      {"U only in pass 1", "F 2 UW\nF 20 3\n", Calls{"ReadUnstructure"} + times(W, 3), false},
      {"lower-case word is text", "F 2 W water\n", W, false},
      {"capital W inside a word counts", "F 2 W Water\n", W + W, false},
      {"Z is skipped", "F 2 ZW\n", W, false},
      {"position 10 is never performed", "F 2 123456789W\n", {}, false},
      {"X before W ends first", "F 2 XW\n", {}, true},
      {"W before X computes then ends", "F 2 WX\n", W, true},
      {"no F 2: nothing", "G 1 10 10 11 1\n", {}, false},
      {"empty F 2: nothing", "F 2\n", {}, false},
      {"P, Q and T do nothing", "F 2 PQTW\n", W, false},
      {"reading and writing letters", "F 2 ORBEFHJKM\n",
       {"readCompresCon2resFracres", "readres", "readAlldata", "writeCompres", "writeCon2res", "writeUnstruc",
        "writeAlldata", "writeBedroughNew", "writeResultFiles"},
       false},
      {"the other letters", "F 2 ACDGILNVY\n",
       {"writeKoosurfMpi", "solveComponents", "slideMovement", "concRijn", "SolveShallowWater2D", "bedinter",
        "readKoosurf", "Unstructure"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InitialRunResult r = runInitial(c.control);
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(r.exited, c.exits);
    if (c.exits) {
      EXPECT_EQ(r.code, 0);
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

TEST(InitialRun, SecondAllocationEndsTheProcess) {
  test::CaseDir dir;
  dir.write("control", "F 2 W\n");
  Model m(dir.path());
  allocateUnstructuredArrays(m);  // arrays already made once: the run's own call is refused
  test::RecordingServices rec;
  try {
    initialRun(m, rec.services());
    FAIL() << "no exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, -1);
  }
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(m.flags.ControlFileRead.load(), 1);
}

TEST(InitialRun, MissingServicesSayPlainlyTheyAreNotAvailable) {
  test::CaseDir dir;
  dir.write("control", "F 2 W\n");
  Model m(dir.path());
  initialRun(m, defaultServices());
  std::string log = dir.read("boogie");
  EXPECT_NE(log.find("ComputeRange: not available in this build\n"), std::string::npos);
  EXPECT_NE(log.find("WaterSolve: not available in this build\n"), std::string::npos);
}

}  // namespace
}  // namespace nivra
