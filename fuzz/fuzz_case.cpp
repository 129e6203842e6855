#include "fuzz_case.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/channel_grid.h"

namespace nivra::fuzz {

namespace {

namespace fs = std::filesystem;

// One folder for the whole process, on a memory file system when there is
// one (the reader opens and closes "boogie" for every message group).
class CaseFolder {
 public:
  CaseFolder() {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    removeStale(base);
    dir_ = base / (Prefix + std::to_string(::getpid()));
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_);
  }
  ~CaseFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

  // A fuzzing process that ended on a finding leaves its folder behind:
  // the folders of processes no longer running go.
  static void removeStale(const fs::path& base) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(Prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + Prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
  }

  // Every file of the previous run goes, so no run sees another's output.
  void clear() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) fs::remove_all(entry.path(), ec);
  }
  void write(const char* name, std::string_view text) {
    FILE* f = std::fopen((dir_ / name).c_str(), "wb");
    if (!f) std::abort();  // the harness itself failed: no finding of the reader
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
  }

 private:
  static inline const std::string Prefix = "nivra-fuzz-";
  fs::path dir_;
};

CaseFolder& folder() {
  static CaseFolder f;
  return f;
}

}  // namespace

int readCase(std::string_view control, std::initializer_list<CaseFile> files, Reader then) {
  CaseFolder& dir = folder();
  dir.clear();
  dir.write("control", control);
  for (const CaseFile& f : files) dir.write(f.name, f.text);
  // A fresh Model for every run, in the same static storage: the model
  // state is over a megabyte, and mapping it anew for every run would cost
  // more than the read itself.
  alignas(Model) static unsigned char storage[sizeof(Model)];
  Model* m = new (storage) Model(dir.path());
  m->AllocationLimit = AllocationLimitBytes;
  int code = 0;
  try {
    kread(*m);
    if (then) then(*m);
  } catch (const FatalExit& e) {
    code = e.code;
  }
  m->~Model();
  return code;
}

bool makeChannelGrid(Model& m, int columnsX, int columnsY) { return test::makeChannelGrid(m, columnsX, columnsY); }

}  // namespace nivra::fuzz
