#pragma once
// The control file's data sets as declarative tables. A data set is a letter
// and a number (0 for the unnumbered letters H, I, L, M, N, Q, S, T), the
// values it reads into control variables with their accepted ranges, its
// failure message and exit code, and optional hooks for side effects or a
// hand-written read. Each group of data sets lives in its own table file and
// is listed once in allDataSetTables().
//
// Every row is written the same way, as a DataSet with named members:
//   {.number = 64, .fields = {intValue(NV_REF(GridAlgorithm), between(0, 500))}, .required = 1,
//    .after = surfaceLevelFlag},
// A numbered table stamps its letter on its rows; only the rows of the
// unnumbered letters name their letter. A hand-written read that fills the
// row's fields by itself uses the row's fields and ranges all the same
// (ControlReader::readFields, checkFields), records included: a field may
// land in the record a data set has just claimed (NV_RECORD).
#include <string>
#include <variant>
#include <vector>

#include "model/control_vars.h"

namespace nivra {

struct Model;
class ControlReader;

// The letters that start a data set: the numbered ones take a number after
// the letter, the unnumbered ones are data set number 0.
inline constexpr const char* NumberedLetters = "FGKPW";
inline constexpr const char* UnnumberedLetters = "HILMNQST";

// ---- where a value lands ----

// A control variable of exactly the type of the value read into it: an int
// field cannot be pointed at a double (the reference does not convert).
template <class T>
using VarRef = T& (*)(ControlVars&);
#define NV_REF(expr) (+[](::nivra::ControlVars& c_) -> auto& { return c_.expr; })
// A member of the record a data set has just claimed: entry `count` of `table`.
#define NV_RECORD(table, count, member) \
  (+[](::nivra::ControlVars& c_) -> auto& { return c_.table[c_.count].member; })
// A bound taken from a control variable at the moment the data set is read.
#define NV_LIVE(expr) (+[](const ::nivra::ControlVars& c_) -> double { return static_cast<double>(c_.expr); })

// ---- accepted ranges ----

struct Bound {
  enum Kind : char { None, Value, Live } kind = None;
  double value = 0.0;
  double (*live)(const ControlVars&) = nullptr;
  double offset = 0.0;  // added to a live value (MaxI + 1)
  bool open = false;    // strict bound: "above", "below"
  double at(const ControlVars& c) const { return kind == Live ? live(c) + offset : value; }
};

struct Range {
  Bound lo, hi;
  bool magnitude = false;  // the bounds apply to the value's magnitude
  bool contains(double v, const ControlVars& c) const;
};

// Bounds: a number, or a control variable's value when the data set is read.
inline Bound bound(double v) { return {Bound::Value, v, nullptr, 0.0, false}; }
inline Bound liveBound(double (*f)(const ControlVars&), double offset = 0.0) {
  return {Bound::Live, 0.0, f, offset, false};
}
inline Bound strict(Bound b) { b.open = true; return b; }
// Ranges (a field without one takes any value): v >= a; v > a; v <= b;
// a <= v <= b; the same bounds on |v|.
inline Range atLeast(Bound a) { return {a, {}}; }
inline Range atLeast(double a) { return atLeast(bound(a)); }
inline Range above(double a) { return {strict(bound(a)), {}}; }
inline Range atMost(Bound b) { return {{}, b}; }
inline Range atMost(double b) { return atMost(bound(b)); }
inline Range between(Bound a, Bound b) { return {a, b}; }
inline Range between(double a, double b) { return {bound(a), bound(b)}; }
inline Range magnitude(Range r) { r.magnitude = true; return r; }

// ---- fields and rows ----

// One value of a data set: read with "%d", "%lf" or " %c" by the type of
// its variable (a relaxed int as an int), and tested against its range.
struct Field {
  std::variant<VarRef<int>, VarRef<double>, VarRef<char>, VarRef<Relaxed<int>>> ref;
  Range range;
  // The variable's present value as a number (a character as 0..255).
  double stored(ControlVars& c) const;
  // Whether the value lands in a real variable.
  bool real() const { return std::holds_alternative<VarRef<double>>(ref); }
  // Whether the field takes the value: within its range and, for a real,
  // a finite number (finiteReal).
  bool accepts(double v, const ControlVars& c) const;
};

// The one rule for every real value of the control file, whatever its
// range: a finite number. "nan", "inf" and a number beyond the range of a
// double are refused as a value outside its range is: a depth, a time step
// or a diameter that is no number would only surface as a field of NaN
// long after the read.
bool finiteReal(double v);
inline Field intValue(VarRef<int> r, Range g = {}) { return {r, g}; }
// An int the window sets while a worker reads it (model/relaxed.h).
inline Field intValue(VarRef<Relaxed<int>> r, Range g = {}) { return {r, g}; }
inline Field realValue(VarRef<double> r, Range g = {}) { return {r, g}; }
inline Field charValue(VarRef<char> r, Range g = {}) { return {r, g}; }

// `required` of a data set whose every value must be read.
inline constexpr int AllValues = -1;

struct DataSet {
  // Stamped by a numbered table; named by the rows of the unnumbered letters.
  char letter = '\0';
  int number = 0;
  // Values read in order by one formatted-input call each; reading stops at
  // the first value that cannot be read.
  std::vector<Field> fields;
  // Fewer values read than this fails the data set (AllValues: every field).
  int required = 0;
  // Each value is tested right after it is read (else after all are read).
  bool checkEach = false;
  // Failure text; nullptr takes the table's default for the number.
  const char* message = nullptr;
  // Text when fewer than `required` values were read; may hold one "%d" for
  // the count read. nullptr takes `message`.
  const char* countMessage = nullptr;
  int exitCode = 1;
  // Side effects once the values have passed their checks.
  void (*after)(ControlReader&) = nullptr;
  // A data set read by hand: replaces the generic read of `fields`.
  void (*read)(ControlReader&) = nullptr;
};

struct DataSetTable {
  // A table of the data sets `letter` first..last, or with letter '\0' the
  // table of the unnumbered letters. The rows are taken as written, with the
  // table's letter stamped on every row that names none and AllValues
  // turned into the count of the row's fields.
  DataSetTable(char letter, int first, int last, std::string (*defaultMessage)(int number),
               std::vector<DataSet> rows);

  char letter;                                // '\0': rows carry their own letters (unnumbered letters)
  int first, last;                            // numbers this table covers
  std::string (*defaultMessage)(int number);  // failure text of a row without one
  std::vector<DataSet> rows;
};

// Every table of the reader, in no particular order.
const std::vector<const DataSetTable*>& allDataSetTables();
// The data set with this letter and number, or nullptr (skipped as text).
const DataSet* findDataSet(char letter, int number);
// The failure text of a data set (its own or its table's default).
std::string failureMessage(const DataSet& ds);

// The tables (one per file).
extern const DataSetTable DataSetsF1to100;
extern const DataSetTable DataSetsF101to200;
extern const DataSetTable DataSetsF201to300;
extern const DataSetTable DataSetsF301to425;
extern const DataSetTable DataSetsG;
extern const DataSetTable DataSetsK;
extern const DataSetTable DataSetsP;
extern const DataSetTable DataSetsW;
extern const DataSetTable DataSetsLetters;

}  // namespace nivra
