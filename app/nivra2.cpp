// nivra2: the window program. It starts the numerics before any window
// exists (the window's display start values, then the initial-run worker
// that reads the control file and performs its run-choice letters), then
// opens the window and serves it until an exit path ends the process.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "gui/app/program_end.h"
#include "gui/app/start_up.h"
#include "model/model.h"
#include "window_program.h"
#include "wiring/wiring.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
    std::fprintf(stderr, "usage: nivra2 [CASE_DIR]\n");
    return argc == 2 ? 0 : 2;
  }
  if (argc == 2) {
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
      std::fprintf(stderr, "nivra2: cannot enter case folder '%s': %s\n", argv[1], ec.message().c_str());
      return 2;
    }
  }
  static nivra::Model model(std::filesystem::current_path());
  if (argc == 2) model.dirAsGiven = argv[1];
  nivra::ignoreFileSizeSignal();
  nivra::wireServices(model);
  // Every end of the program, from any thread: letter X, a fatal error, the
  // exit paths. A fatal error says why: on the terminal always, and once the
  // window is up in its message dialog too.
  static nivra::gui::ProgramEnd programEnd(model, [](int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  });
  model.exitProcess = [](int code) { programEnd.end(code); };
  if (!nivra::gui::startNumerics(model)) {
    // Another run holds the case folder: nothing was written, no window opens.
    std::fprintf(stderr, "nivra2: %s\n", model.WarningText.get().c_str());
    return 4;
  }
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  nivra::gui::nameApplication();
  nivra::gui::WindowProgram program(model);
  programEnd.windowOpened(program.modal);
  QTimer lookIn;
  QObject::connect(&lookIn, &QTimer::timeout, [] { programEnd.serve(); });
  lookIn.start(100);
  return application.exec();
}
