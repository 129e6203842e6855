#pragma once
// Why a run ended with a code other than 0, in one line for the terminal or
// the window's message dialog: the message of its fatal end as "boogie" got
// it, or the message line when the end left none there (a stop of the
// initial run, a log that could not be created). When "boogie" could not
// take the fatal message, the line names that and carries the message.
#include <string>

namespace nivra {

struct Model;

std::string stopReason(const Model& m);

}  // namespace nivra
