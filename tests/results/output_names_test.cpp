// The naming rule of the output files: plain, partition and numbered names
// of every family over P 10, P 15, P 9, the print times of "timei", F 308
// and the dispatcher's mode, and the lowest free counter of a series.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/replacing_file.h"
#include "results/results.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// Each table row describes one situation, and nameIn turns it into a case folder and a model, asks
// outputFileName for the name and hands it back for comparison with the row's expected text. Four
// tests run such tables: plain names, the switches that start a series, partition names and the
// choice of the counter. The last two tests call outputFileName directly on one model, because
// they need a folder that holds thousands of files or fills up between calls. Files that should
// influence a counter have to be in the folder before the name is asked for.
struct NamingCase {
  // Printed when a row fails; the rows share one loop, so the line number of the failure would not
  // tell which row it was.
  const char* what;
  OutputFamily family;
  // The rows use designated initializers, which must follow the order of declaration, so moving a
  // member here breaks the tables. A member that a row leaves out stays 0, which means the switch
  // is off, or for partition that the name gets no ".mpi" part.
  int P10 = 0, P15 = 0, P9 = 0, printTimes = 0, partition = 0;
  // Rows fill in only what their family needs: block and line for a cross section, level for a
  // nested grid, mode = 1 for a call by the dispatcher.
  OutputNameParts parts = {};
  std::vector<std::string> existing = {};  // files already in the case folder
  const char* expected = "";
};

// Folder and model are local to the call, so the files and switches of one row cannot shift the
// counter of the next.
std::string nameIn(const NamingCase& c) {
  test::CaseDir dir;
  Model m(dir.path());
  // P 10, P 15 and P 9 end up in these three control fields. The tables use them as on/off
  // switches: P 10 = 5 and P 10 = 1 both begin a series at counter 0.
  m.ctl.ResultInterval = c.P10;
  m.ctl.DebugWriteIter = c.P15;
  m.ctl.NumberedCon2res = c.P9;
  m.timei.NoTimeiPrintTimes = c.printTimes;
  // The value itself appears in the name, as in "result.mpi3" for 3.
  m.ctl.MpiBlocks = c.partition;
  // Only the names of these files matter, so any content will do. They must be there before
  // outputFileName looks for a free counter.
  for (const std::string& f : c.existing) dir.write(f, "x");
  const std::string name = outputFileName(m, c.family, c.parts);
  // A run killed while it wrote the file leaves a temporary that the next
  // run must know for its own.
  EXPECT_TRUE(isOwnOutputName(name)) << name << " is not among the program's own output names";
  // A failed EXPECT_TRUE does not end the test, so the name still goes back and is compared with
  // the expected one as well.
  return name;
}

