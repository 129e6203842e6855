#pragma once
// Printing and the clipboard on Qt: the print dialog, the preview and the
// page setup share one printer; a page holds the picture of the view mode,
// and a copy puts an image of the view's client size on the clipboard (a
// Windows metafile cannot be made here).
#include <QPrinter>

#include "gui/platform/print_service.h"

class QWidget;

namespace nivra::gui {

class QtPrintService : public PrintService {
 public:
  QtPrintService(PictureSource& source, QWidget& view) : source_(source), view_(view) {}
  void print() override;
  void preview() override;
  void setup() override;
  void copyToClipboard() override;
  // One page on `printer`; false, with the reason in the message line,
  // when the printer cannot start.
  bool printTo(QPrinter& printer);
  // Where File > Print writes a file, once it has been chosen.
  QString outputFileName() const { return printer_.outputFileName(); }

 private:
  PictureSource& source_;
  QWidget& view_;
  QPrinter printer_;
};

}  // namespace nivra::gui
