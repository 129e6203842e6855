// The menu bar and keys on the real window: the bar after a paint for
// every view mode, block count and component count; a paint that finds
// the bar as it is leaves the widgets alone; every key reaches its
// command, also those of hidden menus, and Ctrl+P prints.
#include "gui/app/menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gui/app/window_app.h"
#include "gui/qt/main_window.h"
#include "gui/platform/recording_canvas.h"
#include "gui/window_fixture.h"

namespace nivra::gui {
namespace {

// Checks that the widgets of a real MainWindow follow the menu model the app holds. A test sets
// fields of the fixture's model, such as ViewMode, calls paint(), and reads the top-level actions
// back through slots(), whose index is the menu's position in the bar. The paint carries a model
// change to the bar, so slots() read without one still show the earlier layout. The two
// Accelerators tests call watchCommands() first, so a key press ends as a recorded number and runs
// nothing. The frame is built over the fixture's app, so the fixture must be declared before it.
struct Window {
  test::WindowFixture w;
  WindowApp& app = *w.app;
  MainWindow frame{app};
  std::vector<int> commands;  // what reached the router, held back there
  Window() {
    w.m->flags.ControlFileRead = 1;
    frame.show();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
  }
  void paint() { frame.view()->repaint(); }
  void watchCommands() {
    // Returning false holds the command back, so a key pressed in a loop cannot change the view
    // mode for the keys after it. The lambda keeps this Window's address, so the Window must stay
    // where it is while the filter is set.
    app.router().setFilter([this](int id) {
      commands.push_back(id);
      return false;
    });
  }
  std::vector<QAction*> slots() const {
    std::vector<QAction*> out;
    // The bar ends with a separator, which has no menu; leaving it out makes index p here the same
    // menu as menu(p) of the model.
    for (QAction* a : frame.menuBar()->actions())
      if (a->menu()) out.push_back(a);
    return out;
  }
};

// Takes out the mark of the menu letter: "C&ompute" becomes "Compute". The window drops the mark
// where the letter is also a key, as in View, so titles are compared without it.
std::string plain(std::string s) {
  std::erase(s, '&');
  return s;
}

// Titles per view mode at positions 2, 5 .. 12 and 15, after the first
// paint of a shown window (the text view, no blocks); "" is hidden.
struct Layout {
  int mode, blocks;
  std::map<int, std::string> titles;
};

const std::map<int, std::string> Resource = {
    {2, "Compute"}, {5, "Level/Profile"}, {6, "Sediment variables"}, {7, "Variable"},        {8, "Blocks"},
    {9, "Define"},  {10, "Generate"},     {11, "Side discharge"},    {12, "Surface source"}, {15, "Roughness"}};

// Gives 24 layouts: three block counts, each with view modes 1, 2, 3, 4, 5, 9, 0 and 7. A position
// that a layout does not list is expected to keep the model's own title.
std::vector<Layout> layouts() {
  auto plot = [](int mode, int blocks, const char* level, const char* blocksTitle) {
    return Layout{mode,
                  blocks,
                  {{2, "Compute"},
                   {5, level},
                   {6, "Sediment variable"},
                   {7, "Variable"},
                   {8, blocksTitle},
                   {9, ""},
                   {10, ""},
                   {11, ""},
                   {12, ""},
                   {15, ""}}};
  };
  std::vector<Layout> out;
  for (int blocks : {0, 1, 2}) {
    // Exactly one block hides Blocks in modes 1 to 3; 0 or 2 blocks show it. Modes 4 and 5 show it
    // for all three counts.
    const char* b = blocks == 1 ? "" : "Blocks";
    out.push_back(plot(1, blocks, "Level", b));
    out.push_back(plot(2, blocks, "Profile", b));
    out.push_back(plot(3, blocks, "Profile", b));
    out.push_back({4,
                   blocks,
                   {{2, ""},
                    {5, ""},
                    {6, ""},
                    {7, ""},
                    {8, "Blocks"},
                    {9, "Define"},
                    {10, "Generate"},
                    {11, ""},
                    {12, ""},
                    {15, ""}}});
    out.push_back({5,
                   blocks,
                   {{2, ""},
                    {5, ""},
                    {6, ""},
                    {7, ""},
                    {8, "Blocks"},
                    {9, ""},
                    {10, ""},
                    {11, "Side discharge"},
                    {12, "Surface source"},
                    {15, ""}}});
    out.push_back(
        {9,
         blocks,
         {{2, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}, {9, ""}, {10, ""}, {11, ""}, {12, ""}, {15, "Roughness"}}});
    for (int other : {0, 7}) {  // as the text view's paint at the start left them, Roughness hidden
      // Blocks stays shown here even for one block: the title was set by a paint before the test
      // gave the block count, and these modes leave it alone.
      Layout l = plot(other, blocks, "Profile", "Blocks");
      out.push_back(l);
    }
  }
  return out;
}

// The bar's items against the model, recursively: text, id, enabled.
void expectSame(const QMenu& menu, const std::vector<MenuItem>& items, const std::string& where) {
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(static_cast<size_t>(actions.size()), items.size()) << where;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    QAction* a = actions[static_cast<qsizetype>(i)];
    SCOPED_TRACE(where + " item " + std::to_string(i));
    EXPECT_EQ(a->isSeparator(), it.kind == MenuItem::Separator);
    if (it.kind == MenuItem::Separator) continue;
    EXPECT_EQ(a->text().toStdString(), it.text);
    EXPECT_EQ(a->isEnabled(), it.enabled);
    if (it.kind == MenuItem::Submenu) {
      // A submenu is followed down into its own items and its number is left unchecked. The path
      // in `where` grows with each level, as "position 6 > Stresses".
      ASSERT_NE(a->menu(), nullptr);
      expectSame(*a->menu(), it.items, where + " > " + it.text);
    } else {
      EXPECT_EQ(a->data().toInt(), it.id);
    }
  }
}

TEST(MenuBar, TheLayoutOfEveryViewModeAfterAPaint) {
  for (const Layout& l : layouts()) {
    for (int components : {0, 3, 10}) {
      SCOPED_TRACE("mode " + std::to_string(l.mode) + " blocks " + std::to_string(l.blocks) + " components " +
                   std::to_string(components));
      // A new window for each of the 72 cases: modes 0 and 7 keep the titles of earlier paints, so
      // a window used twice would carry one case's layout into the next.
      Window win;
      win.w.m->view.ViewMode = l.mode;
      win.w.m->grid.NoBlocks = l.blocks;
      win.w.m->ctl.NoComponents = components;
      // All ten names are filled whatever the count, so a blank item shows that the count decides
      // and not an empty name.
      for (int k = 0; k < 10; ++k) std::snprintf(win.w.m->ctl.componentName(k), 40, "Comp%d", k + 1);
      std::vector<MenuItem> before;  // outside modes 1 to 3 the items stay as they were
      for (int k = 0; k < 10; ++k) before.push_back(*win.app.menuBar().item(32857 + k));
      win.paint();
      const std::vector<QAction*> slots = win.slots();
      ASSERT_EQ(slots.size(), 16u);
      for (int p = 0; p < 16; ++p) {
        const auto expected = l.titles.count(p) ? l.titles.at(p) : plain(win.app.menuBar().menu(p).title);
        EXPECT_EQ(plain(slots[p]->text().toStdString()), expected) << "position " << p;
        // A hidden menu keeps its place with an empty, disabled title, which is why 16 slots are
        // expected for each layout and the positions do not shift.
        EXPECT_EQ(slots[p]->isEnabled(), !expected.empty()) << "position " << p;
        expectSame(*slots[p]->menu(), win.app.menuBar().menu(p).items, "position " + std::to_string(p));
      }
      // the water-quality items: named and enabled for the components only
      const MenuItem* wq = win.app.menuBar().item(32857);
      const bool named = l.mode >= 1 && l.mode <= 3;
      for (int k = 0; k < 10; ++k) {
        const MenuItem* it = win.app.menuBar().item(32857 + k);
        // With 3 components in mode 1, k = 0 to 2 read Comp1 to Comp3 and are enabled, while k = 3
        // to 9 read a single space and are disabled. In mode 4 all ten keep what they had before
        // the paint.
        const bool exists = named && k < components;
        EXPECT_EQ(it->text, !named ? before[k].text : exists ? "Comp" + std::to_string(k + 1) : " ");
        EXPECT_EQ(it->enabled, named ? exists : before[k].enabled);
      }
      EXPECT_NE(wq, nullptr);
    }
  }
}

TEST(MenuBar, TheResourceMenusAsTheWindowStarts) {
  // items per menu (separators and lists included), first and last text
  struct Slot {
    int position;
    const char* title;
    size_t items;
    const char* first;
    const char* last;
  } table[] = {
      {0, "&File", 25, "Read unstruc file", "Exit"},
      {1, "&View", 27, "&Update \tF10", "Residuals"},
      {2, "C&ompute", 7, "Waterflow", "Stop"},
      {3, "&Move", 5, "&Up \tarrow up", "Home \tSHIFT+Home"},
      {4, "&Scale", 13, "&Enlarge \tPgUp", "Logarithmic contour"},
      {5, "&Level/Profile", 2, "Increase by 1 \tF12", "Decrease by 1 \tF11"},
      {6, "Sediment variables", 24, "Sediment concentration", "Groundwater level"},
      {7, "&Variable", 30, "Velocity vectors \tALT+V", "Residual"},
      {8, "&Blocks", 18, "Add block", "Rotate- \tALT+T"},
      {9, "&Define", 18, "Give coordinates", "Attract to point J"},
      {10, "&Generate", 13, "&Boundary", "TriangeleRemoveGeodata"},
      {11, "Side discharge", 7, "Group no.", "Remove all areas"},
      {12, "Surface source", 3, "Values", "Remove last area"},
      {13, "&Print", 5, "&Print...\tCtrl+P", "Copy to clipboard"},
      {14, "&Help", 2, "&Help Topics", "&About nivra2w..."},
      {15, "Roughness", 7, "Set", "225 cells"},
  };
  // A fresh model that no paint has touched. The counts in the table are of top-level items, a
  // nested list counting as one.
  const MenuModel bar = startMenuBar();
  ASSERT_EQ(bar.size(), 16);
  {  // before the first paint the bar shows the resource titles
    test::WindowFixture w;
    MainWindow frame(*w.app);
    QList<QAction*> shown = frame.menuBar()->actions();
    ASSERT_EQ(shown.size(), 17);  // and a separator at the end
    for (const auto& [position, title] : Resource)
      EXPECT_EQ(plain(shown[position]->text().toStdString()), title) << position;
    EXPECT_TRUE(shown[16]->isSeparator());
  }
  for (const Slot& s : table) {
    SCOPED_TRACE(s.title);
    const Menu& m = bar.menu(s.position);
    EXPECT_EQ(m.title, s.title);
    ASSERT_EQ(m.items.size(), s.items);
    EXPECT_EQ(m.items.front().text, s.first);
    EXPECT_EQ(m.items.back().text, s.last);
  }
  // nested lists and texts as they stand, misspellings included
  EXPECT_EQ(bar.item(33022)->text, "One inner loop    \tF3");
  EXPECT_EQ(bar.item(32946)->text, "Roughess/Depth");
  EXPECT_EQ(bar.item(33114)->text, "TriangeleRemoveGeodata");
  EXPECT_EQ(bar.item(32908)->text, "Delete NoMovePoint CTRL+DEL");
  EXPECT_EQ(bar.item(33085)->text, "19");
  EXPECT_EQ(bar.item(33091)->text, "50");
  EXPECT_EQ(bar.item(32926)->text, "9");
  EXPECT_EQ(bar.item(33062)->text, "D10");
  // stresses in the menu's order, not the stored one
  const MenuItem* stresses = &bar.menu(6).items[20];
  ASSERT_EQ(stresses->text, "Stresses");
  std::vector<int> ids;
  for (const MenuItem& it : stresses->items) ids.push_back(it.id);
  EXPECT_EQ(ids, (std::vector<int>{33036, 33037, 33038, 33039, 33040, 33041}));
  // nothing handles these: shown disabled
  for (int id : {32939, 32930, 32898}) EXPECT_FALSE(bar.item(id)->enabled) << id;
  EXPECT_TRUE(bar.item(32897)->enabled);
}

TEST(MenuBar, TheLineStyleItemFollowsTheStyle) {
  test::WindowFixture w;
  RecordingCanvas canvas;
  for (int style : {0, 2, 3}) {
    w.m->view.LineStyle = style;
    // No widget is needed: drawing on a recording canvas already brings the app's menu model up to
    // date.
    w.app->onDraw(canvas);
    EXPECT_EQ(w.app->menuBar().item(32934)->text, style < 3 ? "Black/grey lines" : "Colour lines");
  }
}

TEST(MenuBar, AHiddenMenuComesBackWithItsItems) {
  Window win;
  win.w.m->view.ViewMode = 4;
  win.paint();
  win.w.m->view.ViewMode = 7;  // contour profile: Blocks, Define, Generate stay as they were
  win.paint();
  const std::vector<QAction*> slots = win.slots();
  // Mode 4 showed Define and hid Compute, and mode 7 changes neither. A window that went straight
  // to mode 7 would have Define hidden, as layouts() expects.
  EXPECT_EQ(slots[9]->text().toStdString(), "Define");
  EXPECT_TRUE(slots[9]->isEnabled());
  EXPECT_EQ(slots[2]->text().toStdString(), "");
  win.w.m->view.ViewMode = 1;
  win.paint();
  EXPECT_EQ(win.slots()[2]->text().toStdString(), "Compute");
  // Compared with a fresh start model, not the app's own, so items lost from both the model and
  // the widgets while the menu was hidden would show.
  expectSame(*win.slots()[2]->menu(), startMenuBar().menu(2).items, "Compute");
}

TEST(MenuBar, AnUnchangedBarIsLeftAloneAndACommandPaintsABoundedNumberOfTimes) {
  Window win;
  win.paint();
  // Lets events left by the paint run out before the counts are taken, so they are not charged to
  // the steps below.
  QCoreApplication::processEvents();
  const int rebuilds = win.frame.menus().rebuilds();
  const std::vector<QAction*> before = win.slots();
  win.paint();
  EXPECT_EQ(win.frame.menus().rebuilds(), rebuilds);
  EXPECT_EQ(win.slots(), before);

  // Ctrl+M: the map, a new layout, and the paints come to rest
  const int paints = win.frame.view()->paints();
  QTest::keyClick(&win.frame, Qt::Key_M, Qt::ControlModifier);
  // Handling one event can post another, such as a further paint, so several rounds are run before
  // counting.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(win.w.m->view.ViewMode, 1);
  EXPECT_EQ(win.slots()[5]->text().toStdString(), "Level");
  const int after = win.frame.view()->paints();
  EXPECT_GE(after - paints, 1);
  // A second paint is allowed after the bar has changed. The count must then stand still over ten
  // more rounds, which rules out a bar and a paint that keep setting each other off.
  EXPECT_LE(after - paints, 2);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(win.frame.view()->paints(), after);
}

TEST(Accelerators, EveryKeyReachesItsCommandAlsoUnderHiddenMenus) {
  Window win;
  win.w.m->view.ViewMode = 4;  // grid editor: Compute, Variable and Level hidden
  win.paint();
  ASSERT_FALSE(win.slots()[2]->isEnabled());
  win.watchCommands();
  const AcceleratorTable keys = windowKeys();
  std::map<std::string, int> first;
  // emplace keeps the entry already there, so for a key listed twice the earlier command is the
  // one expected.
  for (const Accelerator& a : keys.entries()) first.emplace(a.key, a.id);
  for (const Accelerator& a : keys.entries()) {
    SCOPED_TRACE(a.key);
    const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(a.key));
    ASSERT_EQ(seq.count(), 1);
    win.commands.clear();
    QTest::keyClick(&win.frame, seq[0].key(), seq[0].keyboardModifiers());
    // The whole list is compared, so a key that reaches nothing, reaches two commands or arrives
    // twice fails.
    EXPECT_EQ(win.commands, std::vector<int>{first.at(a.key)});
  }
  EXPECT_EQ(first.at("Ctrl+P"), 57607);
  EXPECT_EQ(first.at("F3"), 33022);
  EXPECT_EQ(first.at("Ctrl+Del"), 32908);
  EXPECT_EQ(keys.entries().size(), 57u);
}

