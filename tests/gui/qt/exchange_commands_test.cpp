// The file and block commands of the real window on a computed reach:
// the STL, geodata, bedrough.t and cell point files they write, the blocks
// the surface-grid imports add (and the cells Generate makes of them), and
// a block drawn with four clicks in the grid editor; the file commands wait
// while a computation holds the compute slot.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>
#include <array>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid/bed.h"
#include "gui/app/window_app.h"
#include "gui/commands/editor_messages.h"
#include "gui/qt/main_window.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/external_tool.h"
#include "support/reach_case.h"

namespace nivra::gui {
namespace {

namespace fs = std::filesystem;
using Answer = ScriptedModalRunner::Answer;

// The reach (grid from koosurf, groups read, no flow) in the real window.
struct ReachWindow {
  std::unique_ptr<test::ReachRun> r = test::reachWithoutFlow();
  Model& m = *r->m;
  ScriptedModalRunner modal;
  WindowApp app{m, modal};
  MainWindow frame{app};
  ReachWindow() {
    m.exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
    frame.resize(800, 600);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.view()->repaint();
  }
  // Chooses the menu item of command `id`, wherever it sits in the bar.
  void choose(int id) {
    frame.view()->repaint();  // the bar as the present view mode has it
    QAction* found = nullptr;
    std::vector<QMenu*> menus;
    for (QAction* a : frame.menuBar()->actions())
      if (a->menu()) menus.push_back(a->menu());
    while (!menus.empty() && !found) {
      QMenu* menu = menus.back();
      menus.pop_back();
      for (QAction* a : menu->actions()) {
        if (a->menu()) menus.push_back(a->menu());
        if (!a->menu() && a->data().toInt() == id) found = a;
      }
    }
    ASSERT_NE(found, nullptr) << id;
    ASSERT_TRUE(found->isEnabled()) << id;
    found->trigger();
  }
  std::string read(const char* name) const { return r->dir.read(name); }
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void expectClosed(const fs::path& dir, const char* file) {
  const test::ToolRun run = test::runTool(dir, std::string("admesh ") + file);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(test::numberAfter(run.output, "Number of parts       :"), 1) << run.output;
  EXPECT_EQ(test::numberAfter(run.output, "Total disconnected facets        :"), 0) << run.output;
  EXPECT_EQ(test::numberAfter(run.output, "Backwards edges       :"), 0) << run.output;
  EXPECT_EQ(test::numberAfter(run.output, "Edges fixed           :"), 0) << run.output;
  EXPECT_EQ(test::numberAfter(run.output, "Facets added          :"), 0) << run.output;
}

TEST(ExchangeCommands, GeometryStlFilesAreClosedSolidsOfTheGrid) {
  ReachWindow w;
  w.choose(33031);
  EXPECT_TRUE(w.modal.messages.empty());
  for (const char* f : {"nivrabed.stl", "nivrasrf.stl", "nivrawal.stl", "nivravol.stl"})
    EXPECT_TRUE(w.r->dir.exists(f)) << f;
  EXPECT_EQ(w.read("nivravol.stl").rfind("solid nivravol\n", 0), 0u);
  if (!test::toolPresent("admesh")) GTEST_SKIP() << "admesh is not installed";
  expectClosed(w.r->dir.path(), "nivravol.stl");
  expectClosed(w.r->dir.path(), "nivrabed.stl");
}

// What the window shows of a refused command, taken away so that the next
// refusal is seen anew: today the message line.
std::string takeShownRefusal(ReachWindow& w) {
  std::string shown = w.m.WarningText.get();
  w.m.WarningText.set("");
  return shown;
}

// Each of the four file commands, chosen while a computation holds the
// compute slot, writes nothing and shows the refusal; chosen again once the
// slot is free, it writes its file. The geodata points are shown and some
// columns have roughness, so that each command has something to write.
TEST(ExchangeCommands, EveryExchangeFileCommandWaitsWhileAComputationHoldsTheSlot) {
  ReachWindow w;
  Model& m = w.m;
  w.r->dir.write("geodata", "E 1.5 2.25 7.125\nE 30.0 12.5 6.5\nZ 0.0 0.0 0.0\n");
  w.choose(32856);  // View > Geodata points
  ASSERT_EQ(m.geo.ShowGeodata, 1);
  const Block& b = m.grid.blocks[1];
  for (int j = b.jstart; j <= b.jend; ++j) m.Broughness[m.Cbedcell[static_cast<int>(m.Zgrid(b.istart, j, 0))]] = 0.05;
  const struct {
    const char* command;
    int id;
    const char* file;
  } commands[] = {{"Write geodata file", 32832, "geodata.new"},
                  {"Write VorkePtk file", 33006, "VorkePkt.dat"},
                  {"Write geometry STL files", 33031, "nivravol.stl"},
                  {"Write bedrough.t file", 33064, "bedrough.t"}};
  for (const bool held : {true, false}) {
    m.flags.ComputeSlot = held ? 1 : 0;
    for (const auto& k : commands) {
      SCOPED_TRACE(std::string(k.command) + (held ? " while the slot is held" : " with the slot free"));
      w.choose(k.id);
      EXPECT_EQ(w.r->dir.exists(k.file), !held);
      const std::string shown = takeShownRefusal(w);
      EXPECT_EQ(shown == CommandRefused, held) << shown;
    }
  }
}

TEST(ExchangeCommands, GeodataFileReadsBackWithTheSamePoints) {
  ReachWindow w;
  // Without the points shown the command says so and writes nothing.
  w.choose(32832);
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text, "Have not read 'geodata' file");
  EXPECT_FALSE(w.r->dir.exists("geodata.new"));

