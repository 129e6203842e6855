// The file commands of the window while no computation runs: written at
// once on the window thread, with the messages of the unstruc command.
// (Every File-menu writer with its file in the way, and while a
// computation runs: tests/gui/qt/exchange_commands_test.cpp.)
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "gui/app/command_ids.h"
#include "gui/app/menu_bar.h"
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

// The files of a folder by the file each name stands for (its inode): a
// file put in place under a name is a new one.
std::map<std::string, ino_t> filesByName(const std::filesystem::path& dir) {
  std::map<std::string, ino_t> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0) files[e.path().filename().string()] = st.st_ino;
  }
  return files;
}

// A number of files no command reaches.
constexpr int Unreached = 1 << 20;

// The files command `id` puts in place on the reach, and how many it
// finished.
std::set<std::string> filesOfCommand(int id, int& finished) {
  IdleReach w;
  const auto before = filesByName(w.r->dir.path());
  w.r->m->WriteFaultAfter = Unreached;
  w.app.dispatch(id);
  finished = Unreached - w.r->m->WriteFaultAfter.load();
  std::set<std::string> put;
  for (const auto& [name, inode] : filesByName(w.r->dir.path())) {
    const auto it = before.find(name);
    if (name != "boogie" && (it == before.end() || it->second != inode)) put.insert(name);
  }
  return put;
}

// Each command of the File, Blocks, Define and Generate menus that writes
// files is one writing: a failure planted at each file it writes (the
// menus walked, the files found by running each command once) is told, and
// every file of the folder is as it was, the user's files of every name
// the command writes included.
TEST(FileCommands, AFailureAtAnyFileOfACommandLeavesItsFilesAsTheyWere) {
  int walked = 0;
  for (int id : keptMenuCommands(startMenuBar())) {
    SCOPED_TRACE("command " + std::to_string(id));
    int finished = 0;
    const std::set<std::string> put = filesOfCommand(id, finished);
    if (finished == 0) continue;
    ++walked;
    for (int failing = 0; failing < finished; ++failing) {
      SCOPED_TRACE("the failure planted at file " + std::to_string(failing + 1) + " of " + std::to_string(finished));
      IdleReach w;
      for (const std::string& name : put) w.r->dir.write(name, "the user's " + name + "\n");
      const auto before = test::folderFiles(w.r->dir.path());
      w.r->m->WriteFaultAfter = failing;
      w.app.dispatch(id);
      ASSERT_FALSE(w.modal.messages.empty());
      const std::string told = w.modal.messages.back().text;
      // names the file (a numbered one by the name it was to take)
      EXPECT_TRUE(told.rfind("cannot write file '", 0) == 0 || told.rfind("Could not open '", 0) == 0) << told;
      EXPECT_EQ(test::folderFiles(w.r->dir.path()), before);
    }
  }
  EXPECT_GT(walked, 1);
}

}  // namespace
}  // namespace nivra::gui
