#pragma once
// All control variables of the control file. A default-constructed value is
// the state after reading an empty control file: each data-set group holds
// its variables with their defaults as member initialisers.
#include <cstring>
#include <string>

#include "model/controls_f001_f100.h"
#include "model/controls_f101_f200.h"
#include "model/controls_f201_f300.h"
#include "model/controls_f301_f425.h"
#include "model/controls_g.h"
#include "model/controls_letters.h"

namespace nivra {

struct ControlVars : ControlsF1to100,
                     ControlsF101to200,
                     ControlsF201to300,
                     ControlsF301to425,
                     ControlsG,
                     ControlsLetters {};

// The case title as the files print it: the text of the T data set
// (bounded by its buffer even when no zero ends it). It is the user's text
// in files that otherwise hold numbers (model/written_values.h).
inline std::string titleText(const ControlVars& c) {
  const char* t = c.Title.data() + 1;
  return std::string(t, strnlen(t, c.Title.size() - 1));
}

}  // namespace nivra
