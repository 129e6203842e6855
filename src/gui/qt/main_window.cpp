/*
 * Joins Qt's events to the program behind the window: paints and left-button events go from the
 * view to the client, menu choices and shortcuts become its commands, and a timer polls it. The
 * main window lends the client a menu hook, a print service and a view host, and takes them back
 * when destroyed, so the client must outlive it. The button and message dialogs block their caller
 * until they close.
 */
#include "gui/qt/main_window.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qt/qt_canvas.h"

namespace nivra::gui {

ViewWidget::ViewWidget(WindowClient& app, QWidget* parent) : QWidget(parent), app_(app) {
  // Tells Qt not to erase before a paint, which holds only because paintEvent fills the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void ViewWidget::postAfterPaint(std::function<void()> fn) {
  // Queued even on the window's own thread, so fn runs from the event loop and not inside the
  // present paint; a call still waiting when the widget is destroyed is dropped.
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ViewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ++paints_;
  painter.fillRect(rect(), Qt::white);
  QtCanvas canvas(painter, {width(), height()});
  app_.onDraw(canvas);
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  app_.onLeftButtonDown(p.x(), p.y(), {width(), height()});
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  app_.onLeftButtonUp(p.x(), p.y(), {width(), height()});
}

MainWindow::MainWindow(WindowClient& app)
    : app_(app),
      view_(new ViewWidget(app, this)),
      menus_(std::make_unique<QtMenuBinder>(*menuBar(), [this](int id) { app_.command(id); })),
      printer_(std::make_unique<QtPrintService>(app.pictureSource(), *view_)) {
  setWindowTitle(QString::fromUtf8(app_.title()));
  setCentralWidget(view_);
  // Before the first apply, since the bound keys decide which menu titles keep their letter mark.
  menus_->bindKeys(*this, app_.keys());
  menus_->apply(app_.menuBar());
  app_.setMenuHook([this] { menus_->apply(app_.menuBar()); });
  app_.setPrintService(printer_.get());
  app_.setHost(view_);
  resize(900, 650);
  connect(&lookIn_, &QTimer::timeout, this, [this] { app_.serve(); });
  lookIn_.start(100);
}

MainWindow::~MainWindow() {
  lookIn_.stop();
  // The binder and the printer are destroyed after this body, and the view later still as a child
  // of the window; the client must not be left pointing at them.
  app_.setHost(nullptr);
  app_.setMenuHook({});
  app_.setPrintService(nullptr);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  app_.onCloseRequest();
}

void QtModalRunner::showMessage(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

void QtModalRunner::runButtons(const ButtonDialog& d, const std::function<bool(int)>& onButton) {
  QDialog dialog;
  dialog.setWindowTitle(QString::fromStdString(d.caption));
  auto* layout = new QVBoxLayout(&dialog);
  for (const std::string& line : d.lines) layout->addWidget(new QLabel(QString::fromStdString(line), &dialog));
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  for (const auto& [id, label] : d.buttons) {
    auto* button = new QPushButton(QString::fromStdString(label), &dialog);
    row->addWidget(button);
    // Holding onButton by reference works because exec returns only after the dialog has ended.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &onButton, id = id] {
      if (onButton(id)) dialog.accept();
    });
  }
  dialog.exec();
}

}  // namespace nivra::gui
