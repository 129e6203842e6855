// Reading the bed-result file "bedres" for a restart of a sediment
// computation: the levels of every grid point (from which the grid is made
// anew), then the roughness, bed-form height and bed layers of every
// column of that grid.
//
// The whole file is read and checked before anything is stored: the grid
// sizes on line 2 must be those of G 1, every grid-point line must name the
// grid point the blocks expect there (the blocks the writer writes: neither
// coarse nor left out), every line must be whole and every value a finite
// number, the file must hold a line for every column the blocks give and
// no column line a bottom cell beyond the cells of line 2, and a file of
// the levels of the grid the case holds (which makes that grid again) must
// give its cells and columns on line 2. A refused file ends the run with -3
// before it stores anything and leaves the model as it was. A file of other levels is
// checked once the grid is made from them: its cells and columns must be
// those of line 2 and of the column lines; otherwise the run ends with -3
// as well, the grid of the levels stored.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "grid/columns.h"
#include "grid/generation.h"
#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr int BedResultError = -3;

struct Header {
  char letter = 0;  // K: two layers per column line (or the many-layer form), H: layer 1 only
  int MaxI = 0, MaxJ = 0, MaxK = 0, NoSizes = 0, NoColumns = 0, NoCells = 0;
  double MaxDepth = 0.0;
};

struct PointLine {
  int i, j;
  double bottomCell, bed, surface, nonErodible, change;
};

struct ColumnLine {
  int bottomCell;
  double roughness, cellRoughness, formHeight;
  std::vector<double> layers;  // in the order of `layerOrder`
};

struct BedFile {
  Header header;
  std::vector<int> layerOrder;  // the bed layers of a column line, in file order
  std::vector<PointLine> points;
  std::vector<ColumnLine> columns;
};

// Before anything is stored: a refusal.
[[noreturn]] void refuse(Model& m, const char* format, ...) __attribute__((format(printf, 2, 3)));
void refuse(Model& m, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = "Error in reading bedres file: " + vcformat(format, ap);
  va_end(ap);
  fatalText(m.log, BedResultError, s);
}

// After the levels are stored: a fatal end.
[[noreturn]] void mismatch(Model& m, const char* format, ...) __attribute__((format(printf, 2, 3)));
void mismatch(Model& m, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = "Error in reading bedres file: " + vcformat(format, ap);
  va_end(ap);
  fatalText(m.log, BedResultError, s);
}

// Reads numbers one after another from a line, as formatted input reads
// them (leading blanks skipped), in the C locale.
class LineNumbers {
 public:
  explicit LineNumbers(std::unique_ptr<TextFile> line = nullptr) : line_(std::move(line)) {}
  bool next(double& v) { return line_ && line_->scan("%lf", &v) == 1; }
  bool next(int& v) {
    long x = 0;
    if (!line_ || line_->scan("%ld", &x) != 1 || x < INT_MIN || x > INT_MAX) return false;
    v = static_cast<int>(x);
    return true;
  }

 private:
  std::unique_ptr<TextFile> line_;
};

// The numbers of the next line of the file; false at the end of the file.
bool nextLine(TextFile& f, LineNumbers& numbers) {
  std::unique_ptr<TextFile> line = f.nextLine();
  if (!line) return false;
  numbers = LineNumbers(std::move(line));
  return true;
}

bool finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

Header readHeader(Model& m, TextFile& f) {
  // Line 1 (the iteration of the write) is not used.
  for (int ch = f.get(); ch != '\n'; ch = f.get())
    if (ch == EOF) refuse(m, "the file ends on its first line\n");
  Header h;
  // The letter first, then seven numbers.
  const int letter = f.get();
  LineNumbers n;
  const bool whole = letter != EOF && letter != '\n' && nextLine(f, n) && n.next(h.MaxI) && n.next(h.MaxJ) &&
                     n.next(h.MaxK) && n.next(h.NoSizes) && n.next(h.NoColumns) && n.next(h.MaxDepth) &&
                     n.next(h.NoCells);
  h.letter = static_cast<char>(letter);
  if (!whole) refuse(m, "line 2 does not hold a letter, five sizes, the largest depth and the number of cells\n");
  const ControlVars& c = m.ctl;
  if (h.MaxI != c.MaxI || h.MaxJ != c.MaxJ || h.MaxK != c.MaxK || h.NoSizes != c.NoSizes) {
    std::string s = "Error in reading bedres file: array size is not correct\n";
    if (h.MaxI != c.MaxI)
      appendf(s, "Number of bedres grid lines in i direction is %d, and in control file %d.\n", h.MaxI, c.MaxI);
    if (h.MaxJ != c.MaxJ)
      appendf(s, "Number of bedres grid lines in j direction is %d, and in control file %d.\n", h.MaxJ, c.MaxJ);
    if (h.MaxK != c.MaxK)
      appendf(s, "Number of bedres grid lines in k direction is %d, and in control file %d.\n", h.MaxK, c.MaxK);
    if (h.NoSizes != c.NoSizes)
      appendf(s, "Number of bedres sediment sizes is %d, and in control file %d.\n", h.NoSizes, c.NoSizes);
    fatalText(m.log, BedResultError, s);
  }
  if (!std::isfinite(h.MaxDepth)) refuse(m, "the largest depth on line 2 is not a number\n");
  return h;
}

