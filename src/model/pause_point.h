#pragma once
// Pause points: numbered places in the computation where the window can
// hold a running thread (the user sets PauseFlag to the point's number and
// clears it to let the thread go on).
namespace nivra {

struct Model;

// Waits while PauseFlag equals `point`.
void pausePoint(Model& m, int point);

}  // namespace nivra
