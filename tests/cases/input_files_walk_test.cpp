// The walk over the input files of a case (model/input_files.h): every file
// the program reads is read empty, under a header line and cut in the middle
// of a record, each time in a case folder of its own, by the reader the run
// uses, after the control file was read. Each read must stop with a message
// naming the file, or warn on stderr naming it: a reader that takes such a
// file in silence (a run that goes on as if the file were not there, or
// with half of it) fails here. A file added to the inventory needs its row.
// Every scan of a file in a read is on the one record count when one of
// them is (Log::noteRead): a second scan that is not (a later reader of the
// same file, which could take it in part while the first tells) fails here
// wherever it stands, without a list of the scans.
//
// The second walk reads every file of the inventory whose records name
// places of the grid (its `names`) with records off the grid: every record
// off it stops the read naming the file, some of them are told on stderr
// with their count; a reader that drops such records in silence fails here.
// Off the grid twice: beyond the arrays of G 1, and inside them but beyond
// every block (a file of a grid larger than the case's, a reach cut short):
// a reader that asks the arrays rather than the grid fails the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "grid/bed.h"
#include "grid/geometry.h"
#include "model/fatal.h"
#include "model/input_files.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "sediment/loop/side_models.h"
#include "sediment/sediment.h"
#include "sediment/slides/slides.h"
#include "support/channel_grid.h"
#include "support/test_case_dir.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

// The water fraction of `cells` cells (every one half full).
std::string alpha1Text(int cells) {
  std::string text =
      "FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       volScalarField;\n"
      "    object      alpha.water;\n}\n\ndimensions      [0 0 0 0 0 0 0];\n\n"
      "internalField   nonuniform List<scalar> \n" +
      std::to_string(cells) + "\n(\n";
  for (int c = 0; c < cells; ++c) text += "0.5\n";
  return text + ")\n;\n";
}

