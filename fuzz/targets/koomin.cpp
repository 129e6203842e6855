// The non-erodible levels "koomin", read beside a small grid file (a
// version-4 file of one block of 2 x 2 columns, generated on reading).
#include "fuzz_case.h"
#include "results/results.h"
#include "wiring/wiring.h"

namespace {

// Held constant, so that only the levels vary between inputs. The nine rows at the end are the 3 x
// 3 corner points that bound 2 x 2 columns.
constexpr const char* Grid =
    "4 12 52 1 0 0 0 36\n"
    "2 3 2 3 0 1 5 1 0 1 1 12 1 52 1 36 0 0.000000 0.000000\n"
    "1 0 0 1 151 0 0 0.000000 0.000000\n\n1 0 0 1 151 0 0 0.000000 0.000000\n\n"
    "1 0 0 1 151 0 0 0.000000 0.000000\n\n1 0 0 1 151 0 0 0.000000 0.000000\n\n"
    "1 0 0 1 151 0 0 0.000000 0.000000\n\n1 0 0 1 151 0 0 0.000000 0.000000\n\n"
    "1 0 0 1 151 0 0 0.000000 0.000000\n\n1 0 0 1 151 0 0 0.000000 0.000000\n\n"
    "1 0 0 1 151 0 0 0.000000 0.000000\n\n"
    "0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n0 0 0.0 \n"
    "0 7.9 10.0 10.0 5.0 \n0 7.9 10.0 10.0 10.0 \n0 7.9 10.0 10.0 15.0 \n"
    "0 7.8 10.0 20.0 5.0 \n1 7.8 10.0 20.0 10.0 \n7 7.8 10.0 20.0 15.0 \n"
    "0 7.7 10.0 30.0 5.0 \n4 7.7 10.0 30.0 10.0 \n10 7.7 10.0 30.0 15.0 \n";

}  // namespace

// Written out because the target macros pass readCase a single file, and this case needs the grid
// beside the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nivra::fuzz::readCase("G 1 12 12 5 1\nF 65 400 800 600 20 20\nF 236 1 0 0 0.8\n",
                        {{"unstruc", Grid}, {"koomin", nivra::fuzz::text(data, size)}}, [](nivra::Model& m) {
                          // Runs only once kread has returned without a FatalExit; the services
                          // are wired before the grid read, as in the unstruc targets.
                          nivra::wireServices(m);
                          nivra::ReadUnstructure(m);
                        });
  // The exit code of readCase is dropped: input refused with a message is a normal outcome.
  return 0;
}
