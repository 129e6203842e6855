/*
 * Failures are noted in the model's flags and message slots as they happen and put into words
 * later. errorBreak and noteServiceFailure write; the reason functions trim what they read and
 * fall back to a fixed text when it is blank. endReason joins an error break with the fatal end.
 */
#include "model/stop_reason.h"

#include "model/c_locale.h"
#include "model/model.h"
#include "model/text_trim.h"

namespace nivra {

std::string stopReason(const Model& m) {
  const Log::FatalNote note = m.log.lastFatal();
  const std::string fatal = trimmed(note.message);
  const std::string line = trimmed(m.WarningText.get());
  if (fatal.empty()) return line.empty() ? "see 'boogie'" : line;
  return note.written ? fatal : line + "; the message was: " + fatal;
}

void errorBreak(Model& m, std::string_view text) {
  if (m.flags.ErrorBreak.exchange(1) == 0) m.BreakReason.set(text);  // the first break is the reason
}

std::string errorBreakReason(const Model& m) {
  // A failed flow with a blank message falls through to the error break, so FlowFailed alone gives
  // an empty reason.
  if (m.flags.FlowFailed.load() != 0)
    if (std::string first = trimmed(m.FlowFailure.get()); !first.empty()) return first;
  if (m.flags.ErrorBreak.load() == 0) return {};
  const std::string text = trimmed(m.BreakReason.get());
  return text.empty() ? "the computation broke off; see 'boogie'" : text;
}

void noteServiceFailure(Model& m, const char* name, int code) {
  m.flags.ServicesFailed.fetch_add(1);
  m.ServiceFailure.setIfEmpty(
      cformat("Error: %s returned its failure value %d; the step that called it is not complete", name, code));
}

int servicesMissingNow(const Model& m) { return m.flags.ServicesMissing.load(std::memory_order_relaxed); }

void serviceReturned(Model& m, const char* name, int missingBefore, bool failed, int code) {
  // missingBefore is servicesMissingNow taken before the call: if it was 2 and is now 3, the
  // failure value is not counted here.
  if (!failed || name == nullptr || servicesMissingNow(m) != missingBefore) return;
  noteServiceFailure(m, name, code);
}

// The count is not reset, so any() compares it with before_; clearing the text lets setIfEmpty
// take this watch's first failure.
ServiceFailures::ServiceFailures(Model& m) : m_(m), before_(m.flags.ServicesFailed.load()) { m.ServiceFailure.set(""); }

bool ServiceFailures::any() const { return m_.flags.ServicesFailed.load() != before_; }

std::string ServiceFailures::reason() const {
  const std::string text = trimmed(m_.ServiceFailure.get());
  return text.empty() ? "Error: a service returned its failure value; see 'boogie'" : text;
}

std::string ServiceFailures::addedTo(const std::string& why) const {
  if (!any()) return why;
  return why.empty() ? reason() : why + "\n" + reason();
}

std::string endReason(const Model& m) {
  const std::string broke = errorBreakReason(m), fatal = stopReason(m);
  // A fatal reason equal to the break's text is given once.
  return broke.empty() || broke == fatal ? fatal : broke + "\n" + fatal;
}

}  // namespace nivra
