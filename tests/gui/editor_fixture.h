#pragma once
// A structured grid of 20 x 20 grid lines laid on the lattice x = 10 i,
// y = 5 j, two geodata points at (0, 0) and (200, 100) that give the
// picture its extent (200 m on 600 pixels: 3 pixels a metre), the window's
// application on it in the grid editor (view mode 4)
// with the scripted dialogs, and helpers that place a grid point on the
// picture the last paint left.
#include <gtest/gtest.h>

#include <memory>

#include "gui/app/window_app.h"
#include "gui/platform/modal_runner.h"
#include "gui/platform/recording_canvas.h"
#include "gui/views/grid_editor_view.h"
#include "model/model.h"
#include "support/sized_model.h"
#include "window_fixture.h"

namespace nivra::test {

struct EditorWindow : SizedModel {
  static constexpr int Lines = 20;
  static constexpr gui::Size Client{800, 600};

  // `linesJ` grid lines in j (the lattice covers them all).
  explicit EditorWindow(int linesJ = Lines)
      : SizedModel({.maxI = Lines, .maxJ = linesJ, .maxK = 5}, Arrays::Structured) {
    m.exitProcess = [](int) {};
    for (int i = 0; i <= Lines + 1; ++i)
      for (int j = 0; j <= linesJ + 1; ++j) {
        m.Xgrid(i, j) = 10.0 * i;
        m.Ygrid(i, j) = 5.0 * j;
      }
    GeodataState& g = m.geo;
    EXPECT_TRUE(g.GeodataX.allocate(2) && g.GeodataY.allocate(2) && g.GeodataZ.allocate(2));
    g.GeodataX[1] = 200.0;
    g.GeodataY[1] = 100.0;
    g.NoGeodataPoints = 2;
    m.view.ViewMode = 4;
    m.view.SelectedBlock = 0;
    app = std::make_unique<gui::WindowApp>(m, modal);
    app->setHost(&host);
  }

  // A paint on a recording canvas of the client size.
  gui::RecordingCanvas paint() {
    gui::RecordingCanvas canvas(Client);
    app->onDraw(canvas);
    return canvas;
  }
  // The client pixel (x, y from the top) of grid point (i, j) on the last picture.
  gui::Point pixelOf(int i, int j) const {
    const gui::PlanTransform t = gui::gridEditorTransform(m.view);
    return {*t.x(m.Xgrid(i, j)), static_cast<int>(m.view.DrawHeight) - *t.h(m.Ygrid(i, j))};
  }
  // A click (down and up) at client pixel p.
  void click(gui::Point p) {
    app->onLeftButtonDown(p.x, p.y, Client);
    app->onLeftButtonUp(p.x, p.y, Client);
  }
  // A click at the pixel of the world point (x, y).
  void clickAt(double x, double y) {
    const gui::PlanTransform t = gui::gridEditorTransform(m.view);
    click({*t.x(x), static_cast<int>(m.view.DrawHeight) - *t.h(y)});
  }

  gui::ScriptedModalRunner modal;
  RecordingHost host;
  std::unique_ptr<gui::WindowApp> app;
};

}  // namespace nivra::test