// Whether grid point (i, j) lies in the arrays the point lines are stored in.
bool pointInside(const Model& m, int i, int j) {
  const auto inside = [&](size_t ni, size_t nj) {
    return i >= 0 && j >= 0 && static_cast<size_t>(i) < ni && static_cast<size_t>(j) < nj;
  };
  return static_cast<size_t>(m.ctl.MaxK) < m.Zgrid.extent(2) && m.BedIJ.extent(0) > 3 &&
         inside(m.Zgrid.extent(0), m.Zgrid.extent(1)) && inside(m.BedIJ.extent(1), m.BedIJ.extent(2));
}

void readPointLines(Model& m, TextFile& f, BedFile& file) {
  const GridState& g = m.grid;
  for (int b : ordinaryBlocks(g)) {
    const Block& B = g.blocks[b];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j) {
        if (!pointInside(m, i, j)) refuse(m, "grid point %d %d of block %d lies outside the grid arrays\n", i, j, b);
        PointLine p{};
        LineNumbers n;
        const bool whole = nextLine(f, n) && n.next(p.i) && n.next(p.j) && n.next(p.bottomCell) && n.next(p.bed) &&
                           n.next(p.surface) && n.next(p.nonErodible) && n.next(p.change);
        if (!whole) refuse(m, "the line of grid point %d %d of block %d is missing or incomplete\n", i, j, b);
        if (p.i != i || p.j != j)
          refuse(m, "grid point %d %d stands where block %d has grid point %d %d\n", p.i, p.j, b, i, j);
        if (!finite({p.bottomCell, p.bed, p.surface, p.nonErodible, p.change}))
          refuse(m, "the line of grid point %d %d holds a value that is not a number\n", i, j);
        file.points.push_back(p);
      }
  }
}

// The layers of a column line in file order: all from NoLayers - 1 down to 0
// in the many-layer form; layer 1 then layer 0 (letter H: layer 1 only).
std::vector<int> layerOrder(const Model& m, char letter) {
  std::vector<int> order;
  if (manyBedLayers(m)) {
    for (int l = m.ctl.NoLayers - 1; l >= 0; --l) order.push_back(l);
  } else {
    order.push_back(1);
    if (letter != 'H') order.push_back(0);
  }
  return order;
}

void readColumnLines(Model& m, TextFile& f, BedFile& file) {
  const Header& h = file.header;
  const int values = static_cast<int>(file.layerOrder.size()) * (m.ctl.NoSizes + 1);
  // Every column line must find room in the column arrays.
  const long long room = std::min<long long>(
      {static_cast<long long>(m.Bcellt.size()), static_cast<long long>(m.Broughness.size()),
       static_cast<long long>(m.Bformheight.size()), static_cast<long long>(m.BSedDistrib.extent(2))});
  if (h.NoColumns < 0 || h.NoColumns >= room)
    refuse(m, "line 2 gives %d columns, the column arrays hold %lld\n", h.NoColumns, room > 0 ? room - 1 : 0);
  for (int b = 1; b <= h.NoColumns; ++b) {
    ColumnLine col{};
    int number = 0;  // the column number on the line is not used
    LineNumbers n;
    if (!nextLine(f, n)) refuse(m, "the line of column %d is missing\n", b);
    if (!(n.next(number) && n.next(col.bottomCell) && n.next(col.roughness) && n.next(col.cellRoughness) &&
          n.next(col.formHeight)))
      refuse(m, "the line of column %d is incomplete\n", b);
    col.layers.resize(static_cast<size_t>(values));
    for (double& v : col.layers)
      if (!n.next(v)) refuse(m, "the line of column %d lacks bed-layer values\n", b);
    if (col.bottomCell < 0 || col.bottomCell > h.NoCells)
      refuse(m, "column %d has bottom cell %d, line 2 gives %d cells\n", b, col.bottomCell, h.NoCells);
    if (!finite({col.roughness, col.cellRoughness, col.formHeight}))
      refuse(m, "the line of column %d holds a value that is not a number\n", b);
    for (double v : col.layers)
      if (!std::isfinite(v)) refuse(m, "the line of column %d holds a value that is not a number\n", b);
    file.columns.push_back(std::move(col));
  }
  if (const long long wanted = columnCount(m.grid); wanted > h.NoColumns)
    refuse(m, "line 2 gives %d columns, the blocks have %lld\n", h.NoColumns, wanted);
}