  const double points[][3] = {{1.5, 2.25, 7.125}, {30.0, 12.5, 6.5}, {41.75, 18.0, 5.0625}};
  std::string text;
  for (const auto& p : points) text += cformat("E %.4f %.4f %.4f\n", p[0], p[1], p[2]);
  w.r->dir.write("geodata", text + "Z 0.0 0.0 0.0\n");
  w.choose(32856);  // View > Geodata points: reads and shows them
  ASSERT_EQ(w.m.geo.ShowGeodata, 1);
  w.choose(32832);
  EXPECT_EQ(w.modal.messages.size(), 1u);
  ASSERT_TRUE(w.r->dir.exists("geodata.new"));

  test::CaseDir back;
  back.write("geodata", w.read("geodata.new"));
  Model again(back.path());
  ASSERT_EQ(readGeodata(again), 0.0);
  ASSERT_EQ(again.geo.NoGeodataPoints, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(again.geo.GeodataX[k], points[k][0]);
    EXPECT_DOUBLE_EQ(again.geo.GeodataY[k], points[k][1]);
    EXPECT_DOUBLE_EQ(again.geo.GeodataZ[k], points[k][2]);
  }
}

TEST(ExchangeCommands, BedroughTHasOneRecordPerColumnWithRoughness) {
  ReachWindow w;
  Model& m = w.m;
  ASSERT_FALSE(m.Broughness.null());
  const Block& b = m.grid.blocks[1];
  // Roughness 0.01 (i + j / 10) m in every column but (3, 3), which has none.
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j)
      m.Broughness[m.Cbedcell[static_cast<int>(m.Zgrid(i, j, 0))]] = (i == 3 && j == 3) ? 0.0 : 0.01 * (i + j / 10.0);
  w.choose(33064);
  std::vector<std::string> expected;
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j)
      if (!(i == 3 && j == 3)) expected.push_back(cformat("B %d %d %lf", i, j, 0.01 * (i + j / 10.0)));
  EXPECT_EQ(linesOf(w.read("bedrough.t")), expected);
}

TEST(ExchangeCommands, VorkePtkFileHasALineOfElevenValuesPerCell) {
  ReachWindow w;
  Model& m = w.m;
  w.choose(33006);
  const std::vector<std::string> lines = linesOf(w.read("VorkePkt.dat"));
  ASSERT_EQ(static_cast<int>(lines.size()), m.grid.NoCells);
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    double v[11];
    int n = 0;
    std::istringstream in(lines[c - 1]);
    while (n < 11 && in >> v[n]) ++n;
    ASSERT_EQ(n, 11) << lines[c - 1];
    // the cell centre, to the six decimals of the line
    EXPECT_NEAR(v[0], m.Cxcenter[c], 1e-6);
    EXPECT_NEAR(v[1], m.Cycenter[c], 1e-6);
    EXPECT_NEAR(v[2], m.Czcenter[c], 1e-6);
  }
}

