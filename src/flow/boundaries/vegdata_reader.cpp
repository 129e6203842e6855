// The vegetation file "vegdata": per bed column and time record a table of
// levels and vegetation values.
//
// The file is read whole and checked before anything of it is stored: a
// damaged file ends the run with its message and exit code and leaves the
// tables, the times and the cell values as they were.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/boundaries/boundaries.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"

namespace nivra {

namespace {

// One table record (V, A or C) as the file gives it.
struct VegTable {
  char letter;
  int i, j;
  int column;                  // bed-column number, 0 for a column without cells
  int record;                  // time record
  std::vector<double> values;  // set by set, VegdataParam2 values each
};

// Everything the file holds, kept until the whole file has been checked.
struct VegFile {
  std::vector<VegTable> tables;
  std::vector<double> times;   // times[r]: time of record r given by a T record
  int record = -1;             // current time record
  int tableRecords = 0;        // V and A records
  long long records = 0;       // records of every letter that were read
  bool sawU = false, sawV = false, sawCA = false;
  char lastLetter = ' ';
  int lastI = 0, lastJ = 0;
};

class VegdataParser {
 public:
  VegdataParser(Model& m, TextFile& in) : m_(m), c_(m.ctl), in_(in) {}

  VegFile parse() {
    const long long limit = 160LL * c_.VegdataSteps * c_.MaxI * c_.MaxJ;
    for (long long examined = 0; examined < limit; ++examined) {
      const int ch = in_.get();
      if (ch == EOF) break;
      switch (ch) {
        case 'U': unitsRecord(); break;
        case 'T': timeRecord(); break;
        case 'V':
        case 'A':
        case 'C': tableRecord(static_cast<char>(ch)); break;
        default: in_.skipped(); break;
      }
    }
    return std::move(f_);
  }

 private:
  void unitsRecord() {
    int a = 0, b = 0, n = 0;
    f_.sawU = true;
    if (in_.scan(" %d %d %d", &a, &b, &n) != 3 || a != c_.VegdataParam1 || b != c_.VegdataParam2 ||
        n != c_.VegdataSteps)
      fatal(m_.log, -5, "Error in Vegdata file: U data set does not correspond with F 201 data set in control file\n");
    ++f_.records;
  }

  void timeRecord() {
    double t = 0.0;
    // A T without a time is skipped like a table letter without its column.
    const long letterAt = in_.offset() - 1;
    if (in_.scan(" %lf", &t) != 1) return in_.skipped(letterAt);
    ++f_.records;
    if (++f_.record >= c_.VegdataSteps)
      fatal(m_.log, -4, "Error in Vegdata file: number of time steps is larger than what is given on the F 201 data set\n");
    f_.times.resize(static_cast<size_t>(f_.record) + 1, 0.0);
    f_.times[f_.record] = t;
  }

  void tableRecord(char letter) {
    int i = 0, j = 0;
    const long letterAt = in_.offset() - 1;
    if (in_.scan(" %d %d", &i, &j) != 2) return in_.skipped(letterAt);
    ++f_.records;
    if (i < 0 || i > c_.MaxI + 1 || j < 0 || j > c_.MaxJ + 1)
      fatal(m_.log, -4, "Error in Vegdata file: %c record of grid point i=%d, j=%d outside the grid of G 1 (i 0..%d, j 0..%d)\n",
            letter, i, j, c_.MaxI + 1, c_.MaxJ + 1);
    if (f_.record < 0) f_.record = 0;
    VegTable t{letter, i, j, columnOf(i, j), f_.record, {}};
    in_.onTheGrid(t.column > 0, "column", letterAt);
    if (letter == 'C')
      readAllSets(t);
    else
      readLevelsAndValues(t);
    f_.lastLetter = letter, f_.lastI = i, f_.lastJ = j;
    if (t.column > 0) f_.tables.push_back(std::move(t));
  }

  // The bed column of (i, j) whose table row the record fills: 0 when the
  // column has no cells; a column number past the table ends the run.
  int columnOf(int i, int j) const {
    if (bottomCell(m_, i, j) <= 0 || m_.BcellIJ.null() || static_cast<size_t>(i) >= m_.BcellIJ.rows() ||
        static_cast<size_t>(j) >= m_.BcellIJ.cols())
      return 0;
    const int b = m_.BcellIJ(i, j);
    if (b <= 0) return 0;
    // The table was made for the F 201 values in force at allocation.
    const Array4<double>& B = m_.Bveg;
    if (static_cast<size_t>(b) >= B.extent(0) || static_cast<size_t>(f_.record) >= B.extent(1) ||
        B.extent(2) < static_cast<size_t>(c_.VegdataParam1) + 1 || B.extent(3) < static_cast<size_t>(c_.VegdataParam2))
      fatal(m_.log, -4,
            "Error in Vegdata file: the record of grid point i=%d, j=%d (column %d, time step %d) does not fit the "
            "vegetation table made for the F 201 values the run started with\n",
            i, j, b, f_.record);
    return b;
  }

