// Every way a step can end, planted at every service of the table that a
// command of the window's menus or a computation it starts calls: the
// window tells it, stays, and holds the case it held before the command.
// The commands are the items of the menu bar and the services those of the
// table's visitor, each call found by running the command once with every
// service watched: a command or a service added later is walked without a
// list.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "flow/drivers/drivers.h"
#include "gui/app/command_ids.h"
#include "gui/app/kept_computation.h"
#include "gui/app/menu_bar.h"
#include "gui/app/window_app.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/services.h"
#include "model/stop_reason.h"
#include "support/planted_services.h"
#include "support/reach_case.h"
#include "support/wait_until.h"
#include "window_fixture.h"

namespace nivra::gui {
namespace {

using namespace std::chrono_literals;

constexpr const char* Planted = "An end planted in a step nobody checks before";

// The kinds of end a step can meet.
enum class End { Fatal, Halt, ErrorBreak, Divergence, NothingComputed };
constexpr End Ends[] = {End::Fatal, End::Halt, End::ErrorBreak, End::Divergence, End::NothingComputed};
const char* nameOf(End e) {
  switch (e) {
    case End::Fatal: return "a fatal end";
    case End::Halt: return "a halt for a fault";
    case End::ErrorBreak: return "an error break";
    case End::Divergence: return "a divergence";
    case End::NothingComputed: return "a return without computing";
  }
  return "";
}

// The end itself, met where the service is called; the service's failure
// value when it returns.
int meet(Model& m, End e) {
  switch (e) {
    case End::Fatal: fatalText(m.log, -9, std::string(Planted) + "\n");
    case End::Halt:
      m.log.text(std::string(Planted) + "\n");
      haltOnFault(m, 77, "PauseFlag = 77", std::string(Planted) + "\n");
      return -1;  // after Go
    case End::ErrorBreak:
      m.WarningText.set(Planted);
      errorBreak(m, Planted);
      return -1;
    case End::Divergence:
      noteFlowFailure(m, std::string("Solution diverged: ") + Planted);
      m.WarningText.set("Solution diverged  ");
      errorBreak(m, "Solution diverged  ");
      return -1;
    case End::NothingComputed: return -1;
  }
  return -1;
}

// The reach in the window with a sediment run's data (so that each Compute
// command computes), a painted column and a second block added: what a user
// may hold unsaved. A worker halts for the window (NoWindow 0).
// The cases the commands run on: the reach with the data of a sediment run
// (so that Compute > Sediments computes), and without (so that Compute >
// Waterflow does).
const char* const Cases[] = {"F 37 1\nF 33 30 1\nN 0 1 1.0\nS 1 0.0002 0.02\n", ""};

struct PlantedWindow {
  std::unique_ptr<test::ReachRun> r;
  Model& m = *r->m;
  ScriptedModalRunner modal;
  test::RecordingHost host;
  WindowApp app{m, modal};
  std::vector<int> exits;
  explicit PlantedWindow(const char* extra) : r(test::reachWithoutFlow(extra)) {
    EXPECT_EQ(r->code, 0) << r->log;
    m.flags.NoWindow = 0;
    m.exitProcess = [this](int code) { exits.push_back(code); };
    app.setHost(&host);
    if (m.grid.NoColumns > 0) m.Broughness[m.Cbedcell[1]] = 0.125;  // a column painted
  }
  ~PlantedWindow() {
    m.flags.PauseFlag = PauseGo;
    EXPECT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, 120s));
  }
  // A command as the menu sends it, then, for a computation, its worker to
  // its end or to a halt, the window looking in as it does.
  void choose(int id) {
    app.command(id);
    test::waitUntil(
        [&] {
          app.serve();
          return m.flags.ComputeSlot.load() == 0 || m.flags.FaultHalted.load() != 0;
        },
        120s);
    app.serve();
  }
};

// Every command of the menu bar, submenus included.
std::vector<int> menuCommands() {
  std::vector<int> ids;
  const MenuModel bar = startMenuBar();
  for (int p = 0; p < bar.size(); ++p)
    for (int id : commandsIn(bar.menu(p).items)) ids.push_back(id);
  return ids;
}

