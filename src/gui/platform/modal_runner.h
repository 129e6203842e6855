#pragma once
// The modal dialogs of the window, as the commands see them: a message
// box, a dialog of push buttons and lines of static text, and a dialog of
// fields. The window runs them with Qt; tests run the scripted
// form, which answers from a script and keeps what was shown.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/platform/dialog_exchange.h"

namespace nivra::gui {

struct ButtonDialog {
  std::string caption;
  std::vector<std::string> lines;                    // static texts, top to bottom
  std::vector<std::pair<int, std::string>> buttons;  // command number and label
};

class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // The one message box: a caption, the text and an OK button.
  virtual void showMessage(const std::string& caption, const std::string& text) = 0;
  // Runs `dialog` until a press of a button makes `onButton` answer true
  // (the dialog closes) or the dialog is dismissed.
  virtual void runButtons(const ButtonDialog& dialog, const std::function<bool(int)>& onButton) = 0;
  // A dialog with fields: loaded, shown, and on OK read back until its
  // exchange accepts the controls. True when it ended with OK.
  virtual bool runDialog(Dialog& dialog) = 0;
};

// Answers from a script: the buttons pressed in each dialog and the file
// names chosen, in order. A dialog whose presses run out is dismissed.
class ScriptedModalRunner : public ModalRunner {
 public:
  struct Shown {
    std::string caption, text;
  };
  void showMessage(const std::string& caption, const std::string& text) override {
    messages.push_back({caption, text});
  }
  void runButtons(const ButtonDialog& dialog, const std::function<bool(int)>& onButton) override {
    dialogs.push_back(dialog.caption);
    while (!presses.empty()) {
      const int id = presses.front();
      presses.erase(presses.begin());
      if (onButton(id)) return;
    }
  }

  // One answer to a field dialog: the texts typed over the loaded
  // controls (by id), then OK or Cancel.
  struct Answer {
    std::map<int, std::string> typed;
    bool ok = true;
  };
  // One run of a field dialog: what it showed and the refusals it gave.
  struct DialogRun {
    std::string caption;
    std::map<int, std::string> loaded;
    std::vector<std::pair<int, std::string>> refusals;  // the failing control and the text
    bool ok = false;
  };
  bool runDialog(Dialog& dialog) override {
    DialogRun run{dialog.layout().caption, loadControls(dialog), {}, false};
    std::map<int, std::string> controls = run.loaded;
    while (!answers.empty() && !run.ok) {
      Answer a = answers.front();
      answers.pop_front();
      if (!a.ok) break;
      for (const auto& [id, text] : a.typed) controls[id] = text;
      const DataExchange dx = saveControls(dialog, controls);
      if (dx.failed())
        run.refusals.emplace_back(dx.failedControl(), dx.refusalText());
      else
        run.ok = true;
    }
    fieldDialogs.push_back(run);
    return run.ok;
  }

  std::deque<Answer> answers;          // answers to field dialogs, used up in order
  std::vector<DialogRun> fieldDialogs; // every field dialog run
  std::vector<int> presses;            // button numbers, used up in order
  std::vector<Shown> messages;         // every message shown
  std::vector<std::string> dialogs;    // the caption of every button dialog run
};

// What the commands ask of the view widget.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // A paint soon (the picture is out of date).
  virtual void requestRepaint() = 0;
  // A paint before the call returns.
  virtual void repaintNow() = 0;
  // Runs `fn` on the window thread once the present paint has returned.
  virtual void postAfterPaint(std::function<void()> fn) = 0;
};

}  // namespace nivra::gui
