// Reading a result file back for a restart: the bed-result file first when
// there is one (it makes the grid anew), then the flow field from the text
// result file "result" or the binary "resultb".
//
// Nothing half-read is ever left in the model: the whole file is read and
// checked first (a size record U that matches the grid before any cell or
// face record, every cell and face number inside the grid, every record
// whole, every value a finite number), and only a file that passes is
// stored. Record letters count only at the start of a line after the
// title line, where the writer puts them, so a title holding a U, C or F
// is never taken for one.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/text_file.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr int Refused = -1;
constexpr int NoFile = -2;

struct CellRecord {
  int cell;
  double u, v, w, k, e, p;
};
struct FaceRecord {
  int face;
  double flux;
};
// The records of a text result file that passed every check.
struct TextResult {
  std::vector<CellRecord> cells;
  std::vector<FaceRecord> faces;
};

// The size record U in the order of the file, and the grid's counts.
struct Sizes {
  int v[6];
};
Sizes gridSizes(const GridState& g) {
  return {{g.NoPoints, g.NoCells, g.NoSurfaces, g.NoBlocks, g.NoConnections, g.NoExtraSurfaces}};
}

const char* const SizeLines[6] = {
    "No. points in grid: %d, no. points in result file: %d\n",
    "No. cells in grid: %d, no. cells in result file: %d\n",
    "No. surfaces in grid: %d, no. surfaces in result file: %d\n",
    "No. blocks in grid: %d, no. blocks in result file: %d\n",
    "No. connections in grid: %d, no. connections in result file: %d\n",
    "No. connecting surfaces in grid: %d, in result file: %d\n",
};

const char* const Advice =
    "\nAdvice for fixing the problem: \n"
    "If you are not using an F 112 data set in the control file, then the error \n"
    "comes from you are reading a result file prodeuced from a different grid.\n"
    "If you are using an F 112 data set in the control file, you can try to \n"
    "Add an F 209 data set in the control file, with the same value as.\n"
    "the floating point number on the second line on the bedres file\n"
    "If you are reading a bedres file, check that the result and bedres files \n"
    "are written at the same time\n"
    "If you are reading the 'result' file together with the \n"
    "'bedres' file, remember the 'bedres' file will only be \n"
    "read if the F 37 data set is larger than zero\n"
    "If you are reading an unstruc file that is written at the same time as the result file,\n"
    "then the F 112 data set should be removed from the control file\n"
    "Otherwise, the F 112 1 data set should be in the control file\n"
    "Another cause of this error can be if you are using an F 99 data set\n"
    "with an integer above 1\n"
    "If none of these methods work, you can write the whole grid in the unstruc file by using\n"
    "an H at the end of the F 2 data set. Then read this file before reading the result file\n";

std::string sizeReport(const Model& m, const Sizes& file) {
  const Sizes grid = gridSizes(m.grid);
  std::string s = "Error reading result file, array size is not the same as in the grid\n";
  appendf(s, "Number of cells in grid is %d, and number of cells in result file is %d\n", grid.v[1], file.v[1]);
  for (int n = 0; n < 6; ++n)
    if (grid.v[n] != file.v[n]) appendf(s, SizeLines[n], grid.v[n], file.v[n]);
  appendf(s, "MaxDepth = %lf\n", m.grid.MaxDepth);
  return s + Advice;
}

// The cells and faces a record may name: inside the grid and inside every
// array the record is stored in.
int cellSlots(const Model& m) {
  return std::min(m.grid.NoCells,
                  slotsOf(m.Cxvel, m.Cyvel, m.Czvel, m.Pres, m.Ckinen, m.Cepsilon, m.Cgamma, m.Cgammaz) - 1);
}
int faceSlots(const Model& m) { return std::min(m.grid.NoSurfaces, slotsOf(m.Fflux) - 1); }

bool finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Reads and checks the records of a text result file. The error text is
// empty when the file passed.
class TextResultParser {
 public:
  TextResultParser(const Model& m, TextFile& f) : m_(m), f_(f) {}

  std::string parse(TextResult& out) {
    const std::string error = readRecords(out);
    return error.empty() ? missingRecords(out) : error;
  }

 private:
  std::string readRecords(TextResult& out) {
    const ControlVars& c = m_.ctl;
    // The most characters read, from the grid sizes of G 1.
    const long long limit = 20LL * c.MaxI * c.MaxJ * (c.MaxK + 1LL);
    // Line 1 is the title, never a record.
    bool lineStart = false;
    for (long long read = 0;; ++read) {
      const int ch = f_.get();
      if (ch == EOF) break;
      // A file with more text between its records than any grid of G 1
      // needs is not read in part.
      if (read == limit) return refuse("more than %lld characters outside the records\n", limit);
      const bool record = lineStart && (ch == 'U' || ch == 'C' || ch == 'F');
      lineStart = ch == '\n';
      if (ch == '\n') ++line_;
      if (!record) continue;
      std::string error = ch == 'U' ? sizeRecord() : ch == 'C' ? cellRecord(out) : faceRecord(out);
      if (!error.empty() || done_) return error;
    }
    return "";
  }

