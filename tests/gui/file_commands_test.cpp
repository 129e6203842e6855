// The file commands of the window while no computation runs: written at
// once on the window thread, with the messages of the unstruc command.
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

// A file that a command writes at once and cannot write (a folder in the
// way) is told in the message dialog, naming the file, and the window goes
// on: the program does not end, the model keeps its grid, and once the
// folder is gone the same command writes the file.
TEST(FileCommands, AFileThatCannotBeWrittenIsToldAndTheWindowGoesOn) {
  const struct {
    int command;
    const char* file;
  } rows[] = {{cmd::WriteUnstruc, "koordina.t"},
              {cmd::WriteUnstruc, "unstruc"},
              {cmd::WriteResult, "result"},
              {cmd::WriteControlNew, "control.new"},
              {cmd::WriteCompresCon2res, "con2res.new"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    IdleReach w;  // ends the test with a failure if the program would end
    const int cells = w.r->m->grid.NoCells;
    std::filesystem::remove(w.r->dir / row.file);
    std::filesystem::create_directory(w.r->dir / row.file);
    w.app.dispatch(row.command);
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_EQ(w.modal.messages[0].text.rfind(std::string("cannot write file '") + row.file + "'", 0), 0u)
        << w.modal.messages[0].text;
    EXPECT_EQ(w.r->m->grid.NoCells, cells);
    EXPECT_TRUE(std::filesystem::is_directory(w.r->dir / row.file));
    std::filesystem::remove(w.r->dir / row.file);
    w.modal.messages.clear();
    w.app.dispatch(row.command);
    EXPECT_TRUE(w.r->dir.exists(row.file));
  }
}

TEST(FileCommands, WriteUnstrucOnAWholeGridShowsNothing) {
  IdleReach w;
  std::filesystem::remove(w.r->dir / "unstruc");
  w.app.dispatch(cmd::WriteUnstruc);
  EXPECT_TRUE(w.modal.messages.empty());
  EXPECT_TRUE(w.r->dir.exists("unstruc"));
}

TEST(FileCommands, WriteUnstrucWithoutCellsSaysSoAndStillCallsTheWriter) {
  test::WindowFixture w(false);
  test::RecordingServices services;
  services.setResult("writeUnstruc", 3);  // three dry cells
  w.m->services = services.services();
  w.app->dispatch(cmd::WriteUnstruc);
  EXPECT_EQ(services.calls(), std::vector<std::string>{"writeUnstruc"});
  ASSERT_EQ(w.modal.messages.size(), 2u);
  EXPECT_EQ(w.modal.messages[0].text, "No cells generated in grid. Grid data will not be in Unstruc file");
  EXPECT_EQ(w.modal.messages[1].text,
            "Warning: The unstruc file contains 3 dry cells. It should not be used for computations involving "
            "wetting/drying");
}

TEST(FileCommands, CompresOrCon2resByTheComponents) {
  for (int components : {0, 2}) {
    test::WindowFixture w(false);
    test::RecordingServices services;
    w.m->services = services.services();
    w.m->ctl.NoComponents = components;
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
  EXPECT_NE(w.r->dir.read("control.new").find("T    straight reach"), std::string::npos);
  w.app.dispatch(cmd::WriteResult);
  EXPECT_TRUE(w.r->dir.exists("result"));
}

}  // namespace
}  // namespace nivra::gui
