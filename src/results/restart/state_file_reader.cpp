// Reading the state of the transported quantities of an earlier run: the
// water-quality components ("compres"), the suspended sediment ("con2res")
// and the bed-layer composition of the grid columns ("fracres"). The layouts
// are those of the writers (state_files.cpp); the reader knows the plain
// names only, so a written "con2res.new" or "fracres.new" is read once it
// has been given its plain name.
//
// Each file is read whole and its shape checked against the case before
// any of the three is stored, so a refused file leaves the model as it
// was. compres and con2res hold one line per cell, each with the values of
// one cell of this case (the components of F 50; the total and the sizes),
// fracres one line per record ("i j", then the thickness and the fractions
// of each bed layer). One check holds for the three: a line with another
// count of numbers was written by a case of another shape and refuses the
// file (exit 1), as does a compres or con2res with more cell lines than
// the grid has cells; a con2res whose first line names another grid or
// size count ends the run with -1. A fracres layer whose fractions do
// not sum to 1 (within 0.001) and a fracres record outside the grid end it
// with -3. A short file is no error: the values it holds are stored, the
// rest stay as they were, and the log and the terminal say how much was
// read. A word where a number belongs, or a value that is no finite number
// (nan, inf), cannot be read: the file ends there, as a short one. A file
// of which no cell or record can be read (an empty one, decimal commas, a
// header line) stops the run: nothing of the three is stored.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "grid/columns.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr int WrongCon2resHeader = -1;
constexpr int OtherCaseShape = 1;
constexpr int NothingRead = -2;
constexpr int WrongFractions = -3;
constexpr int FracresOutsideGrid = -3;
constexpr int FracresMissing = 2;
// The fractions of a bed layer must sum to 1 within this.
constexpr double FractionSumTolerance = 0.001;

// What one file gave: its values, whether it held all it should, and the
// line told when it did not (or was not there).
struct StateValues {
  std::string name;
  std::vector<double> values;
  bool present = false;
  bool missing = false;  // looked for and not there
  bool whole = false;
  bool unread = false;  // there, but not one cell could be read: nothing is stored
  std::string fault;    // why it was not read, for "boogie" once the three are read
  std::string said;     // the message line once the files are stored
};

// The warning of a file that ended before all its items (cells or records)
// were read: in "boogie", on the terminal of a run without a window, and
// told.
void logShortFile(Model& m, const std::string& name, long long read, long long expected, const char* items,
                  std::string& told) {
  const std::string line =
      cformat("Warning: %s: read %lld of %lld %s; the others keep their values", name.c_str(), read, expected, items);
  m.log.warning(line + "\n");
  told += line + "\n";
}

// A file that is not there: the message line will say so, and it is told.
void noteMissing(StateValues& v, const std::string& line, std::string& told) {
  v.missing = true;
  v.said = line;
  told += line + "\n";
}

// ---- the shape of a line, checked against the case (all three files) ----

// What each line of a file of cell lines (compres, con2res) holds in this
// case: `perCell` numbers, which `what` names for the message; one line
// per cell of the grid.
struct CellShape {
  int perCell;
  const char* what;
  int cells;     // the cells of the grid
  int storable;  // those the arrays hold
};

// One line: its numbers (as far as `room` lets them be kept), whether every
// word of it read as a finite number (else `stop` is where the word
// begins), and whether the file ended on it.
struct CellLine {
  long long numbers = 0;
  bool readable = true;
  bool last = false;
  long stop = 0;
};

