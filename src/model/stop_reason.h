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
// Why a step that met a fatal end ended: the error break it met first, if
// any, over the fatal end's own reason (stopReason) it led to.
std::string endReason(const Model& m);

}  // namespace nivra
