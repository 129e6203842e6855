#include "model/pause_point.h"

#include <chrono>
#include <thread>

#include "model/model.h"

namespace nivra {

void pausePoint(Model& m, int point) {
  while (m.flags.PauseFlag.load(std::memory_order_acquire) == point)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace nivra
