// The display start values after start-up: the window's own are set
// before the initial-run worker starts, and the control file's P 3, P 4,
// P 8, F 356 and L values always win over them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/app/start_up.h"
#include "gui/app/window_app.h"
#include "model/model.h"
#include "support/recording_services.h"
#include "support/test_case_dir.h"
#include "support/wait_until.h"

namespace nivra::gui {
namespace {

struct Started {
  test::CaseDir dir;
  std::unique_ptr<Model> m = std::make_unique<Model>(dir.path());
  test::RecordingServices services;
  explicit Started(const std::string& control) {
    dir.write("control", control);
    m->services = services.services();
    m->exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
    // values the start must replace
    m->view.MapZoom = 7.0;
    m->view.ContourLevels = 2;
    m->view.ViewMode = 5;
    EXPECT_TRUE(startNumerics(*m));
    // the window's application is made while the worker reads
    ScriptedModalRunner modal;
    WindowApp app(*m, modal);
    // ended, and its thread gone from the model (it frees the compute slot last)
    EXPECT_TRUE(test::waitUntil(
        [&] { return m->flags.InitialRunEnded.load() == 1 && m->flags.ComputeSlot.load() == 0; }));
  }
};

TEST(StartValues, WithoutDisplayDataSets) {
  Started s("T plain\n");
  const Model& m = *s.m;
  const ViewState& v = m.view;
  EXPECT_EQ(v.ViewMode, 3);
  EXPECT_EQ(v.PlotVariable, 'g');
  EXPECT_EQ(v.VectorScale, 1.0);
  EXPECT_EQ(v.SelectedBlock, 1);
  EXPECT_EQ(v.PlotBedLayer, 1);
  EXPECT_EQ(m.ctl.ProfileIndex, 2);
  EXPECT_EQ(m.ctl.ProfileDirection, 2);
  EXPECT_EQ(m.ctl.PlotLevel, 2);
  EXPECT_EQ(m.ctl.PlotSize, 1);
  EXPECT_EQ(m.ctl.P8Option, 0);
  EXPECT_EQ(geodataStep(m.ctl.GeodataInterval), 1);
  EXPECT_EQ(m.ctl.ContourCount, 0);
  EXPECT_EQ(m.ctl.ResultSieveFraction, 0.5);
  // the window's own
  EXPECT_EQ(v.MapZoom, 1.0);
  EXPECT_EQ(v.ContourLevels, 6);
  EXPECT_EQ(v.PlotScale, 1.0);
  EXPECT_EQ(v.RoughnessBrushSize, 1);
  EXPECT_EQ(v.PrintExtent, 0.0);
  EXPECT_EQ(v.ProfileHScale, 1.0);
  EXPECT_EQ(v.ProfileVScale, 1.0);
  for (double f : v.ProfileVariableScale) EXPECT_EQ(f, 1.0);
  EXPECT_EQ(v.StressComponent, 0);
  EXPECT_EQ(v.LineStyle, 0);
  EXPECT_EQ(m.geo.GeodataSFlag, 0);
  EXPECT_TRUE(m.geo.GeodataX.null());
}

TEST(StartValues, TheControlFileWinsOverTheWindow) {
  Started s("T with views\nP 3 5 0 1 0\nP 4 u\nP 8 1\nF 356 5\nL 3 0.5 1.0 1.5\n");
  const Model& m = *s.m;
  EXPECT_EQ(m.ctl.ProfileIndex, 5);
  EXPECT_EQ(m.ctl.ProfileDirection, 0);
  EXPECT_EQ(m.ctl.PlotLevel, 1);
  EXPECT_EQ(m.ctl.PlotSize, 0);
  EXPECT_EQ(m.view.PlotVariable, 'u');
  EXPECT_EQ(m.ctl.P8Option, 1);
  EXPECT_EQ(geodataStep(m.ctl.GeodataInterval), 5);
  EXPECT_EQ(m.ctl.ContourCount, 3);
  EXPECT_EQ(m.ctl.ContourValues[0], 0.5);
  EXPECT_EQ(m.ctl.ContourValues[2], 1.5);
  EXPECT_EQ(m.view.ViewMode, 3);
}

TEST(StartValues, AGeodataIntervalBelowOneDrawsEveryPoint) {
  Started s("T zero interval\nF 356 0\n");
  EXPECT_EQ(geodataStep(s.m->ctl.GeodataInterval), 1);
  EXPECT_EQ(geodataStep(-3), 1);
}

TEST(StartValues, TheControlReaderLeavesTheWindowsOwnValuesAlone) {
  test::CaseDir dir;
  Model m(dir.path());
  setWindowStartValues(m);
  m.view.MapZoom = 2.5;
  m.view.LegendMode = 2;
  m.view.ViewMode = 7;
  m.view.storeReaderDefaults();
  EXPECT_EQ(m.view.MapZoom, 2.5);
  EXPECT_EQ(m.view.LegendMode, 2);
  EXPECT_EQ(m.view.ViewMode, 3);
}

}  // namespace
}  // namespace nivra::gui
