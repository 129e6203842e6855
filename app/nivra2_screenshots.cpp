// nivra2-screenshots CASE_DIR OUT_DIR: the window program on a case, as a
// person would see it. It starts like nivra2, lets the initial run end
// (letter X only ends the run here, not the program), then shows each view
// built so far and saves it as OUT_DIR/nivra2-<view>.png.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "gui/app/start_up.h"
#include "model/model.h"
#include "window_program.h"
#include "wiring/wiring.h"

namespace {

// Each view is chosen with its command, as from the menu, after the
// display variable of its Variable command (0: the one in force).
struct ViewShot {
  int variable;
  int command;
  const char* name;
};
constexpr ViewShot Views[] = {{0, 32851, "text"},
                              {0, 32773, "grid-editor"},
                              {0, 32833, "profile"},
                              {32804, 32938, "contour-profile"}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nivra2-screenshots CASE_DIR OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[2]);
  std::error_code ec;
  std::filesystem::current_path(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "nivra2-screenshots: cannot enter case folder '%s': %s\n", argv[1], ec.message().c_str());
    return 2;
  }
  static nivra::Model model(std::filesystem::current_path());
  static std::atomic<int> runCode{0};
  nivra::wireServices(model);
  model.exitProcess = [](int code) { runCode = code; };
  if (!nivra::gui::startNumerics(model)) return 1;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  nivra::gui::nameApplication();
  nivra::gui::WindowProgram program(model);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (model.flags.InitialRunEnded.load() == 0) return;
    poll.stop();
    for (const ViewShot& v : Views) {
      if (v.variable != 0) program.window.command(v.variable);
      program.window.command(v.command);
      program.frame.view()->repaint();
      const std::string file = (out / (std::string("nivra2-") + v.name + ".png")).string();
      if (!program.frame.grab().save(QString::fromStdString(file)))
        std::fprintf(stderr, "could not save %s\n", file.c_str());
      else
        std::printf("%s\n", file.c_str());
    }
    application.exit(runCode.load());
  });
  poll.start(50);
  return application.exec();
}