// With all switches at 0 a family gets its fixed name, except the two that always carry a counter,
// which here has no padding: "unstruc.0" exists, so the next is "unstruc.1". Some families share a
// plain name, such as the profiles and the other diagnostics with "boogie.spe".
TEST(OutputNames, PlainNamesOfEveryFamilyWithoutSeries) {
  using F = OutputFamily;
  const NamingCase cases[] = {
      {.what = "text result", .family = F::TextResult, .expected = "result"},
      {.what = "binary result", .family = F::BinaryResult, .expected = "resultb"},
      {.what = "result copy", .family = F::ResultCopy, .expected = "result.csh"},
      {.what = "bed result", .family = F::BedResult, .expected = "bedres.t"},
      {.what = "profiles", .family = F::Profile, .expected = "boogie.spe"},
      {.what = "other diagnostics", .family = F::DiagnosticSpe, .expected = "boogie.spe"},
      {.what = "habitat", .family = F::Habitat, .expected = "habitat"},
      {.what = "bed points", .family = F::BedPoints, .expected = "beddata.sim"},
      {.what = "outline", .family = F::Outline, .expected = "vadrum"},
      {.what = "cell points", .family = F::CellPoints, .expected = "VorkePkt.dat"},
      {.what = "interres", .family = F::Interres, .expected = "interres"},
      {.what = "interres14", .family = F::Interres14, .expected = "interres14"},
      {.what = "line velocities", .family = F::LineVelocities, .expected = "ParaView2c.vtk"},
      {.what = "line concentrations", .family = F::LineConcentrations, .expected = "ParaView2cc.vtk"},
      {.what = "cross section", .family = F::CrossSection, .parts = {.block = 2, .line = 17}, .expected = "ParaCross_2_17.vtk"},
      {.what = "tecplot fe", .family = F::TecplotFE, .expected = "tecplfe.dat"},
      {.what = "tecplot plan", .family = F::TecplotPlan, .expected = "tecplot2.dat"},
      {.what = "tecplot plan nested", .family = F::TecplotPlanNested, .parts = {.level = 2}, .expected = "tecplot2.dat"},
      {.what = "paraview 3d", .family = F::ParaView3D, .expected = "ParaView3U.vtk"},
      {.what = "paraview 2d", .family = F::ParaView2D, .expected = "ParaView2.vtk"},
      {.what = "paraview 2d nested", .family = F::ParaView2DNested, .parts = {.level = 3}, .expected = "ParaView2_n3.vtk"},
      {.what = "paraview bed", .family = F::ParaBed, .expected = "ParaBed2D.vtk"},
      {.what = "fracres", .family = F::Fracres, .expected = "fracres.new"},
      {.what = "compres", .family = F::Compres, .expected = "compres"},
      {.what = "con2res", .family = F::Con2res, .expected = "con2res.new"},
      {.what = "alldata is always numbered", .family = F::Alldata, .expected = "alldata.0"},
      {.what = "grid snapshots are always numbered", .family = F::GridSnapshot, .existing = {"unstruc.0"}, .expected = "unstruc.1"},
  };
  // The left side is a std::string, so this compares the text and not the pointers.
  for (const NamingCase& c : cases) EXPECT_EQ(nameIn(c), c.expected) << c.what;
}

// Each family answers to its own set of switches, so rows that start a series stand beside rows
// where a switch must have no effect: P 10 leaves "compres" alone, while P 9 gives "compres.000".
// A series may also change the stem, as from "ParaView2.vtk" to "pav2_00000.vtk".
TEST(OutputNames, SeriesSwitchesOfEachFamily) {
  using F = OutputFamily;
  const NamingCase cases[] = {
      {.what = "P 10 numbers the text result", .family = F::TextResult, .P10 = 5, .expected = "result.0000"},
      {.what = "P 15 numbers the text result", .family = F::TextResult, .P15 = 3, .expected = "result.0000"},
      {.what = "the binary result shares the numbered name", .family = F::BinaryResult, .P10 = 1, .expected = "result.0000"},
      {.what = "the copy is never numbered", .family = F::ResultCopy, .P10 = 1, .P15 = 1, .expected = "result.csh"},
      {.what = "bed result series", .family = F::BedResult, .P15 = 1, .expected = "bedres.0000"},
      {.what = "profile series has no dot", .family = F::Profile, .P10 = 1, .existing = {"boogie.spe0000"},
       .expected = "boogie.spe0001"},
      {.what = "habitat is never numbered", .family = F::Habitat, .P10 = 1, .expected = "habitat"},
      {.what = "interres by P 15", .family = F::Interres, .P15 = 1, .expected = "interres.000"},
      {.what = "interres by the dispatcher", .family = F::Interres, .parts = {.mode = 1}, .expected = "interres.000"},
      {.what = "interres from the menu", .family = F::Interres, .expected = "interres"},
      {.what = "cross sections by print times", .family = F::CrossSection, .printTimes = 2, .parts = {.block = 1, .line = 4},
       .expected = "parc1_4_00000.vtk"},
      {.what = "paraview 3d by print times", .family = F::ParaView3D, .printTimes = 1, .expected = "paru3_00000.vtk"},
      {.what = "tecplot plan ignores print times", .family = F::TecplotPlan, .printTimes = 1, .expected = "tecplot2.dat"},
      {.what = "paraview 2d by the dispatcher", .family = F::ParaView2D, .parts = {.mode = 1}, .expected = "pav2_00000.vtk"},
      {.what = "paraview 2d ignores P 15", .family = F::ParaView2D, .P15 = 1, .expected = "ParaView2.vtk"},
      {.what = "paraview 2d nested by P 10 only", .family = F::ParaView2DNested, .P15 = 1, .parts = {.mode = 1, .level = 2},
       .expected = "ParaView2_n2.vtk"},
      {.what = "paraview 2d nested series", .family = F::ParaView2DNested, .P10 = 1, .parts = {.level = 2},
       .expected = "pav2_n2_00000.vtk"},
      {.what = "tecplot plan nested series", .family = F::TecplotPlanNested, .P10 = 1, .parts = {.level = 3},
       .expected = "tec2_n3_00000.dat"},
      {.what = "paraview bed ignores P 15", .family = F::ParaBed, .P15 = 1, .expected = "ParaBed2D.vtk"},
      {.what = "paraview bed series", .family = F::ParaBed, .P10 = 1, .expected = "pab2_00000.vtk"},
      {.what = "compres by P 9 only", .family = F::Compres, .P10 = 1, .expected = "compres"},
      {.what = "compres series", .family = F::Compres, .P9 = 1, .expected = "compres.000"},
      {.what = "con2res series", .family = F::Con2res, .P9 = 1, .expected = "con2res.000"},
      {.what = "fracres series", .family = F::Fracres, .P10 = 1, .expected = "fracres_00000.new"},
  };
  for (const NamingCase& c : cases) EXPECT_EQ(nameIn(c), c.expected) << c.what;
}

