#pragma once
// One way for every window command that may lose the user's work (the File
// menu's readers and writers, the Blocks, Generate and Define items): the
// command runs one step, and however the step ends it is either whole or
// told with its reason, the model as it was before the command:
// - a fatal end of any site (FatalExit, whatever its code but 0, which is
//   an end asked for and goes on to the program's end);
// - a halt for a fault met on the window thread (FaultHalt): the fault is
//   not repaired, so the step is not whole;
// - an error break the step raised (RunFlags::ErrorBreak, a divergence
//   among them): the step stopped on its own failure;
// - a step that returns false: it did not do its whole step and has told
//   why itself;
// - a service of the table that returned its failure value during the step
//   (ServiceFailures, model/stop_reason.h), whatever the step made of it:
//   told with the service's name, unless the step returned false (then it
//   told the failure itself).
// The files the step writes are one writing (model/file_set.h): put in
// place together when the step is whole, none of them otherwise.
// The dialog gives the whole reason as "boogie" got it (not cut to the
// message line; the window's dialog writes it on the terminal too,
// endOnTheTerminal), the fatal note is forgotten so that a later end does
// not name it, and the window goes on. The routines keep their exit codes,
// which end nivra2-batch.
//
// What is copied first is what the command can change: a writer changes no
// state (its file keeps what it held when it fails), a reader or a grid
// command the whole case (model/kept_state.h). A copy that cannot be made
// refuses the command before it starts (NotEnoughMemoryToKeep).
#include <functional>
#include <string>

namespace nivra {
struct Model;
}

namespace nivra::gui {

using Tell = std::function<void(const std::string&)>;

// What a command can change of the case.
enum class Changes {
  Nothing,  // a writer: files only
  Case,     // the arrays and the CaseState
};

// Runs `step` as above; false when it was not whole (the state was put
// back, or the command did not start).
bool keptOrTold(Model& m, const Tell& tell, const std::function<bool()>& step, Changes changes = Changes::Case);
// A text of the window's message dialog (the end of a command or a
// computation, a refusal), on the terminal as "nivra2: " and the text.
void endOnTheTerminal(const std::string& reason);

// The same for a step that is whole unless it meets one of the ends.
bool ranOrTold(Model& m, const Tell& tell, const std::function<void()>& routine, Changes changes = Changes::Case);

}  // namespace nivra::gui