  // A file cut short in its cell records: fewer cells than its size record
  // and the grid have. A restart from it would start the rest of the flow
  // from zero, so it is refused whole. (Face records missing at the end
  // leave those faces' fluxes as they were.)
  std::string missingRecords(const TextResult& out) {
    const int cells = m_.grid.NoCells;
    std::vector<char> seen(static_cast<size_t>(std::max(cells, 0)) + 1, 0);
    int held = 0;
    for (const CellRecord& r : out.cells) {
      held += seen[static_cast<size_t>(r.cell)] == 0;
      seen[static_cast<size_t>(r.cell)] = 1;
    }
    if (held < cells) return refuse("the file holds %d of the %d cells of its size record and the grid\n", held, cells);
    return "";
  }

  std::string refuse(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, format);
    std::string s = "Error reading result file: " + vcformat(format, ap);
    va_end(ap);
    return s;
  }

  std::string sizeRecord() {
    Sizes file{};
    if (f_.scan("%d%d%d%d%d%d", &file.v[0], &file.v[1], &file.v[2], &file.v[3], &file.v[4], &file.v[5]) != 6)
      return refuse("line %ld holds an incomplete size record U\n", line_);
    const Sizes grid = gridSizes(m_.grid);
    for (int n = 0; n < 6; ++n)
      if (grid.v[n] != file.v[n]) return sizeReport(m_, file);
    sizesSeen_ = true;
    return "";
  }

  std::string cellRecord(TextResult& out) {
    if (!sizesSeen_) return refuse("line %ld holds a C record before the size record U\n", line_);
    CellRecord r{};
    if (f_.scan("%d%lf%lf%lf%lf%lf%lf", &r.cell, &r.u, &r.v, &r.w, &r.k, &r.e, &r.p) != 7)
      return refuse("line %ld holds an incomplete C record\n", line_);
    if (r.cell < 1 || r.cell > cellSlots(m_))
      return refuse("record C %d on line %ld names a cell outside the grid of %d cells\n", r.cell, line_,
                    m_.grid.NoCells);
    if (!finite({r.u, r.v, r.w, r.k, r.e, r.p}))
      return refuse("record C %d on line %ld holds a value that is not a number\n", r.cell, line_);
    out.cells.push_back(r);
    done_ = r.cell == m_.grid.NoSurfaces;
    return "";
  }

  std::string faceRecord(TextResult& out) {
    if (!sizesSeen_) return refuse("line %ld holds an F record before the size record U\n", line_);
    FaceRecord r{};
    if (f_.scan("%d%lf", &r.face, &r.flux) != 2) return refuse("line %ld holds an incomplete F record\n", line_);
    if (r.face < 1 || r.face > faceSlots(m_))
      return refuse("record F %d on line %ld names a face outside the grid of %d faces\n", r.face, line_,
                    m_.grid.NoSurfaces);
    if (!std::isfinite(r.flux))
      return refuse("record F %d on line %ld holds a value that is not a number\n", r.face, line_);
    out.faces.push_back(r);
    done_ = r.face == m_.grid.NoSurfaces;
    return "";
  }

  const Model& m_;
  TextFile& f_;
  long line_ = 1;
  bool sizesSeen_ = false;
  bool done_ = false;  // a record numbered NoSurfaces ends the data
};

void storeTextResult(Model& m, const TextResult& r) {
  const ControlVars& c = m.ctl;
  for (const CellRecord& x : r.cells) {
    m.Cxvel[x.cell] = x.u;
    m.Cyvel[x.cell] = x.v;
    m.Czvel[x.cell] = x.w;
    m.Ckinen[x.cell] = x.k;
    m.Cepsilon[x.cell] = x.e;
    m.Pres[x.cell] = x.p;
    // The eddy viscosity of the read k and epsilon.
    const double gamma =
        std::min(c.MaxEddyViscosity, c.MinGamma + c.ArtEddyVisc + 90.0 * x.k * x.k / (x.e + Tiny));
    m.Cgamma[x.cell] = gamma;
    m.Cgammaz[x.cell] = gamma;
  }
  for (const FaceRecord& x : r.faces) m.Fflux[x.face] = x.flux;
}

