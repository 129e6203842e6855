// The field dialogs on real Qt widgets: typed text read back on OK, a
// refusal in a message box that leaves the dialog open, Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>

#include "gui/dialogs/contour_values_dialog.h"
#include "gui/dialogs/parameter_dialogs.h"
#include "gui/qt/main_window.h"
#include "model/model.h"

namespace nivra::gui {
namespace {

// Finds a control by its number, which the dialog stores as the widget's object name in decimal.
// The callers use the result at once, so the id must exist with exactly the widget type asked for.
template <typename W>
W* control(QWidget* dialog, int id) {
  return dialog->findChild<W*>(QString::number(id));
}

// Runs the steps one after another on the modal widget in front, each once
// the event loop has it shown.
void script(std::vector<std::function<void(QWidget*)>> steps) {
  if (steps.empty()) return;
  QTimer::singleShot(0, [steps]() mutable {
    QWidget* front = QApplication::activeModalWidget();
    ASSERT_NE(front, nullptr);
    auto step = steps.front();
    steps.erase(steps.begin());
    // The rest is queued before this step runs, because a click may open a message box whose own
    // event loop holds the step up until the box closes. Queued afterwards, the step meant to
    // close that box would never come.
    script(steps);
    step(front);
  });
}

TEST(QtFieldDialog, TypedValuesAreReadBackOnOk) {
  Model m;
  m.ctl.ContourValues[0] = 1.5;
  Ccont_val dialog(m);
  std::string shownRow1;
  // The steps must be queued before runDialog, which returns only when the dialog has closed.
  script({[&](QWidget* d) {
    shownRow1 = control<QLineEdit>(d, 1010)->text().toStdString();
    control<QLineEdit>(d, 1011)->setText("12");
    control<QCheckBox>(d, 32966)->setChecked(true);
    control<QPushButton>(d, 1)->click();
  }});
  ASSERT_TRUE(QtModalRunner().runDialog(dialog));
  EXPECT_EQ(shownRow1, "1.5");
  // Ids do not run along with the array: field 1010 shows entry 0, while 1011 is read back into
  // entry 7.
  EXPECT_EQ(dialog.value[7], 12.0);
  EXPECT_EQ(dialog.interpolate, 1);
}

TEST(QtFieldDialog, ARefusalIsShownAndTheDialogStaysOpenUntilCancel) {
  Model m;
  Ccont_val dialog(m);
  std::string refusal;
  bool focused = false;
  // The OK click of the first step opens the refusal, so the second step finds the message box in
  // front. Accepting it brings the dialog back to the front for the third.
  script({[](QWidget* d) {
            control<QLineEdit>(d, 1007)->setText("abc");
            control<QPushButton>(d, 1)->click();
          },
          [&](QWidget* box) {
            refusal = static_cast<QMessageBox*>(box)->text().toStdString();
            static_cast<QMessageBox*>(box)->accept();
          },
          [&](QWidget* d) {
            focused = d->focusWidget() == control<QLineEdit>(d, 1007);
            control<QPushButton>(d, 2)->click();
          }});
  EXPECT_FALSE(QtModalRunner().runDialog(dialog));
  EXPECT_EQ(refusal, "Please enter a number.");
  EXPECT_TRUE(focused);
}

TEST(QtFieldDialog, TheRoughnessFieldShowsAllItsDigits) {
  Model m;
  m.ctl.Roughness = 0.075418890625;
  Cwaterpar dialog(m);
  std::string shown;
  int needed = 0, room = 0, cursor = -1;
  script({[&](QWidget* d) {
    auto* edit = control<QLineEdit>(d, 1041);
    shown = edit->text().toStdString();
    needed = edit->fontMetrics().horizontalAdvance(edit->text());
    const QMargins margins = edit->textMargins();
    // The text has to fit between the margins with 4 pixels to spare, or the last digits would be
    // scrolled out of sight.
    room = edit->contentsRect().width() - margins.left() - margins.right() - 4;  // the frame's inner padding
    cursor = edit->cursorPosition();
    control<QPushButton>(d, 2)->click();
  }});
  QtModalRunner().runDialog(dialog);
  EXPECT_EQ(shown, "0.075418890625");
  EXPECT_LT(needed, room);
  // With the cursor at the start, the field shows its text from the first digit on.
  EXPECT_EQ(cursor, 0);
}

}  // namespace
}  // namespace nivra::gui