// A seed of the fuzz corpus of the reader: a file its tests wrote whole.
std::string seed(const std::string& path) {
  std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/fuzz/corpus/" + path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Point records "i j x y v..." over the grid points i, j = `first` .. `last`.
std::string pointRecords(int values, int last = 11, int first = 1) {
  std::string text;
  for (int i = first; i <= last; ++i)
    for (int j = first; j <= last; ++j) {
      text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(10.0 + i) + " " +
              std::to_string(j * 1.0);
      for (int v = 2; v < values; ++v) text += " 0.5";
      text += "\n";
    }
  return text;
}

using Read = std::function<int(Model&)>;

// After kread: the channel grid of 6 x 4 columns, then `read`.
Read onChannel(Read read) {
  return [read](Model& m) { return test::makeChannelGrid(m, 6, 4) ? read(m) : -1000; };
}

// The grid of letter U (the file "unstruc" of the row's others), which
// reads the files that come with it.
int readGrid(Model& m) {
  wireServices(m);
  return ReadUnstructure(m);
}

// Group 1 an inflow over the west side of the channel of onChannel: its
// boundary surfaces column by column (south to north), each column from its
// top cell down, as the lists of the grid files run; then the rows of the
// inflow table against its columns.
int inflowTableOnWestSide(Model& m) {
  const MeshView& v = m.mesh;
  std::vector<std::pair<int, int>> faces;  // (cell, surface)
  for (int c = 1; c <= m.grid.NoCells; ++c)
    if (v.isCell(c) && v.nbr[MeshView::West][c] == 0 && v.surf[MeshView::West][c] > 0)
      faces.push_back({c, v.surf[MeshView::West][c]});
  std::sort(faces.begin(), faces.end(), [&](const auto& a, const auto& b) {
    const double ya = m.Cycenter[a.first], yb = m.Cycenter[b.first];
    return ya != yb ? ya < yb : m.Czcenter[a.first] > m.Czcenter[b.first];
  });
  DischargeGroup& g = m.flow.groups[1];
  g.inflow = 1;
  g.surfaces = 0;
  g.surfaceList.assign(1, 0);
  for (const auto& [c, s] : faces)
    if (!g.appendSurface(s)) return -1000;
  tellInflowTableRows(m);
  return 0;
}

struct Row {
  const char* file;
  std::string control;
  std::string good;  // a good file, which the walk cuts
  Read read;         // after kread (none: kread reads it)
  std::vector<std::pair<const char*, std::string>> others = {};
  const char* notWalked = nullptr;  // why the row is not walked
  // A format whose lines between records are titles and headings: a header
  // line is one more of them, and the file reads as without it.
  bool titled = false;
  // A file no data set asks for, read whenever it is there: an empty one
  // reads as none, without a word (the others are told as every file's).
  bool emptyIsNone = false;
};

const char* const Channel = "G 1 9 8 5 1\nF 65 400 1600 1200 2 2\n";
const char* const GridOf12 = "G 1 12 12 5 1\nF 65 400 800 600 20 20\n";

std::vector<Row> rows() {
  const std::string channel = Channel, grid12 = GridOf12;
  const std::vector<std::pair<const char*, std::string>> withGrid = {{"unstruc", seed("unstruc/version4")}};
  return {
      {"control", "", "", nullptr, {}, "the control file: read by its own tests (an empty one is every default)"},
      {"koosurf", grid12, seed("koosurf/channel"), [](Model& m) { return readKoosurf(m); }},
      {"koosurf.nes", grid12, seed("koosurf_nes/seed-0"), [](Model& m) { return addNestedBlockFromKoosurf(m); }},
      {"koosurf.ne2", grid12, seed("koosurf_nes/seed-0"), [](Model& m) { return addNestedBlock2FromKoosurf(m); }},
      // Without W 1 the control reader takes the vertical range from the
      // file before the bed interpolation reads it; with F 212 12 the
      // geometry counts its levels into "cellvol".
      {"geodata", "G 1 10 10 5 1\n", "E 0 0 100\nE 5 5 120\nE 2 3 110\nE 4 4 115\n",
       [](Model& m) { return static_cast<int>(readGeodata(m)); }},
      {"geodata", channel + "W 1 50 1 10\nF 212 12\n", "E 0 0 100\nE 5 5 120\nE 2 3 110\nE 4 4 115\n",
       onChannel([](Model&) { return 0; })},
      {"geodatk", "G 1 10 10 5 1\nW 1 50 1 10\n", "0,0,0,100,\n1,5,5,120,\n2,2,3,110,\n3,4,4,115,\n",
       [](Model& m) { return static_cast<int>(readGeodata(m)); }},
      {"geodatm", "G 1 10 10 5 1\nW 1 50 1 10\n", "0,0,100\n5,5,120\n2,3,110\n4,4,115\n",
       [](Model& m) { return static_cast<int>(readGeodata(m)); }},
      {"timei", "G 1 10 10 5 2\nF 65 400 800 600 2 2\nF 17 10\n",
       "D 0 1 2 3 4 5 6 7 8 9\nD 600 1 2 3 4 5 6 7 8 9\nD 1200 1 2 3 4 5 6 7 8 9\n", [](Model& m) {
         return allocateUnstructuredArrays(m) >= 0 ? readTimei(m) : -1000;
       }},
      {"unstruc", grid12, seed("unstruc/version4"), readGrid},
      // The grid of the version-4 seed: the columns i, j = 2..3, grid points 1..3.
      {"koordina", grid12, pointRecords(4, 3), readGrid, withGrid},
      {"koordina.mpi#.m", "G 1 12 12 5 1\nF 65 400 800 600 2 2\nF 308 2\n", seed("koordina_mpim/seed-seam"),
       [](Model& m) {
         readKoordinaMpiM(m);
         return 0;
       }},
      {"koomink", grid12, pointRecords(4, 3), readGrid, withGrid},
      {"koomin", grid12 + "F 236 1 0 0 0.8\n", pointRecords(3, 10), readGrid, withGrid},
      {"bedangle", grid12 + "F 274 1\n", pointRecords(4, 3, 2), readGrid, withGrid},
      {"cyclic", "G 1 5 5 5 1\nF 65 2000 8000 3000 2 2\nF 174 1\n",
       "1 0.1 0.01 0.001\n2 0.2 0.01 0.001\n3 0.3 0.01 0.001\n4 0.4 0.01 0.001\n5 0.5 0.01 0.001\n"},
      {"inflow", "G 1 10 10 5 1\nF 65 2000 8000 3000 2 2\n",
       "D 1 1 1 2 3 4 5\nD 1 2 1 2 3 4 5\nD 2 1 1 2 3 4 5\nD 2 2 1 2 3 4 5\n", nullptr, {}, nullptr, false, true},
      {"inspace", "G 1 10 10 5 25\nF 65 2000 8000 3000 2 2\nF 294 2\n",
       "A 1\nT 0\nC 1 1 2 3 4 5 6 7 8 9 10\nT 3600\nC 1 11 12 13 14 15 16 17 18 19 20\n", nullptr, {}, nullptr,
       false, true},
      {"result", channel, seed("result/channel"), onChannel([](Model& m) { return readres(m); }), {}, nullptr, true},
      {"resultb", channel + "F 48 15\n", seed("resultb/channel"), onChannel([](Model& m) { return readres(m); })},
      {"bedres", channel, seed("bedres/channel"), onChannel([](Model& m) { return readres(m); })},
      {"alldata", "G 1 12 12 5 2\nF 65 400 800 600 20 20\nF 134 2\n", seed("alldata/version3"), [](Model& m) {
         wireServices(m);
         return readAlldata(m);
       }},
      {"compres", "G 1 9 8 5 2\nF 65 400 1600 1200 2 2\nF 50 2\n", seed("compres/channel"),
       onChannel([](Model& m) { return readCompresCon2resFracres(m); })},
      {"con2res", "G 1 9 8 5 2\nF 65 400 1600 1200 2 2\nF 37 1\nF 64 11\nF 33 10 1\nN 0 1 0.5\nN 0 2 0.5\nF 306 1\n",
       seed("con2res/channel"), onChannel([](Model& m) { return readCompresCon2resFracres(m); })},
      {"fracres", "G 1 9 8 5 2\nF 65 400 1600 1200 2 2\nF 37 1\nF 64 11\nN 0 1 0.5\nN 0 2 0.5\n",
       seed("fracres/channel"), onChannel([](Model& m) { return readCompresCon2resFracres(m); })},
      {"bedrough", channel + "F 90 1\n", "B 2 2 0.05\nB 2 3 0.05\nB 3 2 0.05\nB 3 3 0.05\n", onChannel([](Model& m) {
         readBedrough(m);
         return 0;
       })},
      {"cohesion", channel + "F 134 3\nF 385 2 50.0\n", "2 2 100 200\n2 3 100 200\n3 2 100 200\n3 3 100 200\n",
       onChannel([](Model& m) { return readCohesion(m); })},
      {"vegdata", channel + "F 115 1\nF 201 2 4 3\n", seed("vegdata/tables"), onChannel([](Model& m) {
         m.eq.Equation = 1;
         return ReadVegdata(m);
       })},
      // Three operations whose areas hold columns of the channel; the two
      // dredged give every grid point of their areas a level.
      {"bagger", channel + "F 386 2\n",
       "T 0 1000 N 2 3 2 3\nK 2 2 0 0 1\nK 2 3 0 0 1\nK 3 2 0 0 1\nK 3 3 0 0 1\nT 100 2000 N 4 5 4 5\n"
       "K 4 4 7 7 1.5\nK 4 5 7 7 1.5\nK 5 4 7 7 1.5\nK 5 5 7 7 1.5\nT 0 3000 N 6 7 4 5\n",
       onChannel([](Model& m) {
         readDredgingPlan(m);
         return 0;
       })},
      {"wlinit", channel, "3 2 5.0\n4 2 6.5\n5 2 6.0\n3 3 5.5\n", onChannel([](Model& m) {
         if (m.Bgroundwater.null() && !m.Bgroundwater.allocate(m.grid.NoColumns + 1LL)) return -1000;
         std::unique_ptr<TextFile> in = TextFile::open(m.path("wlinit"), m.log);
         return in ? readWlinitRecords(m, *in) : -1000;
       })},
      {"interpol", channel + "F 48 2\n", "M 1 1\nM 2 1.5\nM 3 2\nC\nM 4 2.5\n",
       onChannel([](Model& m) { return writeInterres(m, 0); })},
      {"verify", "", "", nullptr, {},
       "read by the window at its start, before a run's log is made: its measured points are only drawn"},
      {"weir.txt", "G 1 9 8 5 1\n", "0 0 0 0 0 1.5\n0 3 0 0 3 1.5\n2 3 0 2 3 1.5\n2 0 0 2 0 1.5\n", [](Model& m) { return writeWeirStl(m); }},
      {"alpha1", channel + "F 354 3 3\n", alpha1Text(72), onChannel([](Model& m) { return readAlpha1(m); }), {}, nullptr,
       true},
  };
}

bool names(const std::string& text, const std::string& file) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  std::string plain = file;
  if (const size_t hash = plain.find(".mpi#"); hash != std::string::npos) plain = plain.substr(0, hash);
  // "alpha 1 file" names "alpha1" too
  std::string said = lower(text);
  said.erase(std::remove(said.begin(), said.end(), ' '), said.end());
  return said.find(lower(plain)) != std::string::npos;
}

