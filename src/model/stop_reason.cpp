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

void errorBreak(Model& m, std::string_view text) {
  m.BreakReason.set(text);
  m.flags.ErrorBreak.store(1);
}

std::string errorBreakReason(const Model& m) {
  if (m.flags.FlowFailed.load() != 0)
    if (std::string first = trimmed(m.FlowFailure.get()); !first.empty()) return first;
  const std::string text = trimmed(m.BreakReason.get());
  return text.empty() ? "the computation broke off; see 'boogie'" : text;
}

}  // namespace nivra
