#pragma once
// The window's application, document, frame and view without Qt: the
// command tables, the exit paths, the message dialog, the paint of the
// view and the computation control. The Qt widgets (platform/) hand it
// their paints, commands and close requests; tests drive it directly on a
// RecordingCanvas with the scripted ModalRunner.
#include <functional>
#include <set>
#include <string>

#include "gui/app/editor_mouse.h"
#include "gui/app/kept_computation.h"
#include "gui/commands/display_commands.h"
#include "gui/commands/document_commands.h"
#include "gui/commands/editor_commands.h"
#include "gui/commands/editor_messages.h"
#include "gui/platform/command_router.h"
#include "gui/platform/print_service.h"
#include "gui/platform/modal_runner.h"
#include "gui/platform/window_client.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// The window title, never changed.
inline constexpr const char* WindowTitle = "NIVRA 2 for Linux";
inline constexpr const char* MessageCaption = "Warning/error message for NIVRA 2";
inline constexpr const char* ExitCaption = "Do you really want to exit?";
inline constexpr const char* AboutCaption = "About nivra2w";
inline constexpr const char* EditorGuardText =
    "Remove the F 112 1 option in the control file before editing the grid or adding discharges";

// The run letter a Compute command computes as ('W', 'S', 'C'): the
// command asks the letter's row what it needs before it starts
// (letterRefusal, runcontrol.h). 0 for any other command.
char computeCommandLetter(int cmdId);
// Why Compute command `cmdId` does not start on this case: its letter's
// refusal (letterRefusal), else what it lacks of the blocks (no block, or
// blocks the grid was not generated from), else its worker's start fault;
// "" when it starts.
std::string computeRefusal(const Model& m, int cmdId);

class WindowApp : public WindowClient, public PictureSource {
 public:
  WindowApp(Model& m, ModalRunner& modal);
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;

  const char* title() const override { return WindowTitle; }
  void setHost(ViewHost* host) override { host_ = host; }
  Model& model() { return m_; }
  const CommandRouter& router() const { return router_; }
  CommandRouter& router() { return router_; }
  // A command of the menus or keys; false when no table has it.
  bool dispatch(int id) const { return router_.dispatch(id); }

  // The paint of the view: screen scale, the menu rewrite, the editor
  // guard and the renderer of the view mode.
  void onDraw(Canvas& canvas) override;
  // Filled by the window: shows the bar once the paint has rewritten it.
  std::function<void()> rewriteMenus;
  const MenuModel& menuBar() const override { return menus_; }
  const AcceleratorTable& keys() const override { return keys_; }
  // A command of a menu or key; one that this build lacks says so.
  void command(int id) override;
  void setMenuHook(std::function<void()> hook) override { rewriteMenus = std::move(hook); }
  void setPrintService(PrintService* service) override { print_ = service; }
  PictureSource& pictureSource() override { return *this; }

  // The picture of the view mode on a page or for the clipboard; the
  // screen's picture geometry is kept.
  void drawPage(Canvas& canvas, double pageHeight) override;
  void drawCopy(Canvas& canvas) override;
  void printRefused(const char* why) override;
  std::string printFileName() const override;

  // The mouse editors.
  void onLeftButtonDown(int x, int y, Size client) override;
  void onLeftButtonUp(int x, int y, Size client) override;

  // The title-bar close button: the exit dialog.
  void onCloseRequest() override;
  // The message dialog with the whole `text`; the message line takes as
  // much of it as fits.
  void showMessage(const std::string& text);
  // Looked in on the window thread several times a second and before every
  // command: a computation that met a fatal end has its state put back and
  // its reason told (kept_computation.h).
  void serve() override;

 private:
  void addFrameCommands();
  void addFileCommands();
  void addComputeCommands();
  void addPauseCommands();
  void addPrintCommands();
  void drawPicture(Canvas& canvas);
  void withPrinter(void (PrintService::*what)());
  // Whether a command may change the grid on the window thread (a Compute
  // command leaves it to its worker).
  enum class Grid { MayChange, Stays };
  // Runs one command with the window thread marked; one that changed the
  // grid ends the flow of the old grid.
  void run(const CommandRouter::Handler& handler, Grid grid = Grid::MayChange);
  void ranOnTheWindow(const CommandRouter::Handler& handler);
  // Runs command `id`: one of the kept menus whose entry does not keep the
  // case itself runs through keptOrTold here, while no computation holds
  // the arrays.
  void runCommand(int id, bool keepsItself, const CommandRouter::Handler& handler);
  void editorGuard();
  void openExitDialog();
  void openAbout();
  void exitNow();
  void fileSave();
  void fileOpen();
  // The message dialog with the whole text, its first line in the message line.
  void tell(const std::string& text);
  void notBuilt(const char* name);
  void repaint();
  void refuseRun(const std::string& why);

  Model& m_;
  ModalRunner& modal_;
  ViewHost* host_ = nullptr;
  CommandRouter router_;
  MenuModel menus_;
  std::set<int> keptCommands_;  // keptMenuCommands of the bar
  AcceleratorTable keys_;
  Repaint repaints_;
  DocumentHost documentHost_;
  PrintService* print_ = nullptr;
  EditorMouse mouse_;
  EditorContext editor_;
  KeptComputation computation_{m_};
  Size screen_;  // client size of the view at the last screen paint
};

}  // namespace nivra::gui