TEST(Accelerators, AMenuLetterGivesWayToAKey) {
  // Alt+V is a key (velocity vectors): View's letter mark goes, File's stays
  Window win;
  win.watchCommands();
  EXPECT_EQ(win.slots()[0]->text().toStdString(), "&File");
  EXPECT_EQ(win.slots()[1]->text().toStdString(), "View");
  QTest::keyClick(&win.frame, Qt::Key_V, Qt::AltModifier);
  EXPECT_EQ(win.commands, std::vector<int>{32803});
}

// No filter is set here, so commands run to their handlers. trigger() goes the way of a click
// through the QAction, while app.command() hands over the number without the widgets.
TEST(MenuCommands, ItemsReachTheirCommandsAndUnhandledOnesDoNothing) {
  Window win;
  win.w.m->flags.ControlFileRead = 1;
  win.paint();
  QAction* map = nullptr;
  for (QAction* a : win.slots()[1]->menu()->actions())
    if (a->data().toInt() == 32771) map = a;
  ASSERT_NE(map, nullptr);
  map->trigger();
  EXPECT_EQ(win.w.m->view.ViewMode, 1);
  // File > Write geometry STL files without a grid says there is none
  win.app.command(33031);
  ASSERT_EQ(win.w.modal.messages.size(), 1u);
  EXPECT_EQ(win.w.modal.messages[0].text,
            "Error: the grid has no cells, so no file is written; generate a grid or read one first");
  // keys and items without any handler do nothing
  win.app.command(57634);
  // One of the items shown disabled; sent by number it gets past the widget, and still no message
  // may come.
  win.app.command(32939);
  EXPECT_EQ(win.w.modal.messages.size(), 1u);
}

}  // namespace
}  // namespace nivra::gui
