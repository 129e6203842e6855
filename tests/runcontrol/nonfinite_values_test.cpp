// A real value of the control file is a finite number, whatever the range of
// its field: "nan", "inf" and a number beyond a double are refused with the
// data set's own message and exit code, as a value outside its range is.
// The walk takes every real field of every data-set table, so a field added
// later is walked too; the hand-written reads that read reals by themselves
// are a table of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"
#include "support/control_fixture.h"

namespace nivra {
namespace {

using test::readControl;

// Words that print like numbers and are none, and one beyond a double.
const char* const NotFinite[] = {"nan", "inf", "-inf", "1e999"};

// The rows whose good values the walk cannot take from the ranges alone:
// the data sets a row needs before it (its `after` check asks for them),
// or values that its checks relate (an order, a bound read from a value
// before it), by name.
struct Known {
  const char* dataSet;
  const char* before;
  std::vector<std::string> values;  // empty: from the ranges
};
const Known KnownRows[] = {
    {"F 110", "F 60 1 0\n", {}},
    {"F 358", "", {"1", "2", "0", "0", "0.5", "0.5"}},
    {"G 22", "", {"2", "4", "2", "4", "0", "1", "1"}},
};

const Known* knownRow(const std::string& name) {
  for (const Known& k : KnownRows)
    if (name == k.dataSet) return &k;
  return nullptr;
}

// A bound of a default control file (live bounds read the defaults).
double boundAt(const Bound& b, const ControlVars& c) { return b.at(c); }

bool isChar(const Field& f) { return std::holds_alternative<VarRef<char>>(f.ref); }

// A value the field takes on a default control file: its default when the
// range holds it, else a value just inside the range (a letter: a printable
// one).
double goodValue(const Field& f, ControlVars& c) {
  const double stored = f.stored(c);
  if (isChar(f)) return stored > ' ' && stored < 127 ? stored : 'A';
  if (f.range.contains(stored, c) && std::isfinite(stored)) return stored;
  const Range& g = f.range;
  const bool whole = !f.real();
  double lo = g.lo.kind != Bound::None ? boundAt(g.lo, c) : -1e300;
  double hi = g.hi.kind != Bound::None ? boundAt(g.hi, c) : 1e300;
  if (g.magnitude) lo = std::max(lo, 0.0);
  if (g.lo.kind != Bound::None) {
    double v = g.lo.open ? (whole ? std::floor(lo) + 1.0 : lo + 0.5 * std::min(1.0, hi - lo)) : lo;
    if (whole) v = std::ceil(v);
    return v;
  }
  return whole ? std::floor(hi) : hi;
}

std::string written(const Field& f, double v) {
  if (isChar(f)) return std::string(1, static_cast<char>(v));
  return f.real() ? cformat("%.17g", v) : cformat("%.0f", v);
}

// The row's values in its order, field `bad` (a real) written as `word`.
std::string dataSetText(const DataSet& ds, size_t bad, const std::string& word, ControlVars& c) {
  const Known* known = knownRow(dataSetName(ds));
  std::string text = (known ? known->before : "") + dataSetName(ds);
  for (size_t i = 0; i < ds.fields.size(); ++i) {
    const bool given = known && i < known->values.size();
    text += " " + (i == bad ? word : given ? known->values[i] : written(ds.fields[i], goodValue(ds.fields[i], c)));
  }
  return text + "\n";
}

// What is wrong with a row's reading of its real fields: a read of good
// values it refuses (the walk could not tell), or a value that is no number
// that it takes, or refuses with another message or code.
std::vector<std::string> nonFiniteFaults(const DataSet& ds, ControlVars& defaults) {
  std::vector<std::string> faults;
  const std::string name = dataSetName(ds);
  const std::string good = dataSetText(ds, ds.fields.size(), "", defaults);
  if (auto r = readControl(good); r.exited) return {name + ": good values refused: " + good};
  for (size_t i = 0; i < ds.fields.size(); ++i) {
    if (!ds.fields[i].real()) continue;
    for (const char* word : NotFinite) {
      auto r = readControl(dataSetText(ds, i, word, defaults));
      if (!r.exited || r.code != ds.exitCode || !r.logEndsWith(failureMessage(ds)))
        faults.push_back(name + " value " + std::to_string(i + 1) + " '" + word + "': " +
                         (r.exited ? cformat("exit %d", r.code) : std::string("taken")));
    }
  }
  return faults;
}

TEST(NonFiniteValues, EveryRealFieldOfTheTablesRefusesAValueThatIsNoNumber) {
  auto defaults = std::make_unique<ControlVars>();
  std::vector<std::string> faults;
  int walked = 0;
  for (const DataSetTable* t : allDataSetTables())
    for (const DataSet& ds : t->rows) {
      bool hasReal = false;
      for (const Field& f : ds.fields) hasReal = hasReal || f.real();
      if (!hasReal) continue;
      ++walked;
      for (std::string& fault : nonFiniteFaults(ds, *defaults)) faults.push_back(std::move(fault));
    }
  EXPECT_GT(walked, 0);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// The reads written by hand, each with the message it gives for a value it
// cannot take; the same value that is in range is taken.
struct HandCase {
  std::string before;   // data sets the case needs first
  std::string bad;      // the data set with a value that is no number
  std::string tail;     // how "boogie" ends
  int code;
};

TEST(NonFiniteValues, HandWrittenReadsRefuseAValueThatIsNoNumber) {
  const std::string sizes = "G 1 10 10 11 2\n";
  const std::vector<HandCase> cases = {
      {sizes, "S 1 nan 0.02\n", "Input error for S in control in second or third float for i=1\n", 1},
      {sizes, "S 1 0.002 nan\n", "Input error for S in control in second or third float for i=1\n", 1},
      {sizes, "S 1 inf 0.02\n", "Input error for S in control in second or third float for i=1\n", 1},
      {"", "F 237 1 nan\n", "Error for F 237 in control\n", 1},
      {"", "F 237 1 inf\n", "Error for F 237 in control\n", 1},
      {"", "F 5 nan\n", "Error for F 5 in control", 1},
      {"", "F 131 1 nan\n", "Error for F 131 in control\n", 1},
      {"", "F 139 nan\n", "Error for F 139 in control, 1st. parameter\n", 1},
      {"", "F 139 0.1 inf\n", "Error for F 139 in control, 2nd. parameter\n", 1},
      {"", "F 174 1 5 nan\n", "Error for F 174 x 5 in control\n", 1},
      {"", "F 200 1 1 nan 1 1\n", "Error for F 200 in control", 1},
      {"", "F 273 1 nan\n", "Error for 2nd parameter on F 273 data set in control file\n", 1},
      {"", "F 287 6 0.1 nan\n", "Error for F 287 6 in control\n", 1},
      {"", "F 416 3 nan\n", "Error for F 416 3 in control\n", 1},
      {"", "G 3 0 1 2 3 4 nan 6 7 8 9 10\n", "Input error for G 3 in control", 1},
      {"", "G 7 1 1 1 1 1 1 1 1 0.5 nan 1 1\n", "Input error for G 7 in control", 1},
      {"", "G 18 1 2 nan 4 5 6\n", "Input error for G 18 in control", 1},
      {"", "G 28 2 3 2 3 nan 2 2\n", "Error for G 28 in the control file, 1 occurrence\n", -1},
      {"", "G 31 1 nan\n", "Input error for G 31 in control - second parameter", 1},
      {"", "G 40 1 0.5 nan\n", "Input error for G 40 in control", 1},
      {"", "H 1 1 nan 2 2\n", "Input error for H 1 in control\n", 1},
      {sizes, "I 1 nan\n", "Input error for I in control", 1},
      {"", "L 2 1 nan\n", "Input error for L in control", 1},
      {"F 50 2\n", "M 1 1 nan\n", "Error for M 1 1 data set\n", 1},
      {"F 50 2\n", "Q 5 0 inf\n", "Input error for Q 5 0 in control\n", 1},
      {"F 50 2\n", "Q 1002 0 1 0.5 nan\n", "Input error for Q 1002 0 in control\n", 1},
      {"", "W 7 0 1 1 0.5 nan\n", "Error for W 7 in control", 1},
  };
  for (const HandCase& hc : cases) {
    SCOPED_TRACE(hc.bad);
    auto r = readControl(hc.before + hc.bad);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, hc.code);
    EXPECT_TRUE(r.logEndsWith(hc.tail)) << "log ends:\n" << r.log.substr(r.log.size() > 300 ? r.log.size() - 300 : 0);
  }
}

}  // namespace
}  // namespace nivra
