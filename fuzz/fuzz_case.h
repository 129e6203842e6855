#pragma once
// The shared half of the fuzz targets: a case folder of its own for the
// fuzzing process, and one read of a case through kread, exactly as the
// program reads it. A FatalExit (the reader's own message and exit code) is
// a normal outcome; anything else (a sanitizer report, an uncaught
// exception, a call to exit, a hang) is a finding.
//
// A new target is one file targets/<name>.cpp holding one line:
//   - a companion file that kread reads itself once a fixed control file
//     enables it; the input is the companion file:
//       NIVRA_COMPANION_TARGET("inflow", "G 1 10 10 5 1\n")
//   - a file another reader reads after kread (the reader gets the Model
//     that kread filled; it may set up more first):
//       NIVRA_READER_TARGET("timei", "G 1 10 10 5 1\nF 2 ...\n",
//                           [](nivra::Model& m) { nivra::readTimei(m); })
//   - anything else: define LLVMFuzzerTestOneInput and call readCase.
// A target named <file>_<variant> reads the same file under another control
// text; harvest_seeds.sh seeds it from the tests' texts of <file>, and it
// shares the dictionary dict/<file>.dict unless it has its own.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace nivra {
struct Model;
}

namespace nivra::fuzz {

// Largest total of bytes one allocation routine may create. The grid sizes
// of a fuzzed control file are otherwise unbounded, and even the default
// grid (300 x 300 x 11, some 20 MB of structured arrays) takes most of a
// second to zero and lay down under the sanitizers. A control file with a
// grid up to about 60 x 60 x 30 is read to the end; a larger one ends with
// the reader's own "Could not allocate enough memory".
inline constexpr double AllocationLimitBytes = 4.0 * 1024 * 1024;

struct CaseFile {
  const char* name;
  std::string_view text;
};

// A reader run on the Model once kread has succeeded.
using Reader = void (*)(Model&);

// Empties the case folder, writes "control" and the further files, and runs
// kread on a fresh Model, then `then` when given. Returns 0 when the reads
// succeeded, else the exit code of the failure.
int readCase(std::string_view control, std::initializer_list<CaseFile> files = {}, Reader then = nullptr);

// After kread: the unstructured arrays and the grid of a straight channel
// of columnsX x columnsY columns of 1 x 1 m (block 1 at cells 2.., a flat
// bed at 0, the water surface at 1 m), with its geometry and columns, as a
// reader of results finds it. False when the case cannot hold that grid.
bool makeChannelGrid(Model& m, int columnsX, int columnsY);

// The input bytes as text.
inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace nivra::fuzz

// The reader is the last argument, so a lambda with commas in it needs no
// extra parentheses.
#define NIVRA_READER_TARGET(fileName, controlText, ...)                                              \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                          \
    ::nivra::fuzz::readCase(controlText, {{fileName, ::nivra::fuzz::text(data, size)}}, __VA_ARGS__); \
    return 0;                                                                                        \
  }
#define NIVRA_COMPANION_TARGET(fileName, controlText) NIVRA_READER_TARGET(fileName, controlText, nullptr)
