#pragma once
// A fresh case folder per test, removed afterwards, with small helpers to
// write input files and read what the program wrote.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nivra::test {

class CaseDir {
 public:
  CaseDir();
  ~CaseDir();
  CaseDir(const CaseDir&) = delete;
  CaseDir& operator=(const CaseDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

// The bytes of every file of a folder (not its sub-folders) by name, but
// for the names left out: a test takes it before and after a refused read
// to see that no file of the case changed, appeared or went.
std::map<std::string, std::string> folderFiles(const std::filesystem::path& dir,
                                               std::initializer_list<const char*> leftOut = {"boogie"});

// Sees the name and text of every file a test writes with CaseDir::write:
// the fuzz build's seed harvester keeps them as seeds. None by default.
using WriteObserver = void (*)(const std::string& name, const std::string& text);
void observeWrites(WriteObserver observer);

// Runs a program with arguments as a separate process; returns its exit
// code as the shell sees it (0..255) or -1 when it did not exit normally.
int runProgram(const std::string& program, const std::vector<std::string>& arguments);
// Starts a program (command[0], then its arguments) as a separate process,
// its stderr into `errFile` and its stdout nowhere. `inChild`, when given,
// runs in the new process before the program starts (signal actions,
// limits). The caller waits for the process.
pid_t startProgram(const std::vector<std::string>& command, const std::filesystem::path& errFile,
                   const std::function<void()>& inChild = {});
// The exit code of a started program as the shell sees it, -1 when it did
// not exit, or did not end within `deadline` (then it is killed and the
// test fails).
int codeOf(pid_t pid, std::optional<std::chrono::milliseconds> deadline = {});
// How a program ended: its exit code as the shell sees it (-1 when it did
// not exit) and all it wrote on stderr.
struct Ended {
  int code;
  std::string err;
};
// How the batch program is started: behind `prefix` (a program that starts
// it, with its arguments) when given, `inChild` as for startProgram, and
// killed when it has not ended by `deadline`.
struct BatchStart {
  std::vector<std::string> prefix = {};
  std::function<void()> inChild = {};
  std::optional<std::chrono::milliseconds> deadline = {};
};
// Runs the batch program in a folder to its end, keeping its stderr.
Ended runBatch(const std::filesystem::path& dir, const BatchStart& start = {});
// The exit code a process exit with `code` shows to the shell.
inline int shellCode(int code) { return code & 0xff; }

}  // namespace nivra::test