// A surface-grid file of ni x nj points 4 m apart, starting at (x0, y0),
// bed 5 m, water 9 m; `header` goes first.
std::string surfaceGrid(int ni, int nj, double x0, double y0, const std::string& header = "") {
  std::string s = header;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) s += cformat("%d %d %lf %lf %lf %lf\n", i, j, x0 + 4.0 * (i - 1), y0 + 4.0 * (j - 1), 5.0, 9.0);
  return s;
}

// Every grid point of block b lies where the file put point (i, j - shift),
// and after Generate each of its columns has cells whose bottom cell is
// centred on the mean of its four corner points.
void expectImportedBlock(const Model& m, int b, int ni, int nj, double x0, double y0) {
  const Block& B = m.grid.blocks[b];
  const int shift = B.jstart - 2;
  EXPECT_EQ(B.istart, 2);
  EXPECT_EQ(B.iend, ni);
  EXPECT_EQ(B.jend, nj + shift);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      EXPECT_EQ(m.Xgrid(i, j + shift), x0 + 4.0 * (i - 1)) << b << ": " << i << "," << j;
      EXPECT_EQ(m.Ygrid(i, j + shift), y0 + 4.0 * (j - 1)) << b << ": " << i << "," << j;
      EXPECT_EQ(m.Zgrid(i, j + shift, 1), 5.0);
    }
}

void expectCellsOnBlock(const Model& m, int b) {
  const Block& B = m.grid.blocks[b];
  for (int i = B.istart; i <= B.iend; ++i)
    for (int j = B.jstart; j <= B.jend; ++j) {
      const int c = static_cast<int>(m.Zgrid(i, j, 0));
      ASSERT_GT(c, 0) << b << ": column " << i << "," << j;
      ASSERT_LE(c, m.grid.NoCells);
      const double x = (m.Xgrid(i - 1, j - 1) + m.Xgrid(i, j - 1) + m.Xgrid(i, j) + m.Xgrid(i - 1, j)) / 4;
      const double y = (m.Ygrid(i - 1, j - 1) + m.Ygrid(i, j - 1) + m.Ygrid(i, j) + m.Ygrid(i - 1, j)) / 4;
      EXPECT_NEAR(m.Cxcenter[c], x, 1e-9) << b << ": column " << i << "," << j;
      EXPECT_NEAR(m.Cycenter[c], y, 1e-9) << b << ": column " << i << "," << j;
    }
}

TEST(ExchangeCommands, SurfaceGridImportsAddBlocksThatGenerateTurnsIntoCells) {
  ReachWindow w;
  Model& m = w.m;
  ASSERT_EQ(m.grid.NoBlocks, 1);
  const int cellsBefore = m.grid.NoCells;
  // Without the files nothing changes.
  for (int id : {33020, 33021, 33061}) {
    fs::remove(w.r->dir / (id == 33020 ? "koosurf" : id == 33021 ? "koosurf.nes" : "koosurf.ne2"));
    w.choose(id);
  }
  EXPECT_EQ(m.grid.NoBlocks, 1);

  m.view.ViewMode = 4;  // the grid editor, where the Blocks and Generate menus are
  w.r->dir.write("koosurf", surfaceGrid(4, 3, 0.0, 40.0));
  w.choose(33020);
  ASSERT_EQ(m.grid.NoBlocks, 2);
  EXPECT_EQ(m.view.SelectedBlock, 2);
  EXPECT_EQ(m.grid.blocks[2].level, 0);
  EXPECT_EQ(m.grid.blocks[2].jstart, 2 + m.grid.blocks[1].jend);
  expectImportedBlock(m, 2, 4, 3, 0.0, 40.0);

  w.r->dir.write("koosurf.nes", surfaceGrid(3, 3, 0.0, 60.0));
  w.choose(33021);
  ASSERT_EQ(m.grid.NoBlocks, 3);
  EXPECT_EQ(m.view.SelectedBlock, 0);
  EXPECT_EQ(m.grid.blocks[3].level, 1);
  expectImportedBlock(m, 3, 3, 3, 0.0, 60.0);

  w.r->dir.write("koosurf.ne2", surfaceGrid(3, 4, 0.0, 80.0));
  w.choose(33061);
  ASSERT_EQ(m.grid.NoBlocks, 4);
  EXPECT_EQ(m.grid.blocks[4].level, 2);
  expectImportedBlock(m, 4, 3, 4, 0.0, 80.0);

  w.choose(32792);  // Generate > 3D Grid
  EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
  EXPECT_GT(m.grid.NoCells, cellsBefore);
  for (int b = 1; b <= 4; ++b) expectCellsOnBlock(m, b);
}