// The partition part stands before the counter, and the counter runs within that partition: with
// "result.mpi3.0000" present the next name is "result.mpi3.0001". Some families have the partition
// part in only one of their two forms, and "compres" has it in neither.
TEST(OutputNames, PartitionForms) {
  using F = OutputFamily;
  const NamingCase cases[] = {
      {.what = "text result", .family = F::TextResult, .partition = 3, .expected = "result.mpi3"},
      {.what = "text result series", .family = F::TextResult, .P10 = 1, .partition = 3, .existing = {"result.mpi3.0000"},
       .expected = "result.mpi3.0001"},
      {.what = "binary result has no partition plain name", .family = F::BinaryResult, .partition = 3, .expected = "resultb"},
      {.what = "binary result series", .family = F::BinaryResult, .P15 = 1, .partition = 2, .expected = "result.mpi2.0000"},
      {.what = "bed result", .family = F::BedResult, .partition = 4, .expected = "bedres.mpi4.t"},
      {.what = "bed result series", .family = F::BedResult, .P10 = 1, .partition = 4, .expected = "bedres.mpi4.0000"},
      {.what = "tecplot fe series has no partition form", .family = F::TecplotFE, .P10 = 1, .partition = 3,
       .existing = {"tec3_00000.dat"}, .expected = "tec3_00001.dat"},
      {.what = "tecplot fe plain", .family = F::TecplotFE, .partition = 3, .expected = "tecplfe.mpi3.dat"},
      {.what = "tecplot plan series", .family = F::TecplotPlan, .P10 = 1, .partition = 5, .expected = "tec2.mpi5.00000.dat"},
      {.what = "paraview 3d plain", .family = F::ParaView3D, .partition = 2, .expected = "ParaView3U.mpi2.dat"},
      {.what = "paraview 3d series", .family = F::ParaView3D, .P10 = 1, .partition = 2, .expected = "paru.mpi2.00000.vtk"},
      {.what = "paraview 2d nested plain", .family = F::ParaView2DNested, .partition = 6, .parts = {.level = 1},
       .expected = "ParaView2_n1.mpi6.vtk"},
      {.what = "cross section plain differs from the 3-D file", .family = F::CrossSection, .partition = 2,
       .parts = {.block = 1, .line = 9}, .expected = "ParaCross_1_9.mpi2.vtk"},
      {.what = "cross section series", .family = F::CrossSection, .P10 = 1, .partition = 2, .parts = {.block = 1, .line = 9},
       .expected = "parc.mpi2.00000.vtk"},
      {.what = "con2res", .family = F::Con2res, .partition = 7, .expected = "con2res.mpi7.new"},
      {.what = "con2res series", .family = F::Con2res, .P9 = 1, .partition = 7, .expected = "con2res.mpi7.000"},
      {.what = "compres has no partition form", .family = F::Compres, .partition = 7, .expected = "compres"},
      {.what = "fracres series", .family = F::Fracres, .P10 = 1, .partition = 1, .expected = "fracres.mpi1.00000.new"},
  };
  for (const NamingCase& c : cases) EXPECT_EQ(nameIn(c), c.expected) << c.what;
}

