#pragma once
// Where a sediment run's inflowing sediment comes from: the M data sets of
// the control file or the I, J and C records of "timei", never both. The
// sediment computation refuses to start with both, and the initial run ends
// with it after its passes; the window's Compute > Sediments asks the same.
#include "model/start_fault.h"

namespace nivra {

struct Model;

// A sediment run (F 37) given its inflowing sediment twice: by M data sets
// and by the I, J or C records of the last read of "timei" (-6), code 0
// otherwise.
StartFault sedimentInflowGivenTwice(const Model& m);

}  // namespace nivra
