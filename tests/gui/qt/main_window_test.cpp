// The main window on Qt: its fixed title, a close request that opens the
// exit dialog and leaves the window, the editor guard's message shown
// only once the paint has returned, and Save and Open (Ctrl+S, Ctrl+O),
// which leave the case's files alone.
#include "gui/qt/main_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtTest/QTest>
#include <filesystem>
#include <iterator>

#include "gui/app/command_ids.h"
#include "gui/app/window_app.h"
#include "gui/window_fixture.h"
#include "support/test_case_dir.h"

namespace nivra::gui {
namespace {

// A scripted runner that also notes whether a message came inside a paint.
struct PaintWatchingRunner : ScriptedModalRunner {
  QWidget* view = nullptr;
  int shownInPaint = 0;
  void showMessage(const std::string& caption, const std::string& text) override {
    shownInPaint += view && view->paintingActive();
    ScriptedModalRunner::showMessage(caption, text);
  }
};

struct Window {
  test::WindowFixture w;
  PaintWatchingRunner modal;
  WindowApp app{*w.m, modal};
  MainWindow frame{app};
  Window() {
    modal.view = frame.view();
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
};

TEST(MainWindow, TheTitleNamesThePlatformAndACloseRequestOpensTheExitDialog) {
  Window win;
  EXPECT_EQ(win.frame.windowTitle().toStdString(), "NIVRA 2 for Linux");
  win.modal.presses = {2};          // Cancel
  EXPECT_FALSE(win.frame.close());  // the close event is refused
  ASSERT_EQ(win.modal.dialogs.size(), 1u);
  EXPECT_EQ(win.modal.dialogs[0], ExitCaption);
  EXPECT_TRUE(win.frame.isVisible());
  EXPECT_EQ(win.w.exits, 0);
}

TEST(MainWindow, TheEditorGuardMessageComesAfterThePaintOnce) {
  Window win;
  win.w.m->flags.ControlFileRead = 1;  // the control values set here stand for a read control file
  win.w.m->ctl.F112Option = 1;
  win.w.m->grid.UnstrucVersion = 2;
  win.w.m->view.ViewMode = 4;
  win.frame.view()->repaint();
  EXPECT_TRUE(win.modal.messages.empty());
  EXPECT_EQ(win.w.m->view.ViewMode, 1);
  QCoreApplication::processEvents();
  win.frame.view()->repaint();
  QCoreApplication::processEvents();
  ASSERT_EQ(win.modal.messages.size(), 1u);
  EXPECT_EQ(win.modal.messages[0].text, EditorGuardText);
  EXPECT_EQ(win.modal.shownInPaint, 0);
}

// The case is its folder's files: Save (Ctrl+S, and the Save As command
// no key reaches) writes none, Open (Ctrl+O) reads none, and each says so,
// naming the folder.
TEST(MainWindow, SaveAndOpenWriteAndReadNoFileAndSayWhereTheCaseIsKept) {
  Window win;
  const test::CaseDir& dir = win.w.dir;
  dir.write("control", "T keep me\n");
  dir.write("result", "R 1\n");
  const auto before = test::folderFiles(dir.path(), {});
  QTest::keyClick(&win.frame, Qt::Key_S, Qt::ControlModifier);
  win.app.command(cmd::FileSaveAs);
  QTest::keyClick(&win.frame, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(test::folderFiles(dir.path(), {}), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // nothing new, no folder
  ASSERT_EQ(win.modal.messages.size(), 3u);
  const std::string folder = "'" + dir.path().string() + "'";
  for (size_t k = 0; k < 3; ++k) {
    const std::string& text = win.modal.messages[k].text;
    EXPECT_EQ(win.modal.messages[k].caption, MessageCaption);
    // named by the keys that reach them: the File menu has no such items
    EXPECT_EQ(text.rfind(k < 2 ? " Ctrl+S (Save) writes no file" : " Ctrl+O (Open) reads nothing", 0), 0u) << text;
    EXPECT_NE(text.find(folder), std::string::npos) << text;
  }
  EXPECT_EQ(win.w.exits, 0);
}

}  // namespace
}  // namespace nivra::gui
