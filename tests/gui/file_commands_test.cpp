// The file commands of the window while no computation runs: written at
// once on the window thread, with the messages of the unstruc command.
// (Every File-menu writer with its file in the way, and while a
// computation runs: tests/gui/qt/exchange_commands_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>

#include "gui/app/command_ids.h"
#include "gui/app/window_app.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "support/recording_services.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

struct IdleReach {
  std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow();
  ScriptedModalRunner modal;
  WindowApp app{*r->m, modal};
  IdleReach() {
    r->m->exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
  }
};

TEST(FileCommands, WriteUnstrucOnAWholeGridShowsNothing) {
  IdleReach w;
  std::filesystem::remove(w.r->dir / "unstruc");
  w.app.dispatch(cmd::WriteUnstruc);
  EXPECT_TRUE(w.modal.messages.empty());
  EXPECT_TRUE(w.r->dir.exists("unstruc"));
}

// A grid of no cells is never written over the user's unstruc: the command
// is refused before the writer runs. A grid of cells with dry ones among
// them is written, with the warning.
TEST(FileCommands, WriteUnstrucRefusesAGridOfNoCellsAndWarnsOfDryCells) {
  {
    test::WindowFixture w(false);
    test::RecordingServices services;
    w.m->services = services.services();
    w.app->dispatch(cmd::WriteUnstruc);
    EXPECT_TRUE(services.calls().empty());
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_EQ(w.modal.messages[0].text, "Error: the grid has no cells, so no file is written; generate a grid or read one first");
  }
  test::WindowFixture w(false);
  test::RecordingServices services;
  services.setResult("writeUnstruc", 3);  // three dry cells
  w.m->services = services.services();
  w.m->grid.NoCells = 2;
  w.app->dispatch(cmd::WriteUnstruc);
  EXPECT_EQ(services.calls(), std::vector<std::string>{"writeUnstruc"});
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text,
            "Warning: The unstruc file contains 3 dry cells. It should not be used for computations involving "
            "wetting/drying");
}

TEST(FileCommands, CompresOrCon2resByTheComponents) {
  for (int components : {0, 2}) {
    test::WindowFixture w(false);
    test::RecordingServices services;
    w.m->services = services.services();
    w.m->ctl.NoComponents = components;
    w.m->grid.NoCells = 1;
    w.app->dispatch(cmd::WriteCompresCon2res);
    EXPECT_EQ(services.calls(), std::vector<std::string>{components > 0 ? "writeCompres" : "writeCon2res"});
  }
}

TEST(FileCommands, ExportsWhileNoWorkerComputesAreWrittenAtOnce) {
  IdleReach w;
  w.app.dispatch(cmd::WriteParaView3d);
  EXPECT_TRUE(w.r->dir.exists("ParaView3U.vtk"));
  EXPECT_EQ(w.r->m->flags.WriteRequest.load(), 0);
  w.app.dispatch(cmd::WriteTecplot3d);
  EXPECT_TRUE(w.r->dir.exists("tecplfe.dat"));
  EXPECT_EQ(w.r->m->flags.WriteRequest.load(), 0);
}

TEST(FileCommands, ControlNewAndTheResultFile) {
  IdleReach w;
  std::filesystem::remove(w.r->dir / "result");
  w.app.dispatch(cmd::WriteControlNew);
  EXPECT_NE(w.r->dir.read("control.new").find("T straight reach\n"), std::string::npos);
  w.app.dispatch(cmd::WriteResult);
  EXPECT_TRUE(w.r->dir.exists("result"));
}

}  // namespace
}  // namespace nivra::gui