bool isBlank(int ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

CellLine readCellLine(TextFile& f, std::vector<double>& to, long long room) {
  CellLine line;
  for (;;) {
    int ch = f.get();
    while (isBlank(ch)) ch = f.get();
    if (ch == '\n') return line;
    if (ch == EOF) {
      line.last = true;
      return line;
    }
    f.unget(ch);
    line.stop = f.offset();
    double x = 0.0;
    if (f.scan("%le", &x) != 1 || !std::isfinite(x)) {
      line.readable = false;
      return line;
    }
    if (line.numbers++ < room) to.push_back(x);
  }
}

// Whether only white space is left in the file (read up to the first other
// byte).
bool onlyBlanksLeft(TextFile& f) {
  for (int ch = f.get(); ch != EOF; ch = f.get())
    if (!std::isspace(ch)) return false;
  return true;
}

// Not one cell read (`where` says where reading stopped; empty: there was
// nothing to read): the case would go on from values the user meant to
// replace, so nothing of the three files is stored.
void noteUnread(StateValues& v, const std::string& where, std::string& told) {
  v.unread = true;
  v.fault = cformat("Error: no cell can be read from %s; %s\n", v.name.c_str(),
                    where.empty() ? "it holds no line of values" : where.c_str());
  v.said = "no cell read from file " + v.name + " ";
  told += v.fault;
}

[[noreturn]] void refuseOtherShape(Model& m, const std::string& name, const std::string& fault) {
  fatalText(m.log, OtherCaseShape, "Error in " + name + ": " + fault + "; it is not read\n");
}

// The one check of a line against the case: true when it holds `perLine`
// numbers; false when it is the file's last line, cut short (a short
// file). Any other count refuses the file: it was written for a case of
// another shape. `item` and `holds` name what a line is and holds.
bool lineOfThisShape(Model& m, TextFile& f, const std::string& name, long lineNo, const CellLine& line, int perLine,
                     const char* item, const std::string& holds) {
  if (line.numbers == perLine) return true;
  if (line.numbers < perLine && (line.last || onlyBlanksLeft(f))) return false;
  refuseOtherShape(m, name,
                   cformat("line %ld holds %lld values, %s of this case has %d (%s); the file was written for a case "
                           "of another shape",
                           lineNo, line.numbers, item, perLine, holds.c_str()));
}

// Reads the cell lines of `f` into v.values, checking every line against
// the shape before anything is stored (see the file's head).
void readCellLines(Model& m, TextFile& f, const CellShape& shape, StateValues& v, std::string& told) {
  const long long room = static_cast<long long>(std::max(shape.storable, 0)) * shape.perCell;
  v.values.reserve(static_cast<size_t>(room));
  long long cells = 0;
  std::string stoppedAt;  // where a line that cannot be read stopped the reading
  // Counted as the lines are read (asking the file would count from its start).
  for (long lineNo = f.line(); cells < shape.cells; ++lineNo) {
    const size_t kept = v.values.size();
    const CellLine line = readCellLine(f, v.values, std::max(0LL, room - static_cast<long long>(kept)));
    if (!line.readable) {
      v.values.resize(kept);
      stoppedAt = cformat("reading stopped at line %ld, at '%s'", lineNo, shownBytes(f.wordAt(line.stop)).c_str());
      break;
    }
    if (line.numbers == 0 && line.last) break;
    if (line.numbers == 0) continue;  // a blank line
    if (!lineOfThisShape(m, f, v.name, lineNo, line, shape.perCell, "a cell", shape.what)) {
      v.values.resize(kept);
      break;
    }
    ++cells;
    if (line.last) break;
  }
  if (cells == shape.cells && !onlyBlanksLeft(f))
    refuseOtherShape(m, v.name,
                     cformat("the file holds more cell lines than the grid's %d cells; it was written for another "
                             "grid",
                             shape.cells));
  v.whole = cells == shape.cells;
  if (v.whole) return;
  if (cells > 0) {
    logShortFile(m, v.name, cells, shape.cells, "cells", told);
    return;
  }
  noteUnread(v, stoppedAt, told);
}

// ---- compres ----

StateValues parseCompres(Model& m, std::string& told) {
  StateValues v{"compres"};
  const int components = m.ctl.NoComponents;
  if (components == 0) return v;
  std::unique_ptr<TextFile> f = TextFile::open(m.path(v.name), m.log);
  if (!f) {
    noteMissing(v, "could not open 'compres' file ", told);
    return v;
  }
  v.present = true;
  // The cells the file may fill: those of the grid that the array holds.
  const CellShape shape{components, "the components of F 50", m.grid.NoCells,
                        std::min<int>(m.grid.NoCells, static_cast<int>(m.Cquality.cols()) - 1)};
  readCellLines(m, *f, shape, v, told);
  if (v.whole) v.said = "have read 'compres' file ";
  return v;
}

void storeCompres(Model& m, const StateValues& v) {
  const int components = m.ctl.NoComponents;
  const long long rows = static_cast<long long>(m.Cquality.rows());
  for (size_t n = 0; n < v.values.size(); ++n) {
    const long long c = 1 + static_cast<long long>(n) / components, k = static_cast<long long>(n) % components;
    if (k < rows) m.Cquality(static_cast<size_t>(k), static_cast<size_t>(c)) = v.values[n];
  }
}

// ---- con2res ----

StateValues parseCon2res(Model& m, std::string& told) {
  const int P = m.ctl.MpiBlocks;
  StateValues v{P > 0 ? cformat("con2res.mpi%d", P) : std::string("con2res")};
  if (m.ctl.TransientSediment <= 0) return v;
  std::unique_ptr<TextFile> f = TextFile::open(m.path(v.name), m.log);
  if (!f) {
    noteMissing(v, "have not used file '" + v.name + "' ", told);
    return v;
  }
  const int NoCells = m.grid.NoCells, NoSizes = m.ctl.NoSizes;
  int cells = 0, sizes = 0;
  const int header = f->scan("%d %d\n", &cells, &sizes);
  v.present = true;
  if (header == EOF) {
    noteUnread(v, "", told);
    return v;
  }
  if (header != 2 || cells != NoCells || sizes != NoSizes) {
    std::string s = cformat("Error reading %s file\n", v.name.c_str());
    appendf(s, "con2res: No. cells = %d, no. sizes = %d\n", cells, sizes);
    appendf(s, "Unstruc/control file: No. cells = %d, no. sizes = %d\n", NoCells, NoSizes);
    fatalText(m.log, WrongCon2resHeader, s);
  }
  const CellShape shape{NoSizes + 1, "the total and the sizes of G 1", NoCells,
                        std::min<int>(NoCells, static_cast<int>(m.Cconc.cols()) - 1)};
  readCellLines(m, *f, shape, v, told);
  if (v.whole) v.said = "have read '" + v.name + "' file ";
  return v;
}

void storeCon2res(Model& m, const StateValues& v) {
  const int perCell = m.ctl.NoSizes + 1;
  const bool old = !m.Cconc_old.null();
  for (size_t n = 0; n < v.values.size(); ++n) {
    const long long c = 1 + static_cast<long long>(n) / perCell, s = static_cast<long long>(n) % perCell;
    if (static_cast<size_t>(s) >= m.Cconc.rows()) continue;
    m.Cconc(static_cast<size_t>(s), static_cast<size_t>(c)) = v.values[n];
    if (old && static_cast<size_t>(s) < m.Cconc_old.rows() && static_cast<size_t>(c) < m.Cconc_old.cols())
      m.Cconc_old(static_cast<size_t>(s), static_cast<size_t>(c)) = v.values[n];
  }
}

// ---- fracres ----

// A record that passed: the column it belongs to and its values, the
// layers in file order.
struct FracresRecord {
  int column;
  size_t first;  // index of its first value in FracresFile::values
};
struct FracresFile {
  std::vector<FracresRecord> records;
  std::vector<double> values;
  long long read = 0;      // whole records read at the grid positions of the layout
  long long expected = 0;  // records of the layout of the grid
};

// The records the writer gives the grid: one per grid position of each
// block, the lower block edges too in the many-layer layout.
long long fracresRecordCount(const Model& m) {
  const int edge = fracresManyLayers(m) ? 1 : 0;
  long long n = 0;
  for (int b = 1; b <= std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); ++b) {
    const Block& B = m.grid.blocks[b];
    n += std::max(0LL, static_cast<long long>(B.iend) - B.istart + 1 + edge) *
         std::max(0LL, static_cast<long long>(B.jend) - B.jstart + 1 + edge);
  }
  return n;
}

