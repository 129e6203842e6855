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
#include "gui/qt/main_window.h"
#include "model/model.h"

namespace nivra::gui {
namespace {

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
    script(steps);
    step(front);
  });
}

TEST(QtFieldDialog, TypedValuesAreReadBackOnOk) {
  Model m;
  m.ctl.ContourValues[0] = 1.5;
  Ccont_val dialog(m);
  std::string shownRow1;
  script({[&](QWidget* d) {
    shownRow1 = control<QLineEdit>(d, 1010)->text().toStdString();
    control<QLineEdit>(d, 1011)->setText("12");
    control<QCheckBox>(d, 32966)->setChecked(true);
    control<QPushButton>(d, 1)->click();
  }});
  ASSERT_TRUE(QtModalRunner().runDialog(dialog));
  EXPECT_EQ(shownRow1, "1.5");
  EXPECT_EQ(dialog.value[7], 12.0);
  EXPECT_EQ(dialog.interpolate, 1);
}

TEST(QtFieldDialog, ARefusalIsShownAndTheDialogStaysOpenUntilCancel) {
  Model m;
  Ccont_val dialog(m);
  std::string refusal;
  bool focused = false;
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

}  // namespace
}  // namespace nivra::gui
