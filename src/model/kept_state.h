#pragma once
// What the window holds of a case, copied when a command or a computation
// starts and put back when it does not end whole: every array of the model
// and the whole CaseState (the blocks, the grid, the roughness painted, the
// discharges, the control values, the flow field, ...). Not kept: the
// run-state flags, the log and the message lines, the services, and the
// files of the folder (a writer leaves those as they were itself).
//
// The copy is whole or it is not made: an array or a piece of the state
// that cannot be copied throws std::bad_alloc out of the constructor, and
// the command must not start (NotEnoughMemoryToKeep). So a copy put back
// never leaves a hole in the model.
//
// The copy costs memory for the pages of the arrays that hold values, no
// more (Array's copy leaves pages of zeros unwritten); putting it back
// writes the arrays in their own blocks, so what points into them stays
// good.
#include <cstddef>
#include <string>

#include "model/model.h"

namespace nivra {

// The refusal of a command whose copy of the case could not be made.
inline constexpr const char* NotEnoughMemoryToKeep = "not enough memory to keep the case; nothing was done";

class KeptState {
 public:
  // Throws std::bad_alloc when any part cannot be copied; `m` is untouched.
  explicit KeptState(const Model& m);
  KeptState(const KeptState&) = delete;
  KeptState& operator=(const KeptState&) = delete;

  // Whether the display settings of the views go back too: not after a
  // computation, during which the user may have turned to other views.
  enum class View { Back, AsItIs };
  // Puts the copy back into `m` (once: the copy is spent) and remakes the
  // mesh view. On the thread that holds the model: no worker may run.
  void putBack(Model& m, View view = View::Back);

  // The bytes of the arrays kept (their lengths, whether their pages hold
  // values or not).
  size_t arrayBytes() const;

 private:
  StructuredArrays structured_;
  UnstructuredArrays unstructured_;
  CaseState state_;
};

}  // namespace nivra