// Whether grid position i, j lies on the grid lines of a block (i =
// istart - edge .. iend, j = jstart - edge .. jend): with edge 1 anywhere a
// record may stand, with the edge of the layout where its writer puts one.
// A position between the last grid line and the end of the arrays lies
// outside the grid.
bool fracresPositionOnGrid(const Model& m, int i, int j, int edge = 1) {
  for (int b = 1; b <= std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); ++b) {
    const Block& B = m.grid.blocks[b];
    if (i >= B.istart - edge && i <= B.iend && j >= B.jstart - edge && j <= B.jend) return true;
  }
  return false;
}

// The sum of the fractions of sizes 1..NoSizes of one layer's values
// (thickness first), tested against 1.
void testFractions(Model& m, const double* layer, int i, int j, int row, bool manyLayers) {
  double sum = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) sum += layer[s];
  if (sum >= 1.0 - FractionSumTolerance && sum <= 1.0 + FractionSumTolerance) return;
  const std::string s = manyLayers
                            ? cformat("Error in fracres, i=%d,j=%d, layer %d, sum of fractions = %lf\n", i, j, row, sum)
                            : cformat("Error in fracres, i=%d,j=%d, sum of fractions = %lf\n", i, j, sum);
  fatalText(m.log, WrongFractions, s);
}