// How one read of the row's file of `text` ended.
struct Outcome {
  int code = 0;          // of a fatal end (0: none)
  int returned = 0;      // what the reader gave
  std::string reason;    // the fatal end's message
  std::string boogie;    // the log
  std::string echoed;    // the warnings on the terminal
  std::set<std::string> partlyCounted;  // files one scan read on the count and another not
};

std::string fileName(const Row& row) {
  std::string name = row.file;
  if (const size_t hash = name.find('#'); hash != std::string::npos) name.replace(hash, 1, "2");
  return name;
}

Outcome readRow(const Row& row, const std::string& text) {
  test::CaseDir dir;
  dir.write("control", row.control);
  for (const auto& [name, other] : row.others) dir.write(name, other);
  dir.write(fileName(row), text);
  auto m = std::make_unique<Model>(dir.path());
  std::FILE* echo = std::tmpfile();
  m->log.echoWarnings(echo);
  Outcome o;
  try {
    kread(*m);
    if (row.read) o.returned = row.read(*m);
  } catch (const FatalExit& e) {
    o.code = e.code;
  }
  o.reason = m->log.lastFatal().message;
  o.partlyCounted = m->log.partlyCountedReads();
  o.boogie = dir.read("boogie");
  std::rewind(echo);
  for (int ch = std::fgetc(echo); ch != EOF; ch = std::fgetc(echo)) o.echoed.push_back(static_cast<char>(ch));
  std::fclose(echo);
  return o;
}

