// The message line of a run without a window, written to a terminal.
#include <algorithm>
#include <string>
#include <thread>

#include "model/model.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

void followInitialRun(const Model& m, std::FILE* out, std::chrono::milliseconds interval) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds Poll{50};
  std::string shown;
  Clock::time_point next = Clock::now() + interval;
  while (m.flags.InitialRunEnded.load() == 0) {
    std::this_thread::sleep_for(std::min(Poll, interval));
    if (Clock::now() < next) continue;
    std::string text = m.WarningText.get();
    if (text == shown) continue;
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
    shown = std::move(text);
    next = Clock::now() + interval;
  }
}

}  // namespace nivra
