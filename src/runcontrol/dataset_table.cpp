/*
 * Looks up control data sets by letter and number and carries out the generic read that their rows
 * describe. In readFields each value goes from the input through readValue into its control
 * variable, and a copy goes into a local array for the range tests. Hand-written reads that fill
 * the variables themselves can call checkFields, which tests what is stored there. Refusals end in
 * fail, which takes its text and exit code from the data set in `current`.
 */
#include "runcontrol/dataset_table.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "model/c_locale.h"
#include "model/model.h"
#include "runcontrol/control_reader.h"

namespace nivra {

bool Range::contains(double v, const ControlVars& c) const {
  if (magnitude) v = std::fabs(v);
  if (lo.kind != Bound::None) {
    double a = lo.at(c);
    // The negated comparison also refuses NaN, for which both v > a and v >= a are false.
    if (lo.open ? !(v > a) : !(v >= a)) return false;
  }
  if (hi.kind != Bound::None) {
    double b = hi.at(c);
    if (hi.open ? !(v < b) : !(v <= b)) return false;
  }
  return true;
}

DataSetTable::DataSetTable(char letter, int first, int last, std::string (*defaultMessage)(int number),
                           std::vector<DataSet> rows)
    : letter(letter), first(first), last(last), defaultMessage(defaultMessage), rows(std::move(rows)) {
  // The parameter `rows` hides the member and has already been moved from, so the loop has to go
  // through this->rows.
  for (DataSet& ds : this->rows) {
    if (ds.letter == '\0') ds.letter = letter;
    if (ds.required == AllValues) ds.required = static_cast<int>(ds.fields.size());
  }
}

const std::vector<const DataSetTable*>& allDataSetTables() {
  static const std::vector<const DataSetTable*> tables = {
      &DataSetsF1to100, &DataSetsF101to200, &DataSetsF201to300, &DataSetsF301to425,
      &DataSetsG,       &DataSetsK,         &DataSetsP,         &DataSetsW,
      &DataSetsLetters,
  };
  return tables;
}

namespace {
bool covers(const DataSetTable& t, char letter, int number) {
  // The table of unnumbered letters answers for number 0 whatever the letter, so findDataSet still
  // has to compare the letter of each row.
  if (t.letter == '\0') return number == 0;
  return t.letter == letter && number >= t.first && number <= t.last;
}
}  // namespace

const DataSet* findDataSet(char letter, int number) {
  for (const DataSetTable* t : allDataSetTables()) {
    if (!covers(*t, letter, number)) continue;
    for (const DataSet& ds : t->rows)
      if (ds.letter == letter && ds.number == number) return &ds;
  }
  return nullptr;
}

std::string failureMessage(const DataSet& ds) {
  if (ds.message) return ds.message;
  for (const DataSetTable* t : allDataSetTables())
    if (covers(*t, ds.letter, ds.number)) return t->defaultMessage(ds.number);
  char buf[64];
  std::snprintf(buf, sizeof buf, "Error for %c %d in control", ds.letter, ds.number);
  return buf;
}

namespace {

bool scanOne(ControlReader& r, int& v) { return r.number(v); }
bool scanOne(ControlReader& r, double& v) { return r.number(v); }
bool scanOne(ControlReader& r, char& v) { return r.in.scan(" %c", &v) == 1; }

double asNumber(int v) { return v; }
double asNumber(double v) { return v; }
double asNumber(char v) { return static_cast<unsigned char>(v); }
double asNumber(const Relaxed<int>& v) { return v.load(); }

// The plain value a variable is read as.
template <class T>
struct ReadAs {
  using type = T;
};
// A Relaxed<int> is scanned into a plain int, which has a scanOne overload, and then assigned to
// the variable.
template <class T>
struct ReadAs<Relaxed<T>> {
  using type = T;
};

}  // namespace

double Field::stored(ControlVars& c) const {
  return std::visit([&](auto var) { return asNumber(var(c)); }, ref);
}

bool finiteReal(double v) { return std::isfinite(v); }

bool Field::accepts(double v, const ControlVars& c) const { return (!real() || finiteReal(v)) && range.contains(v, c); }

bool ControlReader::readValue(const Field& f, double* readBack) {
  return std::visit(
      [&](auto var) {
        typename ReadAs<std::remove_reference_t<decltype(var(c))>>::type v{};
        if (!scanOne(*this, v)) return false;
        // The value is stored before any range test, so a refused value has already replaced the
        // old one; a failed scan leaves the variable untouched.
        var(c) = v;
        *readBack = asNumber(v);
        return true;
      },
      f.ref);
}

void ControlReader::fail(const std::string& message, int code) { fatalText(m.log, code, message); }

void ControlReader::failf(int code, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string message = vcformat(format, ap);
  va_end(ap);
  fail(message, code);
}

// Needs a data set in `current`, which is dereferenced without a test.
void ControlReader::fail() { fail(failureMessage(*current), current->exitCode); }

void ControlReader::check(const Field& f, double v) {
  if (!f.accepts(v, c)) fail();
}

void ControlReader::countTest(const DataSet& ds, int count) {
  if (count >= ds.required) return;
  if (ds.countMessage) failf(ds.exitCode, ds.countMessage, count);
  fail();
}

std::string dataSetName(const DataSet& ds) {
  return ds.number > 0 ? cformat("%c %d", ds.letter, ds.number) : std::string(1, ds.letter);
}

// Warns only when a word is still ahead on the line of currentStart, so optional values simply
// left off the end of a line pass silently.
void ControlReader::noteUnreadable() {
  if (currentStart < 0) return;
  const std::string text = in.wordAhead();
  if (text.empty() || !in.onLineOf(currentStart)) return;
  in.warnUnreadable(text, "the value is left as it was");
}

bool ControlReader::number(int& v) { return in.scan("%d", &v) == 1; }
bool ControlReader::number(double& v) {
  if (!current) return number(v, "Error in control");
  return number(v, failureMessage(*current), current->exitCode);
}

bool ControlReader::number(double& v, const std::string& refusal, int code) {
  double read = 0.0;
  if (in.scan("%lf", &read) != 1) return false;
  // Tested before v is assigned, so a non-finite number never reaches the caller's variable.
  if (!finiteReal(read)) fail(refusal, code);
  v = read;
  return true;
}
bool ControlReader::number(long long& v) { return in.scan("%lld", &v) == 1; }

int ControlReader::readFields(const DataSet& ds) {
  double values[32];
  int count = 0;
  for (const Field& f : ds.fields) {
    if (!readValue(f, &values[count])) {
      noteUnreadable();
      break;
    }
    if (ds.checkEach) check(f, values[count]);
    // Stops before a 33rd value could be written past the end of `values`.
    if (++count == 32) break;
  }
  // Without checkEach the count is judged before the ranges: F 33 with the single value 1e-30
  // gives count 1 against 2 required and fails with the count message, although 1e-30 is also
  // below the limit 1e-20.
  countTest(ds, count);
  if (!ds.checkEach)
    for (int i = 0; i < count; ++i) check(ds.fields[i], values[i]);
  return count;
}

void ControlReader::checkFields(const DataSet& ds, int count) {
  if (count < static_cast<int>(ds.fields.size())) noteUnreadable();
  countTest(ds, count);
  // `count` comes from the caller and may exceed the number of fields, so both limits hold the
  // loop.
  for (int i = 0; i < count && i < static_cast<int>(ds.fields.size()); ++i)
    check(ds.fields[i], ds.fields[i].stored(c));
}

}  // namespace nivra