// The good text cut in the middle: its lines up to the middle one, and of
// that line its first word (a record that breaks off); a text without lines
// (a binary file) at half its bytes.
std::string cutInTheMiddle(const std::string& good) {
  std::vector<size_t> starts{0};
  for (size_t p = good.find('\n'); p != std::string::npos && p + 1 < good.size(); p = good.find('\n', p + 1))
    starts.push_back(p + 1);
  if (starts.size() < 3) return good.substr(0, good.size() / 2);
  const size_t line = starts[starts.size() / 2];
  size_t end = line;
  while (end < good.size() && std::isspace(static_cast<unsigned char>(good[end]))) ++end;
  const size_t word = end;
  while (end < good.size() && !std::isspace(static_cast<unsigned char>(good[end]))) ++end;
  // A line of one word ("2,3,110") is cut inside it.
  if (end == good.size() || good[end] == '\n') end = word + (end - word) / 2;
  return good.substr(0, end);
}

TEST(InputFiles, EveryFileOfTheInventoryHasItsRowInTheWalk) {
  const std::vector<Row> walk = rows();
  for (const InputFile& f : InputFiles)
    EXPECT_TRUE(std::any_of(walk.begin(), walk.end(), [&](const Row& r) { return r.file == f.name; }))
        << "no row of the walk reads input file " << f.name;
  for (const Row& r : walk)
    EXPECT_TRUE(std::any_of(std::begin(InputFiles), std::end(InputFiles), [&](const InputFile& f) {
      return f.name == r.file;
    })) << r.file << " is read by the walk but not in the inventory";
}

