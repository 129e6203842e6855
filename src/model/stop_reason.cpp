#include "model/stop_reason.h"

#include "model/model.h"
#include "model/text_file.h"

namespace nivra {

std::string stopReason(const Model& m) {
  const Log::FatalNote note = m.log.lastFatal();
  const std::string fatal = trimmed(note.message);
  const std::string line = trimmed(m.WarningText.get());
  if (fatal.empty()) return line.empty() ? "see 'boogie'" : line;
  return note.written ? fatal : line + "; the message was: " + fatal;
}

}  // namespace nivra
