#pragma once
// A computation the window starts keeps what the window held before it.
// The Compute command copies the state (model/kept_state.h) before its
// worker starts and takes over the model's exitProcess while it runs: a
// fatal end met on the worker, at its start or in the middle of it, does
// not end the program but is left here with its reason, and the worker
// ends. The window thread looks in (serve), puts the copy back and tells
// the reason. A computation that ends without one drops the copy. An end
// with code 0, and any end met on the window thread, go on to the
// exitProcess the program set.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "model/kept_state.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

class KeptComputation {
 public:
  explicit KeptComputation(Model& m) : m_(m) {}
  ~KeptComputation();
  KeptComputation(const KeptComputation&) = delete;
  KeptComputation& operator=(const KeptComputation&) = delete;

  // On the window thread, with no worker running, before the worker starts.
  void arm();
  // On the window thread, before anything else it does. Once the worker
  // has ended: after a fatal end, the state from before the Compute is put
  // back (the display settings stay as the user left them) and the reason
  // is returned; else the copy is dropped. nullopt: nothing to tell.
  std::optional<std::string> serve();

 private:
  void workerEnded(int code);
  void disarm();

  Model& m_;
  std::unique_ptr<KeptState> kept_;
  std::function<void(int)> ending_;  // the program's exitProcess while armed
  std::thread::id windowThread_;
  std::mutex mu_;
  std::string why_;             // under mu_
  std::atomic<int> code_{0};    // the worker's fatal end, 0 none
};

}  // namespace nivra::gui
