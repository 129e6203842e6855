/*
 * Turns a dialog's layout into Qt widgets and runs it until the user cancels or the entries are
 * accepted. Texts travel as a map from control id to string: loadControls fills it from the
 * dialog's fields, the widgets show it, and FieldWidgets reads it back for saveControls. The
 * layout's units are scaled by the metrics of the dialog font, so the font has to be set before
 * anything is measured or placed.
 */
#include "gui/dialogs/qt_field_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <map>

namespace nivra::gui {

namespace {

// Dialog units to pixels for the dialog's font.
struct Units {
  // Pixels per dialog unit, across and down.
  double x, y;
  // Fractions are cut off: at 1.875 pixels per unit, a height of 14 gives 26.25 and becomes 26.
  QRect rect(const Control& c) const {
    return QRect(static_cast<int>(c.x * x), static_cast<int>(c.y * y), static_cast<int>(c.width * x),
                 static_cast<int>(c.height * y));
  }
};

// Finds the input widgets by control id. The pointers do not own them; the QDialog is their parent
// and deletes them, so this must not be used after it. Labels and buttons are not entered and so
// are never read back.
struct FieldWidgets {
  std::map<int, QLineEdit*> edits;
  std::map<int, QCheckBox*> boxes;

  std::map<int, std::string> read() const {
    std::map<int, std::string> controls;
    for (const auto& [id, edit] : edits) controls[id] = edit->text().toStdString();
    for (const auto& [id, box] : boxes) controls[id] = std::string(1, box->isChecked() ? '1' : '0');
    return controls;
  }
  void focus(int id) const {
    if (auto e = edits.find(id); e != edits.end()) {
      e->second->setFocus();
      e->second->selectAll();
    } else if (auto b = boxes.find(id); b != boxes.end()) {
      b->second->setFocus();
    }
  }
};

// For a check box the layout's text is the caption, while the entry in shown is its state, "1" or
// "0".
QWidget* makeControl(QDialog& dialog, const Control& c, const std::map<int, std::string>& shown, FieldWidgets& w) {
  const QString text = QString::fromStdString(shown.count(c.id) ? shown.at(c.id) : c.text);
  switch (c.kind) {
    case ControlKind::Label:
      return new QLabel(QString::fromStdString(c.text), &dialog);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, &dialog);
      w.edits[c.id] = edit;
      return edit;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(QString::fromStdString(c.text), &dialog);
      box->setChecked(text == "1");
      w.boxes[c.id] = box;
      return box;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(QString::fromStdString(c.text), &dialog);
      // Id 1 accepts and is also the button that Enter presses; a button with another id closes
      // the dialog as a Cancel.
      if (c.id == 1) {
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
      } else {
        QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::reject);
      }
      return button;
    }
  }
  // A new control kind needs its own case above, since the caller uses the returned widget at
  // once.
  return nullptr;
}

}  // namespace

bool runQtFieldDialog(Dialog& dialog) {
  const DialogLayout& layout = dialog.layout();
  const std::map<int, std::string> shown = loadControls(dialog);
  QDialog q;
  q.setWindowTitle(QString::fromStdString(layout.caption));
  // The small font the dialog units were laid out for (8 points at 96 dpi).
  QFont font = q.font();
  // 8 points at 96 dpi are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
  font.setPixelSize(11);
  q.setFont(font);
  const QFontMetrics metrics(q.font());
  // Across, a tenth more room than the mean character width gives: the
  // labels were fitted to a narrower face than this one.
  const Units units{1.1 * metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
  FieldWidgets widgets;
  // Starts at the layout's size and only grows, as controls widened for their text push the right
  // or lower edge out.
  QRect used(0, 0, static_cast<int>(layout.width * units.x), static_cast<int>(layout.height * units.y));
  for (const Control& c : layout.controls) {
    QWidget* w = makeControl(q, c, shown, widgets);
    w->setObjectName(QString::number(c.id));
    w->setGeometry(units.rect(c));
    // Texts keep their start; one wider in this font than its place grows to the right.
    if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox)
      w->resize(std::max(w->width(), w->sizeHint().width()), std::max(w->height(), w->sizeHint().height()));
    used = used.united(w->geometry().adjusted(0, 0, 4, 4));
  }
  q.setFixedSize(used.width(), used.height());
  // After a refusal the same widgets are shown again with what the user typed. A refused try may
  // have changed some of the dialog's fields, so after false the caller must not store them.
  while (q.exec() == QDialog::Accepted) {
    const DataExchange dx = saveControls(dialog, widgets.read());
    if (!dx.failed()) return true;
    QMessageBox::warning(&q, QApplication::applicationName(), QString::fromStdString(dx.refusalText()));
    widgets.focus(dx.failedControl());
  }
  return false;
}

}  // namespace nivra::gui
