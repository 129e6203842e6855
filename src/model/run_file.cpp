// Writing a text to one of the run's files, and the wall clock of the
// timing stamps.
#include "model/run_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace nivra {

FILE* openRunFile(const std::filesystem::path& path, const char* mode) {
  const bool append = mode[0] == 'a';
  if (!append && mode[0] != 'w') return nullptr;
  // O_NOFOLLOW guards only the last part of the path; a linked folder above it is still followed.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, append ? "a" : "w");
  // Once fdopen succeeds the stream owns the descriptor, so it is closed here only on failure.
  if (!f) ::close(fd);
  return f;
}

bool writeRunFile(const std::filesystem::path& path, const char* mode, const std::string& text) {
  FILE* f = openRunFile(path, mode);
  if (!f) return false;
  const bool written = std::fputs(text.c_str(), f) >= 0;
  // fclose comes first so that it runs even after a failed write; buffered text may fail only
  // here.
  return std::fclose(f) == 0 && written;
}

double wallClockSeconds() {
  using namespace std::chrono;
  // The steady clock's start is arbitrary: only differences between calls mean anything.
  return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) * 1e-6;
}

}  // namespace nivra
