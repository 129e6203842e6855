// The window program on the example channel: nivra2 as a process on Qt's
// offscreen platform (to its end, and to a fatal end it tells the
// terminal), and the same start-up in this process with the real window,
// which answers its events while the worker computes and shows the
// residuals and the message line of the run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "gui/app/start_up.h"
#include "gui/app/window_app.h"
#include "gui/qt/main_window.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"
#include "wiring/wiring.h"

namespace nivra::gui {
namespace {

std::string exampleFile(const std::string& name) {
  std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/examples/channel/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void copyExample(const test::CaseDir& dir) {
  dir.write("control", exampleFile("control"));
  dir.write("koosurf", exampleFile("koosurf"));
}

TEST(WindowProgram, RunsTheExampleToLetterXAndWritesWhatTheBatchWrites) {
  ASSERT_NE(exampleFile("control").find("F 2 YHUWX"), std::string::npos);
  test::CaseDir window, batch;
  copyExample(window);
  copyExample(batch);
  EXPECT_EQ(test::runProgram(NIVRA_WINDOW, {window.path().string()}), 0) << window.read("boogie");
  EXPECT_EQ(test::runBatch(batch.path()).code, 0);
  for (const char* file : {"result", "ParaView3U.vtk", "unstruc"}) {
    ASSERT_TRUE(window.exists(file)) << file;
    EXPECT_TRUE(window.read(file) == batch.read(file)) << file;
  }
}

TEST(WindowProgram, AFolderThatCannotBeEnteredEndsWithTwo) {
  test::CaseDir dir;
  EXPECT_EQ(test::runProgram(NIVRA_WINDOW, {(dir / "no-such-folder").string()}), 2);
}

// The window program as a process whose initial run fails after the
// window is up: the converged flow's "result" cannot be written (a folder
// of that name). The terminal hears why and the code, as it would before
// the window was up, while the message dialog waits for the user (so the
// process does not end by itself).
TEST(WindowProgram, AFatalEndOnceTheWindowIsUpIsToldOnTheTerminal) {
  test::CaseDir dir;
  copyExample(dir);
  dir.write("control", exampleFile("control") + "F 206 1\n");
  std::filesystem::create_directory(dir / "result");
  const std::filesystem::path err = dir / "stderr.txt";
  const pid_t pid = test::startProgram({NIVRA_WINDOW, dir.path().string()}, err,
                                       [] { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); });
  ASSERT_GT(pid, 0);
  const std::string head = "nivra2: stopped with code 253: cannot write file 'result'";
  auto told = [&] { return dir.read("stderr.txt").find(head) != std::string::npos; };
  int status = 0;
  auto ended = [&] { return ::waitpid(pid, &status, WNOHANG) == pid; };
  const bool heard = test::waitUntil([&] { return told() || ended(); }, std::chrono::minutes(2));
  EXPECT_TRUE(heard && told()) << dir.read("stderr.txt");
  // The window was up: the dialog keeps the process, which a start-up end
  // would have left at once.
  const bool endedByItself = test::waitUntil(ended, std::chrono::milliseconds(500));
  EXPECT_FALSE(endedByItself) << "status " << status;
  if (!endedByItself) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

int pixelsInRow(const QImage& image, int y, QRgb colour) {
  int n = 0;
  for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// How many pixels of `colour` lie in rows y0..y1.
int pixelsIn(const QImage& image, int y0, int y1, QRgb colour) {
  int n = 0;
  for (int y = y0; y <= y1 && y < image.height(); ++y) n += pixelsInRow(image, y, colour);
  return n;
}

TEST(WindowProgram, TheWindowAnswersWhileTheWorkerComputesAndShowsTheRun) {
  test::CaseDir dir;
  copyExample(dir);
  // no parallel team for this run: the window thread shares the machine with the worker only
  dir.write("control", exampleFile("control") + "F 206 1\n");
  Model m(dir.path());
  wireServices(m);
  std::atomic<int> code{-999};
  m.exitProcess = [&](int c) { code = c; };
  ASSERT_TRUE(startNumerics(m));
  ScriptedModalRunner modal;
  WindowApp app(m, modal);
  MainWindow frame(app);
  frame.show();

  // a tick every 5 ms until the worker has ended; the longest gap between two
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  Clock::duration longest{};
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, now - last);
    last = now;
    // ended, and its thread gone from the model (it frees the compute slot last)
    if (m.flags.InitialRunEnded.load() == 1 && m.flags.ComputeSlot.load() == 0) QCoreApplication::exit(0);
  });
  tick.start(5);
  QCoreApplication::exec();
  // A window that waited on the worker would miss its ticks for the length of
  // the run; one that answers misses none for more than a small part of it,
  // however busy the machine (which lengthens the run as well).
  const Clock::duration whole = Clock::now() - start;
  EXPECT_LT(longest, whole / 10) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                 << " ms of a run of "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count() << " ms";

  EXPECT_EQ(code, 0);  // letter X
  for (int i = 3; i <= 41; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, 16), 180.0, 0.005 * 180.0) << "cross-section " << i;

  ASSERT_EQ(m.view.ViewMode, 3);
  frame.view()->repaint();
  const QImage image = frame.view()->grab().toImage();
  EXPECT_GT(pixelsIn(image, 50, 165, qRgb(0, 0, 255)), 100);                         // the residual rows
  EXPECT_GT(pixelsIn(image, 200, 215, qRgb(0, 255, 0)), 20) << m.WarningText.get();  // the message row
  EXPECT_EQ(frame.windowTitle().toStdString(), WindowTitle);
}

}  // namespace
}  // namespace nivra::gui