  // C: every set of the column, set by set.
  void readAllSets(VegTable& t) {
    const int levels = c_.VegdataParam2;
    t.values.resize(static_cast<size_t>(c_.VegdataParam1 + 1) * levels);
    for (int set = 0; set <= c_.VegdataParam1; ++set)
      for (int n = 0; n < levels; ++n)
        if (in_.scan(" %lf", &t.values[static_cast<size_t>(set) * levels + n]) != 1)
          fatal(m_.log, -7, "Error in Vegdata file, line i=%d, j=%d, timestep=%d, var=%d, level=%d\n", t.i, t.j,
                t.record, set, n);
        else
          requireNumber(t, t.values[static_cast<size_t>(set) * levels + n]);
    f_.sawCA = true;
  }

  // V and A: the levels, then the values.
  void readLevelsAndValues(VegTable& t) {
    const int levels = c_.VegdataParam2;
    t.values.assign(2 * static_cast<size_t>(levels), 0.0);
    const std::string where = cformat("Error for cell (%d,%d) at time %d\n", t.i, t.j, t.record + 1);
    if (readReals(t, t.values.data(), levels, false) < levels)
      m_.log.text(where + "Have not read sufficient number of levels\n");
    if (readReals(t, t.values.data() + levels, levels, true) < levels)
      fatalText(m_.log, -8, where + "Have not read sufficient number of vegparam values\n");
    for (int n = 1; n < levels; ++n) {
      const double low = t.values[n - 1], high = t.values[n];
      if (!(high - low >= 1e-10))
        fatalText(m_.log, -8,
                  where + "Levels must be given in rising order\n" +
                      cformat("Lev[%d] = %lf, Lev[%d] = %lf\n", n - 1, low, n, high));
    }
    for (int n = 0; n < levels; ++n) requireNumber(t, t.values[static_cast<size_t>(n)]);  // an infinite top level
    ++f_.tableRecords;
    if (t.letter == 'V')
      f_.sawV = true;
    else
      f_.sawCA = true;
  }

  // Up to `n` reals; a value that is no number refuses the file at once
  // when `numbers` (the levels are checked whole, after their order).
  int readReals(const VegTable& t, double* to, int n, bool numbers) {
    for (int k = 0; k < n; ++k) {
      if (in_.scan(" %lf", &to[k]) != 1) return k;
      if (numbers) requireNumber(t, to[k]);
    }
    return n;
  }

  // A level or value of a table that is no number (nan, inf) refuses the
  // file, naming its line, before anything of it is stored.
  void requireNumber(const VegTable& t, double v) {
    if (!std::isfinite(v))
      fatal(m_.log, -7, "Error in Vegdata file, line %ld: the %c record of i=%d, j=%d, time %d holds %g, which is not a number\n",
            in_.line(), t.letter, t.i, t.j, t.record + 1, v);
  }

  Model& m_;
  const ControlVars& c_;
  TextFile& in_;
  VegFile f_;
};

// The checks on the file as a whole.
void checkWholeFile(Model& m, const VegFile& f) {
  const ControlVars& c = m.ctl;
  if (!f.sawU && (c.VegdataParam1 != 1 || c.VegdataParam2 != 4 || c.VegdataSteps != 1))
    fatal(m.log, -6, "Error in Vegdata file, U data set is missing\n");
  if (c.RunLetter == 'D')
    m.log.text(cformat("Have read %d data sets from vegdata file\n", f.tableRecords) +
               cformat("Last parameters: %c %d %d\n", f.lastLetter, f.lastI, f.lastJ));
  const int records = f.record + 1;
  if (c.VegdataSteps > 1 && records != c.VegdataSteps)
    fatalText(m.log, -8,
              cformat("Error in vegdata file: %d time steps given, while the\n", records) +
                  cformat("F 201 data set in the control file specifies %d data sets\n", c.VegdataSteps));
}

// Stores the checked file: times, tables, and the cells of every V or A
// column the profile of its table (no time weighting), in file order.
void storeVegFile(Model& m, const VegFile& f) {
  const ControlVars& c = m.ctl;
  const int levels = c.VegdataParam2;
  const size_t cells = std::min(static_cast<size_t>(m.grid.NoCells) + 1, m.Cporosity.size());
  for (size_t k = 0; k < cells; ++k) m.Cporosity[k] = 0.0;
  for (size_t r = 0; r < f.times.size() && r < m.Bvegtime.size(); ++r) m.Bvegtime[r] = f.times[r];
  for (const VegTable& t : f.tables) {
    const int sets = static_cast<int>(t.values.size()) / levels;
    for (int set = 0; set < sets; ++set)
      for (int n = 0; n < levels; ++n) m.Bveg(t.column, t.record, set, n) = t.values[static_cast<size_t>(set) * levels + n];
    if (t.letter == 'C') continue;
    const double* L = t.values.data();
    for (int cell : cellsUp(m.mesh, bottomCell(m, t.i, t.j))) {
      if (cell >= static_cast<int>(cells)) break;
      m.Cporosity[cell] = vegetationProfile(L, L + levels, levels, m.Czcenter[cell]);
    }
  }
  m.flow.VegdataBedArea = f.sawCA && !f.sawV ? 1 : 0;
  m.flow.VegdataRead = 1;
}

}  // namespace

void readVegdataFile(Model& m) {
  auto in = TextFile::open(m.path("vegdata"), m.log);
  if (!in) fatalText(m.log, -4, "Error: cannot open the vegdata file '" + m.pathAsGiven("vegdata") + "' that F 115 asks for\n");
  VegFile f = VegdataParser(m, *in).parse();
  in->recordsRead(f.records);
  checkWholeFile(m, f);
  storeVegFile(m, f);
}

}  // namespace nivra
