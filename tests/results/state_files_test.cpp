// The state files of the transported quantities on a small channel with
// two sediment sizes and two water-quality components: "compres",
// "con2res" and "fracres" written, read back and written again give the
// same bytes; the con2res totals are the sums over the sizes; fracres in
// both layouts, the many-layer one with the records along the lower block
// edges; the refusals (another size count, fractions that do not sum to 1,
// a record outside the grid) end or fail with their message and store
// nothing; the names follow F 50 and P 9; a file that cannot be put in
// place changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

using test::BoxChannel;

// The value a "%e" in a file keeps of x.
double keptByFile(double x) { return std::strtod(cformat("%e", x).c_str(), nullptr); }

// A channel of 3 x 2 columns of 2 cells, transient, with two sizes, two
// components and the bed layers that F 37 and F 134 give.
struct StateCase : BoxChannel {
  explicit StateCase(int F37 = 1, int layers = 2, int components = 2)
      : BoxChannel(test::dumpShape([=](ControlVars& c) {
          c.NoSizes = 2;
          c.NoComponents = components;
          c.TransientSediment = F37;
          c.NoLayers = layers;
          c.TimeStep = 10.0;
        })) {
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      for (int k = 0; k < m.ctl.NoComponents; ++k) m.Cquality(k, c) = 0.123456789 * (k + 1) + 1.1e-3 * c;
      m.Cconc(0, c) = -7.0;  // not a total: the writer forms it
      // Values of the seven digits the file keeps: a read gives them back
      // exactly, so the totals of a second write are those of the first.
      m.Cconc(1, c) = keptByFile(1.23456789e-3 * c);
      m.Cconc(2, c) = keptByFile(9.87654321e-5 / c);
    }
    for (int b = 1; b <= m.grid.NoColumns; ++b)
      for (int l = 0; l < m.ctl.NoLayers; ++l) {
        const double f1 = 0.2 + 0.05 * l + 0.01 * b;
        m.BSedDistrib(l, 0, b) = 0.1 * (l + 1) + 0.001 * b;
        m.BSedDistrib(l, 1, b) = f1;
        m.BSedDistrib(l, 2, b) = 1.0 - f1;
      }
  }
  // The grid positions of the records of block 1, i outer, j inner.
  std::vector<std::pair<int, int>> positions(bool lowerEdges) const {
    const Block& B = m.grid.blocks[1];
    std::vector<std::pair<int, int>> p;
    for (int i = B.istart - (lowerEdges ? 1 : 0); i <= B.iend; ++i)
      for (int j = B.jstart - (lowerEdges ? 1 : 0); j <= B.jend; ++j) p.emplace_back(i, j);
    return p;
  }
};

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Relative difference within the digits a "%e" keeps.
void expectNear7(double expected, double actual, const char* what, int at) {
  EXPECT_NEAR(actual, expected, 5e-7 * std::abs(expected) + 1e-300) << what << " " << at;
}

bool noTemporaryFiles(const test::CaseDir& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().extension() == ".tmp") return false;
  return true;
}

// ---- write, read, write ----

TEST(StateFiles, CompresWriteReadWriteGivesTheSameFile) {
  StateCase r;
  Model& m = r.m;
  ASSERT_EQ(writeCompres(m), 0);
  EXPECT_EQ(m.WarningText.get(), "have written 'compres' file ");
  const std::string first = r.dir.read("compres");
  const std::vector<std::string> l = test::lines(first);
  ASSERT_EQ(static_cast<int>(l.size()), m.grid.NoCells);
  EXPECT_EQ(l[0], cformat("%e %e ", m.Cquality(0, 1), m.Cquality(1, 1)));

  std::vector<double> before;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int k = 0; k < 2; ++k) before.push_back(m.Cquality(k, c)), m.Cquality(k, c) = -1.0;
  ASSERT_EQ(readCompresCon2resFracres(m), 2);  // no fracres beside it
  for (int c = 1, n = 0; c <= m.grid.NoCells; ++c)
    for (int k = 0; k < 2; ++k, ++n) expectNear7(before[static_cast<size_t>(n)], m.Cquality(k, c), "cell", c);
  ASSERT_EQ(writeCompres(m), 0);
  EXPECT_EQ(r.dir.read("compres"), first);
}

