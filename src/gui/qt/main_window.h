#pragma once
// The Qt side of the window: the main window with its one view widget, and
// the modal dialogs on Qt. The window thread is Qt's GUI thread; no worker
// touches these objects.
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "gui/platform/modal_runner.h"
#include "gui/qt/qt_menu_binder.h"
#include "gui/qt/qt_print_service.h"
#include "gui/platform/window_client.h"

namespace nivra::gui {

class ViewWidget : public QWidget, public ViewHost {
 public:
  ViewWidget(WindowClient& app, QWidget* parent);
  void requestRepaint() override { update(); }
  void repaintNow() override { repaint(); }
  void postAfterPaint(std::function<void()> fn) override;
  int paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The left button only; y counts from the top of the view.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  WindowClient& app_;
  int paints_ = 0;
};

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(WindowClient& app);
  ~MainWindow() override;
  ViewWidget* view() const { return view_; }
  QtMenuBinder& menus() { return *menus_; }
  QtPrintService& printer() { return *printer_; }

 protected:
  // The close button opens the exit dialog; the window stays.
  void closeEvent(QCloseEvent* event) override;

 private:
  WindowClient& app_;
  ViewWidget* view_;
  std::unique_ptr<QtMenuBinder> menus_;
  std::unique_ptr<QtPrintService> printer_;
  QTimer lookIn_;  // serves the program ten times a second
};

// The modal dialogs on Qt.
class QtModalRunner : public ModalRunner {
 public:
  void showMessage(const std::string& caption, const std::string& text) override;
  void runButtons(const ButtonDialog& dialog, const std::function<bool(int)>& onButton) override;
  bool runDialog(Dialog& dialog) override;
};

}  // namespace nivra::gui
