#pragma once
// Printing and copying the picture: the print dialog, the preview, the
// page setup and the copy to the clipboard, each drawing the view mode's
// picture on its own canvas. The window's side is on Qt; what is drawn
// on the page comes from PictureSource.
#include <string>

namespace nivra::gui {

class Canvas;

// What the printer and the clipboard draw.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The picture on a page whose printable height is `pageHeight` device units.
  virtual void drawPage(Canvas& canvas, double pageHeight) = 0;
  // The picture for the clipboard, at the scale of the screen.
  virtual void drawCopy(Canvas& canvas) = 0;
  // A print that could not start: says why in the message line.
  virtual void printRefused(const char* why) = 0;
  // The file a print to a file goes to unless the user names another: in
  // the case folder, beside the case's other outputs.
  virtual std::string printFileName() const = 0;
};

class PrintService {
 public:
  virtual ~PrintService() = default;
  virtual void print() = 0;
  virtual void preview() = 0;
  virtual void setup() = 0;
  virtual void copyToClipboard() = 0;
};

}  // namespace nivra::gui
