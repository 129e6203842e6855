/*
 * Draws the picture source's page or copy through a QtCanvas, either onto a QPrinter or onto an
 * image for the clipboard. print() and preview() both end in printTo, which begins the painter,
 * draws one page and reports a printer that will not start.
 */
#include "gui/qt/qt_print_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QWidget>

#include "gui/qt/qt_canvas.h"

namespace nivra::gui {

bool QtPrintService::printTo(QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    source_.printRefused(" The printer could not start: nothing printed ");
    return false;
  }
  // The area inside the margins, in dots at the printer's own resolution; the source lays the page
  // out to this height.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  QtCanvas canvas(painter, {page.width(), page.height()});
  source_.drawPage(canvas, std::abs(page.height()));
  painter.end();
  return true;
}

void QtPrintService::print() {
  // A print to a file goes to the case folder, not wherever the process
  // happened to start, unless the user has named a file before.
  if (printer_.outputFileName().isEmpty())
    printer_.setOutputFileName(QString::fromStdString(source_.printFileName()));
  QPrintDialog dialog(&printer_, &view_);
  if (dialog.exec() != QDialog::Accepted) {
    source_.printRefused(" Printing cancelled: nothing printed ");
    return;
  }
  printTo(printer_);
}

void QtPrintService::preview() {
  QPrintPreviewDialog dialog(&printer_, &view_);
  // The dialog asks for its pages again whenever its settings change, so this may run several
  // times.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* p) { printTo(*p); });
  dialog.exec();
  view_.update();
}

void QtPrintService::setup() {
  QPageSetupDialog dialog(&printer_, &view_);
  dialog.exec();
}

void QtPrintService::copyToClipboard() {
  QImage image(view_.size(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is handed over.
    QPainter painter(&image);
    QtCanvas canvas(painter, {image.width(), image.height()});
    source_.drawCopy(canvas);
  }
  QGuiApplication::clipboard()->setImage(image);
}

}  // namespace nivra::gui
