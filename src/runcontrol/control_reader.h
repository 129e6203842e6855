#pragma once
// The state of one read of the control file, handed to the data-set hooks.
#include <cstdarg>
#include <string>

#include "model/model.h"
#include "model/text_file.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

class ControlReader {
 public:
  ControlReader(Model& model, TextFile& input) : m(model), c(model.ctl), in(input) {}

  Model& m;
  ControlVars& c;
  TextFile& in;
  const DataSet* current = nullptr;  // the data set being performed
  long currentStart = -1;            // where it stands in the file (just after its letter)
  bool w1Read = false;               // a W 1 data set was read in this pass

  int number() const { return current ? current->number : 0; }
  // Ends the read: appends the text to "boogie" and exits with `code`.
  [[noreturn]] void fail(const std::string& message, int code);
  [[noreturn]] void failf(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Ends the read with the current data set's own message and exit code.
  [[noreturn]] void fail();
  // Performs the generic read of a data set's fields: each value stored as
  // it is read, then the count and range tests. Returns the count read.
  int readFields(const DataSet& ds);
  // The count and range tests of a data set whose first `count` fields a
  // hand-written read scanned by itself, on the values they now hold.
  void checkFields(const DataSet& ds, int count);
  // Tests one value against a field's range; fails the data set when outside.
  void check(const Field& f, double v);
  // After a value of the data set being read could not be read: when the
  // text that stopped it stands on the data set's own line, a warning in
  // "boogie" names the data set and the text (the variable keeps its value;
  // the text is scanned on).
  void noteUnreadable();
  // Reads one value of `f`'s type into its variable (see number());
  // false when none could be read.
  bool readValue(const Field& f, double* readBack);
  // Reads one number, skipping the white space before it, line ends
  // included. A number that runs into other text ("180,5") is taken as far
  // as it reads, and a warning in "boogie" names the text and the number
  // used (TextFile::scan); the text after it is scanned on. False when no
  // number reads.
  bool number(int& v);
  bool number(long long& v);
  // A real value: one that is no finite number (finiteReal) is refused,
  // the variable untouched, with the data set's own failure text and exit
  // code, or with `refusal` for a hand-written read that has its own text
  // for a value it cannot take. Every real of the control file is read here
  // or lands in a field of its data set, which check() holds to the rule.
  bool number(double& v);
  bool number(double& v, const std::string& refusal, int code = 1);

 private:
  // Fails the data set when fewer than its required values were read.
  void countTest(const DataSet& ds, int count);
};

// The name a data set goes by in messages: "M", "G 28".
std::string dataSetName(const DataSet& ds);

// A tab separates the values and letters of a data set as a blank does.
inline int asBlank(int ch) { return ch == '\t' ? ' ' : ch; }

}  // namespace nivra
