#include "model/write_failure.h"

#include <cstdio>

#include "model/log.h"
#include "model/model.h"

namespace nivra {

std::string cannotWriteText(const std::string& shown, WriteFailure how) {
  return (how == WriteFailure::Open ? "cannot open file '" : "cannot write file '") + shown + "' ";
}

void cannotWrite(Model& m, const std::string& shown, WriteFailure how, int code) {
  const std::string text = cannotWriteText(shown, how);
  m.WarningText.set(text);
  fatalWriteFailed(m.log, code, text + "\n");
}

void notANumberWritten(Model& m, const std::string& shown, const NotANumber& found) {
  const std::string text = notANumberText(shown, found);
  m.WarningText.set(text.substr(0, text.size() - 1));
  fatalWriteFailed(m.log, NotANumberCode, text);
}

void requireCreated(Model& m, const ReplacingFile& f, const std::string& shown) {
  if (!f) cannotWrite(m, shown, WriteFailure::Open);
}

void commitOrEnd(Model& m, ReplacingFile& f, const std::string& shown) {
  requireCreated(m, f, shown);
  if (!f.commit()) cannotWrite(m, shown, WriteFailure::Write);
}

void replaceOrEnd(Model& m, const OwnName& name, const std::string& text, NextName next) {
  ReplacingFile f(m, name, std::move(next));
  const std::string shown = name.str();
  requireCreated(m, f, shown);
  if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) cannotWrite(m, shown, WriteFailure::Write);
  commitOrEnd(m, f, shown);
}

}  // namespace nivra
