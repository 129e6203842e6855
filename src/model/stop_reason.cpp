#include "model/stop_reason.h"

#include "model/model.h"

namespace nivra {

namespace {

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \n\r\t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \n\r\t") - first + 1);
}

}  // namespace

std::string stopReason(const Model& m) {
  const Log::FatalNote note = m.log.lastFatal();
  const std::string fatal = trimmed(note.message);
  const std::string line = trimmed(m.WarningText.get());
  if (fatal.empty()) return line.empty() ? "see 'boogie'" : line;
  return note.written ? fatal : line + "; the message was: " + fatal;
}

}  // namespace nivra