// The good file of each row reads without a word (the walk's cuts are cuts
// of a file the reader takes), and empty, under a header line or cut in the
// middle it stops the read naming the file, or warns on stderr naming it.
TEST(InputFiles, AnEmptyFileAHeaderLineAndACutFileAreToldNamingTheFile) {
  for (const Row& row : rows()) {
    if (row.notWalked) continue;
    SCOPED_TRACE(row.file);
    const Outcome good = readRow(row, row.good);
    EXPECT_EQ(good.code, 0) << good.reason;
    EXPECT_FALSE(names(good.echoed, row.file)) << good.echoed;
    EXPECT_TRUE(good.partlyCounted.empty()) << "a scan off the record count: " << *good.partlyCounted.begin();
    const std::pair<const char*, std::string> variants[] = {
        {"empty", ""},
        {"header", "The file of the reach, as measured\n" + row.good},
        {"cut", cutInTheMiddle(row.good)},
    };
    for (const auto& [variant, text] : variants) {
      SCOPED_TRACE(variant);
      const Outcome o = readRow(row, text);
      EXPECT_TRUE(o.partlyCounted.empty()) << "a scan off the record count: " << *o.partlyCounted.begin();
      if (row.emptyIsNone && std::string(variant) == "empty") {
        EXPECT_EQ(o.code, 0) << o.reason;
        EXPECT_EQ(o.echoed, "");
        continue;
      }
      if (row.titled && std::string(variant) == "header") {
        EXPECT_EQ(o.code, 0) << o.reason;
        EXPECT_EQ(o.returned, good.returned);
        continue;
      }
      // A fatal end names the file in its message; a reader that refuses
      // the file (its code) in the log, which the stop of its letter shows.
      const bool stopped = (o.code != 0 && names(o.reason, row.file)) || (o.returned != 0 && names(o.boogie, row.file));
      const bool warned = names(o.echoed, row.file);
      EXPECT_TRUE(stopped || warned) << "code " << o.code << ", returned " << o.returned << ", reason: " << o.reason
                                     << "\nstderr: " << o.echoed;
    }
  }
}

// ---- records off the grid ----

// The lines of `text` with the first grid index of each record (the first
// whole number, after a letter that leads the record) moved by `by`; only
// the first `lines` records when given. shiftedJ moves the second.
std::string shiftedIndex(const std::string& text, int index, int by, int lines) {
  std::istringstream in(text);
  std::string line, out;
  for (int n = 0; std::getline(in, line); ++n) {
    size_t p = line.find_first_of("-0123456789");
    for (int k = 0; k < index && p != std::string::npos; ++k)
      p = line.find_first_of("-0123456789", line.find_first_not_of("-0123456789", p));
    if (p != std::string::npos && (lines < 0 || n < lines)) {
      const size_t e = std::min(line.find_first_not_of("-0123456789", p), line.size());
      line = line.substr(0, p) + std::to_string(std::stoi(line.substr(p, e - p)) + by) + line.substr(e);
    }
    out += line + "\n";
  }
  return out;
}
std::string shiftedI(const std::string& text, int by, int lines = -1) { return shiftedIndex(text, 0, by, lines); }
std::string shiftedJ(const std::string& text, int by) { return shiftedIndex(text, 1, by, -1); }

// Geodata points of a lattice over x, y in [x0, x1] x [y0, y1], 1 m apart,
// in the form of `file`.
std::string lattice(const std::string& file, int x0, int x1, int y0, int y1) {
  std::string text;
  int n = 0;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y, ++n) {
      const std::string xyz = std::to_string(x) + "," + std::to_string(y) + ",0.5";
      text += file == "geodata"   ? "E " + std::to_string(x) + " " + std::to_string(y) + " 0.5\n"
              : file == "geodatk" ? std::to_string(n) + "," + xyz + ",\n"
                                  : xyz + "\n";
    }
  return text;
}

// A reader whose records name places of the grid, read with records off it.
struct OffGridRow {
  Row reader;        // its file, control, others and read (`good` unused)
  std::string none;  // no record names a place of the grid (beyond the arrays of G 1)
  std::string part;  // some do, the others name none
  // No record names a place of the grid, each inside the arrays of G 1;
  // empty for a file whose places no array of G 1 bounds (`notInArrays`).
  std::string inArrays = "";
  const char* notInArrays = nullptr;  // why the file has no records inside the arrays
};

