// Printing and copying the picture: one page through QPrinter to a PDF
// file, the text view's texts at their screen positions, the picture
// geometry of the screen kept over a print, a printer that cannot start,
// and the copy to the clipboard as an image of the view's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QTimer>
#include <QtTest/QTest>
#include <regex>

#include "gui/app/picture_geometry.h"
#include "gui/app/window_app.h"
#include "gui/qt/main_window.h"
#include "gui/platform/recording_canvas.h"
#include "gui/window_fixture.h"

namespace nivra::gui {
namespace {

// Follows the app's print and copy commands to a printer, a preview or the clipboard, mostly on a
// real window in the text view. The print tests mostly keep one order: known geometry is put in
// the view state, the print is run, and the same values are expected back, because drawing a page
// writes its own values into that shared state. Where a command opens a dialog, answerModal() must
// come before dispatch(), which does not return until the dialog is closed. The residuals set here
// give the clipboard test its lines to look for.
struct Window {
  test::WindowFixture w;
  WindowApp& app = *w.app;
  MainWindow frame{app};
  Window() {
    w.m->view.ViewMode = 3;
    std::snprintf(w.m->ctl.Title.data(), w.m->ctl.Title.size(), "T straight reach");
    for (int e = 1; e <= 6; ++e) w.m->eq.MaxResidual[e] = 0.001 * e;
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
};

// A PDF also has a /Type /Pages node for its page tree. The [^s] passes over it, so a file with
// one Pages node and one Page object counts 1.
int pdfPages(const std::string& pdf) {
  static const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

void setScreenGeometry(WindowViewState& v) {
  v.PlotScale = 2.5;
  v.PlotOriginX = 100.0;
  v.PlotOriginY = 200.0;
  v.DrawWidth = 640.0;
  v.DrawHeight = 480.0;
}

void expectScreenGeometry(const WindowViewState& v) {
  EXPECT_EQ(v.PlotScale, 2.5);
  EXPECT_EQ(v.PlotOriginX, 100.0);
  EXPECT_EQ(v.PlotOriginY, 200.0);
  EXPECT_EQ(v.DrawWidth, 640.0);
  EXPECT_EQ(v.DrawHeight, 480.0);
  // setScreenGeometry() does not set this field or the next; 0 is expected as their value when no
  // print is under way.
  EXPECT_EQ(v.PrintExtent, 0.0);
  EXPECT_EQ(v.MetafileDrawing, 0);
}

TEST(Printing, TheTextViewAndTheMapPrintOnOnePageAndKeepTheScreenGeometry) {
  for (int mode : {3, 1}) {
    SCOPED_TRACE(mode);
    Window win;
    win.w.m->view.ViewMode = mode;
    setScreenGeometry(win.w.m->view);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string file = (win.w.dir.path() / "page.pdf").string();
    printer.setOutputFileName(QString::fromStdString(file));
    ASSERT_TRUE(win.frame.printer().printTo(printer));
    EXPECT_EQ(pdfPages(win.w.dir.read("page.pdf")), 1);
    expectScreenGeometry(win.w.m->view);
  }
}

TEST(Printing, TheTextViewKeepsItsScreenPositionsOnThePage) {
  test::WindowFixture w;
  w.m->view.ViewMode = 3;
  w.m->WarningText.set(" Go ");
  RecordingCanvas screen({900, 600});
  w.app->onDraw(screen);
  // A page far larger than the screen, 4800 by 6800 against 900 by 600, so a text placed by the
  // canvas size would move.
  RecordingCanvas page({4800, 6800});
  w.app->drawPage(page, 6800.0);
  ASSERT_FALSE(screen.texts.empty());
  ASSERT_EQ(page.texts.size(), screen.texts.size());
  for (size_t k = 0; k < screen.texts.size(); ++k) {
    EXPECT_EQ(page.texts[k].x, screen.texts[k].x) << screen.texts[k].text;
    EXPECT_EQ(page.texts[k].y, screen.texts[k].y) << screen.texts[k].text;
    EXPECT_EQ(page.texts[k].text, screen.texts[k].text);
  }
}

TEST(Printing, ThePictureGeometryIsKeptOverAnyDrawing) {
  WindowViewState v;
  setScreenGeometry(v);
  {
    // Puts the fields back when it is destroyed at the closing brace, so the check must stand
    // after the block.
    KeptPictureGeometry kept(v);
    v.PlotScale = 40.0;  // as a renderer on a page leaves them
    v.PlotOriginX = v.PlotOriginY = -1.0;
    v.DrawWidth = v.DrawHeight = 5000.0;
    v.PrintExtent = 3400.0;
    v.MetafileDrawing = 1;
  }
  expectScreenGeometry(v);
}

TEST(Printing, APrinterThatCannotStartPrintsNothingAndSaysSo) {
  Window win;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The folder does not exist, so the output file cannot be opened; the print must not create the
  // folder either.
  printer.setOutputFileName(QString::fromStdString((win.w.dir.path() / "no-such-folder" / "page.pdf").string()));
  setScreenGeometry(win.w.m->view);
  EXPECT_FALSE(win.frame.printer().printTo(printer));
  EXPECT_NE(win.w.m->WarningText.get().find("nothing printed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(win.w.dir.path() / "no-such-folder"));
  expectScreenGeometry(win.w.m->view);
}

// Closes the first modal dialog that opens, with `answer`.
void answerModal(QDialog::DialogCode answer) {
  // Made on the heap since it must outlive this call; it deletes itself after closing one dialog.
  // One call thus answers one dialog, and if none opens the timer goes on polling and would close
  // a dialog of a later test.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
    // The cast gives null while no modal dialog is up, and the timer tries again 10 ms later.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->done(answer);
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

TEST(Printing, ACancelledPrintDialogPrintsNothingAndSaysSo) {
  Window win;
  setScreenGeometry(win.w.m->view);
  answerModal(QDialog::Rejected);
  win.app.dispatch(57607);  // Print > Print... (Ctrl+P)
  EXPECT_EQ(win.w.m->WarningText.get(), " Printing cancelled: nothing printed ");
  expectScreenGeometry(win.w.m->view);
}

TEST(Printing, APrintToAFileGoesToTheCaseFolder) {
  Window win;
  answerModal(QDialog::Accepted);
  win.app.dispatch(57607);
  EXPECT_EQ(win.frame.printer().outputFileName().toStdString(), (win.w.dir.path() / "print.pdf").string());
  EXPECT_EQ(pdfPages(win.w.dir.read("print.pdf")), 1);
}

TEST(Printing, ThePreviewDrawsThePageAndLeavesTheScreenGeometry) {
  Window win;
  setScreenGeometry(win.w.m->view);
  answerModal(QDialog::Accepted);
  win.app.dispatch(57609);  // Print > Print Preview
  expectScreenGeometry(win.w.m->view);
  EXPECT_EQ(win.w.m->WarningText.get().find("nothing printed"), std::string::npos);

  // the preview draws its page through the page drawing, at the page's height
  struct Pages : PictureSource {
    std::vector<double> heights;
    void drawPage(Canvas& c, double pageHeight) override {
      heights.push_back(pageHeight);
      EXPECT_EQ(c.clientSize().height, static_cast<int>(pageHeight));
    }
    // A call to this or to printRefused() fails the test: a preview that works neither copies nor
    // refuses.
    void drawCopy(Canvas&) override { ADD_FAILURE(); }
    void printRefused(const char* why) override { ADD_FAILURE() << why; }
    std::string printFileName() const override { return "unused.pdf"; }
  } pages;
  QWidget view;
  QtPrintService service(pages, view);
  answerModal(QDialog::Accepted);
  service.preview();
  // The check inside drawPage() would pass unnoticed if it never ran, so at least one page must
  // have been drawn.
  ASSERT_FALSE(pages.heights.empty());
  EXPECT_GT(pages.heights[0], 100.0);
}

TEST(Clipboard, TheCopyIsAnImageOfTheClientSizeWithTheBlueResidualLines) {
  Window win;
  win.frame.view()->repaint();
  win.app.dispatch(32942);
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), win.frame.view()->size());
  // residual lines from y = 50 to 150, blue texts
  int blue = 0;
  for (int y = 50; y < 170; ++y)
    for (int x = 10; x < 200; ++x) blue += image.pixelColor(x, y) == QColor(0, 0, 255);
  // The area scanned is 190 by 120 pixels and only pure blue counts, so blended edges of lines and
  // letters add nothing.
  EXPECT_GT(blue, 50);
  EXPECT_EQ(win.w.m->view.MetafileDrawing, 0);
}

TEST(Clipboard, TheRoughnessEditorGivesAnEmptyPictureOfTheClientSize) {
  Window win;
  win.w.m->view.ViewMode = 9;
  win.app.dispatch(32942);
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), win.frame.view()->size());
  // Same size and format as the copy, so the comparison rests on the pixels alone.
  QImage white(image.size(), image.format());
  white.fill(Qt::white);
  EXPECT_EQ(image, white);
}

}  // namespace
}  // namespace nivra::gui
