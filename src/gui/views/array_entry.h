#pragma once
// The pictures read the model arrays through the checked reads of
// model/array_entry.h (no value outside an array's extents).
#include "model/array_entry.h"

namespace nivra::gui {

using nivra::entry;
using nivra::inExtent;
using nivra::link;

}  // namespace nivra::gui
