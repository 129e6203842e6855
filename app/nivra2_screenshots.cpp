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
#include <vector>

#include "gui/app/start_up.h"
#include "model/model.h"
#include "window_program.h"
#include "wiring/wiring.h"

namespace {

// Each view is chosen with its commands, as from the menu, in this order.
struct ViewShot {
  std::vector<int> commands;
  const char* name;
};
// The text page; the map of the speed at the bed level as coloured squares
// with the legend, moved up and right clear of the texts (View > Map,
// Variable > u, Level > Decrease, View > Squares/Contour, View > Legend,
// Move > Up, Move > Right); the same speed as contour lines (View >
// Squares/Contour); the map of the velocity vectors at level 2 with
// the reference arrow, the vectors shortened three times (Variable > V,
// Level > Increase, Scale > Variable scale down); the J profile with its
// cells (View > Profile J, Variable > Grid), a shallow section across a
// wide channel, so enlarged (Scale > Enlarge three times), heightened
// (Scale > Higher six times) and moved up clear of the scale bars (Move >
// Up twice); the contour profile of the speed along the same line at the
// same scales (Variable > u, View > ContourProfile J); the grid editor, the
// discharge editor with the sides of the inflow and outflow groups, and the
// roughness editor, both moved up and right clear of their texts (Move > Up,
// Move > Right).
const ViewShot Views[] = {{{32851}, "text"},
                          {{32771, 32804, 32923, 33071, 32985, 32781, 32784}, "map-u"},
                          {{33071}, "map-u-contours"},
                          {{32803, 32922, 32855, 32855, 32855}, "map-V"},
                          {{32773}, "grid-editor"},
                          {{32833, 32810, 32777, 32777, 32777, 32940, 32940, 32940, 32940, 32940, 32940, 32781, 32781},
                           "profile"},
                          {{32804, 32938}, "contour-profile"},
                          {{32834, 32781, 32784}, "discharge-editor"},
                          {{32948, 32781, 32784}, "roughness-editor"}};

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
      for (int id : v.commands) program.window.command(id);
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
