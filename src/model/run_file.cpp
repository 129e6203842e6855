// Writing a text to one of the run's files, and the wall clock of the
// timing stamps.
#include "model/run_file.h"

#include <chrono>
#include <cstdio>

namespace nivra {

bool writeRunFile(const std::filesystem::path& path, const char* mode, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return false;
  const bool written = std::fputs(text.c_str(), f) >= 0;
  return std::fclose(f) == 0 && written;
}

double wallClockSeconds() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) * 1e-6;
}

}  // namespace nivra