TEST(StateFiles, Con2resHoldsTheTotalsAndComesBackIntoTheOldValuesToo) {
  StateCase r;
  Model& m = r.m;
  ASSERT_EQ(writeCon2res(m), 0);
  EXPECT_EQ(m.WarningText.get(), "have written 'con2res' file ");
  const std::string first = r.dir.read("con2res.new");
  const std::vector<std::string> l = test::lines(first);
  ASSERT_EQ(static_cast<int>(l.size()), m.grid.NoCells + 1);
  EXPECT_EQ(l[0], cformat("%d 2", m.grid.NoCells));
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const std::vector<double> v = numbers(l[static_cast<size_t>(c)]);
    ASSERT_EQ(v.size(), 3u);
    // The total of a cell is what its sizes add up to, in the file and the model.
    expectNear7(v[1] + v[2], v[0], "total of cell", c);
    EXPECT_EQ(m.Cconc(0, c), m.Cconc(1, c) + m.Cconc(2, c)) << c;
  }

  std::vector<double> before;
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int s = 0; s <= 2; ++s) before.push_back(m.Cconc(s, c)), m.Cconc(s, c) = m.Cconc_old(s, c) = -1.0;
  std::filesystem::rename(r.dir / "con2res.new", r.dir / "con2res");
  ASSERT_EQ(readCompresCon2resFracres(m), 2);
  for (int c = 1, n = 0; c <= m.grid.NoCells; ++c)
    for (int s = 0; s <= 2; ++s, ++n) {
      expectNear7(before[static_cast<size_t>(n)], m.Cconc(s, c), "cell", c);
      EXPECT_EQ(m.Cconc_old(s, c), m.Cconc(s, c)) << c;
    }
  ASSERT_EQ(writeCon2res(m), 0);
  EXPECT_EQ(r.dir.read("con2res.new"), first);
}