// The search takes the first unused number, not the highest plus one: with 0000 and 0002 present
// it returns 0001. Ten files numbered 0 to 9 lead to 00010, still padded to five digits.
TEST(OutputNames, TheLowestFreeCounterWinsAndGapsAreFilled) {
  using F = OutputFamily;
  const NamingCase cases[] = {
      {.what = "a gap", .family = F::TextResult, .P10 = 5, .existing = {"result.0000", "result.0002"}, .expected = "result.0001"},
      {.what = "after the last", .family = F::BedResult, .P10 = 5, .existing = {"bedres.0000", "bedres.0001"},
       .expected = "bedres.0002"},
      {.what = "other families do not count", .family = F::BedResult, .P10 = 5, .existing = {"result.0000"},
       .expected = "bedres.0000"},
      {.what = "five digits", .family = F::CellPoints, .P10 = 1,
       .existing = {"vorke_00000.dat", "vorke_00001.dat", "vorke_00002.dat", "vorke_00003.dat", "vorke_00004.dat",
                    "vorke_00005.dat", "vorke_00006.dat", "vorke_00007.dat", "vorke_00008.dat", "vorke_00009.dat"},
       .expected = "vorke_00010.dat"},
  };
  for (const NamingCase& c : cases) EXPECT_EQ(nameIn(c), c.expected) << c.what;
}

// A counter wider than its padding is written in full.
TEST(OutputNames, CounterWiderThanItsPadding) {
  test::CaseDir dir;
  Model m(dir.path());
  // Interres needs a series switch here, otherwise the name would be plain "interres" whatever the
  // folder holds.
  m.ctl.ResultInterval = 1;
  // Fills counters 0 to 12344 without a gap, so the lowest free one is 12345, two digits wider
  // than the padding.
  for (int n = 0; n < 12345; ++n) {
    char name[32];
    // %03d sets a minimum width only: 7 becomes "007" and 1000 stays "1000". The longest name here
    // has 14 characters and fits the buffer.
    std::snprintf(name, sizeof name, "interres.%03d", n);
    std::FILE* f = std::fopen((dir / name).c_str(), "w");
    // Stops the test at once, since fclose must not be given a null pointer.
    ASSERT_NE(f, nullptr);
    // Closed inside the loop, because thousands of files left open could exceed the limit on open
    // files of a process.
    std::fclose(f);
  }
  EXPECT_EQ(outputFileName(m, OutputFamily::Interres), "interres.12345");
}

// Without series every write of the result file goes to "result"; with
// P 10 successive dispatches each keep their own file.
TEST(OutputNames, SeriesOfSuccessiveWrites) {
  // One folder and one model serve both loops; nameIn would start with a new folder at each call
  // and lose the files written before.
  test::CaseDir dir;
  Model m(dir.path());
  // The file exists from the second pass on, and the name must still be the same.
  for (const char* expected : {"result", "result", "result"}) {
    const std::string name = outputFileName(m, OutputFamily::TextResult);
    EXPECT_EQ(name, expected);
    dir.write(name, "x");
  }
  // The "result" left by the first loop does not count as a member of the series, which therefore
  // begins at 0000.
  m.ctl.ResultInterval = 5;
  for (const char* expected : {"result.0000", "result.0001", "result.0002"}) {
    const std::string name = outputFileName(m, OutputFamily::TextResult);
    EXPECT_EQ(name, expected);
    // Uses up the counter just returned, so the next pass must find the following one: 0000, then
    // 0001, then 0002.
    dir.write(name, "x");
  }
}

}  // namespace
}  // namespace nivra
