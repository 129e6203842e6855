// A field dialog on Qt: the controls at their places (dialog units turned
// into pixels of the small face the layouts were drawn for), loaded by the
// dialog's exchange; OK reads them back and closes only when the exchange
// accepts them, otherwise the refusal is shown and the failing control gets
// the focus. Each control is named by its id.
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "gui/qt/main_window.h"

namespace nivra::gui {

namespace {

struct Units {
  double x = 1.5, y = 1.625;  // pixels per dialog unit
  QRect place(const Control& c) const {
    return QRect(int(c.x * x), int(c.y * y), int(c.width * x), int(c.height * y));
  }
};

// The small face the dialog units were laid out for (8 points at 96 dpi);
// across, a tenth more room than its mean character width gives, as the
// texts were fitted to a narrower face than this one.
Units smallFace(QWidget& w) {
  QFont font = w.font();
  font.setPixelSize(11);
  w.setFont(font);
  const QFontMetrics fm(w.font());
  return {1.1 * fm.averageCharWidth() / 4.0, fm.height() / 8.0};
}

std::map<int, std::string> read(const std::map<int, QWidget*>& widgets, std::map<int, std::string> controls) {
  for (const auto& [id, w] : widgets) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) controls[id] = edit->text().toStdString();
    if (auto* box = qobject_cast<QCheckBox*>(w)) controls[id].assign(1, box->isChecked() ? '1' : '0');
  }
  return controls;
}

void focus(QWidget* w) {
  if (!w) return;
  w->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

QWidget* makeControl(QDialog& box, const Control& c, const QString& text) {
  switch (c.kind) {
    case ControlKind::Label:
      return new QLabel(text, &box);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, &box);
      edit->setCursorPosition(0);  // a value longer than its field shows its start
      return edit;
    }
    case ControlKind::CheckBox: {
      auto* check = new QCheckBox(QString::fromStdString(c.text), &box);
      check->setChecked(text == "1");
      return check;
    }
    case ControlKind::Button:
      return new QPushButton(text, &box);
  }
  return nullptr;
}

}  // namespace

bool QtModalRunner::runDialog(Dialog& dialog) {
  const DialogLayout& layout = dialog.layout();
  const std::map<int, std::string> loaded = loadControls(dialog);
  QDialog box;
  box.setWindowTitle(QString::fromStdString(layout.caption));
  const Units u = smallFace(box);
  QRect used(0, 0, int(layout.width * u.x), int(layout.height * u.y));
  std::map<int, QWidget*> widgets;
  for (const Control& c : layout.controls) {
    const auto it = loaded.find(c.id);
    QWidget* w = makeControl(box, c, QString::fromStdString(it != loaded.end() ? it->second : c.text));
    w->setObjectName(QString::number(c.id));
    w->setGeometry(u.place(c));
    // Texts keep their start; one wider in this face than its place grows to the right.
    if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox)
      w->resize(std::max(w->width(), w->sizeHint().width()), std::max(w->height(), w->sizeHint().height()));
    used = used.united(w->geometry().adjusted(0, 0, 4, 4));
    if (c.id > 2) widgets[c.id] = w;
    auto* button = qobject_cast<QPushButton*>(w);
    if (button && c.id == 1) {
      button->setDefault(true);
      QObject::connect(button, &QPushButton::clicked, &box, [&] {
        const DataExchange dx = saveControls(dialog, read(widgets, loaded));
        if (!dx.failed()) return box.accept();
        QMessageBox::warning(&box, box.windowTitle(), QString::fromStdString(dx.refusalText()));
        const auto failing = widgets.find(dx.failedControl());
        focus(failing != widgets.end() ? failing->second : nullptr);
      });
    } else if (button) {
      QObject::connect(button, &QPushButton::clicked, &box, &QDialog::reject);
    }
  }
  box.setFixedSize(used.width(), used.height());
  return box.exec() == QDialog::Accepted;
}

}  // namespace nivra::gui
