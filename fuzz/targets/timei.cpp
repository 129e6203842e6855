// The time series "timei" of a transient run, read after the control file
// and the model arrays as a compute worker reads it.
#include "fuzz_case.h"
#include "runcontrol/runcontrol.h"

NIVRA_READER_TARGET("timei", "G 1 10 10 5 2\nF 65 400 800 600 2 2\nF 17 10\nF 37 1\nF 1 D\nN 0 1 0.5\nN 0 2 0.5\n",
                    [](nivra::Model& m) {
                      if (nivra::allocateUnstructuredArrays(m) >= 0) nivra::readTimei(m);
                    })