TEST(StateFiles, FracresWriteReadWriteGivesTheSameFileInBothLayouts) {
  struct Case {
    const char* what;
    int F37, layers;
    bool lowerEdges;
  };
  const Case cases[] = {
      {"two layers", 1, 2, false},
      {"F 37 3 with two layers keeps the two-layer layout", 3, 2, false},
      {"many layers", 3, 3, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StateCase r(k.F37, k.layers);
    Model& m = r.m;
    ASSERT_EQ(writeFracresNew(m, 0), 0);
    const std::string first = r.dir.read("fracres.new");
    const std::vector<std::string> l = test::lines(first);
    const auto positions = r.positions(k.lowerEdges);
    ASSERT_EQ(l.size(), positions.size());
    int withoutColumn = 0;
    for (size_t n = 0; n < l.size(); ++n) {
      const auto [i, j] = positions[n];
      const std::vector<double> v = numbers(l[n]);
      ASSERT_EQ(v.size(), 2u + static_cast<size_t>(k.layers) * 3) << l[n];
      EXPECT_EQ(v[0], i);
      EXPECT_EQ(v[1], j);
      const int b = m.BcellIJ(i, j);
      if (b == 0) {
        ++withoutColumn;
        continue;
      }
      // The top layer first: layer 1 of two, layer NoLayers - 1 of many.
      EXPECT_NEAR(v[2], m.BSedDistrib(k.layers - 1, 0, b), 1e-6);
      EXPECT_NEAR(v[3] + v[4], 1.0, 1e-6);
    }
    // The many-layer layout has the lower-edge records, which name no column.
    EXPECT_EQ(withoutColumn > 0, k.lowerEdges);

    std::vector<double> before;
    for (int b = 1; b <= m.grid.NoColumns; ++b)
      for (int layer = 0; layer < k.layers; ++layer)
        for (int s = 0; s <= 2; ++s) before.push_back(m.BSedDistrib(layer, s, b)), m.BSedDistrib(layer, s, b) = -1.0;
    std::filesystem::rename(r.dir / "fracres.new", r.dir / "fracres");
    ASSERT_EQ(readCompresCon2resFracres(m), 0) << r.log();
    EXPECT_EQ(m.sed.FracresRead, 1);
    size_t n = 0;
    for (int b = 1; b <= m.grid.NoColumns; ++b)
      for (int layer = 0; layer < k.layers; ++layer)
        for (int s = 0; s <= 2; ++s, ++n) EXPECT_NEAR(m.BSedDistrib(layer, s, b), before[n], 5e-7) << b;
    ASSERT_EQ(writeFracresNew(m, 1), 0);
    EXPECT_EQ(r.dir.read("fracres.new"), first);
  }
}

// ---- refusals ----

TEST(StateFiles, Con2resOfAnotherGridOrSizeCountEndsTheRunAndStoresNothing) {
  struct Case {
    int extraCells, sizes;
  };
  for (const Case& k : {Case{0, 3}, Case{1, 2}}) {
    StateCase r;
    Model& m = r.m;
    const int cells = m.grid.NoCells + k.extraCells;
    std::string text = cformat("%d %d\n", cells, k.sizes);
    for (int c = 1; c <= cells; ++c) {
      for (int s = 0; s <= k.sizes; ++s) text += "5.000000e-01 ";
      text += "\n";
    }
    r.dir.write("con2res", text);
    const double kept = m.Cconc(1, 1);
    EXPECT_EQ(test::exitCode([&] { readCompresCon2resFracres(m); }), -1);
    const std::string expected = "Error reading con2res file\n" +
                                 cformat("con2res: No. cells = %d, no. sizes = %d\n", cells, k.sizes) +
                                 cformat("Unstruc/control file: No. cells = %d, no. sizes = 2\n", m.grid.NoCells);
    EXPECT_NE(r.log().find(expected), std::string::npos) << r.log();
    EXPECT_EQ(m.Cconc(1, 1), kept);
    EXPECT_EQ(m.Cconc_old(1, 1), 0.0);
  }
}

// compres and con2res hold one line per cell with the values of one cell of
// this case (two components; the total and two sizes). A file of another
// shape is refused whole (exit 1, nothing stored, the line named); one of
// which no cell reads stops letter O (-2, nothing of the three stored);
// a last line cut short is a short file, told on the echo stream too.
TEST(StateFiles, CellLinesOfAnotherShapeAreRefusedBeforeAnythingIsStored) {
  constexpr int Refused = 1, NothingRead = -2, Short = 0;
  struct Case {
    const char* what;
    const char* file;
    int perLine;        // values on each cell line
    int extraLines;     // cell lines beyond the grid's cells
    const char* tail;   // text after the cell lines (replacing them all with `perLine` 0)
    int outcome;        // Refused (exit code), NothingRead or Short (result)
    const char* said;   // piece of the log
  };
  const Case cases[] = {
      {"compres of three components", "compres", 3, 0, "", Refused,
       "Error in compres: line 1 holds 3 values, a cell of this case has 2 (the components of F 50)"},
      {"compres of one component", "compres", 1, 0, "", Refused, "line 1 holds 1 values, a cell of this case has 2"},
      {"compres of another grid", "compres", 2, 1, "", Refused,
       "Error in compres: the file holds more cell lines than the grid's "},
      {"con2res of one size", "con2res", 2, 0, "", Refused,
       "Error in con2res: line 2 holds 2 values, a cell of this case has 3 (the total and the sizes of G 1)"},
      {"compres empty", "compres", 0, 0, "", NothingRead, "Error: no cell can be read from compres; it holds no line"},
      {"compres of decimal commas", "compres", 0, 0, "5,000000e-01 1,000000e+00\n", NothingRead,
       "Error: no cell can be read from compres; reading stopped at line 1, at ',000000e-01'"},
      {"con2res of decimal commas", "con2res", 0, 0, "5,0 1,0 2,0\n", NothingRead,
       "Error: no cell can be read from con2res; reading stopped at line 2, at ',0'"},
      {"compres cut in its last line", "compres", 2, -1, "0.5\n", Short,
       "Warning: compres: read 11 of 12 cells; the others keep their values"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StateCase r;
    Model& m = r.m;
    ASSERT_EQ(m.grid.NoCells, 12);
    const std::string file = k.file;
    std::string text = file == "con2res" ? cformat("%d 2\n", m.grid.NoCells) : "";
    for (int c = 1; k.perLine > 0 && c <= m.grid.NoCells + k.extraLines; ++c) {
      for (int v = 0; v < k.perLine; ++v) text += "5.000000e-01 ";
      text += "\n";
    }
    r.dir.write(file, text + k.tail);
    std::string echoed;
    char* buffer = nullptr;
    size_t size = 0;
    FILE* echo = open_memstream(&buffer, &size);
    m.log.echoWarnings(echo);
    const double quality = m.Cquality(0, 1), conc = m.Cconc(1, 1);
    int result = 99;
    const std::optional<int> code = test::exitCode([&] { result = readCompresCon2resFracres(m); });
    m.log.echoWarnings(nullptr);
    std::fclose(echo);
    echoed.assign(buffer, size);
    std::free(buffer);
    if (k.outcome == Refused) {
      EXPECT_EQ(code, Refused);
    } else {
      EXPECT_FALSE(code.has_value()) << r.log();
      EXPECT_EQ(result, k.outcome == Short ? 2 : NothingRead);  // 2: no fracres beside it
    }
    EXPECT_NE(r.log().find(k.said), std::string::npos) << r.log();
    if (k.outcome == Short) {
      EXPECT_NE(echoed.find(k.said), std::string::npos) << echoed;
      EXPECT_EQ(m.Cquality(0, 1), 0.5);
    } else {
      EXPECT_EQ(m.Cquality(0, 1), quality);
      EXPECT_EQ(m.Cconc(1, 1), conc);
    }
  }
}

// A fracres file of block 1 with every layer's fractions 0.3 and 0.7, the
// last record's layer `row` with `first` and 0.5, and the extra record
// `tail` at the end.
std::string fracresText(const StateCase& r, int layers, int row, double first, const std::string& tail = "") {
  std::string text;
  const auto positions = r.positions(layers > 2);
  for (size_t n = 0; n < positions.size(); ++n) {
    text += cformat("%d %d", positions[n].first, positions[n].second);
    for (int l = layers - 1; l >= 0; --l) {
      const bool changed = n + 1 == positions.size() && l == row;
      text += changed ? cformat(" 0.2 %lf 0.5", first) : " 0.2 0.3 0.7";
    }
    text += "\n";
  }
  return text + tail;
}

// A fracres of three bed layers read by a case of two, or of two read by a
// case of three: every line holds another count of values, and the file is
// refused before anything is stored, the line named.
TEST(StateFiles, FracresOfAnotherLayerCountIsRefused) {
  struct Case {
    int caseLayers, fileLayers;
    const char* said;
  };
  const Case cases[] = {
      {2, 3, "Error in fracres: line 1 holds 11 values, a record of this case has 8 (i, j and the thickness and 2 "
             "size fractions of 2 bed layers)"},
      {3, 2, "Error in fracres: line 1 holds 8 values, a record of this case has 11 (i, j and the thickness and 2 "
             "size fractions of 3 bed layers)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fileLayers);
    StateCase r(k.caseLayers > 2 ? 3 : 1, k.caseLayers);
    StateCase writer(k.fileLayers > 2 ? 3 : 1, k.fileLayers);
    r.dir.write("fracres", fracresText(writer, k.fileLayers, 0, 0.3));
    const double kept = r.m.BSedDistrib(0, 1, 1);
    EXPECT_EQ(test::exitCode([&] { readCompresCon2resFracres(r.m); }), 1);
    EXPECT_NE(r.log().find(k.said), std::string::npos) << r.log();
    EXPECT_EQ(r.m.BSedDistrib(0, 1, 1), kept);
    EXPECT_EQ(r.m.sed.FracresRead, 0);
  }
}

TEST(StateFiles, FracresFractionsMustSumToOne) {
  struct Case {
    const char* what;
    int F37, layers, row;
    double first;  // the fraction of size 1 beside 0.5 of size 2
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"two layers, layer 0 at 0.9985", 1, 2, 0, 0.4985, -3, "Error in fracres, i=4,j=3, sum of fractions = 0.998500\n"},
      {"two layers, layer 1 at 1.0015", 1, 2, 1, 0.5015, -3, "Error in fracres, i=4,j=3, sum of fractions = 1.001500\n"},
      {"many layers, layer 1 at 0.9985", 3, 3, 1, 0.4985, -3,
       "Error in fracres, i=4,j=3, layer 1, sum of fractions = 0.998500\n"},
      {"two layers at 0.9995", 1, 2, 0, 0.4995, 0, nullptr},
      {"many layers at 1.0005", 3, 3, 2, 0.5005, 0, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StateCase r(k.F37, k.layers);
    Model& m = r.m;
    r.dir.write("fracres", fracresText(r, k.layers, k.row, k.first));
    const double kept = m.BSedDistrib(0, 1, 1);
    int result = -99;
    const std::optional<int> code = test::exitCode([&] { result = readCompresCon2resFracres(m); });
    const int last = m.BcellIJ(4, 3);
    if (k.message) {
      EXPECT_EQ(code, k.code);
      EXPECT_NE(r.log().find(k.message), std::string::npos) << r.log();
      // Nothing stored, not even the records before the faulty one.
      EXPECT_EQ(m.BSedDistrib(0, 1, 1), kept);
      EXPECT_EQ(m.sed.FracresRead, 0);
    } else {
      EXPECT_FALSE(code.has_value());
      EXPECT_EQ(result, 0);
      EXPECT_DOUBLE_EQ(m.BSedDistrib(0, 1, 1), 0.3);
      EXPECT_DOUBLE_EQ(m.BSedDistrib(k.row, 1, last), k.first);
      EXPECT_EQ(m.sed.FracresRead, 1);
    }
  }
}

// A record outside the grid ends the run with -3 and its message naming the
// record; nothing is stored and no file of the case changes. Outside is
// past the arrays (MaxI + 2, j = -1) and also within them past the last
// grid line of every block.
TEST(StateFiles, FracresRecordOutsideTheGridEndsTheRunAndStoresNothing) {
  StateCase shape;
  const Block& B = shape.m.grid.blocks[1];
  ASSERT_EQ(shape.m.grid.NoBlocks, 1);
  ASSERT_LT(B.iend + 1, shape.m.ctl.MaxI + 1);  // a grid position of the arrays that no block reaches
  ASSERT_LT(B.jend + 1, shape.m.ctl.MaxJ + 1);
  const std::pair<int, int> outside[] = {
      {shape.m.ctl.MaxI + 2, 3}, {1, -1}, {B.iend + 1, B.jstart}, {B.istart, B.jend + 1}, {shape.m.ctl.MaxI + 1, 0}};
  for (const auto& [i, j] : outside) {
    StateCase r;
    Model& m = r.m;
    const size_t record = r.positions(false).size() + 1;
    const std::string tail = cformat("%d %d 0.1 1.0 0.2 1.0\n", i, j);
    const std::string message =
        cformat("Error in fracres, record no. %zu: i=%d,j=%d lies outside the grid\n", record, i, j);
    SCOPED_TRACE(tail);
    r.dir.write("fracres", fracresText(r, 2, 0, 0.5, tail));
    const auto before = test::folderFiles(r.dir.path());
    const double kept = m.BSedDistrib(0, 1, 1);
    EXPECT_EQ(test::exitCode([&] { readCompresCon2resFracres(m); }), -3);
    EXPECT_NE(r.log().find(message), std::string::npos) << r.log();
    EXPECT_EQ(m.BSedDistrib(0, 1, 1), kept);
    EXPECT_EQ(m.sed.FracresRead, 0);
    EXPECT_EQ(test::folderFiles(r.dir.path()), before);
  }
}

// A one-layer fracres written for every grid point, the lower block edges
// too: the edge record names no column and its zero fractions are no fault;
// it is skipped and not counted, so a file that lacks a record of the block
// still says so.
TEST(StateFiles, OneLayerFracresWithARecordOnTheLowerBlockEdges) {
  for (const size_t given : {size_t{6}, size_t{5}}) {
    SCOPED_TRACE(given);
    StateCase r;
    Model& m = r.m;
    const Block& B = m.grid.blocks[1];
    const auto positions = r.positions(false);
    ASSERT_EQ(positions.size(), 6u);
    ASSERT_EQ(m.BcellIJ(B.istart - 1, B.jstart - 1), 0);
    std::string text = cformat("%d %d 0 0 0 0 0 0\n", B.istart - 1, B.jstart - 1);
    for (size_t n = 0; n < given; ++n)
      text += cformat("%d %d 0.2 0.3 0.7 0.2 0.3 0.7\n", positions[n].first, positions[n].second);
    r.dir.write("fracres", text);
    const auto [li, lj] = positions.back();
    const double kept = m.BSedDistrib(0, 1, m.BcellIJ(li, lj));
    int result = -99;
    EXPECT_FALSE(test::exitCode([&] { result = readCompresCon2resFracres(m); }).has_value()) << r.log();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m.sed.FracresRead, 1);
    EXPECT_DOUBLE_EQ(m.BSedDistrib(0, 1, m.BcellIJ(positions[0].first, positions[0].second)), 0.3);
    EXPECT_DOUBLE_EQ(m.BSedDistrib(0, 1, m.BcellIJ(li, lj)), given == 6 ? 0.3 : kept);
    if (given < 6) {
      EXPECT_NE(r.log().find(cformat("fracres: read %zu of 6 records; the others keep their values\n", given)),
                std::string::npos)
          << r.log();
    } else {
      EXPECT_EQ(r.log().find("the others keep their values"), std::string::npos) << r.log();
    }
  }
}

// A file that ends early, or holds a word or a value that is no finite
// number where a number belongs, is read up to there: the values before it
// are stored, the others keep theirs, the run goes on, "boogie" says how
// much was read, and no file of the case changes. A whole file says nothing.
// The fracres cases run in both layouts: the many-layer one (F 37 3, three
// layers) counts the records along the lower block edges too, so its count
// is (i extent + 1) x (j extent + 1) of the 3 x 2 block; its cuts lie after
// none, a middle number and all but one record, and at the end of the
// lower-edge row i = istart - 1, whose records name no column. A file that
// gives no cell or record at all is refused (-2) and nothing is stored.
TEST(StateFiles, ShortOrUnreadableFilesKeepTheRestAndSaySo) {
  constexpr int Whole = -1;  // `read` of a file that is given whole
  struct Case {
    const char* what;
    const char* file;
    int read;           // cells or records the file gives whole
    const char* where;  // the rest of the file (a fracres record after its i and j)
    int layers = 2;     // fracres: bed layers, F 37 3 when more than two
  };
  const Case cases[] = {
      {"con2res cut", "con2res", 2, ""},
      {"con2res word in the header", "con2res", 0, "junk\n"},
      {"con2res nan", "con2res", 3, "0.1 nan 0.2\n"},
      {"con2res inf", "con2res", 1, "0.1 0.2 inf\n"},
      {"con2res word", "con2res", 2, "0.1 O.2 0.3\n"},
      {"compres cut", "compres", 4, "0.1\n"},
      {"compres -inf", "compres", 0, "-inf 0.1\n"},
      {"compres NaN", "compres", 2, "0.1 NaN\n"},
      {"fracres cut", "fracres", 3, "0.2 0.25\n"},
      {"fracres nan thickness", "fracres", 1, "nan 0.25 0.75 0.2 0.25 0.75\n"},
      {"fracres word", "fracres", 0, "0.2 0.25 0.75 sand 0.25 0.75\n"},
      {"fracres whole", "fracres", Whole, ""},
      {"many-layer fracres cut after none", "fracres", 0, "0.2 0.25\n", 3},
      {"many-layer fracres cut after the lower-edge row", "fracres", 3, "0.2 0.25 0.75 0.2\n", 3},
      {"many-layer fracres cut in the middle", "fracres", 6, "0.2 0.25 0.75 0.2 0.25 0.75 0.2\n", 3},
      {"many-layer fracres cut one short", "fracres", 11, "0.2\n", 3},
      {"many-layer fracres whole", "fracres", Whole, "", 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const bool many = k.layers > 2;
    StateCase r(many ? 3 : 1, k.layers);
    Model& m = r.m;
    const std::string file = k.file;
    const bool fracres = file == "fracres";
    const auto positions = r.positions(many);
    long long whole = m.grid.NoCells;
    if (fracres) {
      // The records by hand: every grid position of block 1, and in the
      // many-layer layout the grid lines below istart and jstart as well.
      const Block& B = m.grid.blocks[1];
      const int edge = many ? 1 : 0;
      whole = static_cast<long long>(B.iend - B.istart + 1 + edge) * (B.jend - B.jstart + 1 + edge);
      ASSERT_EQ(m.grid.NoBlocks, 1);
      ASSERT_NE(B.iend - B.istart, B.jend - B.jstart);
      ASSERT_EQ(static_cast<long long>(positions.size()), whole);
    }
    const int read = k.read == Whole ? static_cast<int>(whole) : k.read;
    // The items before the fault; a fracres record gives every layer the
    // thickness 0.2 and the fractions 0.45 and 0.55, which no layer holds.
    std::string text = file == "con2res" ? cformat("%d 2 ", m.grid.NoCells) : "";
    for (int n = 0; n < read; ++n) {
      if (fracres) {
        text += cformat("%d %d", positions[static_cast<size_t>(n)].first, positions[static_cast<size_t>(n)].second);
        for (int l = 0; l < k.layers; ++l) text += " 0.2 0.45 0.55";
        text += "\n";
      } else {
        text += file == "con2res" ? "0.25 0.25 0.25\n" : "0.25 0.25\n";
      }
    }
    if (fracres && read < whole)
      text += cformat("%d %d ", positions[static_cast<size_t>(read)].first, positions[static_cast<size_t>(read)].second);
    text += k.where;
    r.dir.write(file, text);
    const auto before = test::folderFiles(r.dir.path());
    // What the model held at the first and the last cell, and at every
    // layer of every fracres record.
    auto value = [&](int n) { return file == "con2res" ? m.Cconc(1, n + 1) : m.Cquality(0, n + 1); };
    const double last = fracres ? 0.0 : value(static_cast<int>(whole) - 1);
    auto fraction = [&](size_t n, int l) {
      const int b = m.BcellIJ(positions[n].first, positions[n].second);
      return b == 0 ? 0.0 : m.BSedDistrib(l, 1, b);
    };
    std::vector<double> held;
    for (size_t n = 0; fracres && n < positions.size(); ++n)
      for (int l = 0; l < k.layers; ++l) held.push_back(fraction(n, l));
    int result = 0;
    EXPECT_FALSE(test::exitCode([&] { result = readCompresCon2resFracres(m); }).has_value()) << r.log();
    // A file that gives no cell or record at all is refused (-2): letter O
    // stops, nothing of it stored.
    if (fracres) {
      EXPECT_EQ(result, read == 0 ? -2 : 0);
      EXPECT_EQ(m.sed.FracresRead, read == 0 ? 0 : 1);
    } else if (read == 0) {
      EXPECT_EQ(result, -2);
      EXPECT_NE(r.log().find("Error: no cell can be read from " + file + "; reading stopped at line "),
                std::string::npos)
          << r.log();
    }
    if (read < whole && (fracres || read > 0)) {
      const std::string message =
          cformat("%s: read %d of %lld %s; the others keep their values\n", k.file, read, whole,
                  fracres ? "records" : "cells");
      EXPECT_NE(r.log().find(message), std::string::npos) << r.log();
    } else {
      EXPECT_EQ(r.log().find("the others keep their values"), std::string::npos) << r.log();
    }
    if (fracres) {
      for (size_t n = 0, v = 0; n < positions.size(); ++n)
        for (int l = 0; l < k.layers; ++l, ++v) {
          if (m.BcellIJ(positions[n].first, positions[n].second) == 0) continue;
          EXPECT_EQ(fraction(n, l), static_cast<int>(n) < read ? 0.45 : held[v]) << "record " << n << " layer " << l;
        }
    } else {
      if (read > 0) {
        EXPECT_EQ(value(0), 0.25);
      }
      EXPECT_EQ(value(static_cast<int>(whole) - 1), last);
    }
    if (file == "con2res") {
      EXPECT_NE(m.WarningText.get(), "have read 'con2res' file ");
    }
    EXPECT_EQ(test::folderFiles(r.dir.path()), before);
  }
}

// ---- names and files not written ----

TEST(StateFiles, WithoutComponentsCompresWritesNothing) {
  StateCase r(1, 2, 0);
  r.m.WarningText.set("before");
  EXPECT_EQ(writeCompres(r.m), 0);  // nothing to write is no failure
  EXPECT_FALSE(r.dir.exists("compres"));
  EXPECT_EQ(r.m.WarningText.get(), "before");
  EXPECT_TRUE(noTemporaryFiles(r.dir));
}

TEST(StateFiles, NumberedFilesTakeTheNextFreeCounter) {
  StateCase r;
  r.m.ctl.NumberedCon2res = 1;
  for (int n = 0; n <= 4; ++n) {
    r.dir.write(cformat("con2res.%03d", n), "taken");
    r.dir.write(cformat("compres.%03d", n), "taken");
  }
  ASSERT_EQ(writeCon2res(r.m), 0);
  ASSERT_EQ(writeCompres(r.m), 0);
  EXPECT_TRUE(r.dir.exists("con2res.005"));
  EXPECT_TRUE(r.dir.exists("compres.005"));
  EXPECT_FALSE(r.dir.exists("con2res.new"));
  EXPECT_EQ(r.dir.read("con2res.004"), "taken");
}

// The result dispatcher writes the fracres with F 329 value 16, numbered
// in a result series (P 10).
TEST(StateFiles, TheDispatcherWritesTheFracresOfASeries) {
  StateCase r;
  Model& m = r.m;
  m.ctl.F329List = {};
  m.ctl.F329List[15] = 1;
  m.ctl.ResultInterval = 10;
  r.dir.write("fracres_00000.new", "taken");
  EXPECT_EQ(writeResultFiles(m), 0) << r.log();
  ASSERT_TRUE(r.dir.exists("fracres_00001.new"));
  EXPECT_EQ(test::lines(r.dir.read("fracres_00001.new")).size(), r.positions(false).size());
}

// A partition run (F 308 = 2) writes and reads its own con2res and fracres;
// compres has no partition form.
TEST(StateFiles, APartitionRunWritesAndReadsItsOwnFiles) {
  StateCase r;
  Model& m = r.m;
  m.ctl.MpiBlocks = 2;
  ASSERT_EQ(writeCompres(m), 0);
  ASSERT_EQ(writeCon2res(m), 0);
  ASSERT_EQ(writeFracresNew(m, 0), 0);
  EXPECT_TRUE(r.dir.exists("compres"));
  std::filesystem::rename(r.dir / "con2res.mpi2.new", r.dir / "con2res.mpi2");
  std::filesystem::rename(r.dir / "fracres.mpi2.new", r.dir / "fracres.mpi2");
  const double concentration = m.Cconc(1, 3), fraction = m.BSedDistrib(0, 1, 2);
  m.Cconc(1, 3) = m.BSedDistrib(0, 1, 2) = -1.0;
  ASSERT_EQ(readCompresCon2resFracres(m), 0) << r.log();
  EXPECT_EQ(m.Cconc(1, 3), concentration);
  EXPECT_EQ(m.BSedDistrib(0, 1, 2), fraction);
}

// A directory where the file belongs: the writer ends the run and changes
// nothing.
TEST(StateFiles, AFileThatCannotBePutInPlaceEndsTheRunAndChangesNothing) {
  struct Case {
    const char* target;
    std::function<int(Model&)> write;
    const char* message;
  };
  const Case cases[] = {
      {"compres", writeCompres, "cannot write file 'compres' "},
      {"con2res.new", writeCon2res, "cannot write file 'con2res.new' "},
      {"fracres.new", [](Model& m) { return writeFracresNew(m, 0); }, "cannot write file 'fracres.new' "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target);
    StateCase r;
    std::filesystem::create_directory(r.dir / k.target);
    r.dir.write(std::string(k.target) + "/inside", "a directory is in the way");
    EXPECT_EQ(test::exitCode([&] { k.write(r.m); }), -3);
    EXPECT_EQ(r.m.WarningText.get(), k.message);
    // The totals stay as they were when con2res is not written.
    EXPECT_EQ(r.m.Cconc(0, 1), -7.0);
    EXPECT_TRUE(noTemporaryFiles(r.dir));
  }
}

// ---- the seeds and findings of the fuzz targets ----

// Read through the ordinary build onto the channel of the targets (6 x 4
// columns of 3 cells, two sizes): every input ends with the reader's own
// result or exit code, and the seed the writer wrote is read whole.
TEST(StateFileCorpus, EveryInputEndsWithTheReadersOwnOutcome) {
  namespace fs = std::filesystem;
  struct Target {
    const char* folder;
    const char* file;
    int F37, layers, components;
    int channelResult;  // of the seed the writer wrote (no fracres beside a compres or con2res)
  };
  const fs::path corpus = fs::path(NIVRA_SOURCE_DIR) / "fuzz" / "corpus";
  int inputs = 0;
  for (const Target& t : {Target{"compres", "compres", 0, 2, 2, 2}, Target{"con2res", "con2res", 1, 2, 0, 2},
                          Target{"fracres", "fracres", 1, 2, 0, 0}, Target{"fracres_layers", "fracres", 3, 3, 0, 0}}) {
    ASSERT_TRUE(fs::is_directory(corpus / t.folder)) << t.folder;
    for (const auto& entry : fs::directory_iterator(corpus / t.folder)) {
      SCOPED_TRACE(entry.path().string());
      test::BoxChannelShape shape;
      shape.beforeAllocation = [t](Model& m) {
        m.ctl.NoSizes = 2;
        m.ctl.TransientSediment = t.F37;
        m.ctl.NoLayers = t.layers;
        m.ctl.NoComponents = t.components;
        m.ctl.TimeStep = 10.0;
      };
      BoxChannel r(shape);
      fs::copy_file(entry.path(), r.dir / t.file);
      int result = 1;
      const std::optional<int> code = test::exitCode([&] { result = readCompresCon2resFracres(r.m); });
      if (code)
        EXPECT_TRUE(*code == 1 || *code == -1 || *code == -3) << *code;
      else
        EXPECT_TRUE(result == 0 || result == 2 || result == -2) << result;
      if (entry.path().filename() == "channel") {
        EXPECT_FALSE(code) << r.log();
        EXPECT_EQ(result, t.channelResult) << r.log();
        // Read to its last value (the seeds hold no zero).
        const Model& m = r.m;
        const int last = m.grid.NoCells;
        const double lastValue = t.components > 0 ? m.Cquality(1, last)
                                 : t.channelResult == 2 ? m.Cconc(2, last)
                                                        : m.sed.FracresRead;
        EXPECT_NE(lastValue, 0.0);
      }
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 4);
}

}  // namespace
}  // namespace nivra