// Reads the text result file; the number of cell records, NoFile or
// Refused (`told` says why).
int readTextResult(Model& m, const std::string& name, std::string& told) {
  std::unique_ptr<TextFile> f = TextFile::open(m.path(name), m.log);
  if (!f) {
    m.WarningText.set("cannot open file " + name + " ");
    m.log.write("Warning: have not been able to open the file '%s' for reading ", name.c_str());
    // A restart that finds no flow field goes on from water at rest: said on
    // the terminal too, as the state files' reading says it.
    m.log.text("\n");
    m.log.warning("Warning: the file " + name + " is not there; no flow field is read, and the flow starts from rest\n");
    told = "cannot open file " + name;
    return NoFile;
  }
  m.StatusText.set(" Readres-reading results ");
  m.log.text(" In readres \n\n");
  TextResult records;
  const std::string error = TextResultParser(m, *f).parse(records);
  if (!error.empty()) {
    told = error + "Nothing has been stored from the file '" + name + "'\n";
    m.log.text(told);
    m.WarningText.set(" Error reading result file        ");
    return Refused;
  }
  storeTextResult(m, records);
  m.flow.ResultFileRead = 1;
  return static_cast<int>(records.cells.size());
}

// ---- binary form ----

constexpr const char* BinaryName = "resultb";

[[noreturn]] void refuseBinary(Model& m, const std::string& why) {
  fatalText(m.log, -4, "Error reading 'resultb' file\n" + why);
}

// Reads "resultb": six cell blocks and the face block, each from entry 0,
// all of them present and no more. Returns the number of cells read.
int readBinaryResult(Model& m) {
  std::ifstream in(m.path(BinaryName), std::ios::binary);
  if (!in) {
    m.WarningText.set("cannot open file 'resultb' ");
    fatalText(m.log, -3, " cannot open file 'resultb' for reading ");
  }
  const long long cells = m.grid.NoCells + 1LL, faces = m.grid.NoSurfaces + 1LL;
  const long long expected = 6 * cells + faces;
  // One value more than the grid needs shows a file of a larger grid.
  std::vector<double> values(static_cast<size_t>(expected + 1));
  in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
  const long long got = static_cast<long long>(in.gcount());
  if (got != expected * static_cast<long long>(sizeof(double)))
    refuseBinary(m, cformat("The file holds %lld bytes, the grid of %d cells and %d faces needs %lld\n", got,
                            m.grid.NoCells, m.grid.NoSurfaces, expected * static_cast<long long>(sizeof(double))));
  Array<double>* blocks[7] = {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Ckinen, &m.Cepsilon, &m.Pres, &m.Fflux};
  for (int b = 0; b < 7; ++b) {
    const long long n = b < 6 ? cells : faces;
    if (static_cast<long long>(blocks[b]->size()) < n)
      refuseBinary(m, cformat("The arrays of the model hold fewer than the %lld values of block %d\n", n, b + 1));
    for (long long i = 1; i < n; ++i)
      if (!std::isfinite(values[static_cast<size_t>(b * cells + i)]))
        refuseBinary(m, cformat("Value %lld of block %d is not a number\n", i, b + 1));
  }
  for (int b = 0; b < 7; ++b) {
    const long long n = b < 6 ? cells : faces;
    std::copy(values.begin() + b * cells + 1, values.begin() + b * cells + n, blocks[b]->data() + 1);
  }
  return m.grid.NoCells;
}

// Transient runs start from the read field as their previous time level.
void copyToOldValues(Model& m) {
  if (m.Cxvel_old.null()) return;
  const int last = m.grid.NoCells;
  copyRange(m.Cxvel_old, m.Cxvel, 1, last);
  copyRange(m.Cyvel_old, m.Cyvel, 1, last);
  copyRange(m.Czvel_old, m.Czvel, 1, last);
  copyRange(m.Pres_old, m.Pres, 1, last);
  copyRange(m.Ckinen_old, m.Ckinen, 1, last);
  copyRange(m.Cepsilon_old, m.Cepsilon, 1, last);
}

}  // namespace

int readres(Model& m) {
  std::string told;
  return readres(m, told);
}

int readres(Model& m, std::string& told) {
  // The log must be writable before anything is read.
  m.log.text("");
  readBedResult(m);
  const bool binary = m.ctl.ResultFormat == 15;
  std::string name = BinaryName;
  int cells = 0;
  if (binary) {
    cells = readBinaryResult(m);
  } else {
    name = m.ctl.MpiBlocks >= 1 ? cformat("result.mpi%d", m.ctl.MpiBlocks) : std::string("result");
    cells = readTextResult(m, name, told);
    if (cells == NoFile) return 1;  // a cold start
    if (cells == Refused) return Refused;
  }
  copyToOldValues(m);
  m.log.write("Have read %d cell values from %s file\n", cells, name.c_str());
  m.flow.HaveFlowField = 1;
  m.WarningText.set(" Have finished reading 'result'");
  m.flags.ReadingFiles = 0;
  return 0;
}

}  // namespace nivra
