// nivra2-batch: the program without its window. It starts the numerical
// side as the window program does, performs the initial run of the case
// folder's control file and exits with its code (0 after a normal end
// in which no water-flow computation diverged).
// While it runs, the message line of the computation (iteration and
// residuals) is printed as the window would show it: when it changes, at
// most about once a second. Every end other than 0 says why on stderr:
// "nivra2-batch: stopped with code N: " and the message that went to
// "boogie" (or the one that could not, when "boogie" cannot be written);
// for a failed water flow, the failure's first line in "boogie". Each
// warning of the log (a number that runs into text) is printed on stderr
// as it is given.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "model/model.h"
#include "model/stop_reason.h"
#include "runcontrol/runcontrol.h"
#include "wiring/wiring.h"

namespace {

// The exit code of a run refused because another run holds its folder.
constexpr int FolderRefused = 4;

[[noreturn]] void stop(int code, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "nivra2-batch: stopped with code %d: %s\n", code & 0xff, message.c_str());
  std::fflush(stderr);
  std::_Exit(code);
}

// Ends the process with `code`. A normal end (0) is not a normal end when a
// water-flow computation of the run diverged (1: the letters after it were
// performed, but a script must not take the run for a good one), or when
// the run asked for an operation this build cannot do (1 as well; every
// service is wired, so that would be a fault of the build).
[[noreturn]] void leave(const nivra::Model& m, int code) {
  std::fflush(stdout);
  if (code != 0) stop(code, nivra::stopReason(m));
  if (m.flags.FlowFailed.load() != 0)
    stop(1, "the water flow diverged or lost continuity, see 'boogie': " + m.FlowFailure.get());
  const int missing = m.flags.ServicesMissing.load();
  if (missing > 0)
    stop(1, std::to_string(missing) + " requested operation(s) not available in this build, see 'boogie'");
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
    std::fprintf(stderr, "usage: nivra2-batch [CASE_DIR]\n");
    return argc == 2 ? 0 : 2;
  }
  std::filesystem::path dir = std::filesystem::current_path();
  if (argc == 2) {
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
      std::fprintf(stderr, "nivra2-batch: cannot enter case folder '%s': %s\n", argv[1], ec.message().c_str());
      return 2;
    }
    dir = std::filesystem::current_path();
  }
  static nivra::Model model(dir);
  if (argc == 2) model.dirAsGiven = argv[1];
  nivra::ignoreFileSizeSignal();
  nivra::wireServices(model);
  // A value that is not used as it was typed is told here too, not only in "boogie".
  model.log.echoWarnings(stderr);
  // Letter X (and every other planned end) leaves through the model's exit.
  model.exitProcess = [](int code) { leave(model, code); };
  model.flags.NoWindow = 1;  // no pause point may wait for a Go that never comes
  if (!nivra::startInitialRunThread(model)) {
    // Refused before anything was written: the folder is another run's.
    std::fprintf(stderr, "nivra2-batch: %s\n", nivra::stopReason(model).c_str());
    std::_Exit(FolderRefused);
  }
  nivra::followInitialRun(model, stdout, std::chrono::seconds(1));
  std::string message = model.WarningText.get();
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
  // The run may have stopped early (a failed grid or time-series read):
  // that is not a normal end.
  if (model.flags.InitialRunFinished.load() != 1) leave(model, 1);
  leave(model, 0);
}
