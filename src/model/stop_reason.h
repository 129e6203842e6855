#pragma once
// Why a run ended with a code other than 0, in one line for the terminal or
// the window's message dialog: the message of its fatal end as "boogie" got
// it, or the message line when the end left none there (a stop of the
// initial run, a log that could not be created). When "boogie" could not
// take the fatal message, the line names that and carries the message.
#include <string>
#include <string_view>

namespace nivra {

struct Model;

std::string stopReason(const Model& m);

// An error break: a computation stops on its own failure (it diverged, its
// continuity failed, a step could not be done) and returns to its caller
// instead of ending the run. Sets RunFlags::ErrorBreak and keeps `text`
// (the message line the site gives the break) as its reason, which a
// result writer's own line later leaves standing.
void errorBreak(Model& m, std::string_view text);
// Why a computation broke, in one line: the first line of its failed water
// flow in "boogie" when it left one, else the text of its first error
// break; empty when it did not break.
std::string errorBreakReason(const Model& m);
// A service of the table returned its failure value (services.h): counted
// in RunFlags::ServicesFailed, and the first since the watch in hand began
// kept as its reason, naming the service. Safe on any thread, inside a
// parallel region too (it writes no file).
void noteServiceFailure(Model& m, const char* name, int code);

// The service failures from its making on: a window command or computation
// and a letter of the initial run watch their step with it, and a step
// during which a service failed is not whole, whatever its callers made
// of the failure value.
class ServiceFailures {
 public:
  explicit ServiceFailures(Model& m);
  bool any() const;
  // The first failure's reason ("Error: writeResultFiles returned its
  // failure value -1; ...").
  std::string reason() const;
  // `why` a step ended (a break, a fatal end its caller made of the
  // failure value) with the failure's reason after it, when there was one.
  std::string addedTo(const std::string& why) const;

 private:
  const Model& m_;
  int before_;
};

// Why a step that met a fatal end ended: the error break it met first, if
// any, over the fatal end's own reason (stopReason) it led to.
std::string endReason(const Model& m);

}  // namespace nivra
