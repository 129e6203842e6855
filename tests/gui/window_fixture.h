#pragma once
// A model in a fresh case folder with the window's application on the
// scripted dialogs, and an exit hook that records instead of ending the
// test process.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "gui/app/window_app.h"
#include "gui/platform/modal_runner.h"
#include "model/model.h"
#include "support/test_case_dir.h"

namespace nivra::test {

// A view host that keeps what was posted to run after the paint.
struct RecordingHost : gui::ViewHost {
  void requestRepaint() override { ++repaints; }
  void repaintNow() override { ++repaints; }
  void postAfterPaint(std::function<void()> fn) override { posted.push_back(std::move(fn)); }
  void runPosted() {
    auto fns = std::move(posted);
    posted.clear();
    for (auto& fn : fns) fn();
  }
  int repaints = 0;
  std::vector<std::function<void()>> posted;
};

struct WindowFixture {
  explicit WindowFixture(bool wired = true);
  CaseDir dir;
  std::unique_ptr<Model> m;
  gui::ScriptedModalRunner modal;
  RecordingHost host;
  std::unique_ptr<gui::WindowApp> app;
  std::atomic<int> exits{0};        // calls of the exit hook
  std::atomic<int> lastExit{-999};  // the code of the latest
};

}  // namespace nivra::test
