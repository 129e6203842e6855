// The bed roughness of single columns "bedrough" (F 90 1: the file must be
// there), records "B i j roughness" read onto the roughness table of G 1.
#include "fuzz_case.h"
#include "grid/bed.h"
#include "model/model.h"

NIVRA_READER_TARGET("bedrough", "G 1 9 8 5 1\nF 90 1\n", [](nivra::Model& m) { nivra::readBedrough(m); })
