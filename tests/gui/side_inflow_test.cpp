// A side inflow drawn in the discharge editor acts in the flow: on a
// straight reach the inflow group is given its discharge in the dialog, its
// sides are picked along the south bank with one click, and Compute >
// Waterflow carries the extra water to the outflow, whose discharge the
// user raised by as much.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "gui/app/command_ids.h"
#include "gui/app/window_app.h"
#include "gui/platform/recording_canvas.h"
#include "gui/views/grid_editor_view.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "support/wait_until.h"

namespace nivra::gui {
namespace {

using namespace std::chrono_literals;
using Answer = ScriptedModalRunner::Answer;

// Grid points i = 1..20 10 m apart, j = 1..5 5 m apart: cell columns
// i = 2..20, j = 2..5, the bed sloping 0.01, the water surface flat.
constexpr int PointsI = 20, PointsJ = 5;
constexpr double Upstream = 1.5, Side = 5.0;  // m3/s

struct Host : ViewHost {
  void requestRepaint() override {}
  void repaintNow() override {}
  void postAfterPaint(std::function<void()>) override {}
};

TEST(SideInflow, TheTenSidesPickedOnTheSouthBankBringFiveCubicMetresASecond) {
  test::ReachRun r;
  r.dir.write("koosurf", test::straightKoosurf({PointsI, PointsJ, 10.0, 5.0, 8.0, 10.0, 0.01, 0.0}));
  char control[200];
  std::snprintf(control, sizeof control,
                "T side inflow\nG 1 24 10 11 1\nF 2 YHU\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nK 1 3000 5\n",
                Upstream, Upstream);
  test::runCase(r, control);
  ASSERT_EQ(r.code, 0) << r.log;
  Model& m = *r.m;
  m.flags.NoWindow = 0;
  m.exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
  ScriptedModalRunner modal;
  Host host;
  WindowApp app(m, modal);
  app.setHost(&host);
  m.view.ViewMode = 5;
  const Size client{900, 600};
  RecordingCanvas canvas(client);
  app.onDraw(canvas);

  // the outflow takes the side inflow too: Group no. 2, then Values
  app.command(32841);
  modal.answers = {Answer{{{1011, "6.5"}}, true}};
  app.command(32837);
  ASSERT_EQ(m.flow.groups[2].discharge, 6500.0);
  modal.answers = {Answer{{{1006, "1"}, {1011, "5"}}, true}};
  app.command(32842);  // Group no. 3
  ASSERT_EQ(m.flow.groups[3].discharge, 5000.0);
  ASSERT_EQ(m.flow.groups[3].inflow, 1);
  app.command(32980);  // Add area series 10
  // the midpoint of the south side of column (5, 2)
  const PlanTransform t = planTransform(m.view, m.view.DischargeEditorOffsetX, m.view.DischargeEditorOffsetY);
  const int x = *t.x((m.Xgrid(4, 1) + m.Xgrid(5, 1)) / 2);
  const int y = static_cast<int>(m.view.DrawHeight) - *t.h(m.Ygrid(5, 1));
  app.onLeftButtonDown(x, y, client);
  app.onLeftButtonUp(x, y, client);
  ASSERT_EQ(m.flow.groups[3].xyno, 10);
  ASSERT_GE(m.flow.groups[3].surfaces, 10);

  app.command(cmd::ComputeWaterflow);
  ASSERT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, 280s));
  ASSERT_NE(r.dir.read("boogie").find("Solution converged"), std::string::npos);
  const double tolerance = 0.01 * Side;
  for (int i = 3; i <= 5; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, PointsJ), Upstream, tolerance) << "cross-section " << i;
  for (int i = 15; i <= PointsI; ++i)
    EXPECT_NEAR(test::sectionDischarge(m, i, PointsJ) - test::sectionDischarge(m, 4, PointsJ), Side, tolerance)
        << "cross-section " << i;
}

}  // namespace
}  // namespace nivra::gui