std::vector<OffGridRow> offGridRows() {
  const std::string channel = Channel, grid12 = GridOf12;
  const std::vector<std::pair<const char*, std::string>> withGrid = {{"unstruc", seed("unstruc/version4")}};
  // The channel's grid points lie at x 0..6, y 0..4: a lattice 10 km away
  // gives none of them a level, one that ends at x = 3 the western half.
  std::vector<OffGridRow> rows;
  for (const char* geo : {"geodata", "geodatk", "geodatm"})
    rows.push_back({{geo, channel + "W 1 50 1 10\n", "", onChannel([](Model& m) { return bedinter(m); })},
                    lattice(geo, 10000, 10003, 10000, 10003),
                    lattice(geo, -2, 3, -2, 6),
                    "",
                    "the points name places by their plan coordinates"});
  const std::string seam = seed("koordina_mpim/seed-seam");
  const std::string cohesion = "2 2 100 200\n2 3 100 200\n3 2 100 200\n3 3 100 200\n";
  const std::string vegdata = seed("vegdata/tables");
  const std::string fracres = seed("fracres/channel");
  const std::string wlinit = "3 2 5.0\n4 2 6.5\n5 2 6.0\n3 3 5.5\n";
  const std::string bedrough = "B 2 2 0.05\nB 2 3 0.05\nB 3 2 0.05\nB 3 3 0.05\n";
  const std::string interpol = "M 1 1\nM 2 1.5\nM 3 2\nC\nM 4 2.5\n";
  std::string inflowRows;
  for (int r = 2; r <= 5; ++r)
    for (int l = 1; l <= 6; ++l) inflowRows += "D " + std::to_string(r) + " " + std::to_string(l) + " 1 0 0 0.01 0.001\n";
  std::vector<OffGridRow> more = {
      // The grid of these rows: block 1 of the columns i, j = 2..3 (grid
      // points 1..3) in the arrays of G 1 12 12 (0..13).
      {{"koordina", grid12, "", readGrid, withGrid}, shiftedI(pointRecords(4), 100),
       pointRecords(4) + "200 1 10 1 0.5 0.5\n", pointRecords(4, 11, 6)},
      {{"koordina.mpi#.m", "G 1 12 12 5 1\nF 65 400 800 600 2 2\nF 308 2\n", "",
        [](Model& m) { return readKoordinaMpiM(m).cornersSet ? 0 : -1; }},
       shiftedI(seam, 100), seam + "200 1 10 1 0.5 0.5\n", "",
       "the seam starts the grid of the partition: every grid point of the arrays is one of it"},
      {{"koomink", grid12, "", readGrid, withGrid}, shiftedI(pointRecords(4), 100),
       pointRecords(4) + "200 1 10 1 0.5 0.5\n", pointRecords(4, 11, 6)},
      // An index of koomin beyond G 1 stops its own check; one below 0 names no point.
      {{"koomin", grid12 + "F 236 1 0 0 0.8\n", "", readGrid, withGrid}, shiftedI(pointRecords(3, 10), -20),
       pointRecords(3, 10) + "-1 1 10 1 0.5\n", pointRecords(3, 10, 6)},
      {{"bedangle", grid12 + "F 274 1\n", "", readGrid, withGrid}, shiftedI(pointRecords(4), 100),
       pointRecords(4) + "200 1 10 1 0.5 0.5\n", pointRecords(4, 11, 6)},
      // The channel of these rows: the columns i = 2..7, j = 2..5 in the
      // arrays of G 1 9 8; j + 4 lies inside them, beyond the grid.
      {{"fracres", "G 1 9 8 5 2\nF 65 400 1600 1200 2 2\nF 37 1\nF 64 11\nN 0 1 0.5\nN 0 2 0.5\n", "",
        onChannel([](Model& m) { return readCompresCon2resFracres(m); })},
       shiftedI(fracres, 100), shiftedI(fracres, 100, 1), shiftedJ(fracres, 4)},
      {{"bedrough", channel + "F 90 1\n", "", onChannel([](Model& m) {
          readBedrough(m);
          return 0;
        })},
       shiftedI(bedrough, 100), bedrough + "B 102 2 0.05\n", shiftedJ(bedrough, 4)},
      // Numbered from 0: the columns i = 1 or j = 1 are none of the grid's.
      {{"cohesion", channel + "F 134 3\nF 385 2 50.0\n", "", onChannel([](Model& m) { return readCohesion(m); })},
       shiftedI(cohesion, 100), "1 1 100 200\n1 2 100 200\n2 1 100 200\n2 2 100 200\n", shiftedJ(cohesion, 4)},
      // Every table on the grid line j = 1, which bounds the grid's first column.
      {{"vegdata", channel + "F 115 1\nF 201 2 4 3\n", "", onChannel([](Model& m) {
          m.eq.Equation = 1;
          return ReadVegdata(m);
        })},
       "U 2 4 3\nT 0\nV 2 1 0 0.4 0.5 0.9 1 2 3 4\nT 10\nA 3 1 0 0.4 0.5 0.9 1 2 3 4\nT 20\nC 4 1 0 0.4 0.5 0.9 1 2 "
       "3 4 5 6 7 8\n",
       vegdata + "V 7 7 0 0.4 0.5 0.9 1 2 3 4\n",
       "U 2 4 3\nT 0\nV 2 6 0 0.4 0.5 0.9 1 2 3 4\nT 10\nA 3 6 0 0.4 0.5 0.9 1 2 3 4\nT 20\nC 4 7 0 0.4 0.5 0.9 1 2 "
       "3 4 5 6 7 8\n"},
      // The area of grid lines i 8..9, j 6..8 holds no column of the channel.
      {{"bagger", channel + "F 386 2\n", "", onChannel([](Model& m) {
          readDredgingPlan(m);
          return 0;
        })},
       "T 0 1000 N 8 9 6 8\n", "T 0 1000 N 8 9 6 8\nN 2 3 2 3\nK 2 2 0 0 1\nK 3 3 0 0 1\n", "T 0 1000 N 2 3 5 7\n"},
      {{"wlinit", channel, "", onChannel([](Model& m) {
          if (m.Bgroundwater.null() && !m.Bgroundwater.allocate(m.grid.NoColumns + 1LL)) return -1000;
          std::unique_ptr<TextFile> in = TextFile::open(m.path("wlinit"), m.log);
          return in ? readWlinitRecords(m, *in) : -1000;
        })},
       shiftedI(wlinit, 100), wlinit + "103 2 5.0\n", shiftedJ(wlinit, 4)},
      // The channel's inflow section has 4 columns, which take rows 2..5;
      // rows 6..9 lie inside the table, beyond the section.
      {{"inflow", channel, "", onChannel(inflowTableOnWestSide)},
       shiftedI(inflowRows, 100), inflowRows + "D 6 2 1 2 3 4 5\n", shiftedI(inflowRows, 4)},
      // 20 km from the channel: no top cell within reach.
      {{"interpol", channel + "F 48 2\n", "", onChannel([](Model& m) { return writeInterres(m, 0); })},
       "M 20000 20000\nM 20001 20000\nC\n", interpol + "M 20000 20000\n", "",
       "the points name places by their plan coordinates"},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

TEST(InputFiles, EveryFileWhoseRecordsNamePlacesOfTheGridHasItsRowInTheGridWalk) {
  const std::vector<OffGridRow> walk = offGridRows();
  for (const InputFile& f : InputFiles) {
    const bool walked = std::any_of(walk.begin(), walk.end(), [&](const OffGridRow& r) { return r.reader.file == f.name; });
    EXPECT_EQ(walked, !f.names.empty()) << f.name << (walked ? " names no place of the grid in the inventory"
                                                             : " names places of the grid: it needs a row off the grid");
  }
  for (const OffGridRow& r : walk)
    EXPECT_NE(r.inArrays.empty(), r.notInArrays == nullptr)
        << r.reader.file << ": records inside the arrays of G 1 and beyond the grid, or the reason it has none";
}

// Records off the grid: every one of them stops the read naming the file
// (the rule's code 1, or the reader's own refusal of the file); some of
// them are told on stderr naming the file, and the read goes on.
TEST(InputFiles, RecordsThatNameNoPlaceOfTheGridAreToldNamingTheFile) {
  for (const OffGridRow& r : offGridRows()) {
    SCOPED_TRACE(r.reader.file);
    const auto stopped = [&](const Outcome& o) {
      return (o.code != 0 && names(o.reason, r.reader.file)) || (o.returned < 0 && names(o.boogie, r.reader.file));
    };
    const Outcome none = readRow(r.reader, r.none);
    EXPECT_TRUE(stopped(none)) << "code " << none.code << ", returned " << none.returned << ", reason: " << none.reason
                               << "\nstderr: " << none.echoed;
    const Outcome part = readRow(r.reader, r.part);
    EXPECT_TRUE(stopped(part) || (part.code == 0 && names(part.echoed, r.reader.file)))
        << "code " << part.code << ", returned " << part.returned << ", reason: " << part.reason
        << "\nstderr: " << part.echoed;
    if (r.inArrays.empty()) continue;
    SCOPED_TRACE("inside the arrays");
    const Outcome inside = readRow(r.reader, r.inArrays);
    EXPECT_TRUE(stopped(inside)) << "code " << inside.code << ", returned " << inside.returned
                                 << ", reason: " << inside.reason << "\nstderr: " << inside.echoed;
  }
}

// A koomin that gives the first half of its points: the grid points it
// leaves out take the level 10 m below their bed (a run without the file),
// those it gives their own (never above the bed), and the terminal counts
// the points left out, which the test counts from the blocks.
TEST(InputFiles, GridPointsAKoominLeavesOutLieTenMetresBelowTheBed) {
  test::CaseDir dir;
  dir.write("control", std::string(GridOf12) + "F 236 1 0 0 0.8\n");
  dir.write("unstruc", seed("unstruc/version4"));
  // The grid points of the ordinary blocks, and a koomin of the first half
  // of them at the grid's own positions.
  std::vector<std::pair<int, int>> points;
  std::set<std::pair<int, int>> given;
  std::string half;
  {
    auto owned = std::make_unique<Model>(dir.path());
    Model& grid = *owned;
    kread(grid);
    ASSERT_EQ(readGrid(grid), 0) << grid.log.lastFatal().message;
    std::set<std::pair<int, int>> seen;
    for (int b = 1; b <= grid.grid.NoBlocks; ++b) {
      const Block& B = grid.grid.blocks[b];
      if (!isOrdinaryBlock(B)) continue;
      for (int i = B.istart - 1; i <= B.iend; ++i)
        for (int j = B.jstart - 1; j <= B.jend; ++j)
          if (seen.insert({i, j}).second) points.push_back({i, j});
    }
    for (size_t n = 0; n < points.size() / 2; ++n) {
      const auto [i, j] = points[n];
      half += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(grid.Xgrid(i, j)) + " " +
              std::to_string(grid.Ygrid(i, j)) + " 0.5\n";
      given.insert(points[n]);
    }
  }
  ASSERT_GT(points.size(), given.size());
  dir.write("koomin", half);
  auto m = std::make_unique<Model>(dir.path());
  std::FILE* echo = std::tmpfile();
  m->log.echoWarnings(echo);
  kread(*m);
  ASSERT_EQ(readGrid(*m), 0) << m->log.lastFatal().message;
  for (const auto& [i, j] : points) {
    const double bed = m->Zgrid(i, j, 1);
    const double expected = given.count({i, j}) ? std::min(0.5, bed) : bed - 10.0;
    EXPECT_DOUBLE_EQ(m->BedIJ(3, i, j), expected) << i << " " << j;
  }
  std::string echoed;
  std::rewind(echo);
  for (int ch = std::fgetc(echo); ch != EOF; ch = std::fgetc(echo)) echoed.push_back(static_cast<char>(ch));
  std::fclose(echo);
  const std::string left = std::to_string(points.size() - given.size());
  EXPECT_NE(echoed.find("koomin gives no level for " + left + " grid points"), std::string::npos) << echoed;
}

}  // namespace
}  // namespace nivra
