// Input a run cannot take is refused before anything is written: real
// nivra2-batch runs on a copy of examples/channel with one input spoiled
// (a control file that is no text or whose data sets lie past the reader's
// limit, time series out of order or not numbers, grain fractions off the
// grid). Each ends with its code and reason on stderr, and every file the
// folder held is byte for byte as it was, the outputs the run would have
// replaced included. And no output follows a symbolic link out of the
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "example_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::CaseDir;

struct Ended {
  int code;
  std::string err;  // all the run wrote on stderr
};

// Runs nivra2-batch on `dir` to its end, its stderr kept.
Ended runBatchWithStderr(const fs::path& dir) {
  CaseDir out;
  const int code = test::runProgram(
      "/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>\"$2\" >/dev/null", NIVRA_BATCH, dir.string(), (out / "stderr").string()});
  return {code, out.read("stderr")};
}

std::string exampleFile(const char* name) { return test::exampleFile("channel", name); }

// The channel example with outputs of an earlier run in place: a refused
// run must leave them as they are.
void channelCase(const CaseDir& dir) {
  dir.write("control", exampleFile("control"));
  dir.write("koosurf", exampleFile("koosurf"));
  dir.write("result", "the result of an earlier run\n");
  dir.write("unstruc", "the grid of an earlier run\n");
  dir.write("ParaView3U.vtk", "the picture of an earlier run\n");
}

// The channel's control with its run letters replaced and data sets added.
std::string channelControl(const std::string& letters, const std::string& extra = "") {
  std::string text = exampleFile("control");
  const std::string runLetters = "F 2 YHUWX";
  const size_t at = text.find(runLetters);
  if (at == std::string::npos) return "the example's F 2 has changed\n";
  return text.replace(at, runLetters.size(), "F 2 " + letters) + extra;
}

// Text in UTF-16, little-endian with its byte-order mark, as an editor
// saves "Unicode" (the text is ASCII).
std::string utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char ch : ascii) {
    out += ch;
    out += '\0';
  }
  return out;
}

std::string nineDischarges(const std::string& lead) { return lead + " 10 10 0 0 0 0 0 0 0\n"; }

struct Refusal {
  const char* name;
  std::function<void(const CaseDir&)> edit;  // on the channel case
  int code;
  const char* err;  // a part of stderr that names the reason
};

TEST(InputRefusal, ARunThatCannotReadItsInputEndsWithItsReasonAndChangesNoFile) {
  const Refusal rows[] = {
      {"control in UTF-16", [](const CaseDir& d) { d.write("control", utf16(exampleFile("control"))); }, 1,
       "Error: control is not a text file ("},
      {"a 0xFF byte in a note hides no data set",
       [](const CaseDir& d) { d.write("control", exampleFile("control") + "Gew\xE4sser \xFF\nP 0\n"); }, 255,
       "Error in boogie file: data set P 0 does not exist"},
      {"a note past 30000 cycles",
       [](const CaseDir& d) { d.write("control", exampleFile("control") + std::string(30000, '.') + "\nF 20 1\n"); },
       1,
       "stopped reading the control file after 30000 cycles; the data sets after this point are not read"},
      {"timei D records out of order",
       [](const CaseDir& d) {
         d.write("control", channelControl("YWMX", "F 17 10\n"));
         d.write("timei", nineDischarges("D 20") + nineDischarges("D 10"));
       },
       1, "Error in 'timei' file: code 9"},
      {"timei D time nan",
       [](const CaseDir& d) {
         d.write("control", channelControl("YWMX", "F 17 10\n"));
         d.write("timei", nineDischarges("D 0") + nineDischarges("D nan"));
       },
       1, "Error in 'timei' file: code 8"},
      {"timei D discharge nan",
       [](const CaseDir& d) {
         d.write("control", channelControl("YWMX", "F 17 10\n"));
         d.write("timei", "D 0 nan 10 0 0 0 0 0 0 0\n");
       },
       1, "Error in 'timei' file: code 102"},
      {"fracres record past the last grid line (i = 44, the grid ends at 41)",
       [](const CaseDir& d) {
         d.write("control", channelControl("YOHMX"));
         d.write("fracres", "44 3 0.1 1.0 0.2 1.0\n");
       },
       253, "i=44,j=3 lies outside the grid"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    CaseDir dir;
    channelCase(dir);
    row.edit(dir);
    const auto before = test::folderFiles(dir.path());
    const Ended r = runBatchWithStderr(dir.path());
    EXPECT_EQ(r.code, row.code) << r.err << dir.read("boogie");
    EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
    EXPECT_EQ(test::folderFiles(dir.path()), before);
  }
}

// "boogie", "reslog" (F 293) and "control" as symbolic links to files
// outside the case folder: the run writes through none of them, the files
// outside stay as they were and a dangling link makes no file appear. A
// log or residual log it cannot open ends the run with its code; a control
// read through a link is only read.
TEST(InputRefusal, NoOutputFollowsASymbolicLinkOutOfTheFolder) {
  struct Link {
    const char* name;  // the link in the case folder
    bool dangling;     // its target does not exist
    const char* control;
    int code;
    const char* err;
  } links[] = {
      {"boogie", false, "F 2 X\n", 253, "nivra2-batch: stopped with code 253: cannot open file 'boogie'\n"},
      {"reslog", false, "F 2 X\nF 293 1\n", 252,
       "nivra2-batch: stopped with code 252: Error, cannot open file 'reslog'\n"},
      {"control", true, nullptr, 252, "nivra2-batch: stopped with code 252: Error, cannot open file 'control'\n"},
      {"control", false, nullptr, 0, ""},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(std::string(l.name) + (l.dangling ? " (dangling)" : ""));
    CaseDir outside, dir;
    const std::string victim = l.control ? "the user's own file\n" : "F 2 X\n";
    if (!l.dangling) outside.write("victim", victim);
    if (l.control) dir.write("control", l.control);
    fs::create_symlink(outside / "victim", dir / l.name);
    const Ended r = runBatchWithStderr(dir.path());
    EXPECT_EQ(r.code, l.code) << r.err;
    EXPECT_EQ(r.err, l.err);
    if (l.dangling)
      EXPECT_FALSE(fs::exists(outside / "victim"));
    else
      EXPECT_EQ(outside.read("victim"), victim);
    EXPECT_TRUE(fs::is_symlink(dir / l.name));
  }
}

}  // namespace
}  // namespace nivra
