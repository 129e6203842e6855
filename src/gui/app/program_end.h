#pragma once
// How the window program ends, from any thread. The exit paths and run
// letter X end it at once with their code. A fatal error says why before
// the process ends, and with which code as the shell sees it: always on
// the terminal ("nivra2: stopped with code N: "), and once the window is
// up in its message dialog too ("NIVRA 2 stops (code N)"). A worker never touches the
// window: it leaves its code and message here and waits, and the window
// thread, which looks in (serve) several times a second, shows the message
// and ends the program.
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "gui/platform/modal_runner.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// The exit status the shell sees for a process that ends with `code`: its
// low eight bits (-4 ends as 252).
inline int shellCode(int code) { return code & 0xff; }
// The text of the message dialog of a fatal end: why, and on a line of its
// own that the program ends, with the code the shell will see.
std::string stopsText(const std::string& why, int code);

class ProgramEnd {
 public:
  // `terminate` ends the process with the code (in tests it returns);
  // `terminal` is where the message goes (stderr).
  ProgramEnd(Model& m, std::function<void(int)> terminate, FILE* terminal = stderr);

  // The model's exitProcess of the window program; called on the thread
  // that met the fatal error.
  void end(int code);
  // The window is up on this thread: fatal messages go to its dialog.
  void windowOpened(ModalRunner& modal);
  // On the window thread: ends the program when a worker has asked to.
  void serve();

  // Why the calling thread ends the program: the fatal error's message as
  // it went to "boogie", else the message line, trimmed.
  std::string why() const;

 private:
  void tellTerminal(int code, const std::string& text);
  void endWithMessage(int code, const std::string& text);

  Model& m_;
  std::function<void(int)> terminate_;
  FILE* terminal_;
  std::atomic<ModalRunner*> modal_{nullptr};
  std::thread::id windowThread_;
  std::mutex mu_;
  std::string pendingText_;          // a worker's message (under mu_)
  std::atomic<int> pendingCode_{0};  // the code a worker ended with, 0 none
  std::atomic<bool> ended_{false};
  bool showing_ = false;  // window thread only
};

}  // namespace nivra::gui
