#pragma once
// The control file's data sets as declarative tables. A data set is a letter
// and a number (0 for the unnumbered letters H, I, L, M, N, Q, S, T), the
// values it reads into control variables with their accepted ranges, its
// failure message and exit code, and optional hooks for side effects or a
// hand-written read. Each group of data sets lives in its own table file and
// is listed once in allDataSetTables().
#include <string>
#include <vector>

#include "model/control_vars.h"

namespace nivra {

struct Model;
class ControlReader;

enum class ValueType { Int, Real, Char };

// Address of the control variable a value lands in.
using ValueRef = void* (*)(ControlVars&);
#define NV_REF(expr) (+[](::nivra::ControlVars& c_) -> void* { return &(c_.expr); })
// A bound taken from a control variable at the moment the data set is read.
#define NV_LIVE(expr) (+[](const ::nivra::ControlVars& c_) -> double { return static_cast<double>(c_.expr); })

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

// Range helpers: any value; v >= a; v > a; v <= b; a <= v <= b; |v| <= b.
inline Range anyValue() { return {}; }
inline Bound bound(double v) { return {Bound::Value, v, nullptr, 0.0, false}; }
inline Bound liveBound(double (*f)(const ControlVars&), double offset = 0.0) {
  return {Bound::Live, 0.0, f, offset, false};
}
inline Bound strict(Bound b) { b.open = true; return b; }
inline Range atLeast(double a) { return {bound(a), {}}; }
inline Range above(double a) { return {strict(bound(a)), {}}; }
inline Range atMost(double b) { return {{}, bound(b)}; }
inline Range between(double a, double b) { return {bound(a), bound(b)}; }
inline Range between(Bound a, Bound b) { return {a, b}; }
inline Range magnitudeAtMost(double b) { return {{}, bound(b), true}; }

struct Field {
  ValueType type;
  ValueRef ref;
  Range range;
};
inline Field intValue(ValueRef r, Range g = {}) { return {ValueType::Int, r, g}; }
inline Field realValue(ValueRef r, Range g = {}) { return {ValueType::Real, r, g}; }
inline Field charValue(ValueRef r, Range g = {}) { return {ValueType::Char, r, g}; }

struct DataSet {
  char letter = 'F';
  int number = 0;
  // Values read in order by one formatted-input call ("%d", "%lf", " %c");
  // reading stops at the first value that cannot be read.
  std::vector<Field> fields;
  // Fewer values read than this fails the data set.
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
  char letter;                               // '\0': rows carry their own letters (unnumbered letters)
  int first, last;                           // numbers this table covers
  std::string (*defaultMessage)(int number); // failure text of a row without one
  const std::vector<DataSet>* rows;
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
