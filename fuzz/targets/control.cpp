// The control file: the input is the whole file.
#include "fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nivra::fuzz::readCase(nivra::fuzz::text(data, size));
  return 0;
}