TEST(ExchangeCommands, AddBlockWithFourClicksSizesABlockOnThoseCorners) {
  ReachWindow w;
  Model& m = w.m;
  w.choose(32773);  // View > GridEditor
  w.choose(32793);  // Blocks > Add block
  EXPECT_EQ(m.view.EditorMode, 10);
  // Clockwise from the south-west: north-west, north-east, south-east.
  const QPoint clicks[4] = {{200, 450}, {210, 250}, {500, 240}, {480, 460}};
  double wx[4], wy[4];
  for (int k = 0; k < 4; ++k) {
    w.frame.view()->repaint();
    const WindowViewState& v = m.view;
    const double h = w.frame.view()->height();
    // the world point of the pixel, by the editor's own transform
    wx[k] = (clicks[k].x() - v.DrawWidth * v.GridEditorOffsetX) / (v.PlotScale + 1e-20) + v.PlotOriginX;
    wy[k] = ((h - clicks[k].y()) - v.DrawHeight * v.GridEditorOffsetY) / (v.PlotScale + 1e-20) + v.PlotOriginY;
    QTest::mouseClick(w.frame.view(), Qt::LeftButton, {}, clicks[k]);
  }
  ASSERT_EQ(m.view.EditorMode, 14);
  EXPECT_TRUE(w.modal.messages.empty());
  w.modal.answers = {Answer{{{1000, "6"}, {1001, "5"}}, true}};
  w.choose(32794);  // Blocks > Size block: 6 x 5 lines
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const Block& b = m.grid.blocks[2];
  const int corners[4][2] = {{b.istart - 1, b.jstart - 1}, {b.istart - 1, b.jend}, {b.iend, b.jend}, {b.iend, b.jstart - 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(m.Xgrid(corners[k][0], corners[k][1]), wx[k], 1e-9) << k;
    EXPECT_NEAR(m.Ygrid(corners[k][0], corners[k][1]), wy[k], 1e-9) << k;
  }
  EXPECT_EQ(b.iend - b.istart + 2, 6);
  EXPECT_EQ(b.jend - b.jstart + 2, 5);
}

TEST(ExchangeCommands, AddBlockInAPartitionRunStartsFromTheSeamOrSaysWhichFileItNeeds) {
  ReachWindow w;
  Model& m = w.m;
  m.ctl.MpiBlocks = 2;
  w.choose(32793);
  EXPECT_EQ(m.view.EditorMode, 12);
  EXPECT_EQ(m.WarningText.get(), "You need to use a koordina.mpi2.m file");
  w.r->dir.write("koordina.mpi2.m", "1 1 3.5 -2.0 4.0 9.0\n1 2 3.5 3.0 4.0 9.0\n1 3 3.5 8.0 4.0 9.0\n");
  w.choose(32793);
  EXPECT_EQ(m.view.EditorMode, 12);
  EXPECT_EQ((std::array{m.editor.BlockCorners[0].x, m.editor.BlockCorners[0].y}), (std::array{3.5, -2.0}));
  EXPECT_EQ((std::array{m.editor.BlockCorners[1].x, m.editor.BlockCorners[1].y}), (std::array{3.5, 8.0}));
}

}  // namespace
}  // namespace nivra::gui
