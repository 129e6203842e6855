#include "gui/app/program_end.h"

#include "gui/app/window_app.h"
#include "model/model.h"
#include "model/stop_reason.h"

namespace nivra::gui {

ProgramEnd::ProgramEnd(Model& m, std::function<void(int)> terminate, FILE* terminal)
    : m_(m), terminate_(std::move(terminate)), terminal_(terminal) {}

void ProgramEnd::windowOpened(ModalRunner& modal) {
  windowThread_ = std::this_thread::get_id();
  modal_.store(&modal);
}

std::string ProgramEnd::why() const { return stopReason(m_); }

std::string stopsText(const std::string& why, int code) {
  return why + "\nNIVRA 2 stops (code " + std::to_string(shellCode(code)) + ")";
}

void ProgramEnd::end(int code) {
  if (code == 0) return terminate_(0);
  const std::string text = why();
  if (!modal_.load()) {
    tellTerminal(code, text);
    return terminate_(code);
  }
  if (std::this_thread::get_id() == windowThread_) return endWithMessage(code, text);
  // A worker: the first one's code and message are kept; it waits until
  // the window thread has ended the program (in tests: has served it).
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (pendingCode_.load() == 0) {
      pendingText_ = text;
      pendingCode_.store(code);
    }
  }
  ended_.wait(false);
}

void ProgramEnd::serve() {
  const int code = pendingCode_.load();
  if (code == 0 || ended_.load() || showing_) return;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mu_);
    text = pendingText_;
  }
  endWithMessage(code, text);
}

void ProgramEnd::tellTerminal(int code, const std::string& text) {
  std::fprintf(terminal_, "nivra2: stopped with code %d: %s\n", shellCode(code), text.c_str());
  std::fflush(terminal_);
}

// The terminal first: it has the reason even while the dialog waits.
void ProgramEnd::endWithMessage(int code, const std::string& text) {
  showing_ = true;  // the dialog's own event loop looks in here again
  tellTerminal(code, text);
  if (ModalRunner* modal = modal_.load()) modal->showMessage(MessageCaption, stopsText(text, code));
  terminate_(code);
  ended_.store(true);
  ended_.notify_all();
}

}  // namespace nivra::gui
