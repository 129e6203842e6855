#include "support/test_case_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nivra::test {

namespace {

WriteObserver writeObserver = nullptr;

}  // namespace

void observeWrites(WriteObserver observer) { writeObserver = observer; }

CaseDir::CaseDir() {
  static std::atomic<int> counter{0};
  dir_ = std::filesystem::temp_directory_path() /
         ("nivra-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

CaseDir::~CaseDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void CaseDir::write(const std::string& name, const std::string& text) const {
  if (writeObserver) writeObserver(name, text);
  std::ofstream out(dir_ / name, std::ios::binary);
  out << text;
}

std::string CaseDir::read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool CaseDir::exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

int runBatch(const std::filesystem::path& dir) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(NIVRA_BATCH, NIVRA_BATCH, dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nivra::test
