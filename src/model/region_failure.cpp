/*
 * Routes fatal errors by where they occur: require and logGroup hand a Failure to endComputation,
 * which throws through endNow or keeps it for raiseRegionFailure.
 */
#include "model/region_failure.h"

#include <omp.h>

#include <cstdarg>
#include <string>
#include <utility>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"

namespace nivra {

namespace {

// Inside any OpenMP region, also one that runs on a single thread.
bool inRegion() { return omp_get_level() > 0; }

// The reason is noted first, since the log write can throw and skip the steps after it.
[[noreturn]] void endNow(Model& m, const Failure& f) {
  m.log.noteFatal(f.message.empty() ? f.warning : f.message);
  if (!f.message.empty()) m.log.text(f.message);  // FatalExit{-3} when the log cannot be opened
  if (!f.warning.empty()) m.WarningText.set(f.warning);
  if (f.errorBreak) m.flags.ErrorBreak.store(1);
  throw FatalExit{f.code};
}

}  // namespace

void endComputation(Model& m, Failure f) {
  if (!inRegion()) endNow(m, f);
  m.regionFailure.keep(std::move(f));
}

// The message is formatted at once, because a kept failure is written only after the region.
bool require(Model& m, bool holds, const char* format, ...) {
  if (holds) return true;
  va_list ap;
  va_start(ap, format);
  std::string message = vcformat(format, ap);
  va_end(ap);
  endComputation(m, Failure{1, std::move(message)});
  return false;
}

bool logGroup(Model& m, const std::string& text) {
  if (m.log.tryText(text)) return true;
  endComputation(m, Failure{-3});
  return false;
}

// Goes to endNow without asking inRegion, so a call inside a region would throw there.
void raiseRegionFailure(Model& m) {
  if (m.regionFailure.failed()) endNow(m, m.regionFailure.take());
}

}  // namespace nivra
