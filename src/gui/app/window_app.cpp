// The frame of the window: command tables, the paint, the exit paths, the
// message dialog, the About box and the standard file commands.
#include "gui/app/window_app.h"

#include <cstdio>
#include <exception>

#include "gui/app/command_ids.h"
#include "gui/app/flow_of_grid.h"
#include "gui/app/menu_bar.h"
#include "gui/app/picture_geometry.h"
#include "gui/commands/flow_editor_commands.h"
#include "gui/commands/kept_command.h"
#include "gui/dialogs/contour_values_dialog.h"
#include "gui/dialogs/flow_dialog_commands.h"
#include "gui/dialogs/grid_dialog_commands.h"
#include "gui/dialogs/parameter_dialogs.h"
#include "gui/platform/canvas.h"
#include "gui/views/contour_profile_view.h"
#include "gui/views/discharge_editor_view.h"
#include "gui/views/grid_editor_view.h"
#include "gui/views/map_view.h"
#include "gui/views/profile_view.h"
#include "gui/views/roughness_editor_view.h"
#include "gui/views/text_view.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/pause_point.h"
#include "model/stop_reason.h"
#include "model/text_trim.h"

namespace nivra::gui {

using T = CommandTarget;

namespace {

// The one way to the message dialog: every text it shows (a refusal, the
// end of a command or a computation, a halt) goes to the terminal too, as
// "nivra2: " and the text, then to the dialog.
void say(ModalRunner& modal, const std::string& text) {
  endOnTheTerminal(text);
  modal.showMessage(MessageCaption, text);
}

}  // namespace

WindowApp::WindowApp(Model& m, ModalRunner& modal)
    : m_(m),
      modal_(modal),
      menus_(startMenuBar()),
      keptCommands_([this] {
        const std::vector<int> ids = keptMenuCommands(menus_);
        return std::set<int>(ids.begin(), ids.end());
      }()),
      keys_(windowKeys()),
      mouse_(m, {[this] {
                   if (host_) host_->repaintNow();
                 },
                 [this](const std::string& text) { showMessage(text); }}),
      editor_{m, modal, repaints_, [this](const std::string& text) { showMessage(text); }} {
  router_.setRunner([this](int id, bool keepsItself, const CommandRouter::Handler& h) { runCommand(id, keepsItself, h); });
  repaints_ = {[this] { repaint(); },
               [this] {
                 if (host_) host_->repaintNow();
               }};
  addFrameCommands();
  addPrintCommands();
  addDisplayCommands(router_, m_, repaints_);
  documentHost_ = {repaints_, [this](const std::string& text) { showMessage(text); }};
  addDocumentCommands(router_, m_, documentHost_);
  addFileMenuCommands(router_, m_, documentHost_);
  addContourValuesCommand(router_, m_, repaints_, modal_);
  addParameterDialogCommands(router_, m_, modal_);
  addEditorCommands(router_, editor_);
  addGridDialogCommands(router_, editor_);
  addFlowEditorCommands(router_, editor_);
  addFlowDialogCommands(router_, editor_);
  addFileCommands();
  addComputeCommands();
  addPauseCommands();
}

// A command that changed the grid of cells and gave no flow of its own (a
// grid read with its flow, File > Read alldata or result, gives one) ends
// the flow of the old grid (flow_of_grid.h). While a computation holds the
// slot no command changes the grid, and a Compute command hands it to its
// worker.
void WindowApp::run(const CommandRouter::Handler& handler, Grid grid) {
  WindowThreadScope windowThread;
  serve();
  RunFlags& f = m_.flags;
  const bool watched = grid == Grid::MayChange && f.ComputeSlot.load() == 0 && f.controlRead();
  const std::uint64_t before = watched ? gridFingerprint(m_) : 0;
  const int flowBefore = watched ? f.FlowGiven.exchange(0) : 0;
  ranOnTheWindow(handler);
  if (!watched) return;
  if (f.FlowGiven.load() != 0) return;  // the command gave the flow of its grid
  f.FlowGiven.store(flowBefore);
  if (f.ComputeSlot.load() == 0 && gridFingerprint(m_) != before) endFlowOfOldGrid(m_);
}

void WindowApp::ranOnTheWindow(const CommandRouter::Handler& handler) {
  try {
    handler();
  } catch (const FaultHalt& halt) {
    // a halt met by a command outside the kept ones (a display or editor
    // command): the fault as the log names it
    const std::string reason = trimmed(halt.reason);
    showMessage(reason.empty() ? halt.text : reason);
    repaint();
  } catch (const FatalExit& e) {
    m_.exitProcess(e.code);
  } catch (const std::exception& e) {
    // as on a worker: an unexpected fault is told and ends the program
    std::fprintf(stderr, "nivra2: internal error: %s\n", e.what());
    m_.WarningText.set(" Internal error, see the terminal ");
    m_.exitProcess(1);
  }
}

// The File, Blocks, Define and Generate menus keep the case around every
// command (kept_command.h): most of their commands are in tables that keep
// it themselves; the rest (the editor's modes and dialogs of these menus)
// are kept here, so that an item added to these menus later is kept too.
// While a computation holds the arrays no copy is made: those commands are
// refused or only change a mode then.
void WindowApp::runCommand(int id, bool keepsItself, const CommandRouter::Handler& handler) {
  const Grid grid = computeCommandLetter(id) != 0 ? Grid::Stays : Grid::MayChange;
  if (keepsItself || !keptCommands_.contains(id) || m_.flags.ComputeSlot.load() != 0) return run(handler, grid);
  run([&] {
    if (!ranOrTold(m_, [this](const std::string& text) { showMessage(text); }, handler)) repaint();
  }, grid);
}

void WindowApp::addFrameCommands() {
  // Exit paths. An OK reaching the tables never ends the program.
  router_.add(T::Document, cmd::FileExit, [this] { openExitDialog(); });
  router_.add(T::Document, cmd::ExitConfirm, [this] { openExitDialog(); });
  router_.add(T::Document, cmd::ExitNow, [this] { exitNow(); });
  for (int id : {cmd::Ok, cmd::Cancel, cmd::AppExit, cmd::NoCommand1, cmd::NoCommand2, cmd::NoCommand3})
    router_.addNoOp(T::Document, id);
  // No help ships: the help commands show the About box.
  for (int id : {cmd::HelpFinder, cmd::DefaultHelp, cmd::Help, cmd::ContextHelp})
    router_.add(T::Frame, id, [this] { openAbout(); });
  router_.add(T::Application, cmd::AppAbout, [this] { openAbout(); });
  router_.addNoOp(T::Application, cmd::NoCommand1);
}

void WindowApp::addFileCommands() {
  router_.add(T::Application, cmd::FileNew, [this] { repaint(); });
  router_.add(T::Application, cmd::FileOpen, [this] { fileOpen(); });
  router_.add(T::Document, cmd::FileSave, [this] { fileSave(); });
  router_.add(T::Document, cmd::FileSaveAs, [this] { fileSave(); });
}

void WindowApp::addPrintCommands() {
  router_.add(T::View, cmd::FilePrint, [this] { withPrinter(&PrintService::print); });
  router_.add(T::View, cmd::FilePrintDirect, [this] { withPrinter(&PrintService::print); });
  router_.add(T::View, cmd::FilePrintPreview, [this] { withPrinter(&PrintService::preview); });
  router_.add(T::View, cmd::CopyToClipboard, [this] { withPrinter(&PrintService::copyToClipboard); });
  router_.add(T::Application, cmd::FilePrintSetup, [this] { withPrinter(&PrintService::setup); });
}

void WindowApp::withPrinter(void (PrintService::*what)()) {
  if (!print_) return notBuilt("printing");
  (print_->*what)();
}

void WindowApp::drawPage(Canvas& canvas, double pageHeight) {
  KeptPictureGeometry kept(m_.view);
  m_.view.PrintExtent = pageHeight * 0.5;
  drawPicture(canvas);
}

// The pictures of the map to the contour profile are drawn for the
// clipboard; the roughness editor gives an empty picture.
void WindowApp::drawCopy(Canvas& canvas) {
  KeptPictureGeometry kept(m_.view);
  const int mode = m_.view.ViewMode;
  if ((mode >= 1 && mode <= 5) || mode == 7) {
    m_.view.MetafileDrawing = 1;
    drawPicture(canvas);
  }
}

void WindowApp::printRefused(const char* why) {
  m_.WarningText.set(why);
  repaint();
}

std::string WindowApp::printFileName() const { return (m_.dir / "print.pdf").string(); }

void WindowApp::command(int id) {
  if (router_.dispatch(id)) return;
  // Keys and items that nothing handles do nothing; the rest are steps
  // this build lacks.
  for (int none : {57634, 57635, 57637, 57643, 57680, 57681})
    if (id == none) return;
  for (int none : UnhandledMenuCommands)
    if (id == none) return;
  const MenuItem* item = menus_.item(id);
  std::string name = item ? item->text.substr(0, item->text.find('\t')) : "command " + std::to_string(id);
  run([this, name] { notBuilt(name.c_str()); });
}

void WindowApp::onDraw(Canvas& canvas) {
  m_.view.PrintExtent = 0.0;
  screen_ = canvas.clientSize();
  const bool ready = m_.flags.controlRead();
  rewriteMenuBar(menus_, m_, ready);
  if (rewriteMenus) rewriteMenus();
  if (ready) editorGuard();
  drawPicture(canvas);
}

void WindowApp::drawPicture(Canvas& canvas) {
  // The control reader rewrites the control variables on its worker: until
  // it is through, the text page shows what does not read them.
  if (!m_.flags.controlRead()) {
    if (m_.view.ViewMode == 3) drawStartPage(m_, canvas);
    return;
  }
  // A print or a copy sizes the plan pictures from the screen view.
  const Size view = screen_.height > 0 ? screen_ : canvas.clientSize();
  if (m_.view.ViewMode != 9) m_.editor.RoughnessMessageShown = 0;
  switch (m_.view.ViewMode) {
    case 1:
      drawMap(m_, canvas, view);
      break;
    case 2:
      drawProfile(m_, canvas);
      break;
    case 3:
      drawTextView(m_, canvas);
      break;
    case 4:
      drawGridEditor(m_, canvas);
      break;
    case 7:
      drawContourProfile(m_, canvas);
      break;
    case 5:
      drawDischargeEditor(m_, canvas);
      break;
    case 9:
      drawRoughnessPage(m_, canvas, [this](const std::string& text) {
        if (host_) host_->postAfterPaint([this, text] { showMessage(text); });
      });
      break;
    default:
      break;  // no other view mode has a picture
  }
}

// The grid and discharge editors need a grid file of version 3 or more
// when F 112 is set: the paint shows the map and, after it, the message.
void WindowApp::editorGuard() {
  const int mode = m_.view.ViewMode;
  if (m_.ctl.F112Option != 1 || (mode != 4 && mode != 5) || m_.grid.UnstrucVersion >= 3) return;
  m_.WarningText.set(EditorGuardText);
  m_.view.ViewMode = 1;
  const std::string text = m_.WarningText.get();
  if (host_) host_->postAfterPaint([this, text] { say(modal_, text); });
}

void WindowApp::showMessage(const std::string& text) {
  m_.WarningText.set(text);
  say(modal_, text);
}

void WindowApp::serve() {
  if (const std::optional<std::string> why = computation_.serve()) tell(*why);
  // The start run stopped at a Y whose grid the files read with the grid
  // file do not fit; the window goes on with the grid U read.
  if (m_.flags.InitialRunEnded.load() != 0 && m_.gridTies.stopToTell.exchange(0) != 0) tell(stopReason(m_));
}

void WindowApp::onLeftButtonDown(int x, int y, Size client) {
  run([&] { mouse_.buttonDown(x, y, client); });
}

void WindowApp::onLeftButtonUp(int x, int y, Size client) {
  run([&] { mouse_.buttonUp(x, y, client); });
}

void WindowApp::onCloseRequest() {
  run([this] { openExitDialog(); });
}

void WindowApp::openExitDialog() {
  const ButtonDialog dialog{ExitCaption,
                            {},
                            {{cmd::Ok, "Yes"},
                             {cmd::Cancel, "Cancel"},
                             {cmd::ExitIfResultsNotWriting, "If result files are not being written"}}};
  modal_.runButtons(dialog, [this](int id) {
    if (id == cmd::Ok) exitNow();
    if (id == cmd::ExitIfResultsNotWriting) {
      if (m_.flags.ResultWriting.load() != 0) return false;  // results are being written: stay open
      exitNow();
    }
    return true;
  });
}

void WindowApp::openAbout() {
  const ButtonDialog about{AboutCaption, {"nivra2w", WindowTitle}, {{cmd::Ok, "OK"}}};
  modal_.runButtons(about, [](int) { return true; });
}

void WindowApp::exitNow() { m_.exitProcess(0); }

// The case is the files of the folder the window reads (control, koosurf,
// result, ...), which the program's own commands write: the document holds
// nothing, so Save writes no file and Open reads none; both say where the
// case is kept. The File menu has no Open or Save item: the texts name the
// keys that reach them.
void WindowApp::fileOpen() {
  tell(" Ctrl+O (Open) reads nothing: the window reads the case kept in the files of folder '" + m_.dir.string() +
       "'; start NIVRA 2 in another folder to open another case ");
}

void WindowApp::fileSave() {
  tell(" Ctrl+S (Save) writes no file: the case is kept in the files of its folder '" + m_.dir.string() + "' ");
}

// The message dialog with the whole text; the message line takes its first
// line, as far as it fits.
void WindowApp::tell(const std::string& text) {
  m_.WarningText.set(text.substr(0, text.find('\n')));
  say(modal_, text);
  repaint();
}

void WindowApp::notBuilt(const char* name) {
  notAvailable(m_, name);
  showMessage(std::string(name) + ": not available in this build");
}

void WindowApp::repaint() {
  if (host_) host_->requestRepaint();
}

}  // namespace nivra::gui
