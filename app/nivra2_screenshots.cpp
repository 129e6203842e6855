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
#include "gui/app/window_app.h"
#include "gui/platform/main_window.h"
#include "model/model.h"
#include "wiring/wiring.h"

namespace {

// Each view is chosen with its command, as from the menu.
struct ViewShot {
  int command;
  const char* name;
};
constexpr ViewShot Views[] = {{32851, "text"}};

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
  // The application's title is the window's; the program keeps no settings
  // of its own under its organisation name.
  QApplication::setApplicationName(nivra::gui::WindowTitle);
  QApplication::setOrganizationName("NIVRA 2");
  nivra::gui::QtModalRunner modal;
  nivra::gui::WindowApp window(model, modal);
  nivra::gui::MainWindow frame(window);
  frame.show();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (model.flags.InitialRunEnded.load() == 0) return;
    poll.stop();
    for (const ViewShot& v : Views) {
      window.command(v.command);
      frame.view()->repaint();
      const std::string file = (out / (std::string("nivra2-") + v.name + ".png")).string();
      if (!frame.grab().save(QString::fromStdString(file)))
        std::fprintf(stderr, "could not save %s\n", file.c_str());
      else
        std::printf("%s\n", file.c_str());
    }
    application.exit(runCode.load());
  });
  poll.start(50);
  return application.exec();
}
