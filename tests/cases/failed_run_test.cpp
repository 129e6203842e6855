// A run that fails never ends 0 and never writes over what the user had:
// nivra2-batch run as a careless user runs it, on a case folder with the
// files of an earlier good run, after one edit of the folder (a control
// file that is not text or not read whole, a file missing, damaged,
// immutable, time series out of order, grain fractions off the grid, a
// folder in the way of an output, a file-size limit, a grid of no cells or
// of folded cells, a result cut short, a computation that computes nothing,
// bed levels that are no numbers, a combination of options or letters the
// run refuses at its start). For each: the exit code, the reason on stderr, and
// every file that was in the folder before the run byte for byte the same
// after it (the outputs the failing letter would have replaced included),
// but for the log and the files a row names.
//
// A row is the folder's edit, the run letters (F 2) and any data sets
// added to the control file, the exit code and pieces of stderr; a new
// fault is one more row.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/reach_case.h"
#include "support/readme_words.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::CaseDir;

// ---- the program as a process ----

using test::Ended;

// nivra2-batch started with the signal actions a shell gives it and, when
// `fileSizeLimit` > 0, that limit on every file it writes (ulimit -f).
test::BatchStart asFromAShell(long fileSizeLimit) {
  return {.inChild = [fileSizeLimit] {
    ::signal(SIGXFSZ, SIG_DFL);
    if (fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    }
  }};
}

// ---- immutable files (chattr +i) ----

// Sets or clears the immutable flag of a file; false when this file system
// or this user cannot.
bool setImmutable(const fs::path& p, bool on) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// So the folder can be compared and removed: no file stays immutable.
void clearImmutable(const CaseDir& dir) {
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.is_regular_file()) setImmutable(e.path(), false);
}

// ---- the case folders ----

enum class Base { Flow, Sediment };

// The data sets of a sediment run that Base::Sediment adds, and two sizes
// in place of its one.
std::string baseSediment() { return "F 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 10 R\nK 1 1 5\n"; }
std::string twoSizes() { return "G 1 10 20 11 2\nN 0 1 0.5\nN 0 2 0.5\nS 1 0.0004 0.04\nS 2 0.0002 0.02\n"; }

// The reach with its flow computed, written and shown (F 48 10), or a short
// sediment computation on it that leaves "con2res.new".
std::string baseControl(Base base, const std::string& letters, const std::string& extra) {
  return test::reachControl(letters, 0, "F 48 10\n" + (base == Base::Sediment ? baseSediment() : "") + extra);
}

// A folder after a good run of its letters: the files a user has.
const CaseDir& goodRun(Base base) {
  static std::map<Base, CaseDir> runs;
  if (auto it = runs.find(base); it != runs.end()) return it->second;
  const CaseDir& dir = runs[base];
  dir.write("koosurf", test::reachKoosurf());
  dir.write("control", baseControl(base, base == Base::Flow ? "YHUWMX" : "YHUSX", ""));
  const Ended r = test::runBatch(dir.path(), asFromAShell(0));
  EXPECT_EQ(r.code, 0) << r.err << dir.read("boogie");
  return dir;
}

void copyFolder(const CaseDir& from, const CaseDir& to) {
  for (const auto& e : fs::directory_iterator(from.path())) fs::copy(e.path(), to / e.path().filename().string());
}

// Edits of a folder; false when the fault cannot be made here (an
// immutable file where the file system or the user cannot set the flag).
using Edit = std::function<bool(const CaseDir&)>;

// "alldata" of the reach's flow (letter J writes "alldata.0"), for B to read.
Edit withAlldata() {
  return [](const CaseDir& d) {
    static const CaseDir written;
    if (!written.exists("alldata.0")) {
      written.write("koosurf", test::reachKoosurf());
      written.write("control", test::reachControl("YHUWJX", 0));
      test::runBatch(written.path());
    }
    if (!written.exists("alldata.0")) return false;
    d.write("alldata", written.read("alldata.0"));
    return true;
  };
}
Edit removed(const char* name) {
  return [name](const CaseDir& d) { return fs::remove(d / name); };
}
Edit immutable(const char* name) {
  return [name](const CaseDir& d) { return setImmutable(d / name, true); };
}
Edit folderInTheWay(const char* name) {
  return [name](const CaseDir& d) {
    fs::remove(d / name);
    fs::create_directory(d / name);
    d.write(std::string(name) + "/inside", "a folder in the way");
    return true;
  };
}
// Replaces field `field` (1: the first after the record letter) of line
// `line` (1-based) of the result file with "nan".
Edit nanInResult(size_t line, int field) {
  return [line, field](const CaseDir& d) {
    std::string text = d.read("result");
    size_t at = 0;
    for (size_t n = 1; n < line; ++n) at = text.find('\n', at) + 1;
    for (int f = 0; f < field; ++f) at = text.find(' ', at) + 1;
    const size_t end = text.find(' ', at);
    text.replace(at, end - at, "nan");
    d.write("result", text);
    return true;
  };
}
// Grid point (3, 2) of the reach moved down the reach to `x`.
Edit pointMovedTo(const std::string& x) {
  return [x](const CaseDir& d) {
    std::string text = d.read("koosurf");
    const std::string point = "3 2 30.000000 10.000000";
    const size_t at = text.find(point);
    if (at == std::string::npos) return false;
    text.replace(at, point.size(), "3 2 " + x + " 10.000000");
    d.write("koosurf", text);
    return true;
  };
}
// Moved 270 m: the cells around it fold and have no volume.
Edit pointMovedFarAway() { return pointMovedTo("300.000000"); }
// Moved to x = 1e6: its cells become the largest by far, and the dry depth
// computed from the largest cell exceeds the depth of the whole reach.
Edit pointMovedToAMillion() { return pointMovedTo("1000000.000000"); }
// Rewrites every line "i j x y bed water" of koosurf after `change` has
// changed its fields (0: i ... 5: water level).
Edit koosurfRecords(std::function<void(std::vector<std::string>&)> change) {
  return [change](const CaseDir& d) {
    std::istringstream in(d.read("koosurf"));
    std::string text, line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
      if (f.size() != 6) return false;
      change(f);
      for (size_t k = 0; k < f.size(); ++k) text += f[k] + (k + 1 < f.size() ? " " : "\n");
    }
    d.write("koosurf", text);
    return true;
  };
}
// Fields a and b of every koosurf record swapped, as a column editor does it.
Edit koosurfFieldsSwapped(size_t a, size_t b) {
  return koosurfRecords([a, b](std::vector<std::string>& f) { std::swap(f[a], f[b]); });
}
// The water level 0.5 m below the bed at every grid point.
Edit waterBelowTheBed() {
  return koosurfRecords(
      [](std::vector<std::string>& f) { f[5] = std::to_string(std::stod(f[4]) - 0.5); });
}
// Koosurf with the grid lines i <= `lastI` only (a reach cut short).
Edit koosurfCutTo(int lastI) {
  return [lastI](const CaseDir& d) {
    std::istringstream in(d.read("koosurf"));
    std::string text, line;
    while (std::getline(in, line))
      if (std::stoi(line) <= lastI) text += line + "\n";
    d.write("koosurf", text);
    return true;
  };
}
// The water level of the first koosurf record far above any river.
Edit waterLevelFarUp() {
  bool first = true;
  return koosurfRecords([first](std::vector<std::string>& f) mutable {
    if (first) f[5] = "20000.0";
    first = false;
  });
}
// The result file cut short halfway through its cell records, as a copy
// that ran out of room leaves it.
Edit resultCutInItsCells() {
  return [](const CaseDir& d) {
    const std::string text = d.read("result");
    const size_t first = text.find("\nC 1 "), faces = text.find("\nF 1 ");
    if (first == std::string::npos || faces == std::string::npos) return false;
    const size_t cut = text.find('\n', first + (faces - first) / 2);
    d.write("result", text.substr(0, cut + 1));
    return true;
  };
}
Edit unchanged() {
  return [](const CaseDir&) { return true; };
}
// The control file saved in UTF-16, little-endian with its byte-order mark,
// as an editor saves "Unicode" (the text is ASCII).
Edit controlInUtf16() {
  return [](const CaseDir& d) {
    std::string out = "\xFF\xFE";
    for (char ch : d.read("control")) {
      out += ch;
      out += '\0';
    }
    d.write("control", out);
    return true;
  };
}
Edit appendedToControl(std::string text) {
  return [text](const CaseDir& d) {
    d.write("control", d.read("control") + text);
    return true;
  };
}
Edit written(const char* name, std::string text) {
  return [name, text](const CaseDir& d) {
    d.write(name, text);
    return true;
  };
}
// A state file of `lines` cell lines, each `line`, after `head`.
Edit cellLines(const char* name, const std::string& head, int lines, const std::string& line) {
  std::string text = head;
  for (int n = 0; n < lines; ++n) text += line;
  return written(name, text);
}
// The con2res.new of the good run as con2res, its decimal points made commas.
Edit con2resWithDecimalCommas() {
  return [](const CaseDir& d) {
    std::string text = d.read("con2res.new");
    std::replace(text.begin(), text.end(), '.', ',');
    d.write("con2res", text);
    return true;
  };
}
// The con2res.new of the good run as con2res, under a header line.
Edit con2resUnderAHeader() {
  return [](const CaseDir& d) {
    d.write("con2res", "suspended sediment per cell\n" + d.read("con2res.new"));
    return true;
  };
}
// The bedres.t of the good run as bedres, its line 2 naming `more` cells
// more than the grid of its levels has.
Edit bedresClaimingMoreCells(int more) {
  return [more](const CaseDir& d) {
    std::istringstream in(d.read("bedres.t"));
    std::string text, line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (n == 2) {
        const size_t last = line.find_last_of(' ');
        line = line.substr(0, last + 1) + std::to_string(std::stoi(line.substr(last + 1)) + more);
      }
      text += line + "\n";
    }
    d.write("bedres", text);
    return true;
  };
}
// The control file's "F 2 " line without the blank after the number.
Edit bareF2() {
  return [](const CaseDir& d) {
    std::string text = d.read("control");
    const size_t at = text.find("F 2 \n");
    if (at == std::string::npos) return false;
    text.replace(at, 5, "F 2\n");
    d.write("control", text);
    return true;
  };
}
std::string nineDischarges(const std::string& lead) { return lead + " 10 10 0 0 0 0 0 0 0\n"; }

