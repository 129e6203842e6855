/*
 * Gives tests private case folders and runs programs as child processes whose exit codes and
 * stderr they check. runBatch joins the two: startProgram forks the batch program, codeOf waits
 * for it, and a second CaseDir takes the stderr, so the capture adds no file to the case folder
 * itself.
 */
#include "support/test_case_dir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/wait_until.h"

namespace nivra::test {

namespace {

WriteObserver writeObserver = nullptr;

}  // namespace

void observeWrites(WriteObserver observer) { writeObserver = observer; }

CaseDir::CaseDir() {
  static std::atomic<int> counter{0};
  // The process id keeps test processes running side by side apart, the counter the folders within
  // one: the third CaseDir of process 812 is nivra-test-812-2.
  dir_ = std::filesystem::temp_directory_path() /
         ("nivra-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a killed run may have left a folder of this name with files
  // in it.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

CaseDir::~CaseDir() {
  // With an error code the removal reports failure without throwing, which in a destructor would
  // end the test process.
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

std::map<std::string, std::string> folderFiles(const std::filesystem::path& dir,
                                               std::initializer_list<const char*> leftOut) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    bool skipped = !e.is_regular_file();
    for (const char* l : leftOut) skipped = skipped || name == l;
    if (skipped) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    files[name] = ss.str();
  }
  return files;
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t startProgram(const std::vector<std::string>& command, const std::filesystem::path& errFile,
                   const std::function<void()>& inChild) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Made before the fork: in the child of a threaded process, allocating could hang on a heap lock
  // another thread held.
  const std::string err = errFile.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    // 126 marks a failed redirection, 127 below a program that could not be started.
    if (e < 0 || null < 0) ::_exit(126);
    ::dup2(e, 2);
    ::dup2(null, 1);
    if (inChild) inChild();
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int codeOf(pid_t pid, std::optional<std::chrono::milliseconds> deadline) {
  int status = 0;
  // WNOHANG gives 0 while the child runs, so the poll succeeds only once the child is reaped and
  // status is filled.
  if (deadline && !waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, *deadline)) {
    ADD_FAILURE() << "the run did not end within " << deadline->count() << " ms";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  // Only without a deadline: after a successful poll the child is already reaped and a second wait
  // would fail.
  if (!deadline && ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Ended runBatch(const std::filesystem::path& dir, const BatchStart& start) {
  CaseDir out;
  std::vector<std::string> command = start.prefix;
  command.push_back(NIVRA_BATCH);
  command.push_back(dir.string());
  // The wait comes before the read below, so stderr is complete.
  const int code = codeOf(startProgram(command, out / "stderr", start.inChild), start.deadline);
  return {code, out.read("stderr")};
}

}  // namespace nivra::test