// The case as the window holds it: every array's bytes and the counts of
// the grid and the blocks.
std::uint64_t caseDigest(Model& m) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
  };
  auto add = [&](const char*, auto& a) {
    if (a.bytes() == 0) return;
    using A = std::remove_reference_t<decltype(a)>;
    if constexpr (A::rank == 1) mix(&a[0], a.bytes());
    if constexpr (A::rank == 2) mix(&a(0, 0), a.bytes());
    if constexpr (A::rank == 3) mix(&a(0, 0, 0), a.bytes());
    if constexpr (A::rank == 4) mix(&a(0, 0, 0, 0), a.bytes());
  };
  forEachStructuredArray(m, add);
  forEachUnstructuredArray(m, add);
  for (int v : {m.grid.NoCells, m.grid.NoSurfaces, m.grid.NoPoints, m.grid.NoColumns, m.grid.NoBlocks})
    mix(&v, sizeof v);
  return h;
}

// The services a command calls (but those of a parallel region).
std::set<std::string> servicesCalledBy(int id, const char* extra) {
  PlantedWindow w(extra);
  test::CalledServices called;
  test::watchServices(w.m.services, called);
  w.choose(id);
  called.settle();
  return called.services;
}

bool told(const PlantedWindow& w, const std::string& what) {
  for (const auto& shown : w.modal.messages)
    if (shown.text.find(what) != std::string::npos) return true;
  return false;
}

// One end planted at one service a command calls.
void expectToldAndHeld(int id, const std::string& service, End end, const char* extra) {
  PlantedWindow w(extra);
  Model& m = w.m;
  const std::uint64_t before = caseDigest(m);
  test::plantAt(m.services, service, [end](Model& mm) -> std::optional<int> { return meet(mm, end); });
  w.choose(id);
  if (m.flags.FaultHalted.load() != 0) {
    // told while it waits, with the ways on; the File writers write
    EXPECT_TRUE(told(w, Planted)) << m.WarningText.get();
    EXPECT_TRUE(told(w, HaltWaysOn));
    w.modal.messages.clear();
    std::filesystem::remove(w.r->dir.path() / "bedrough.t");
    w.choose(33064);  // File > Write bedrough.t file
    EXPECT_TRUE(w.r->dir.exists("bedrough.t"));
    EXPECT_EQ(m.flags.FaultHalted.load(), 1);
    w.app.command(cmd::Stop);
    EXPECT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, 120s));
    w.app.serve();
  }
  EXPECT_TRUE(w.exits.empty()) << "the window ended";
  EXPECT_EQ(m.flags.ComputeSlot.load(), 0);
  EXPECT_EQ(m.flags.ErrorBreak.load(), 0);
  EXPECT_TRUE(m.log.lastFatal().message.empty());
  // A return without computing leaves nothing of its own to tell: what is
  // told names the service (or the break its caller made of the value).
  const std::string said = end == End::NothingComputed ? service : Planted;
  EXPECT_TRUE(told(w, said)) << (w.modal.messages.empty() ? "nothing told" : w.modal.messages.back().text);
  EXPECT_EQ(m.WarningText.get().find("have written result file"), std::string::npos);  // no success shown
  EXPECT_EQ(caseDigest(m), before) << "the case held before the command is not back";
}

TEST(PlantedEnds, EveryEndAtEveryServiceACommandCallsIsToldAndTheCaseHeld) {
  std::set<std::pair<int, std::string>> walked;
  for (const char* extra : Cases)
    for (const int id : menuCommands()) {
      if (id == cmd::ExitNow) continue;  // ends the program by design
      for (const std::string& service : servicesCalledBy(id, extra)) {
        if (!walked.insert({id, service}).second) continue;
        for (const End end : Ends) {
          SCOPED_TRACE(std::to_string(id) + " at " + service + ": " + nameOf(end) + (*extra ? " (sediment data)" : ""));
          expectToldAndHeld(id, service, end, extra);
        }
      }
    }
  EXPECT_FALSE(walked.empty());
}

}  // namespace
}  // namespace nivra::gui