struct Row {
  const char* name;
  Base base;
  Edit edit;
  const char* letters;
  std::string extra;             // data sets added to the control file
  int code;
  std::vector<std::string> err;  // pieces of stderr (a run that ends 0: of its warnings)
  std::vector<std::string> mayChange = {};  // besides "boogie"
  long fileSizeLimit = 0;                   // bytes, 0 for none
  std::vector<std::string> notInLog = {};   // what "boogie" must not hold (a fault told once, not cell by cell)
};

constexpr int Stopped = 1, CannotWrite = 253, CellFault = 255, ControlFault = 255, FractionsFault = 252, NoF37 = 247,
              FracresFault = 253, BedresFault = 253, SedimentTwice = 250, Con2resHeaderFault = 255;

// Runs a row in a copy of its good run; false when its fault cannot be made here.
bool runRow(const Row& row) {
  SCOPED_TRACE(row.name);
  CaseDir dir;
  copyFolder(goodRun(row.base), dir);
  dir.write("control", baseControl(row.base, row.letters, row.extra));
  if (!row.edit(dir)) return false;
  const std::map<std::string, std::string> before = test::folderFiles(dir.path(), {});
  const Ended r = test::runBatch(dir.path(), asFromAShell(row.fileSizeLimit));
  clearImmutable(dir);
  EXPECT_EQ(r.code, row.code) << r.err << dir.read("boogie");
  // A run without a window ends with the reason of its end, never with the
  // window it lacks.
  EXPECT_EQ(r.err.find("no window"), std::string::npos) << r.err;
  const std::string head = "nivra2-batch: stopped with code " + std::to_string(row.code) + ": ";
  // The warnings of values not used as typed come first, each on a line;
  // a run that ends 0 says nothing else.
  size_t stop = 0;
  while (r.err.compare(stop, 9, "Warning: ") == 0 && r.err.find('\n', stop) != std::string::npos)
    stop = r.err.find('\n', stop) + 1;
  if (row.code == 0)
    EXPECT_EQ(r.err.substr(stop), "");
  else
    EXPECT_EQ(r.err.find(head, stop), stop) << r.err;
  for (const std::string& piece : row.err) EXPECT_NE(r.err.find(piece), std::string::npos) << r.err;
  const std::map<std::string, std::string> after = test::folderFiles(dir.path(), {});
  for (const auto& [name, text] : before) {
    if (name == "boogie" || std::find(row.mayChange.begin(), row.mayChange.end(), name) != row.mayChange.end())
      continue;
    const auto it = after.find(name);
    EXPECT_TRUE(it != after.end() && it->second == text) << name << " was changed or removed";
  }
  for (const auto& [name, text] : after) EXPECT_FALSE(name.ends_with(".tmp")) << name << " was left behind";
  const std::string log = dir.read("boogie");
  for (const std::string& piece : row.notInLog) EXPECT_EQ(log.find(piece), std::string::npos) << piece;
  return true;
}

