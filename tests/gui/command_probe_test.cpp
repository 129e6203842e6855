// Every item of the menu bar and every key has a command behind it, apart
// from the few that are shown disabled or do nothing by design; and none of
// them, given on a computed reach, answers that it is missing from this
// build.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gui/app/menu_bar.h"
#include "gui/app/window_app.h"
#include "model/model.h"
#include "support/reach_case.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

// The edit and pane keys, which nothing in the window handles.
const std::set<int> KeysWithoutCommand = {57634, 57635, 57637, 57643, 57680, 57681};

std::set<int> everyCommand() {
  std::set<int> ids;
  const MenuModel bar = startMenuBar();
  for (int p = 0; p < bar.size(); ++p)
    for (int id : commandsIn(bar.menu(p).items)) ids.insert(id);
  const AcceleratorTable keys = windowKeys();
  for (const Accelerator& a : keys.entries()) ids.insert(a.id);
  return ids;
}

bool withoutHandler(int id) {
  return KeysWithoutCommand.count(id) != 0 ||
         std::find(std::begin(UnhandledMenuCommands), std::end(UnhandledMenuCommands), id) !=
             std::end(UnhandledMenuCommands);
}

TEST(CommandProbe, EveryItemAndKeyHasAHandlerButTheDisabledOnes) {
  test::WindowFixture w;
  const std::set<int> ids = everyCommand();
  EXPECT_GT(ids.size(), 250u);  // the menus and keys were read
  for (int id : ids) {
    if (!withoutHandler(id)) {
      EXPECT_TRUE(w.app->router().handles(id)) << id;
    }
  }
  for (int id : UnhandledMenuCommands) EXPECT_FALSE(w.app->router().handles(id)) << id;
}

TEST(CommandProbe, NoCommandGivenOnAReachSaysItIsNotInThisBuild) {
  std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow();
  Model& m = *r->m;
  ScriptedModalRunner modal;
  WindowApp app(m, modal);
  test::RecordingHost host;
  app.setHost(&host);
  int exits = 0;
  m.exitProcess = [&](int) { ++exits; };
  // Not given here: the computations (their own tests start them), the
  // printer, which only the Qt window has, and the keys without a command.
  const std::set<int> skipped = {32785, 32786, 32787, 57606, 57607, 57608, 57609, 32942};
  for (int id : everyCommand()) {
    if (withoutHandler(id) || skipped.count(id)) continue;
    SCOPED_TRACE(id);
    app.command(id);
    host.runPosted();
    EXPECT_EQ(m.WarningText.get().find("not available"), std::string::npos) << m.WarningText.get();
  }
  for (const auto& shown : modal.messages)
    EXPECT_EQ(shown.text.find("not available in this build"), std::string::npos) << shown.text;
  EXPECT_EQ(r->dir.read("boogie").find("not available in this build"), std::string::npos);
}

}  // namespace
}  // namespace nivra::gui