// A grid line number a fracres record gives (a whole number of an int).
bool gridLineNumber(double v, int& to) {
  if (!(v >= -1e9 && v <= 1e9) || v != std::floor(v)) return false;
  to = static_cast<int>(v);
  return true;
}

// Reads and tests the records, one a line: "i j" and the thickness and
// fractions of each bed layer. A record outside the grid, or a line of
// another count of values, ends the run.
void parseFracres(Model& m, const std::string& name, TextFile& f, FracresFile& out) {
  const ControlVars& c = m.ctl;
  const bool many = fracresManyLayers(m);
  const std::vector<int> layers = fracresLayerOrder(m);
  const int perLayer = c.NoSizes + 1;
  const int perLine = 2 + static_cast<int>(layers.size()) * perLayer;
  const std::string holds =
      cformat("i, j and the thickness and %d size fractions of %zu bed layers", c.NoSizes, layers.size());
  const long long maxRecords = static_cast<long long>(c.MaxI) * 20 * c.MaxJ + 1;
  std::vector<double> line;
  line.reserve(static_cast<size_t>(perLine));
  long lineNo = f.line();
  for (long long r = 0; r < maxRecords; ++lineNo) {
    line.clear();
    const CellLine read = readCellLine(f, line, perLine);
    if (read.numbers == 0 && read.readable && !read.last) continue;  // a blank line
    int i = 0, j = 0;
    if (read.numbers < 2 || !gridLineNumber(line[0], i) || !gridLineNumber(line[1], j)) break;
    ++r;
    if (i < 0 || i > c.MaxI + 1 || j < 0 || j > c.MaxJ + 1 || !fracresPositionOnGrid(m, i, j))
      fatalText(m.log, FracresOutsideGrid,
                        cformat("Error in %s, record no. %lld: i=%d,j=%d lies outside the grid\n", name.c_str(), r,
                                i, j));
    // A short record ends the file; a grid position without a column (the
    // lower block edges) has nothing to give one, in either layout. Only
    // records at the positions of the layout count as read: the edge rows of
    // a one-layer file do not make up for records it lacks.
    if (!read.readable || !lineOfThisShape(m, f, name, lineNo, read, perLine, "a record", holds)) break;
    if (fracresPositionOnGrid(m, i, j, many ? 1 : 0)) ++out.read;
    const int b = valueAt(m.BcellIJ, i, j);
    if (b != 0) {
      const size_t first = out.values.size();
      out.values.insert(out.values.end(), line.begin() + 2, line.end());
      for (size_t n = 0; n < layers.size(); ++n)
        testFractions(m, out.values.data() + first + n * perLayer, i, j, layers[n], many);
      out.records.push_back({b, first});
    }
    if (read.last) break;
  }
}

void storeFracres(Model& m, const FracresFile& file) {
  const std::vector<int> layers = fracresLayerOrder(m);
  const int perLayer = m.ctl.NoSizes + 1;
  for (const FracresRecord& r : file.records) {
    size_t v = r.first;
    for (int l : layers)
      for (int s = 0; s < perLayer; ++s, ++v) {
        const bool inside = static_cast<size_t>(l) < m.BSedDistrib.extent(0) &&
                            static_cast<size_t>(s) < m.BSedDistrib.extent(1) &&
                            r.column >= 0 && static_cast<size_t>(r.column) < m.BSedDistrib.extent(2);
        if (inside) m.BSedDistrib(l, s, r.column) = file.values[v];
      }
  }
}

