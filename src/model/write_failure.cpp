/*
 * Sorts the outcome of writing an output file and ends the run on failure. The committing helpers
 * read the Placing they get back: a value that is not a number goes to notANumberWritten, another
 * failure to cannotWrite, and both set WarningText before fatalText, which does not return. Only
 * committedOrRefused hands the second kind back to its caller.
 */
#include "model/write_failure.h"

#include <cstdio>

#include "model/log.h"
#include "model/model.h"

namespace nivra {

namespace {

// Ends the run for a file that was not put in place (`p` not whole).
[[noreturn]] void endUnplaced(Model& m, const Placing& p, const std::string& shown, int code) {
  // Tested first, since this call does not return: `code` serves the other failures only.
  if (p.notANumber) notANumberWritten(m, p.failed, *p.notANumber);
  cannotWrite(m, shown, WriteFailure::Write, code);
}

}  // namespace

std::string cannotWriteText(const std::string& shown, WriteFailure how) {
  return (how == WriteFailure::Open ? "cannot open file '" : "cannot write file '") + shown + "' ";
}

void cannotWrite(Model& m, const std::string& shown, WriteFailure how, int code) {
  const std::string text = cannotWriteText(shown, how);
  m.WarningText.set(text);
  fatalText(m.log, code, text + "\n");
}

// The log gets the whole text, the message line all but its last character.
void notANumberWritten(Model& m, const std::string& shown, const NotANumber& found) {
  const std::string text = notANumberText(shown, found);
  m.WarningText.set(text.substr(0, text.size() - 1));
  fatalText(m.log, NotANumberCode, text);
}

void requireCreated(Model& m, const ReplacingFile& f, const std::string& shown) {
  if (!f) cannotWrite(m, shown, WriteFailure::Open);
}

bool committedOrRefused(Model& m, ReplacingFile& f) {
  const Placing p = f.commit();
  if (p.notANumber) notANumberWritten(m, p.failed, *p.notANumber);
  return p.whole();
}

// Creation is tested before the commit, so that failure reads "open", not "write".
void commitOrEnd(Model& m, ReplacingFile& f, const std::string& shown, int code) {
  if (!f) cannotWrite(m, shown, WriteFailure::Open, code);
  if (const Placing p = f.commit(); !p.whole()) endUnplaced(m, p, shown, code);
}

// A short count ends the run before the commit; an empty text passes, 0 of 0 bytes.
void replaceOrEnd(Model& m, const OwnName& name, const std::string& text, NextName next) {
  ReplacingFile f(m, name, std::move(next));
  const std::string shown = name.str();
  requireCreated(m, f, shown);
  if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) cannotWrite(m, shown, WriteFailure::Write);
  commitOrEnd(m, f, shown);
}

void placeOrEnd(Model& m, FileSet& set) {
  if (const Placing p = set.commit(); !p.whole()) endUnplaced(m, p, p.failed, CannotWriteCode);
}

}  // namespace nivra
