// A field dialog on Qt: the controls at their places (dialog units turned
// into pixels of the default font), loaded by the dialog's exchange; OK
// reads them back and closes only when the exchange accepts them,
// otherwise the refusal is shown and the failing control gets the focus.
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "gui/platform/main_window.h"

namespace nivra::gui {

namespace {

struct Units {
  double x = 1.5, y = 1.625;  // pixels per dialog unit
  QRect place(const Control& c) const {
    return QRect(int(c.x * x), int(c.y * y), int(c.width * x), int(c.height * y));
  }
};

Units unitsOf(const QWidget& w) {
  const QFontMetrics fm(w.font());
  return {fm.averageCharWidth() / 4.0, fm.height() / 8.0};
}

std::map<int, std::string> read(const std::map<int, QWidget*>& widgets, std::map<int, std::string> controls) {
  for (const auto& [id, w] : widgets) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) controls[id] = edit->text().toStdString();
    if (auto* box = qobject_cast<QCheckBox*>(w)) controls[id] = box->isChecked() ? "1" : "0";
  }
  return controls;
}

}  // namespace

bool QtModalRunner::runDialog(Dialog& dialog) {
  const DialogLayout& layout = dialog.layout();
  const std::map<int, std::string> loaded = loadControls(dialog);
  QDialog box;
  box.setWindowTitle(QString::fromStdString(layout.caption));
  const Units u = unitsOf(box);
  box.setFixedSize(int(layout.width * u.x), int(layout.height * u.y));
  std::map<int, QWidget*> widgets;
  for (const Control& c : layout.controls) {
    const auto it = loaded.find(c.id);
    const QString text = QString::fromStdString(it != loaded.end() ? it->second : c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::Label:
        w = new QLabel(text, &box);
        break;
      case ControlKind::Edit:
        w = new QLineEdit(text, &box);
        break;
      case ControlKind::CheckBox: {
        auto* check = new QCheckBox(QString::fromStdString(c.text), &box);
        check->setChecked(text == "1");
        w = check;
        break;
      }
      case ControlKind::Button: {
        auto* button = new QPushButton(text, &box);
        if (c.id == 1) {
          button->setDefault(true);
          QObject::connect(button, &QPushButton::clicked, &box, [&] {
            const DataExchange dx = saveControls(dialog, read(widgets, loaded));
            if (!dx.failed()) return box.accept();
            QMessageBox::warning(&box, box.windowTitle(), QString::fromStdString(dx.refusalText()));
            if (QWidget* failing = widgets[dx.failedControl()]) failing->setFocus();
          });
        } else {
          QObject::connect(button, &QPushButton::clicked, &box, &QDialog::reject);
        }
        w = button;
        break;
      }
    }
    w->setGeometry(u.place(c));
    if (c.id > 2) widgets[c.id] = w;
  }
  return box.exec() == QDialog::Accepted;
}

}  // namespace nivra::gui