// The fracres read and tested, not yet stored: its result (FracresMissing
// or NothingRead: nothing to store) and the message line.
struct FracresRead {
  std::string name;  // empty: not looked for (F 306)
  FracresFile file;
  int result = 0;
  std::string said;
};

FracresRead parseFracresFile(Model& m, std::string& told) {
  FracresRead r;
  if (m.ctl.F306Option > 0) return r;
  const int P = m.ctl.MpiBlocks;
  const std::string name = P > 0 ? cformat("fracres.mpi%d", P) : std::string("fracres");
  r.name = name;
  std::unique_ptr<TextFile> f = TextFile::open(m.path(name), m.log);
  if (!f) {
    r.said = "cannot open file " + name + " ";
    told += r.said + "\n";
    r.result = FracresMissing;
    return r;
  }
  if (m.grid.NoColumns == 0) rebuildColumnTables(m);
  r.file.expected = fracresRecordCount(m);
  parseFracres(m, name, *f, r.file);
  if (r.file.read < r.file.expected) logShortFile(m, name, r.file.read, r.file.expected, "records", told);
  if (r.file.read == 0 && r.file.expected > 0) {
    // Not one record (a header line, decimal commas, another layout): the
    // bed would keep fractions the user meant to replace.
    r.said = "no record read from file " + name + " ";
    told += r.said + "\n";
    r.result = NothingRead;
  }
  return r;
}

// The message line of a file, as its reader leaves it.
void say(Model& m, const std::string& said) {
  if (!said.empty()) m.WarningText.set(said);
}

// The reading finds none of the files it looks for: the run would go on
// from the state it has, so it says so, on the terminal too. The window
// (`told`) is told which files this case reads, and why not the others,
// after the line of each missing file.
void tellWhenNoneFound(Model& m, const StateValues& compres, const StateValues& con2res, const FracresRead& fracres,
                       std::string& told) {
  std::string missing;
  const auto add = [&](const std::string& name) { missing += (missing.empty() ? "" : ", ") + name; };
  for (const StateValues* v : {&compres, &con2res}) {
    if (v->present) return;
    if (v->missing) add(v->name);
  }
  if (!fracres.name.empty() && fracres.result != FracresMissing) return;
  if (fracres.result == FracresMissing) add(fracres.name);
  if (missing.empty()) return;
  const std::string line = "Warning: none of the state files " + missing +
                           " is there; nothing is read, and the run goes on from the state it has\n";
  m.log.warning(line);
  told += "none of the files this case reads is there: " + missing +
         " (compres is read with the water-quality components of F 50, con2res with a sediment run of F 37); "
         "nothing is read, and the window goes on with the case it holds\n";
}

}  // namespace

int readCompresCon2resFracres(Model& m, std::string& told) {
  const StateValues compres = parseCompres(m, told);
  const StateValues con2res = parseCon2res(m, told);
  const FracresRead fracres = parseFracresFile(m, told);
  tellWhenNoneFound(m, compres, con2res, fracres, told);
  if (compres.unread || con2res.unread || fracres.result == NothingRead) {
    // The reason is the last the log gets: the letter stops on it.
    for (const StateValues* v : {&compres, &con2res})
      if (v->unread) m.log.text(v->fault);
    say(m, compres.unread ? compres.said : con2res.unread ? con2res.said : fracres.said);
    return NothingRead;
  }
  storeCompres(m, compres);
  say(m, compres.said);
  storeCon2res(m, con2res);
  say(m, con2res.said);
  say(m, fracres.said);
  if (fracres.result != 0 || m.ctl.F306Option > 0) return fracres.result;
  storeFracres(m, fracres.file);
  m.sed.FracresRead = 1;
  return 0;
}

int readCompresCon2resFracres(Model& m) {
  std::string told;
  return readCompresCon2resFracres(m, told);
}

}  // namespace nivra