TEST(FailedRun, EndsWithItsCodeAndReasonAndLeavesTheUsersFilesAsTheyWere) {
  // What letter M writes: the result and bed-result files and the ParaView files of F 48 10.
  const std::vector<std::string> resultFiles = {"result", "bedres.t", "ParaView3U.vtk", "ParaBed2D.vtk"};
  // What letter H writes, before the letter that fails: the grid of this control file.
  const std::vector<std::string> gridFiles = {"unstruc", "koomin.bed", "koordina.t", "koordina.si1", "koordina.si2"};
  // Those and the result of letter W's flow.
  std::vector<std::string> gridAndResult = gridFiles;
  gridAndResult.push_back("result");
  const Row rows[] = {
      // A control file that is not read whole computes nothing.
      {"control in UTF-16", Base::Flow, controlInUtf16(), "YHUWMX", "", Stopped,
       {"Error: control is not a text file ("}},
      // A 0xFF byte in a note ends nothing: the data set after it is read (and refused).
      {"a 0xFF byte in a note", Base::Flow, appendedToControl("Gew\xE4sser \xFF\nP 0\n"), "YHUWMX", "",
       ControlFault, {"Error in boogie file: data set P 0 does not exist"}},
      {"a note past 30000 cycles", Base::Flow, appendedToControl(std::string(30000, '.') + "\nF 20 1\n"),
       "YHUWMX", "", Stopped,
       {"stopped reading the control file after 30000 cycles; the data sets after this point are not read"}},
      // Time series out of order or not numbers are refused before the flow runs.
      {"timei D records out of order", Base::Flow, written("timei", nineDischarges("D 20") + nineDischarges("D 10")),
       "YWMX", "F 17 10\n", Stopped, {"Error in 'timei' file: code 9"}},
      {"timei D time nan", Base::Flow, written("timei", nineDischarges("D 0") + nineDischarges("D nan")), "YWMX",
       "F 17 10\n", Stopped, {"Error in 'timei' file: code 8"}},
      {"timei D discharge nan", Base::Flow, written("timei", "D 0 nan 10 0 0 0 0 0 0 0\n"), "YWMX", "F 17 10\n",
       Stopped, {"Error in 'timei' file: code 102"}},
      {"timei A print time nan", Base::Flow, written("timei", "A 60\nA nan\nA 120\n"), "YWMX", "F 17 10\n",
       Stopped, {"Error in 'timei' file: code 44"}},
      {"timei J time step 0", Base::Flow, written("timei", "J 0 10 10 0 0 0\n"), "YWMX", "F 17 10\n", Stopped,
       {"Error in 'timei' file: code 12"}},
      // A value of the control file that is no number, whatever its range.
      {"F 94 nan", Base::Flow, unchanged(), "YHUWMX", "F 94 nan 0.01\n", Stopped, {"Error for F 94 in control"}},
      {"F 237 nan", Base::Flow, unchanged(), "YHUWMX", "F 237 1 nan\n", Stopped, {"Error for F 237 in control"}},
      {"S nan", Base::Sediment, unchanged(), "URSX", "S 1 nan 0.02\n", Stopped,
       {"Input error for S in control in second or third float for i=1"}},
      // Companion files whose values are no numbers stop the run on their line.
      {"cyclic nan", Base::Flow, written("cyclic", "1 0.1 0 0\n2 0.2 0 0\n3 0.3 0 0\n4 0.4 0 nan\n"), "URWMX",
       "F 174 1\n", Stopped, {"Error in reading cyclic file: line 4 holds a value that is not a number"}},
      {"inflow nan", Base::Flow, written("inflow", "D 0 0 1 2 3 4 5\nD 0 1 1 2 nan 4 5\n"), "URWMX", "",
       CannotWrite, {"Error in reading inflow file for line: 0 1", "Value 3 is not a number"}},
      {"con2res under a header line", Base::Sediment, con2resUnderAHeader(), "UROSX", "", Con2resHeaderFault,
       {"Error reading con2res file"}},
      {"inflow glued text", Base::Flow, written("inflow", "D 0 0 1 2 3 4 5\nD 0 1 1 2 3m 4 5\n"), "URWMX", "",
       CannotWrite, {"Error in reading inflow file for line: 0 1"}},
      // Sediment inflow given twice, by an M data set and by the I records of
      // the series: the sediment run stops at its start, having written nothing.
      {"M data sets with timei I records", Base::Sediment,
       written("timei", "I 0 0 0 10 10 0.001\nI 900 0 0 10 10 0.003\n"), "YHUSX", "M 1 1 0.001\n", SedimentTwice,
       {"Error: Sediment inflow can not be specified in both the timei file and\non the M data sets"}},
      // A bed without solids would be divided by.
      {"F 26 0", Base::Sediment, unchanged(), "YHUSX", "F 26 0\n", Stopped, {"Error for F 26 in control"}},
      // A title is read to its line end: "B 2" in it is no block data set.
      {"a title holding B 2 after its 30th character", Base::Flow,
       appendedToControl("T Flow in the reach below the old weir, variant B 2\n"), "X", "", 0, {}},
      // Grain fractions between the last grid line (i = 5) and the end of the arrays (G 1 10).
      {"fracres past the last grid line", Base::Sediment, written("fracres", "8 3 0.1 1.0\n"), "YOHMX", "",
       FracresFault, {"i=8,j=3 lies outside the grid"}},
      // A grid or a flow that cannot be read stops the run at its letter.
      {"U without unstruc", Base::Flow, removed("unstruc"), "URMX", "", Stopped,
       {"Error: can not open 'unstruc' file"}},
      {"U alone without unstruc", Base::Flow, removed("unstruc"), "U", "", Stopped,
       {"Error: can not open 'unstruc' file"}},
      {"result with a nan header field", Base::Flow, nanInResult(5, 1), "URMX", "", Stopped,
       {"Error reading result file: line 5 holds an incomplete size record U"}},
      {"result with a nan cell", Base::Flow, nanInResult(9, 2), "URWX", "", Stopped,
       {"Error reading result file: record C 3 on line 9 holds a value that is not a number"}},
      // Without any result file the flow starts from rest, as it always has.
      {"R without any result", Base::Flow, removed("result"), "URX", "", 0, {}},
      // A grid larger than the F 65 arrays is not generated: nothing after Y runs.
      {"Y with arrays too small", Base::Flow, unchanged(), "YHUMX", "F 65 20 60 60 2 2\n", Stopped,
       {"Error: no grid generated from the koosurf file"}},
      // A partitioned grid (F 308) computed as if one partition were the
      // whole river never converges: the flow is refused before it starts.
      {"W on a partitioned grid", Base::Flow, unchanged(), "YHUWX", "F 308 2\n", Stopped,
       {"Error for F 308 data set in the control file"}, gridFiles},
      {"B without alldata", Base::Flow, unchanged(), "BWX", "", Stopped,
       {"Error, have not been able to open alldata file"}},
      // The read of alldata counts as a computed flow; a letter after it
      // that stops the run still ends it with 1.
      {"B, then D without a slide block", Base::Flow, withAlldata(), "BDX", "", Stopped,
       {"Error: letter D of F 2 moves the sand slides of the slide block, and the grid has none"}, {"alldata"}},
      // An output that cannot be written ends the run and names it.
      {"unstruc immutable", Base::Flow, immutable("unstruc"), "YHUMX", "", CannotWrite,
       {"cannot write file 'unstruc'"}},
      {"a folder in the way of unstruc", Base::Flow, folderInTheWay("unstruc"), "YHUMX", "", CannotWrite,
       {"cannot write file 'unstruc'"}},
      {"koordina.t immutable", Base::Flow, immutable("koordina.t"), "YHUMX", "", CannotWrite,
       {"cannot write file 'koordina.t'"}},
      {"a folder in the way of koordina.t", Base::Flow, folderInTheWay("koordina.t"), "YHUMX", "", CannotWrite,
       {"cannot write file 'koordina.t'"}},
      {"con2res.new immutable", Base::Sediment, immutable("con2res.new"), "YHUSX", "", CannotWrite,
       {"cannot write file 'con2res.new'"}},
      {"a folder in the way of con2res.new", Base::Sediment, folderInTheWay("con2res.new"), "YHUSX", "",
       CannotWrite, {"cannot write file 'con2res.new'"}},
      // ulimit -f: the grid file (22 kB) passes the limit, the log does not.
      {"a file-size limit", Base::Flow, unchanged(), "YHUMX", "", CannotWrite, {"cannot write file 'unstruc'"}, {},
       12 * 1024},
      // A grid without cells, or one the checks refuse, is neither written nor
      // computed on: Y stops, H without a grid stops, and a result cut short
      // is no start for a restart.
      {"koosurf bed and water swapped", Base::Flow, koosurfFieldsSwapped(4, 5), "YHUMX", "", Stopped,
       {"Error: the grid generated from the koosurf file has no cells"}},
      {"koosurf bed and water swapped, then the flow", Base::Flow, koosurfFieldsSwapped(4, 5), "YHUWX", "", Stopped,
       {"Error: the grid generated from the koosurf file has no cells"}},
      {"the water below the bed", Base::Flow, waterBelowTheBed(), "YHUMX", "", Stopped,
       {"Error: the grid generated from the koosurf file has no cells; the water level must lie above the bed"}},
      // Water 2 m deep everywhere, yet no cells: the reason names the cause.
      {"koosurf cut to one column", Base::Flow, koosurfCutTo(2), "YHUMX", "", Stopped,
       {"Error: the grid generated from the koosurf file has no cells; the reach is one column long"}},
      {"a grid point moved to x = 1e6", Base::Flow, pointMovedToAMillion(), "YHUMX", "", Stopped,
       {"Error: the grid generated from the koosurf file has no cells; the water is at most ",
        " m deep, less than the dry depth of F 94"}},
      // A level checked by F 369 that lies far outside any river, and a
      // reference column that is dry: the run ends with the fault.
      {"F 369 and a water level of 20 km", Base::Flow, waterLevelFarUp(), "YHUMX", "F 369 1\n", Stopped,
       {"Bug found for z values in grid: (1,1)"}},
      {"a dry reference column", Base::Flow, unchanged(), "YHUWMX", "F 36 2\nF 91 9 19\nG 6 0 0 0 0.5 1\n",
       Stopped, {"Error 1 in Surface update, reference cell 9 19 is dry"}},
      // A reference column beyond G 1's grid is refused when read.
      {"F 91 beyond G 1's grid", Base::Flow, unchanged(), "YHUWMX", "F 36 2\nF 91 99 99\nG 6 0 0 0 0.5 1\n",
       Stopped, {"Error for F 91 in control"}},
      {"F 91 beyond G 1's grid in j", Base::Flow, unchanged(), "YHUWMX", "F 91 5 21\n", Stopped,
       {"Error for F 91 in control"}},
      // Every letter that computes on the cells or reads values into them,
      // without a grid (no Y or U before it): stopped, nothing changed.
      {"C without a grid", Base::Flow, unchanged(), "CX", "", Stopped,
       {"Error: the grid has no cells, the water quality cannot be computed."}},
      {"D without a grid", Base::Flow, unchanged(), "DX", "", Stopped,
       {"Error: the grid has no cells, the slide movement cannot be computed."}},
      {"G without a grid", Base::Flow, unchanged(), "GX", "", Stopped,
       {"Error: the grid has no cells, the groundwater flow cannot be computed."}},
      {"I without a grid", Base::Sediment, unchanged(), "IX", "", Stopped,
       {"Error: the grid has no cells, the sediment concentrations cannot be computed."}},
      {"L without a grid", Base::Flow, unchanged(), "LX", "", Stopped,
       {"Error: the grid has no cells, the shallow-water flow cannot be computed."}},
      {"N without a grid", Base::Flow, unchanged(), "NX", "", Stopped,
       {"Error: the grid has no cells, the stresses cannot be computed."}},
      {"O without a grid", Base::Sediment, unchanged(), "OX", "", Stopped,
       {"Error: the grid has no cells, the files compres, con2res and fracres cannot be read into it."}},
      {"R without a grid", Base::Flow, unchanged(), "RWX", "", Stopped,
       {"Error: the grid has no cells, the flow field of the result file cannot be read into it."}},
      {"S without a grid", Base::Sediment, unchanged(), "SX", "", Stopped,
       {"Error: the grid has no cells, the sediment transport cannot be computed."}},
      {"V without a grid", Base::Flow, unchanged(), "VX", "", Stopped,
       {"Error: the grid has no cells, the bed levels cannot be interpolated."}},
      {"W without a grid", Base::Flow, unchanged(), "WMX", "", Stopped,
       {"Error: the grid has no cells, the water flow cannot be computed."}},
      // The folder's unstruc is not read before H: there is no grid to write.
      {"H without a grid", Base::Flow, unchanged(), "HUMX", "", Stopped,
       {"Error: letter H of F 2 has no grid of cells to write"}},
      // A second Y replaces the first one's grid: the grid files are those of one Y.
      {"Y twice", Base::Flow, unchanged(), "YYHUMX", "", 0, {}, resultFiles},
      {"koosurf x and y swapped", Base::Flow, koosurfFieldsSwapped(2, 3), "YHUMX", "", CellFault,
       {"In metric, Error for cell 1, zero volume"}},
      // The metric names the cell and where it lies.
      {"a grid point moved far away", Base::Flow, pointMovedFarAway(), "YHUMX", "", CellFault,
       {"In metric, Error for cell ", ", zero volume", "The cell lies in block 1, cell column i="}},
      {"result cut in its cell records", Base::Flow, resultCutInItsCells(), "URWX", "", Stopped,
       {"Error reading result file: the file holds ", " cells of its size record and the grid"}},
      // Input that gives the run nothing it can use: a fracres of which no
      // record reads, a control file that asks for no letter, capacities
      // beyond an int or beyond the machine's memory.
      {"fracres with a header line", Base::Sediment,
       written("fracres", "i j thickness fraction\n1 1 0.1 1.0\n"), "YOHMX", "", Stopped,
       {"fracres: read 0 of ", " records; the others keep their values"}},
      {"fracres with decimal commas", Base::Sediment, written("fracres", "1 1 0,1 1,0\n"), "YOHMX", "", Stopped,
       {"fracres: read 0 of ", " records; the others keep their values"}},
      // compres and con2res of another shape, or of which no cell reads:
      // letter O stops before the water quality (C) or the sediment could
      // write over them.
      {"compres of three components for F 50 2", Base::Flow, cellLines("compres", "", 500, "0.1 0.2 7.0\n"),
       "UOCEX", "F 50 2\n", Stopped,
       {"Error in compres: line 1 holds 3 values, a cell of this case has 2 (the components of F 50)"}},
      {"compres empty", Base::Flow, written("compres", ""), "UOCEX", "F 50 1\n", Stopped,
       {"Error: no cell can be read from compres; it holds no line of values"}},
      {"compres of decimal commas", Base::Flow, cellLines("compres", "", 500, "5,000000e-01\n"), "UOCEX",
       "F 50 1\n", Stopped, {"Error: no cell can be read from compres; reading stopped at line 1, at ',000000e-01'"}},
      {"con2res empty", Base::Sediment, written("con2res", ""), "UOSX", "", Stopped,
       {"Error: no cell can be read from con2res; it holds no line of values"}},
      {"con2res of decimal commas", Base::Sediment, con2resWithDecimalCommas(), "UOSX", "", Stopped,
       {"Error: no cell can be read from con2res; reading stopped at line 2, at ',"}},
      // bedrough: a roughness that is no height stops the reading; with
      // F 90 1 a file of no usable record stops the run, without it the
      // file is not used and a header line only warns.
      {"bedrough of nan with F 90 1", Base::Flow, written("bedrough", "B 2 2 nan\nB 2 3 0.1\n"), "URWMX",
       "F 90 1\n", Stopped,
       {"Error: no record can be read from bedrough; record 1 holds the roughness nan, which is no finite positive "
        "height"}},
      {"bedrough of -9999 after a record", Base::Flow, written("bedrough", "B 2 2 0.1\nB 2 3 -9999\n"), "URX",
       "F 90 1\n", 0,
       {"Warning: bedrough after 1 records, reading stopped: record 2 holds the roughness -9999"}},
      {"bedrough with a header line, without F 90 1", Base::Flow, written("bedrough", "i j ks\nB 2 2 0.1\n"),
       "URX", "", 0, {"Warning: no record 'B i j ks' can be read from bedrough (line 1); without F 90 1 it is not used"}},
      {"bedrough with a header line, F 90 1", Base::Flow, written("bedrough", "i j ks\nB 2 2 0.1\n"), "URX",
       "F 90 1\n", Stopped, {"Error: no record can be read from bedrough; reading stopped at line 1, at 'i j ks'"}},
      // An empty koomin gives no non-erodible level: U stops.
      {"koomin empty", Base::Flow, written("koomin", ""), "URWMX", "", Stopped,
       {"Error: no record can be read from koomin; the file holds no record"}},
      // More sizes than a sediment computation takes: the user's reason alone.
      {"fifty sizes", Base::Sediment, unchanged(), "USX", "G 1 10 20 11 50\n", Stopped,
       {"stopped with code 1: A sediment computation takes at most 49 sizes (G 1 value 4)"}},
      // A bedres of the case's levels naming another grid is refused before
      // its levels are stored.
      {"bedres naming more cells than its levels make", Base::Sediment, bedresClaimingMoreCells(5), "URSX", "",
       BedresFault, {"Error in reading bedres file: line 2 gives ", "the file was written for another grid"}},
      {"a lower-case letter glued to the letters of F 2", Base::Flow, unchanged(), "YHUwMX", "", Stopped,
       {"Error for F 2 in control: 'w' at position 4 (0 is the blank after the number) is no run letter"}},
      {"F 2 in lower case: a note, and no letter", Base::Flow, unchanged(), "yhumx", "", Stopped,
       {"no run letter in F 2"}},
      {"a bare F 2", Base::Flow, bareF2(), "", "", Stopped, {"no run letter in F 2"}},
      {"a control holding only a title", Base::Flow, written("control", "T straight reach\n"), "YHUWMX", "",
       Stopped, {"no run letter in F 2"}},
      {"F 65 beyond an int", Base::Flow, unchanged(), "YHUWMX", "F 65 99999999999 60000 50000 2 2\n", Stopped,
       {"Error for F 65 in control: the capacity 99999999999 is beyond the range of an int"}},
      {"F 65 beyond the machine's memory", Base::Flow, unchanged(), "YHUWMX",
       "F 65 1200000000 1200000000 1200000000 2 2\n", Stopped,
       {"Error for F 65 in control: the unstructured arrays would take ", " Mbytes of memory of this machine"}},
      // A computation that computes nothing, however it stopped, stops the
      // run at its letter: M never writes the start field over the results.
      {"F 68 1 on the grid read by U", Base::Flow, unchanged(), "YHUWMX", "F 68 1\n", Stopped,
       {"Error: the grid holds no depth-averaged layer", "letter W of F 2 computed no water flow"}, gridFiles},
      {"F 68 3 on the grid read by U", Base::Flow, unchanged(), "YHUWMX", "F 68 3\n", Stopped,
       {"Error: the grid holds no depth-averaged layer", "letter W of F 2 computed no water flow"}, gridFiles},
      {"W with F 68 2", Base::Flow, unchanged(), "YHUWMX", "F 68 2\n", Stopped,
       {"Error: letter W computes no water flow with F 68 2: letter S computes"}, gridFiles},
      {"W with F 68 5", Base::Flow, unchanged(), "YHUWMX", "F 68 5\n", Stopped,
       {"with F 68 5: no letter computes a water flow with it"}, gridFiles},
      {"L with F 311 1 on the grid read by U", Base::Flow, unchanged(), "YHULMX", "F 311 1\n", Stopped,
       {"2D block not correctly made", "letter L of F 2 computed no shallow-water flow"}, gridFiles},
      // L computes its fixed case over a bed at level 0: over the reach's bed
      // (8 m) the inflow depth it sets at the set-up turns the inflow
      // column's cells upside down, one for each of its j: the count told
      // once, and no cell's geometry computed upside down.
      {"L over a bed above the depths of its fixed case", Base::Flow, unchanged(), "YHUYLMX", "F 311 1\n", Stopped,
       {std::to_string(test::Reach::PointsJ - 1) + " of the " +
            std::to_string((test::Reach::PointsI - 1) * (test::Reach::PointsJ - 1)) +
            " cells of the block lie upside down (their top below their bottom) once the inflow depth is set",
        "letter L of F 2 computed no shallow-water flow"},
       gridFiles, 0, {"In metric"}},
      // Every letter that computes: a computation of no time step stops at
      // its letter before it writes a result, a state or a ParaView file.
      {"S of no time step", Base::Sediment, unchanged(), "YHUSX", "K 1 0 5\n", Stopped,
       {"Error: K 1 gives 0 time steps; the sediment transport is not computed",
        "letter S of F 2 computed no sediment transport"}, gridFiles},
      {"S of a negative count of time steps", Base::Sediment, unchanged(), "YHUSX", "K 1 -3 5\n", Stopped,
       {"Error: K 1 gives -3 time steps", "letter S of F 2 computed no sediment transport"}, gridFiles},
      {"a transient C of no time step", Base::Flow, unchanged(), "URCEX", "F 50 1\nF 17 100\nK 1 0 5\n", Stopped,
       {"Error: K 1 gives 0 time steps; the water quality is not computed",
        "letter C of F 2 computed no water quality"}},
      {"C of no inner iteration", Base::Flow, unchanged(), "URCEX", "F 50 1\nF 33 100 0\n", Stopped,
       {"Error: F 33 gives 0 inner iterations a time step; the water quality is not computed"}},
      {"W of no inner iteration", Base::Flow, unchanged(), "URWMX", "F 33 100 0\n", Stopped,
       {"letter W of F 2 computed no water flow"}},
      // A letter without the data set or the grid it computes with stops
      // before it computes, naming what it lacks.
      {"D without a slide block", Base::Flow, unchanged(), "YHUDMX", "", Stopped,
       {"Error: letter D of F 2 moves the sand slides of the slide block, and the grid has none"}, gridFiles},
      {"G without F 262", Base::Flow, unchanged(), "YHUGMX", "", Stopped,
       {"Error: letter G of F 2 computes the groundwater with F 262 1; the control file gives F 262 0"}, gridFiles},
      {"G without the slide levels", Base::Flow, unchanged(), "YHUGMX", "F 262 1 5.3e-06\n", Stopped,
       {"Error: letter G of F 2 computes the groundwater of F 262 1 on the slide levels of the columns, which a run "
        "keeps only with F 236 or F 248"}, gridFiles},
      {"G on the grid read by U", Base::Flow, unchanged(), "YHUGMX", "F 262 1 5.3e-06\nF 248 1\n", Stopped,
       {"Error: letter G of F 2 computes the groundwater in the groundwater block, and the grid has none"}, gridFiles},
      {"N without F 248", Base::Flow, unchanged(), "YHUNMX", "", Stopped,
       {"Error: letter N of F 2 computes the elastic stresses of F 248 1 or the slide locations of F 248 2"},
       gridFiles},
      {"I without a flow", Base::Flow, unchanged(), "YHUIMX", "S 1 0.0002 0.02\n", Stopped,
       {"Error: letter I of F 2 computes the bed concentrations on a flow field, and no letter of this run gave one"},
       gridFiles},
      {"V without geodata", Base::Flow, unchanged(), "YHUVMX", "", Stopped,
       {"Error: no geodata point could be read from the files geodata, geodatk or geodatm; the bed levels are not "
        "interpolated", "letter V of F 2 computed no bed levels"}, gridFiles},
      {"K without geodata", Base::Flow, unchanged(), "URKMX", "", Stopped,
       {"the bed roughness is not made", "letter K of F 2 computed no bed roughness"}},
      // Sediment and water quality on a flow no letter gave: stopped before
      // they compute, the letters that would give one named.
      {"C on a grid without a flow", Base::Flow, unchanged(), "YHUCEX", "F 50 1\n", Stopped,
       {"Error: letter C of F 2 computes the water quality on a flow field, and no letter of this run gave one; "
        "compute it with W or L, or read it with R (the result file) or B (alldata), before C"}, gridFiles},
      {"C after R without a result file", Base::Flow, removed("result"), "URCEX", "F 50 1\n", Stopped,
       {"letter C of F 2 computes the water quality on a flow field"}},
      {"S of no inner iteration without a flow", Base::Sediment, unchanged(), "YHUSX", "F 33 30 0\n", Stopped,
       {"nor does the sediment computation compute one with F 33 0 inner iterations"}, gridFiles},
      {"S with F 68 2 without a flow", Base::Sediment, unchanged(), "YHUSX", "F 68 2\nK 1 10 5\n", Stopped,
       {"nor does the sediment computation compute one with F 68 2"}, gridFiles},
      // With the flow read, sediment and water quality compute as before.
      {"S with F 68 2 on the flow read", Base::Sediment, unchanged(), "URSX", "F 68 2\n", 0, {},
       {"result", "bedres.t", "con2res.new", "ParaView3U.vtk", "ParaBed2D.vtk"}},
      {"C on the flow read", Base::Flow, unchanged(), "URCEX", "F 50 1\n", 0, {}, {"compres"}},
      // A grid made anew by Y after the flow was read holds water at rest.
      {"C on a grid made after the flow was read", Base::Flow, unchanged(), "URYCEX", "F 50 1\n", Stopped,
       {"letter C of F 2 computes the water quality on a flow field, and no letter of this run gave one"}},
      // I computes the bed concentrations of the sizes of G 1 and their diameters.
      {"I without a diameter", Base::Flow, unchanged(), "URIMX", "", Stopped,
       {"letter I of F 2 computes the bed concentrations of the 1 sediment sizes of G 1, and the control file gives "
        "no diameter for size 1 (S 1)"}},
      // A restart without its result starts from rest, and says so.
      {"S without its result", Base::Sediment, removed("result"), "URSX", "", 0,
       {"Warning: the file result is not there; no flow field is read, and the flow starts from rest",
        "Warning: the file bedres is not there; the bed starts from the levels of the grid"},
       {"result", "bedres.t", "con2res.new", "ParaView3U.vtk", "ParaBed2D.vtk"}},
      // Fractions of the N data sets that sum to 0.
      {"N fractions summing to 0", Base::Sediment, unchanged(), "YHUSX", "N 0 1 0.0\n", FractionsFault,
       {"Error, N - data sets : Sum of fractions = 0.000000e+00"}},
      {"S without F 37", Base::Flow, unchanged(), "URSX", "N 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\n", NoF37,
       {"you have to specify a value on the F 37 data set"}},
      // Bed levels that are no numbers stop the step on every bed path
      // before the bed files, the result and the exports take them: an
      // inflow concentration of 1e308 makes the bed change infinite. F 68 2
      // computes no flow: the sediment runs on the flow R reads.
      {"an infinite inflow, the grid moved", Base::Sediment, unchanged(), "YHUSX", "M 1 1 1e308\n", Stopped,
       {"Error: the bed level of column ", " after time step 1"}, gridFiles},
      {"an infinite inflow, F 255 2", Base::Sediment, unchanged(), "YHUSX", "M 1 1 1e308\nF 255 2\n", Stopped,
       {"Error: the bed-level change of column ", " after time step 1"}, gridFiles},
      {"an infinite inflow, F 68 2", Base::Sediment, unchanged(), "YHURSX", "M 1 1 1e308\nF 68 2\n", Stopped,
       {"Error: the bed-level change of column ", " after time step 1"}, gridFiles},
      // The slides of F 236 3 keep no sediment mass: refused at the start.
      {"the slides of F 236 3", Base::Sediment, unchanged(), "YHUSX", "F 236 3 0 0 0.8\n", Stopped,
       {"Error: F 236 3 moves the water surface"}, gridFiles},
      // The bank stability moves grid levels that a fixed grid keeps, and
      // runs in the bed change of F 255 0 alone: refused where it would not
      // be computed.
      {"the bank stability on a fixed grid", Base::Sediment, unchanged(), "YHUSX", "F 255 2\nF 266 1 0.65 0\n",
       Stopped, {"and the bank stability (F 266) move those levels: they would not be computed"}, gridFiles},
      {"the bank stability on the flow read", Base::Sediment, unchanged(), "URSX", "F 68 2\nF 266 1 0.65 0\n",
       Stopped, {"and the bank stability (F 266) move those levels: they would not be computed"}},
      {"the bank stability with F 255 1", Base::Sediment, unchanged(), "YHUSX", "F 255 1\nF 266 1 0.65 0\n",
       Stopped, {"Error: the bank stability of F 266 is computed by the bed change of F 255 0 alone"}, gridFiles},
      {"the bank stability with F 255 3", Base::Sediment, unchanged(), "YHUSX", "F 255 3\nF 266 1 0.65 0\n",
       Stopped, {"Error: the bank stability of F 266 is computed by the bed change of F 255 0 alone"}, gridFiles},
      {"the bank stability with F 255 4", Base::Sediment, unchanged(), "YHUSX", "F 255 4\nF 266 1 0.65 0\n",
       Stopped, {"Error: the bank stability of F 266 is computed by the bed change of F 255 0 alone"}, gridFiles},
      // Combinations whose bed would book less or more than the water took:
      // the sediment run stops at its start, naming the option and what to
      // use instead, before a step or a file of it.
      {"outflow corners back on the initial bed", Base::Sediment, unchanged(), "YHUSX", "F 222 3\n", Stopped,
       {"Error: F 222 3 puts every corner of an outflow column back on the initial bed", "Use F 222 1 or 2"},
       gridFiles},
      {"block 1 as the sliding block", Base::Sediment, unchanged(), "YHUSX", "F 236 1 0 0 0.8\n", Stopped,
       {"Error: F 236 1 computes block 1 as a sliding block", "Use F 236 2"}, gridFiles},
      {"the two-layer bed with deeper layers", Base::Sediment, unchanged(), "YHUSX",
       twoSizes() + "F 134 3\n", Stopped,
       {"Error: F 37 1 and 2 keep the bed in two layers", "Use F 134 2, or F 37 3"}, gridFiles},
      {"the layer slide on the two-layer bed", Base::Sediment, unchanged(), "YHUSX", "F 270 204 0.02 0.02\n",
       Stopped, {"Error: the layer slide F 270 204 (or F 56 204) moves the layer stack of F 37 3", "Use F 37 3"},
       gridFiles},
      {"velocities at the bed turned on the flow read", Base::Sediment, unchanged(), "URSX", "F 68 2\nF 78 1 0.5\n",
       Stopped, {"Error: F 78 1 with one size (or F 84 10) turns the velocities at the bed", "Use F 78 3"}},
      {"the slide block on the flow read", Base::Sediment, unchanged(), "URSX", "F 68 2\nF 236 2 0 0 0.8\n",
       Stopped, {"Error: F 236 2 computes the flow of the slide block in every time step, and with F 68 2"}},
      // The slide block stands under the bed of a grid that Y makes after U
      // read the groups: on the grid U read there is none, which the run
      // refuses before its first step.
      {"the slide block on the grid read by U", Base::Sediment, unchanged(), "YHUSX", "F 236 2 0 0 0.8\n",
       Stopped,
       {"Error: F 236 2 computes the slide block that letter Y makes with the grid; a grid read from the unstruc "
        "file (letter U, File > Read unstruc) holds none"},
       gridFiles},
      // The depth-averaged pass of F 68 4 in a sediment run: refused before
      // the first letter, on the grid read and on the grid made again.
      {"F 68 4 in a sediment run on the grid read", Base::Sediment, unchanged(), "YHUSX", "F 68 4\n", Stopped,
       {"Error: F 68 4 computes the flow of a sediment time step on the depth-averaged layer",
        "Compute the sediment transport with F 68 0"}},
      {"F 68 4 in a sediment run on the grid made again", Base::Sediment, unchanged(), "YHUYSX", "F 68 4\n",
       Stopped, {"Error: F 68 4 computes the flow of a sediment time step on the depth-averaged layer"}},
      // F 68 1 and 3 take the step's flow through the depth-averaged layer
      // too, and lose the suspended sand alike.
      {"F 68 1 in a sediment run on the grid made again", Base::Sediment, unchanged(), "YHUYSX", "F 68 1\n",
       Stopped, {"Error: F 68 1 computes the flow of a sediment time step on the depth-averaged layer",
                 "Compute the sediment transport with F 68 0"}},
      {"F 68 3 in a sediment run on the grid read", Base::Sediment, unchanged(), "YHUSX", "F 68 3\n", Stopped,
       {"Error: F 68 3 computes the flow of a sediment time step on the depth-averaged layer"}},
      // A refined window needs a column of its block around the columns it
      // replaces: at the inflow line no water could flow through it.
      {"a refined window at the inflow line", Base::Flow, unchanged(), "YHUWMX", "F 130 2 2 2 2\n", Stopped,
       {"Error for F 130 in control: the refined window of cell columns i 2 to 2, j 2 to 2 replaces the columns i 1 "
        "to 3, j 1 to 3; they must lie inside one block with a column of it on every side"}},
      // The slide block and the groundwater add a block after the river's,
      // in the place the window takes: the grid is not made.
      {"a refined window with the groundwater", Base::Flow, unchanged(), "YHUWMX", "F 130 2 2 2 2\nF 262 1 1\n",
       Stopped, {"Error for F 130 in control: the refined window is not made with the extra block of the groundwater "
                 "(F 262)"}},
      {"a refined window with the slide block", Base::Flow, unchanged(), "YHUWMX",
       "F 130 2 2 2 2\nF 236 2 0 0 0.8\n", Stopped,
       {"Error for F 130 in control: the refined window is not made with the extra block of the slide block "
        "(F 236 2 and above)"}},
      // A value that is not a number reaches no file: the sediment run that
      // diverges on an infinite inflow (F 255 1 and 3 keep the bed) and
      // the water quality of an infinite inflow end before their files.
      {"an infinite inflow, F 255 1", Base::Sediment, unchanged(), "YHUSX", "M 1 1 1e308\nF 255 1\n", Stopped,
       {"' would hold a value that is not a number: "}, gridFiles},
      {"an infinite inflow, F 255 3", Base::Sediment, unchanged(), "YHUSX", "M 1 1 1e308\nF 255 3\n", Stopped,
       {"' would hold a value that is not a number: "}, gridFiles},
      // The files of one writing go in together or not at all: of the
      // result files letter M writes after the water quality, none replaces
      // the user's (W's own result of the flow, written before it, may).
      {"an infinite inflow of a component", Base::Flow, unchanged(), "YHUWCEMX",
       "F 50 2\nQ 0 0 produced\nQ 0 1 decaying\nQ 1 0 0.002\nQ 2 1 1 -0.0005\nM 1 1 1e308\n", Stopped,
       {"' would hold a value that is not a number: "}, gridAndResult},
  };
  int skipped = 0;
  for (const Row& row : rows) skipped += runRow(row) ? 0 : 1;
  if (skipped > 0) std::printf("%d rows skipped: immutable files cannot be made here\n", skipped);
}

