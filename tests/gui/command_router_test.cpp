// The command tables: view, document, frame, application in that order,
// the first entry of a table wins, an empty entry swallows its command,
// and every handler runs through the runner.
#include "gui/platform/command_router.h"

#include <gtest/gtest.h>

#include <string>

namespace nivra::gui {
namespace {

TEST(CommandRouter, TheFirstTableInRoutingOrderAndItsFirstEntryWin) {
  CommandRouter r;
  std::string ran;
  r.add(CommandTarget::Application, 10, [&] { ran += "app10 "; });
  r.add(CommandTarget::Document, 10, [&] { ran += "doc10 "; });
  r.add(CommandTarget::Document, 10, [&] { ran += "doc10-second "; });
  r.add(CommandTarget::Frame, 20, [&] { ran += "frame20 "; });
  r.add(CommandTarget::Application, 20, [&] { ran += "app20 "; });
  r.add(CommandTarget::View, 20, [&] { ran += "view20 "; });
  r.add(CommandTarget::Application, 30, [&] { ran += "app30 "; });
  r.addNoOp(CommandTarget::Document, 40);
  r.add(CommandTarget::Application, 40, [&] { ran += "app40 "; });
  EXPECT_TRUE(r.dispatch(10));
  EXPECT_TRUE(r.dispatch(20));
  EXPECT_TRUE(r.dispatch(30));
  EXPECT_TRUE(r.dispatch(40));  // swallowed by the document's empty entry
  EXPECT_FALSE(r.dispatch(50));
  EXPECT_FALSE(r.handles(50));
  EXPECT_TRUE(r.handles(40));
  EXPECT_EQ(ran, "doc10 view20 app30 ");
}

TEST(CommandRouter, HandlersRunThroughTheRunner) {
  CommandRouter r;
  std::string ran;
  r.setRunner([&](int id, bool keepsItself, const CommandRouter::Handler& h) {
    ran += "[" + std::to_string(id) + (keepsItself ? " kept " : " ");
    h();
    ran += "]";
  });
  r.add(CommandTarget::Frame, 1, [&] { ran += "cmd"; });
  r.addNoOp(CommandTarget::Frame, 2);
  r.addKept(CommandTarget::Document, 3, [&] { ran += "keeps"; });
  r.dispatch(1);
  r.dispatch(2);  // an empty entry runs nothing, not even the runner
  r.dispatch(3);
  EXPECT_EQ(ran, "[1 cmd][3 kept keeps]");
}

}  // namespace
}  // namespace nivra::gui