void storePoints(Model& m, const BedFile& file) {
  const int K = m.ctl.MaxK;
  for (const PointLine& p : file.points) {
    m.Zgrid(p.i, p.j, 0) = p.bottomCell;
    m.Zgrid(p.i, p.j, 1) = p.bed;
    m.Zgrid(p.i, p.j, K) = p.surface;
    m.BedIJ(3, p.i, p.j) = p.nonErodible;
    m.BedIJ(1, p.i, p.j) = p.change;
  }
  m.grid.MaxDepth = file.header.MaxDepth;
}

// The grid made from the file's levels must be the one the file was
// written from: the cells and columns of line 2. A file of another grid of
// the same G 1 (written under another F 94, or of a depth-averaged variant
// of the reach) would otherwise give the columns the bottom cells of that
// other grid. `told` ends the run: `refuse` before anything is stored,
// `mismatch` after.
void requireGridOfLine2(Model& m, const Header& h, int cells, int columns,
                        void (*told)(Model&, const char*, ...)) {
  if (cells == h.NoCells && columns == h.NoColumns) return;
  told(m,
       "line 2 gives %d cells in %d columns, the grid made from its levels has %d cells in %d columns; the file "
       "was written for another grid (another F 94, F 64 or number of levels)\n",
       h.NoCells, h.NoColumns, cells, columns);
}

// The levels a bedres line keeps (14 decimals) of a level of the grid.
bool sameLevel(double file, double grid) { return std::abs(file - grid) <= 1e-9 * std::max(1.0, std::abs(grid)); }

// Before anything is stored: a file whose levels are those of the grid the
// case holds makes that grid again, so line 2 must give its cells and
// columns. (A file of other levels, a restart of a moved bed, is checked
// once its grid is made.)
void checkAgainstTheCaseGrid(Model& m, const BedFile& file) {
  const GridState& g = m.grid;
  if (g.NoCells <= 0 || g.NoColumns <= 0) return;
  const int K = m.ctl.MaxK;
  for (const PointLine& p : file.points)
    if (!sameLevel(p.bed, m.Zgrid(p.i, p.j, 1)) || !sameLevel(p.surface, m.Zgrid(p.i, p.j, K))) return;
  requireGridOfLine2(m, file.header, g.NoCells, g.NoColumns, refuse);
}

// The column lines of the grid made from the read levels.
void storeColumns(Model& m, const BedFile& file) {
  const int columns = m.grid.NoColumns;
  requireGridOfLine2(m, file.header, m.grid.NoCells, columns, mismatch);
  if (columns > static_cast<int>(file.columns.size()))
    mismatch(m, "the grid made from its levels has %d columns, the file gives %d\n", columns,
           static_cast<int>(file.columns.size()));
  for (int b = 1; b <= columns; ++b)
    if (file.columns[static_cast<size_t>(b - 1)].bottomCell > m.grid.NoCells)
      mismatch(m, "column %d has bottom cell %d, the grid made from its levels has %d cells\n", b,
             file.columns[static_cast<size_t>(b - 1)].bottomCell, m.grid.NoCells);
  const int sizes = m.ctl.NoSizes;
  Array3<double>& L = m.BSedDistrib;
  for (int b = 1; b <= columns; ++b) {
    const ColumnLine& col = file.columns[static_cast<size_t>(b - 1)];
    m.Bcellt[b] = col.bottomCell;
    m.Broughness[b] = col.roughness;
    if (col.bottomCell >= 1 && static_cast<size_t>(col.bottomCell) < m.Croughness.size())
      m.Croughness[col.bottomCell] = col.cellRoughness;
    m.Bformheight[b] = col.formHeight;
    size_t v = 0;
    for (int layer : file.layerOrder)
      for (int s = 0; s <= sizes; ++s, ++v)
        if (static_cast<size_t>(layer) < L.extent(0) && static_cast<size_t>(s) < L.extent(1))
          L(layer, s, b) = col.layers[v];
  }
}

}  // namespace

bool readBedResult(Model& m) {
  const int P = m.ctl.MpiBlocks;
  const std::string name = P >= 1 ? cformat("bedres.mpi%d", P) : std::string("bedres");
  std::unique_ptr<TextFile> f = TextFile::open(m.path(name), m.log);
  if (!f) {
    m.log.write("Have not used 'bedres' file\n");
    // A restart of a run that moves its bed (F 37) without its bed goes on
    // from the bed of the grid: said on the terminal too.
    if (m.ctl.TransientSediment > 0)
      m.log.warning("Warning: the file " + name + " is not there; the bed starts from the levels of the grid, not "
                    "from the bed of the run before\n");
    return false;
  }
  BedFile file;
  file.header = readHeader(m, *f);
  file.layerOrder = layerOrder(m, file.header.letter);
  readPointLines(m, *f, file);
  readColumnLines(m, *f, file);
  checkAgainstTheCaseGrid(m, file);

  storePoints(m, file);
  Unstructure(m);
  metric(m);
  rebuildColumnTables(m);
  refreshMeshView(m);
  storeColumns(m, file);
  return true;
}

}  // namespace nivra