// ---- what to do instead ----

// An example's control with `letters` in F 2, the data sets starting with
// one of `without` taken out, and each line of `extra` in place of the
// example's data set of the same name and first number, or added.
std::string exampleControl(const std::string& example, const std::string& letters,
                           const std::vector<std::string>& without, const std::string& extra) {
  const auto head = [](const std::string& line) {
    std::istringstream in(line);
    std::string name, first;
    in >> name >> first;
    return name + " " + first;
  };
  std::vector<std::string> lines;
  std::ifstream in(fs::path(NIVRA_SOURCE_DIR) / "examples" / example / "control");
  for (std::string line; std::getline(in, line);) {
    const bool out = std::any_of(without.begin(), without.end(), [&](const std::string& w) { return line.starts_with(w); });
    if (!out) lines.push_back(head(line) == "F 2" ? "F 2 " + letters : line);
  }
  std::istringstream added(extra);
  for (std::string line; std::getline(added, line);) {
    const auto same = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return head(l) == head(line); });
    if (same != lines.end())
      *same = line;
    else
      lines.push_back(line);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// README gives each refusal at the start what to do instead. A row is a
// refusal, run as the run it refuses, and its advice as README words it
// (the words must stand there), run as written, step by step in one folder:
// the refusal stops with its reason, and each step of the advice ends 0
// without an error on stderr or in the log, and finds the flow a step
// before it wrote. A row of an example runs in a copy of it as shipped.
TEST(FailedRun, TheAdviceOfEachRefusalInTheReadmeRunsAsWritten) {
  struct Setup {
    const char* letters;
    std::string extra;
    std::vector<std::string> without = {};  // data sets taken out of an example's control
  };
  struct Advice {
    const char* readme;  // the advice, in README's words
    Base base;
    Setup refused;
    int code;
    const char* reason;
    std::vector<Setup> instead;
    const char* example = nullptr;  // the example it names, run in place of the base's folder
  };
  // The examples' sediment runs take 2 of their 60 time steps here, to keep
  // the test short; the rest of each step is the advice as written.
  const std::string twoSteps = "K 1 2 5\n";
  const Advice rows[] = {
      {"`F 2 YAX` with `F 308 2` and `F 209 2`", Base::Flow, {"YHUWMX", "F 308 2\n"}, Stopped,
       "Error for F 308 data set in the control file", {{"YAX", "F 308 2\nF 209 2\n"}}},
      {"use `F 78 3 0.6` and a formula other than `F 84 10`, or leave out `F 68 2`", Base::Sediment,
       {"URSX", "F 68 2\nF 78 1 0.5\n"}, Stopped, "Use F 78 3 with its coefficient (F 78 3 0.6)",
       {{"URSX", "F 68 2\nF 78 3 0.6\n"}}},
      {"Give `F 262 1 5.3e-06` with `F 248 1` and room for the groundwater block in `G 1` (`G 1 45 34 11 1` on "
       "examples/channel), and generate the grid after U: `F 2 YHUYGX`",
       Base::Flow, {"YHUGX", "G 1 45 34 11 1\nF 262 1 5.3e-06\n"}, Stopped, "Error: letter G of F 2 computes the groundwater",
       {{"YHUYGX", "G 1 45 34 11 1\nF 262 1 5.3e-06\nF 248 1\n"}}, "channel"},
      {"Generate the grid with it (`F 2 YHX`), and compute without it", Base::Flow, {"YHUWMX", "F 1 Q\n"}, 251,
       "The F 1 Q data set in the control file is only used when generating", {{"YHX", "F 1 Q\n"}}},
      {"compute that flow without `F 37` and read it with R (`F 2 URSX`). On examples/sediment: take `F 37 1` and "
       "`F 33 30 100` out (with its time step W computes a transient flow, which writes no `result`), give the "
       "outer iterations of a steady flow, `K 1 5000 5` (its 60 do not converge, and W then writes no `result` "
       "either), and run `F 2 YHUWX`; then put the three back and run `F 2 URSX`.",
       Base::Sediment, {"YHUWX", ""}, 251, "The F 37 data set should not be used",
       {{"YHUWX", "K 1 5000 5\n", {"F 37 ", "F 33 "}}, {"URSX", twoSteps}}, "sediment"},
      {"Use `F 2 YHUYSX` with `F 236 2` and room for the slide block in `G 1` (`G 1 45 14 11 1` on "
       "examples/sediment)",
       Base::Sediment, {"YHUSX", "G 1 45 14 11 1\nF 236 2 0 0 0.8\n"}, Stopped,
       "Error: F 236 2 computes the slide block that letter Y makes with the grid",
       {{"YHUYSX", "G 1 45 14 11 1\nF 236 2 0 0 0.8\n" + twoSteps}}, "sediment"},
      {"use `F 134 2` or `F 37 3`", Base::Sediment, {"YHUSX", twoSizes() + "F 134 3\n"}, Stopped,
       "Use F 134 2, or F 37 3", {{"YHUSX", twoSizes() + "F 134 3\nF 37 3\n"}}},
      {"(no slide would be computed: use `F 37 3`)", Base::Sediment, {"YHUSX", "F 270 204 0.02 0.02\n"}, Stopped,
       "Use F 37 3", {{"YHUSX", "F 270 204 0.02 0.02\nF 37 3\n"}}},
      {"Generate the grid after the files are read: `F 2 YHUYWMX`", Base::Flow, {"YHUWMX", "F 68 1\n"}, Stopped,
       "Error: the grid holds no depth-averaged layer", {{"YHUYWMX", "F 68 1\n"}}},
  };
  const std::string readme = test::readmeWords(NIVRA_SOURCE_DIR);
  const auto run = [](const Advice& a, const CaseDir& dir, const Setup& setup, std::string& log) {
    dir.write("control", a.example ? exampleControl(a.example, setup.letters, setup.without, setup.extra)
                                   : baseControl(a.base, setup.letters, setup.extra));
    const Ended r = test::runBatch(dir.path());
    log = dir.read("boogie");
    return r;
  };
  const auto folder = [](const Advice& a, const CaseDir& dir) {
    if (!a.example) return copyFolder(goodRun(a.base), dir);
    for (const auto& e : fs::directory_iterator(fs::path(NIVRA_SOURCE_DIR) / "examples" / a.example))
      fs::copy(e.path(), dir / e.path().filename().string());
  };
  for (const Advice& a : rows) {
    SCOPED_TRACE(a.readme);
    EXPECT_NE(readme.find(a.readme), std::string::npos) << "README gives this advice no more";
    std::string log;
    const CaseDir refusedDir;
    folder(a, refusedDir);
    const Ended refused = run(a, refusedDir, a.refused, log);
    EXPECT_EQ(refused.code, a.code) << refused.err;
    EXPECT_NE(refused.err.find(a.reason), std::string::npos) << refused.err;
    const CaseDir dir;
    folder(a, dir);
    for (const Setup& step : a.instead) {
      SCOPED_TRACE(step.letters);
      const Ended instead = run(a, dir, step, log);
      EXPECT_EQ(instead.code, 0) << instead.err << log;
      EXPECT_EQ(instead.err.find("Error"), std::string::npos) << instead.err;
      EXPECT_EQ(instead.err.find("the file result is not there"), std::string::npos) << instead.err;
      EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    }
  }
}

}  // namespace
}  // namespace nivra
