// A field dialog on Qt, driven as a user would: the loaded values in the
// edit fields, an OK with a count out of range shows the refusal and keeps
// the dialog open with the focus on that field, a corrected count closes
// it, and Cancel leaves the fields as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "gui/dialogs/grid_dialogs.h"
#include "gui/qt/main_window.h"
#include "model/model.h"

namespace nivra::gui {
namespace {

// A driver step that meets the wrong window fails and closes every window,
// so the dialog's loop ends instead of waiting for a user.
bool expected(bool condition, const char* what) {
  if (condition) return true;
  ADD_FAILURE() << what;
  QApplication::closeAllWindows();
  return false;
}

QPushButton* button(QWidget* dialog, const char* text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(FieldDialog, ARefusalKeepsTheDialogOpenWithTheFocusOnTheFailingField) {
  Model m(std::filesystem::temp_directory_path());
  m.view.GridDialogBlock = 3;
  Cgridline d(m);
  QtModalRunner runner;
  QString shownI, shownJ, refusal, title;
  QWidget* focused = nullptr;
  QLineEdit* linesI = nullptr;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!expected(dialog != nullptr, "no dialog shown")) return;
    title = dialog->windowTitle();
    const auto edits = dialog->findChildren<QLineEdit*>();
    if (!expected(edits.size() == 2 && button(dialog, "OK"), "not two edit fields and OK")) return;
    linesI = edits[0];
    shownI = edits[0]->text();
    shownJ = edits[1]->text();
    edits[0]->setText("299");
    // The refusal comes in a message box of its own; answered when it shows.
    QTimer::singleShot(0, [&, dialog] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!expected(box != nullptr, "no refusal shown")) return;
      refusal = box->text();
      box->accept();
      QTimer::singleShot(0, [&, dialog] {
        focused = dialog->focusWidget();
        linesI->setText("12");
        button(dialog, "OK")->click();
      });
    });
    button(dialog, "OK")->click();
  });
  EXPECT_TRUE(runner.runDialog(d));
  EXPECT_EQ(title.toStdString(), "Grid size input");
  EXPECT_EQ(shownI.toStdString(), "6");
  EXPECT_EQ(shownJ.toStdString(), "4");
  EXPECT_EQ(refusal.toStdString(), "Please enter an integer between 2 and 298.");
  EXPECT_EQ(focused, linesI);
  EXPECT_EQ(d.linesI, 12u);
}

TEST(FieldDialog, CancelEndsTheDialogWithoutReadingIt) {
  CDialogSector d;
  QtModalRunner runner;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!expected(dialog && dialog->findChild<QLineEdit*>() && dialog->findChild<QCheckBox*>() && button(dialog, "Cancel"),
                  "not the sector dialog"))
      return;
    dialog->findChild<QLineEdit*>()->setText("12");
    dialog->findChild<QCheckBox*>()->setChecked(true);
    button(dialog, "Cancel")->click();
  });
  EXPECT_FALSE(runner.runDialog(d));
  EXPECT_EQ(d.radius, 0.0);
  EXPECT_EQ(d.fixedPoints, 0);
}

}  // namespace
}  // namespace nivra::gui
