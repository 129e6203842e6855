// The file and block commands of the real window on a computed reach:
// the STL, geodata, bedrough.t and cell point files they write, the blocks
// the surface-grid imports add (and the cells Generate makes of them), a
// block drawn with four clicks in the grid editor and sized, and what the
// window refuses and goes on from: a file of any writer of the File menu
// that it cannot write, a surface grid or a block size that G 1 has no
// room for, a command while a computation runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "grid/bed.h"
#include "gui/app/command_ids.h"
#include "gui/app/menu_bar.h"
#include "gui/app/window_app.h"
#include "gui/commands/editor_messages.h"
#include "gui/commands/file_commands.h"
#include "gui/qt/main_window.h"
#include "gui/qt/menu_choice.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/external_tool.h"
#include "results/restart/restart.h"
#include "support/full_disk.h"
#include "support/reach_case.h"
#include "support/wait_until.h"

namespace nivra::gui {
namespace {

namespace fs = std::filesystem;
using Answer = ScriptedModalRunner::Answer;

// The reach (grid from koosurf, groups read, no flow) in the real window.
// `extra`: data sets added to the reach's control file.
struct ReachWindow {
  std::unique_ptr<test::ReachRun> r;
  Model& m;
  ScriptedModalRunner modal;
  WindowApp app{m, modal};
  MainWindow frame{app};
  explicit ReachWindow(const std::string& extra = "") : r(test::reachWithoutFlow(extra)), m(*r->m) {
    m.exitProcess = [](int code) { ADD_FAILURE() << "exit " << code; };
    frame.resize(800, 600);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.view()->repaint();
  }
  // Chooses the menu item of command `id`, wherever it sits in the bar.
  void choose(int id) { chooseItem(frame, id); }
  std::string read(const char* name) const { return r->dir.read(name); }
  // Blocks > Add block in the grid editor and four clicks at `clicks`;
  // the world points of the clicks, by the editor's own transform.
  std::array<std::array<double, 2>, 4> clickBlockCorners(const std::array<QPoint, 4>& clicks) {
    choose(32773);  // View > GridEditor
    choose(32793);  // Blocks > Add block
    EXPECT_EQ(m.view.EditorMode, 10);
    std::array<std::array<double, 2>, 4> world{};
    for (int k = 0; k < 4; ++k) {
      frame.view()->repaint();
      const WindowViewState& v = m.view;
      const double h = frame.view()->height();
      world[k][0] = (clicks[k].x() - v.DrawWidth * v.GridEditorOffsetX) / (v.PlotScale + 1e-20) + v.PlotOriginX;
      world[k][1] = ((h - clicks[k].y()) - v.DrawHeight * v.GridEditorOffsetY) / (v.PlotScale + 1e-20) + v.PlotOriginY;
      QTest::mouseClick(frame.view(), Qt::LeftButton, {}, clicks[k]);
    }
    EXPECT_EQ(m.view.EditorMode, 14);
    return world;
  }
};

// What a refused command must leave as it was: the blocks, the plan grid,
// the cells and the roughness of the columns.
struct ModelSnapshot {
  explicit ModelSnapshot(const Model& m)
      : noBlocks(m.grid.NoBlocks),
        noCells(m.grid.NoCells),
        selected(m.view.SelectedBlock),
        blocks(m.grid.blocks),
        x(plane(m.Xgrid)),
        y(plane(m.Ygrid)),
        roughness(m.Broughness.data(), m.Broughness.data() + m.Broughness.size()) {}
  static std::vector<double> plane(const Array2<double>& a) {
    std::vector<double> v;
    for (size_t i = 0; i < a.rows(); ++i)
      for (size_t j = 0; j < a.cols(); ++j) v.push_back(a(i, j));
    return v;
  }
  void expectSame(const Model& m) const {
    const ModelSnapshot now(m);
    EXPECT_EQ(now.noBlocks, noBlocks);
    EXPECT_EQ(now.noCells, noCells);
    EXPECT_EQ(now.selected, selected);
    EXPECT_EQ(std::memcmp(&now.blocks, &blocks, sizeof blocks), 0);
    EXPECT_EQ(now.x, x);
    EXPECT_EQ(now.y, y);
    EXPECT_EQ(now.roughness, roughness);
  }
  int noBlocks, noCells, selected;
  std::array<Block, BlockTable::MaxBlocks> blocks;
  std::vector<double> x, y, roughness;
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
// refusal is seen anew: the message dialog, where no progress line of the
// worker replaces it. Empty when no dialog was shown.
std::string takeShownRefusal(ReachWindow& w) {
  if (w.modal.messages.empty()) return "";
  EXPECT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages.back().caption, MessageCaption);
  std::string shown = w.modal.messages.back().text;
  w.modal.messages.clear();
  return shown;
}

// Every writer of the File menu: the item, its command, the file it writes
// on the reach (the first, where it writes several) and the start of what
// the message dialog says when it cannot write it: a folder of that name
// is in the way, or, for a numbered file, which takes the next free number
// instead of a name in the way, the disk is full. `computed`: a computing
// worker writes the file at its next iteration check (the command asks for
// it); every other writer is refused while a computation holds the compute
// slot. `logged`: the writer ends through the write-failure path, which
// leaves the message in "boogie" too; the geodata and STL writers only say
// it.
struct FileWriterRow {
  const char* item;
  int id;
  const char* file;
  const char* told;
  bool computed;
  bool numbered = false;
  bool logged = true;
};
constexpr FileWriterRow FileWriterRows[] = {
    {"Write unstruc file", 32775, "unstruc", "cannot write file 'unstruc'", false},
    {"Write unstruc file", 32775, "koordina.t", "cannot write file 'koordina.t'", false},  // a companion
    {"Write alldata file", 33116, "alldata.0", "cannot write file 'alldata.0'", false, true},
    {"Write result file", 32826, "result", "cannot write file 'result'", true},
    {"Write compres/con2res.new", 32828, "con2res.new", "cannot write file 'con2res.new'", false},
    {"Write control.new", 32824, "control.new", "cannot write file 'control.new'", false},
    {"Write geodata file", 32832, "geodata.new", "Could not open 'geodata.new' file", false, false, false},
    {"Write 2D Tecplot file", 32958, "tecplot2.dat", "cannot write file 'tecplot2.dat'", true},
    {"Write 3D Tecplot file", 32961, "tecplfe.dat", "cannot write file 'tecplfe.dat'", true},
    {"Write 2D ParaView vtk", 33104, "ParaView2_n1.vtk", "cannot write file 'ParaView2_n1.vtk'", true},
    {"Write 3D ParaView vtk", 32987, "ParaView3U.vtk", "cannot write file 'ParaView3U.vtk'", true},
    {"Write VorkePtk file", 33006, "VorkePkt.dat", "cannot write file 'VorkePkt.dat'", false},
    {"Write geometry STL files", 33031, "nivrabed.stl", "cannot write file 'nivrabed.stl'", false, false, false},
    {"Write bedrough.t file", 33064, "bedrough.t", "cannot write file 'bedrough.t'", false},
    {"Write fracres.new file", 33086, "fracres.new", "cannot write file 'fracres.new'", false},
    {"Write OpenFOAM files", 33087, "blockMeshDict", "cannot write file 'blockMeshDict'", false},
    {"Write koosurf.1/2 files", 33106, "koosurf.1", "cannot write file 'koosurf.1'", false},
};

std::string surfaceGrid(int ni, int nj, double x0, double y0, const std::string& header);

// The reach in the window with what a user may have done and not saved: a
// block added from a surface-grid file and roughness painted in the columns
// of block 1; the geodata points shown, so that each writer has something
// to write.
// What a user may have done and not saved in the window of the reach.
void addWork(ReachWindow& w) {
  Model& m = w.m;
  w.r->dir.write("geodata", "E 1.5 2.25 7.125\nE 30.0 12.5 6.5\nZ 0.0 0.0 0.0\n");
  w.choose(32856);  // View > Geodata points
  EXPECT_EQ(m.geo.ShowGeodata, 1);
  const Block& b = m.grid.blocks[1];
  ASSERT_GT(m.grid.NoCells, 0) << w.read("boogie");
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j)
      m.Broughness[m.Cbedcell[static_cast<int>(m.Zgrid(i, j, 0))]] = 0.01 * (i + j / 10.0);
  m.view.ViewMode = 4;  // the grid editor, where the Blocks menu is
  w.r->dir.write("koosurf", surfaceGrid(4, 3, 0.0, 40.0, ""));
  w.choose(33020);  // Blocks > Add block from koosurf
  EXPECT_EQ(m.grid.NoBlocks, 2);
  m.view.ViewMode = 3;
  w.modal.messages.clear();
}

struct WorkedReach : ReachWindow {
  explicit WorkedReach(const std::string& extra = "") : ReachWindow(extra) { addWork(*this); }
  void makeWay(const char* file) const { fs::remove_all(r->dir / file); }
  // The grid made anew on the added block too: Write result refuses a bed
  // file of blocks the grid was not generated from.
  void generate() {
    choose(32792);  // Generate > 3D Grid
    modal.messages.clear();
  }
};

// The table holds every writer of the File menu as the window starts, and
// nothing the menu lacks.
TEST(ExchangeCommands, TheWriterTableHasEveryWriteItemOfTheFileMenu) {
  const MenuModel bar = startMenuBar();
  const Menu& file = bar.menu(menu_slot::File);
  ASSERT_EQ(file.title, "&File");
  for (const MenuItem& item : file.items) {
    if (item.text.rfind("Write", 0) != 0) continue;
    const bool listed = std::any_of(std::begin(FileWriterRows), std::end(FileWriterRows), [&](const FileWriterRow& row) {
      return row.id == item.id && item.text == row.item;
    });
    EXPECT_TRUE(listed) << item.text;
  }
  for (const FileWriterRow& row : FileWriterRows) {
    const bool inMenu = std::any_of(file.items.begin(), file.items.end(), [&](const MenuItem& item) {
      return row.id == item.id && item.text == row.item;
    });
    EXPECT_TRUE(inMenu) << row.item;
  }
}

// A folder in the way of each writer's file: the message dialog names the
// file, the program does not end (the fixture's exit hook fails the test),
// the model with the added block and the painted roughness is unchanged,
// the folder stays and no temporary is left; once the way is free the same
// command writes the file.
TEST(ExchangeCommands, EveryFileMenuWriterThatCannotWriteItsFileTellsItAndTheWindowGoesOn) {
  WorkedReach w;
  w.generate();
  Model& m = w.m;
  const ModelSnapshot before(m);
  for (const FileWriterRow& row : FileWriterRows) {
    SCOPED_TRACE(row.file);
    w.makeWay(row.file);
    if (row.numbered) {
      // "boogie" takes the message, the file does not fit
      const test::FullDisk full(fs::file_size(w.r->dir / "boogie") + 4096);
      w.choose(row.id);
    } else {
      fs::create_directory(w.r->dir / row.file);
      w.choose(row.id);
    }
    ASSERT_EQ(w.modal.messages.size(), 1u);
    const std::string text = w.modal.messages[0].text;
    EXPECT_EQ(w.modal.messages[0].caption, MessageCaption);
    EXPECT_EQ(text.rfind(row.told, 0), 0u) << text;
    if (row.logged) {
      EXPECT_NE(w.read("boogie").find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(m.log.lastFatal().message.empty());  // a later end will not name it
    before.expectSame(m);
    EXPECT_EQ(fs::is_directory(w.r->dir / row.file), !row.numbered);
    for (const auto& entry : fs::directory_iterator(w.r->dir.path()))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    w.makeWay(row.file);
    w.modal.messages.clear();
    w.choose(row.id);
    EXPECT_TRUE(fs::is_regular_file(w.r->dir / row.file));
    if (row.numbered) {
      EXPECT_GT(fs::file_size(w.r->dir / row.file), 4096u);  // it could not have fitted
    }
    w.modal.messages.clear();
  }
}

// While a computation holds the compute slot every writer writes nothing:
// the ones a computing worker writes itself ask it to (WriteRequest), the
// others, and those too while no worker computes (the initial run reading
// the control file), show the refusal. The model stays as it was.
TEST(ExchangeCommands, EveryFileMenuWriterWaitsWhileAComputationHoldsTheSlot) {
  WorkedReach w;
  w.generate();
  Model& m = w.m;
  const ModelSnapshot before(m);
  m.flags.ComputeSlot = 1;
  for (const bool computing : {false, true}) {
    m.flags.ComputeRunning = computing ? 1 : 0;
    for (const FileWriterRow& row : FileWriterRows) {
      SCOPED_TRACE(std::string(row.item) + (computing ? " while a worker computes" : " while the slot is held"));
      w.makeWay(row.file);
      m.flags.WriteRequest = 0;
      w.choose(row.id);
      EXPECT_FALSE(w.r->dir.exists(row.file));
      const std::string shown = takeShownRefusal(w);
      const bool asked = computing && row.computed;
      EXPECT_EQ(shown, asked ? "" : CommandRefused);
      EXPECT_EQ(m.flags.WriteRequest.load() != 0, asked);
    }
  }
  m.flags.WriteRequest = 0;
  m.flags.ComputeRunning = 0;
  before.expectSame(m);
  m.flags.ComputeSlot = 0;
  for (const FileWriterRow& row : FileWriterRows) {
    SCOPED_TRACE(std::string(row.item) + " with the slot free");
    w.choose(row.id);
    EXPECT_TRUE(w.r->dir.exists(row.file));
    EXPECT_NE(takeShownRefusal(w), CommandRefused);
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
  // Without the files nothing changes, and each command says which file
  // it did not find.
  for (int id : {33020, 33021, 33061}) {
    const std::string file = id == 33020 ? "koosurf" : id == 33021 ? "koosurf.nes" : "koosurf.ne2";
    fs::remove(w.r->dir / file);
    w.choose(id);
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_NE(w.modal.messages[0].text.find("there is no file '" + file + "'"), std::string::npos)
        << w.modal.messages[0].text;
    w.modal.messages.clear();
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

// Clockwise from the south-west: north-west, north-east, south-east.
constexpr std::array<QPoint, 4> CornerClicks = {QPoint{200, 450}, QPoint{210, 250}, QPoint{500, 240}, QPoint{480, 460}};

TEST(ExchangeCommands, AddBlockWithFourClicksSizesABlockOnThoseCorners) {
  ReachWindow w;
  Model& m = w.m;
  const auto world = w.clickBlockCorners(CornerClicks);
  EXPECT_TRUE(w.modal.messages.empty());
  w.modal.answers = {Answer{{{1000, "6"}, {1001, "5"}}, true}};
  w.choose(32794);  // Blocks > Size block: 6 x 5 lines
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const Block& b = m.grid.blocks[2];
  const int corners[4][2] = {{b.istart - 1, b.jstart - 1}, {b.istart - 1, b.jend}, {b.iend, b.jend}, {b.iend, b.jstart - 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(m.Xgrid(corners[k][0], corners[k][1]), world[k][0], 1e-9) << k;
    EXPECT_NEAR(m.Ygrid(corners[k][0], corners[k][1]), world[k][1], 1e-9) << k;
  }
  EXPECT_EQ(b.iend - b.istart + 2, 6);
  EXPECT_EQ(b.jend - b.jstart + 2, 5);
}

// G 1 10 20 gives grid lines j 0..20: a new block's last line may be 20,
// where the grid kernels still work on it; a line more is refused before
// anything changes. (The dialog itself takes at most MaxJ - 2 lines, but a
// block beside another starts at that block's last line.)
TEST(ExchangeCommands, SizeBlockPastTheGridOfG1IsRefusedAndTheLargestBlockIsFilled) {
  ReachWindow w;
  Model& m = w.m;
  ASSERT_EQ(m.ctl.MaxJ, 20);
  const int after = m.grid.blocks[1].jend;  // the new block's lines in j: after + 1 .. after + linesJ
  ASSERT_EQ(after, test::Reach::PointsJ);
  const auto world = w.clickBlockCorners(CornerClicks);
  const ModelSnapshot before(m);
  struct Size {
    int linesI, linesJ;
  };
  for (Size past : {Size{4, m.ctl.MaxJ + 1 - after}, Size{m.ctl.MaxI - 2, m.ctl.MaxJ + 2 - after}}) {
    SCOPED_TRACE(testing::Message() << past.linesI << " x " << past.linesJ);
    w.modal.messages.clear();
    w.modal.answers = {Answer{{{1000, std::to_string(past.linesI)}, {1001, std::to_string(past.linesJ)}}, true}};
    w.choose(32794);
    ASSERT_TRUE(w.modal.fieldDialogs.back().ok);
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_EQ(w.modal.messages[0].text, editor_text::BlockBeyondGrid);
    before.expectSame(m);
    EXPECT_EQ(m.view.EditorMode, 14);  // the corners wait for a size that fits
  }
  w.modal.messages.clear();
  w.modal.answers = {Answer{{{1000, std::to_string(m.ctl.MaxI - 2)}, {1001, std::to_string(m.ctl.MaxJ - after)}}, true}};
  w.choose(32794);
  EXPECT_TRUE(w.modal.messages.empty());
  ASSERT_EQ(m.grid.NoBlocks, 2);
  const Block& b = m.grid.blocks[2];
  EXPECT_EQ((std::array{b.iend, b.jend}), (std::array{m.ctl.MaxI - 2, m.ctl.MaxJ}));
  // The kernels filled it: every grid point inside the box of its corners,
  // none left at the origin.
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const auto& p : world) {
    x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
  }
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j) {
      EXPECT_TRUE(m.Xgrid(i, j) >= x0 - 1e-9 && m.Xgrid(i, j) <= x1 + 1e-9) << i << "," << j << ": " << m.Xgrid(i, j);
      EXPECT_TRUE(m.Ygrid(i, j) >= y0 - 1e-9 && m.Ygrid(i, j) <= y1 + 1e-9) << i << "," << j << ": " << m.Ygrid(i, j);
    }
}

// A surface grid larger than G 1 allows: refused with the message that
// names the G 1 values it needs, nothing added; a grid that fits is then
// taken. The plain import and the nested one alike.
TEST(ExchangeCommands, ASurfaceGridThatG1HasNoRoomForIsRefusedWithNothingChanged) {
  struct Import {
    int id;
    const char* file;
    const char* wording;
  };
  for (Import imp : {Import{33020, "koosurf", "Error, increase the G 1 values in control file and try again\n"},
                     {33021, "koosurf.nes", "Error, increase G 1 values in control file and try again\n"}}) {
    SCOPED_TRACE(imp.file);
    ReachWindow w;
    Model& m = w.m;
    m.view.ViewMode = 4;
    const int shift = m.grid.blocks[1].jend;
    // 9 x 3 points: cells up to i 9 need grid lines up to 10 and G 1 10 gives
    // room for cells up to i 8 only.
    w.r->dir.write(imp.file, surfaceGrid(9, 3, 0.0, 40.0));
    const ModelSnapshot before(m);
    w.choose(imp.id);
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_EQ(w.modal.messages[0].text,
              imp.wording + cformat("The two first integers on G 1 data set should be at least %d %d", 9 + 2, shift + 3 + 2));
    before.expectSame(m);
    EXPECT_TRUE(m.log.lastFatal().message.empty());

    w.r->dir.write(imp.file, surfaceGrid(4, 3, 0.0, 40.0));
    w.choose(imp.id);
    EXPECT_EQ(w.modal.messages.size(), 1u);
    ASSERT_EQ(m.grid.NoBlocks, 2);
    expectImportedBlock(m, 2, 4, 3, 0.0, 40.0);
  }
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

// ---- the readers of the File menu ----

// A file the reader is given: its content, or nothing (no such file).
void putFile(ReachWindow& w, const char* name, const std::optional<std::string>& content) {
  fs::remove_all(w.r->dir / name);
  if (content) w.r->dir.write(name, *content);
}

// The first `bytes` bytes of a text.
std::string cut(const std::string& text, double share) {
  return text.substr(0, static_cast<size_t>(static_cast<double>(text.size()) * share));
}

// The words of a line of text.
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A grid or snapshot file cut in the middle of the first cell's numbers
// (the first line of twenty numbers or more).
std::string cutInFirstCell(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::vector<std::string> words = wordsOf(text.substr(at, end - at));
    if (words.size() >= 20) return text.substr(0, at) + words[0] + " " + words[1] + " " + words[2] + "\n";
    at = end + 1;
  }
  return text;
}

// "alpha1" as a two-phase OpenFOAM run leaves it: the internal field of
// every cell, water (1) in every cell.
std::string alpha1Field(int cells) {
  std::string s = "FoamFile { object alpha1; }\ninternalField   nonuniform List<scalar>\n" +
                  std::to_string(cells) + "\n(\n";
  for (int c = 1; c <= cells; ++c) s += "1\n";
  return s + ")\n;\n";
}

// A reading command of the File menu (or Write OpenFOAM files with F 354,
// which reads "alpha1") given a file it refuses or does not find: `file`
// the file it reads, `make` a good one from the model as it stands (a
// writer of the menu, copied to the name the reader reads), `spoil` its
// damaged form from the good one (nullopt: the file is not there), `told`
// what the message dialog must say of it besides the file's name.
struct ReadRow {
  const char* what;
  int id;
  const char* file;
  const char* named;  // how the dialog names the file
  std::string (*make)(ReachWindow&);
  std::optional<std::string> (*spoil)(const std::string& good);
  const char* told;
  const char* notTold = nullptr;  // what the dialog must not say
  // data sets of the reach's control file: F 37 and F 354 1 1 for the
  // readers of con2res and alpha1, F 50 for those of compres
  const char* extra = "F 37 1\nF 33 30 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 354 1 1\n";
};

std::string writtenBy(ReachWindow& w, int id, const char* written) {
  w.choose(id);
  w.modal.messages.clear();
  return w.read(written);
}

std::string goodUnstruc(ReachWindow& w) { return writtenBy(w, 32775, "unstruc"); }
std::string goodAlldata(ReachWindow& w) { return writtenBy(w, 33116, "alldata.0"); }
// The flow field of every cell, the added block's cells made first
// (Generate > 3D Grid), as the result file holds the blocks of the grid.
std::string goodResult(ReachWindow& w) {
  w.m.view.ViewMode = 4;  // the grid editor, where the Generate menu is
  w.choose(32792);
  w.m.view.ViewMode = 3;
  return writtenBy(w, 32826, "result");
}
std::string goodResultb(ReachWindow& w) {
  goodResult(w);
  return w.read("resultb");
}
std::string goodCon2res(ReachWindow& w) {
  w.r->dir.write("fracres", writtenBy(w, 33086, "fracres.new"));  // read with it
  return writtenBy(w, 32828, "con2res.new");
}
std::string goodCompres(ReachWindow& w) {
  w.r->dir.write("fracres", writtenBy(w, 33086, "fracres.new"));  // read with it
  return writtenBy(w, 32828, "compres");
}
std::string noBedres(ReachWindow& w) {
  goodResult(w);  // the result file read after it
  return "";
}
std::string goodAlpha1(ReachWindow& w) { return alpha1Field(w.m.grid.NoCells); }
// "koomin" of block 1: every grid point a metre below its bed, the unstruc
// file it is read with written first.
std::string goodKoomin(ReachWindow& w) {
  w.r->dir.write("unstruc", goodUnstruc(w));
  const Model& m = w.m;
  const Block& b = m.grid.blocks[1];
  std::string s;
  for (int i = b.istart - 1; i <= b.iend; ++i)
    for (int j = b.jstart - 1; j <= b.jend; ++j)
      s += cformat("%d %d %.3f %.3f %.3f\n", i, j, m.Xgrid(i, j), m.Ygrid(i, j), m.Zgrid(i, j, 1) - 1.0);
  return s;
}
// "bedrough" read with "alldata", which is written first.
std::string goodBedrough(ReachWindow& w) {
  w.r->dir.write("alldata", goodAlldata(w));
  return "B 2 2 0.05\n";
}

// Words joined by single blanks, a line of text again.
std::string lineOf(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s + "\n";
}

// An unstruc file whose grid points all lie at one level: z of the point
// lines after the header (whose last value is the number of points), and
// bed and water level of the column records (a bottom cell, then four
// reals) at the end. Every cell is flat, of no volume.
std::optional<std::string> atOneLevel(const std::string& g) {
  const std::vector<std::string> lines = linesOf(g);
  if (lines.empty()) return g;
  const long points = std::stol(wordsOf(lines[0]).back());
  const auto real = [](const std::string& w) { return w.find('.') != std::string::npos; };
  std::string s = lines[0] + "\n";
  for (size_t n = 1; n < lines.size(); ++n) {
    std::vector<std::string> words = wordsOf(lines[n]);
    const bool point = static_cast<long>(n) <= points && words.size() == 3;
    const bool column = words.size() == 5 && !real(words[0]) && std::all_of(words.begin() + 1, words.end(), real);
    if (point) words[2] = "5.000000";
    if (column) words[1] = words[2] = "5.000000";
    s += point || column ? lineOf(words) : lines[n] + "\n";
  }
  return s;
}

// A bedres whose line 2 names twice the cells the grid of its levels has:
// written for another grid of the same G 1. `lower`: the bed of every grid
// point (the point lines, of seven numbers) a centimetre lower, so that
// the levels are not the case's and the grid is made from them before the
// cells are found wrong.
std::string moreCellsOnLine2(const std::string& g, bool lower) {
  const std::vector<std::string> lines = linesOf(g);
  std::string s;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::vector<std::string> words = wordsOf(lines[n]);
    if (n == 1 && !words.empty()) words.back() = std::to_string(2 * std::stol(words.back()));
    if (n >= 2 && lower && words.size() == 7) words[3] = cformat("%.14f", std::stod(words[3]) - 0.01);
    s += n >= 1 ? lineOf(words) : lines[n] + "\n";
  }
  return s;
}

std::optional<std::string> withDecimalCommas(const std::string& g) {
  std::string s = g;
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

const ReadRow ReadRows[] = {
    {"Read unstruc file, cut short", 32774, "unstruc", "'unstruc' file", goodUnstruc,
     [](const std::string& g) -> std::optional<std::string> { return cut(g, 0.3); }, "is missing or is not a number"},
    {"Read unstruc file, garbage", 32774, "unstruc", "'unstruc' file", goodUnstruc,
     [](const std::string&) -> std::optional<std::string> { return "garbage\n"; }, "is missing or is not a number"},
    {"Read unstruc file, none", 32774, "unstruc", "'unstruc' file", goodUnstruc,
     [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, "have not read"},
    {"Read alldata file, cut short", 33117, "alldata", "'alldata' file", goodAlldata,
     [](const std::string& g) -> std::optional<std::string> { return cut(g, 0.6); }, "is missing or is not a number",
     "unstruc"},
    {"Read alldata file, cut in a cell", 33117, "alldata", "Error in reading alldata file. Have only read 0 cells",
     goodAlldata, [](const std::string& g) -> std::optional<std::string> { return cutInFirstCell(g); },
     "corner point 4 of cell 1 is missing", "unstruc"},
    {"Read unstruc file, cut in a cell", 32774, "unstruc", "Error in reading unstruc file. Have only read 0 cells",
     goodUnstruc, [](const std::string& g) -> std::optional<std::string> { return cutInFirstCell(g); },
     "corner point 4 of cell 1 is missing"},
    {"Read alldata file, garbage", 33117, "alldata", "alldata", goodAlldata,
     [](const std::string&) -> std::optional<std::string> { return "garbage\n"; }, "is missing or is not a number",
     "unstruc"},
    {"Read alldata file, none", 33117, "alldata", "alldata file", goodAlldata,
     [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, "not been able to open"},
    {"Read result file, garbage bedres", 32825, "bedres", "bedres file", noBedres,
     [](const std::string&) -> std::optional<std::string> { return "garbage\nnothing of a bed\n"; },
     "does not hold a letter"},
    {"Read result file, cut result", 32825, "result", "'result'", goodResult,
     [](const std::string& g) -> std::optional<std::string> { return cut(g, 0.5); }, "Nothing has been stored"},
    {"Read result file, none", 32825, "result", "result", goodResult,
     [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, "cannot open file"},
    {"Read result file, cut resultb (F 48 15)", 32825, "resultb", "'resultb'", goodResultb,
     [](const std::string& g) -> std::optional<std::string> { return cut(g, 0.5); }, "bytes", nullptr, "F 48 15\n"},
    {"Read compres/con2res, garbage con2res", 32827, "con2res", "con2res file", goodCon2res,
     [](const std::string&) -> std::optional<std::string> { return "garbage\n"; }, "No. cells"},
    {"Read compres/con2res, none", 32827, "con2res", "'con2res'", goodCon2res,
     [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, "have not used file"},
    {"Read compres/con2res, a word in compres", 32827, "compres", "compres", goodCompres,
     [](const std::string& g) -> std::optional<std::string> { return cut(g, 0.5) + " water\n"; },
     "of 108 cells; the others keep their values", nullptr, "F 50 1\n"},
    {"Read compres/con2res, none with components", 32827, "compres", "'compres'", goodCompres,
     [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, "could not open", nullptr,
     "F 50 1\n"},
    {"Read unstruc file, koomin of decimal commas", 32774, "koomin", "koomin", goodKoomin, withDecimalCommas,
     "koomin"},
    {"Read unstruc file, koomin index beyond G 1", 32774, "koomin", "koomin file", goodKoomin,
     [](const std::string& g) -> std::optional<std::string> { return g + "9 19 0.0 0.0 0.0\n"; },
     "is larger\nthan the G 1 data set values"},
    {"Read alldata file, bedrough of text", 33117, "bedrough", "bedrough", goodBedrough,
     [](const std::string& g) -> std::optional<std::string> { return "roughness of the reach\n" + g; },
     "bedrough", nullptr,
     // the roughness the run takes from bedrough (without F 90 1 the file is read but not used)
     "F 37 1\nF 33 30 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 354 1 1\nF 90 1\n"},
    {"Read unstruc file, every point at one level", 32774, "unstruc", "zero volume", goodUnstruc, atOneLevel,
     "The cell lies in block 1"},
    {"Write OpenFOAM files with F 354, no alpha1", 33087, "alpha1", "alpha1 file", goodAlpha1,
     [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, "can not open"},
    {"Write OpenFOAM files with F 354, a word in alpha1", 33087, "alpha1", "alpha 1 file", goodAlpha1,
     [](const std::string& g) -> std::optional<std::string> { return cut(g, 0.5) + "water\n)\n"; },
     "at cell no."},
};

// Each reading command with a file it refuses or does not find, on the
// reach with an added block and painted roughness: the message dialog
// names the file and what is wrong with it, the program does not end (the
// fixture's exit hook fails the test), the model is unchanged; with the
// good file the same command reads it without a word.
TEST(ExchangeCommands, EveryFileMenuReaderGivenADamagedOrNoFileTellsItAndTheWindowGoesOn) {
  for (const ReadRow& row : ReadRows) {
    SCOPED_TRACE(row.what);
    WorkedReach w(row.extra);
    Model& m = w.m;
    const std::string good = row.make(w);
    const ModelSnapshot before(m);
    const std::string painted = writtenBy(w, cmd::WriteBedroughT, "bedrough.t");
    putFile(w, row.file, row.spoil(good));
    w.choose(row.id);
    ASSERT_EQ(w.modal.messages.size(), 1u) << w.read("boogie");
    const std::string text = w.modal.messages[0].text;
    EXPECT_EQ(w.modal.messages[0].caption, MessageCaption);
    EXPECT_NE(text.find(row.named), std::string::npos) << text;
    EXPECT_NE(text.find(row.told), std::string::npos) << text;
    if (row.notTold) {
      EXPECT_EQ(text.find(row.notTold), std::string::npos) << text;
    }
    EXPECT_TRUE(m.log.lastFatal().message.empty());  // a later end will not name it
    before.expectSame(m);
    EXPECT_EQ(writtenBy(w, cmd::WriteBedroughT, "bedrough.t"), painted);

    w.modal.messages.clear();
    putFile(w, row.file, good.empty() ? std::nullopt : std::optional<std::string>(good));
    w.choose(row.id);
    EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
  }
}

// What the window held before a command, and the same after it.
struct HeldState {
  explicit HeldState(ReachWindow& w) : before(w.m), painted(writtenBy(w, cmd::WriteBedroughT, "bedrough.t")) {}
  void expectSame(ReachWindow& w) const {
    before.expectSame(w.m);
    EXPECT_EQ(writtenBy(w, cmd::WriteBedroughT, "bedrough.t"), painted);
  }
  ModelSnapshot before;
  std::string painted;
};

// File > Read result file reads "bedres" first, which makes the grid anew
// from its levels. A result file then missing or cut short, or a bedres
// whose line 2 names more cells than the grid of its levels has (written
// for another grid of the same G 1: refused before its levels are stored
// when they are the case's, after the grid is made from them otherwise),
// takes that grid back too, with the painted roughness on it; the good
// files are read. `result` and `bedres`: the files given, from the good
// ones.
struct ResultReadRow {
  const char* what;
  std::optional<std::string> (*result)(const std::string& good);
  std::string (*bedres)(const std::string& good);
  const char* told;
};
std::optional<std::string> sameFile(const std::string& g) { return g; }
std::string sameBedres(const std::string& g) { return g; }
const ResultReadRow ResultReadRows[] = {
    {"no result", [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, sameBedres,
     "cannot open file result"},
    {"a cut result", [](const std::string& g) -> std::optional<std::string> { return cut(g, 0.5); }, sameBedres,
     "Nothing has been stored"},
    {"a bedres of the case's levels naming more cells", sameFile,
     [](const std::string& g) { return moreCellsOnLine2(g, false); }, "was written for another grid"},
    {"a bedres of other levels naming more cells", sameFile,
     [](const std::string& g) { return moreCellsOnLine2(g, true); }, "was written for another grid"},
};

TEST(ExchangeCommands, AResultFileNotReadAfterABedresTakesBackTheGridItMade) {
  for (const ResultReadRow& row : ResultReadRows) {
    SCOPED_TRACE(row.what);
    ReachWindow w;
    Model& m = w.m;
    const std::string result = goodResult(w);
    ASSERT_EQ(writeBedResult(m), 0);
    const std::string bedres = w.read("bedres.t");
    const Block& b = m.grid.blocks[1];
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j)
        m.Broughness[m.Cbedcell[static_cast<int>(m.Zgrid(i, j, 0))]] = 0.01 * (i + j / 10.0);
    const HeldState held(w);
    putFile(w, "result", row.result(result));
    w.r->dir.write("bedres", row.bedres(bedres));
    w.choose(cmd::ReadResult);
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_NE(w.modal.messages[0].text.find(row.told), std::string::npos) << w.modal.messages[0].text;
    w.modal.messages.clear();
    held.expectSame(w);

    w.r->dir.write("result", result);
    w.r->dir.write("bedres", bedres);
    w.choose(cmd::ReadResult);
    EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
    EXPECT_EQ(m.flow.ResultFileRead, 1);
  }
}

// ---- the Compute menu ----

// A Compute command whose control data would end its worker at its start:
// the data sets added to the reach, what the dialog says, and how the
// data are mended in the window (here: the value reset, as the window has
// no control editor; the water-quality time step is a value of Parameters >
// Waterflow).
struct ComputeRow {
  const char* what;
  int id;
  const char* extra;
  void (*spoil)(ControlVars&);
  const char* told;
  void (*mend)(ControlVars&);
  const char* computed;  // a line of "boogie" that the computation leaves
  // The worker starts and meets the fatal end itself (at its start or
  // later): the dialog comes once it has ended.
  bool startsWorker = false;
  // What the mended computation tells: nothing, or how it stopped on its
  // own failure (the dialog says so rather than leaving it untold).
  const char* mendedTold = nullptr;
};

const char* const SedimentData = "F 37 1\nF 33 30 1\nN 0 1 1.0\nS 1 0.0002 0.02\n";

const ComputeRow ComputeRows[] = {
    {"Waterflow with F 37", cmd::ComputeWaterflow, "F 37 1\n", [](ControlVars&) {},
     "Error in control file: Remove the F 37 data set when computing the water flow only",
     [](ControlVars& c) { c.TransientSediment = 0; }, "Relaxation:"},
    {"Waterflow with F 1 Q and F 152 2", cmd::ComputeWaterflow, "F 1 Q\n", [](ControlVars& c) { c.GridLevels = 2; },
     "Error: The F 1 Q data set in the control file is only used when generating\n"
     "the grid. It is not used when running the program",
     [](ControlVars& c) { c.RunLetter = 'N'; c.GridLevels = 0; }, "Relaxation:"},
    {"Sediments with F 1 Q", cmd::ComputeSediments, "F 1 Q\n", [](ControlVars&) {},
     "Error: The F 1 Q data set in the control file is only used when generating\n"
     "the grid. It is not used when running the program",
     [](ControlVars& c) { c.RunLetter = 'N'; }, "Relaxation:"},
    {"Sediments with F 1 Q and F 152 2", cmd::ComputeSediments, "F 1 Q\n",
     [](ControlVars& c) { c.GridLevels = 2; },
     "Error: The F 1 Q data set in the control file is only used when generating\n"
     "the grid. It is not used when running the program",
     [](ControlVars& c) { c.RunLetter = 'N'; c.GridLevels = 0; }, "Relaxation:"},
    {"Sediments without a time step", cmd::ComputeSediments, "", [](ControlVars& c) { c.TimeStep = 0.0; },
     "Error in control file. To do a transient sediment computation you have\n"
     "to include a time step in the control file, for example by using the \n"
     "F 33 data set",
     [](ControlVars& c) { c.TimeStep = 30.0; },
     "Relaxation:"},
    {"Waterquality in time steps without the array of the step before", cmd::ComputeWaterquality, "F 50 1\n",
     [](ControlVars& c) { c.TimeStep = 10.0; },
     "Water-quality components: time steps given, but no array for the values of the step before;\n"
     "give the time step on F 17 or F 33 of the control file",
     [](ControlVars& c) { c.TimeStep = 0.0; }, "Started components"},
    {"Sediments with F 1 Q and F 328 1", cmd::ComputeSediments, "F 1 Q\nF 328 1\n", [](ControlVars&) {},
     "Error: The F 1 Q data set in the control file is only used when generating\n"
     "the grid. It is not used when running the program",
     [](ControlVars& c) { c.RunLetter = 'N'; c.UseMbFlowNew = 0; }, "Relaxation:"},
    {"Sediments with F 385 2 and no cohesion file", cmd::ComputeSediments, "F 385 2 0.5\n", [](ControlVars&) {},
     "'cohesion' file can not be read", [](ControlVars& c) { c.CohesionMode = 0; }, "Relaxation:", true},
    {"Sediments with F 386 1 and no bagger file", cmd::ComputeSediments, "F 386 1\n", [](ControlVars&) {},
     "Could not open 'baggger' file", [](ControlVars& c) { c.DredgingMode = 0; }, "Relaxation:", true},
    // mended, the water flow of the worked reach with the arrays of F 115
    // diverges within a few iterations
    {"Waterflow with F 115 1 and no vegdata", cmd::ComputeWaterflow, "F 115 1\n", [](ControlVars&) {},
     "vegdata", [](ControlVars& c) { c.VegetationMode = 0; }, "Relaxation:", true, "Solution diverged after "},
};

// Runs Compute command `id` and waits, serving the window, until its
// worker has ended and the window has looked in after it.
void computeAndWait(ReachWindow& w, int id) {
  w.choose(id);
  ASSERT_TRUE(test::waitUntil(
      [&] {
        QCoreApplication::processEvents();
        return w.m.flags.ComputeSlot.load() == 0;
      },
      std::chrono::minutes(2)));
  QTest::qWait(250);  // the window looks in ten times a second
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each Compute command whose data end it, on the reach with an added block
// and painted roughness: the dialog gives the reason (at once when a start
// check refuses it, else once the worker has ended), the program goes on
// (the fixture's exit hook fails the test), the model and File > Write
// bedrough.t are as before; mended, the same command computes.
TEST(ExchangeCommands, AComputeCommandWhoseDataWouldEndItsWorkerIsRefusedAndComputesOnceMended) {
  for (const ComputeRow& row : ComputeRows) {
    SCOPED_TRACE(row.what);
    const bool sediments = row.id == cmd::ComputeSediments;
    ReachWindow w(std::string(sediments ? SedimentData : "") + row.extra);
    Model& m = w.m;
    // The water quality is computed on a flow field: the window's own.
    if (row.id == cmd::ComputeWaterquality) computeAndWait(w, cmd::ComputeWaterflow);
    if (row.startsWorker) {
      addWork(w);
      // the flow alone is computed on a grid made from the blocks; the
      // sediment computation makes its grid itself
      if (!sediments) w.choose(32792);  // Generate > 3D Grid
      w.modal.messages.clear();
    }
    row.spoil(m.ctl);
    const ModelSnapshot before(m);
    const std::string painted = writtenBy(w, cmd::WriteBedroughT, "bedrough.t");
    const size_t computedBefore = countOf(w.read("boogie"), row.computed);
    if (row.startsWorker) {
      computeAndWait(w, row.id);
    } else {
      w.choose(row.id);
      EXPECT_EQ(m.flags.ComputeSlot.load(), 0);  // no worker started
    }
    ASSERT_EQ(w.modal.messages.size(), 1u) << w.read("boogie");
    if (row.startsWorker) {
      EXPECT_NE(w.modal.messages[0].text.find(row.told), std::string::npos) << w.modal.messages[0].text;
    } else {
      EXPECT_EQ(w.modal.messages[0].text, row.told);
      EXPECT_EQ(countOf(w.read("boogie"), row.computed), computedBefore);
    }
    EXPECT_TRUE(m.log.lastFatal().message.empty());  // a later end will not name it
    EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
    before.expectSame(m);
    EXPECT_EQ(writtenBy(w, cmd::WriteBedroughT, "bedrough.t"), painted);

    row.mend(m.ctl);
    w.modal.messages.clear();
    const size_t computedMended = countOf(w.read("boogie"), row.computed);
    computeAndWait(w, row.id);
    if (row.mendedTold) {
      ASSERT_EQ(w.modal.messages.size(), 1u);
      EXPECT_EQ(w.modal.messages[0].text.rfind(row.mendedTold, 0), 0u) << w.modal.messages[0].text;
      before.expectSame(m);
    } else {
      EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
    }
    EXPECT_GT(countOf(w.read("boogie"), row.computed), computedMended) << w.read("boogie");
  }
}

// ---- fatal ends that no check lists ----

// A fault planted through the service table, where a reader or a worker
// calls a step of another subsystem: no list of the window names it.
constexpr const char* PlantedFault = "A fault planted in a step nobody checks before";

void expectToldOnce(ReachWindow& w, const std::string& told) {
  ASSERT_EQ(w.modal.messages.size(), 1u) << w.read("boogie");
  EXPECT_EQ(w.modal.messages[0].caption, MessageCaption);
  EXPECT_EQ(w.modal.messages[0].text, told);
  EXPECT_TRUE(w.m.log.lastFatal().message.empty());
  w.modal.messages.clear();
}

// File > Read alldata stores the file, then makes the face fluxes of the
// field read: a fatal end there, after the arrays were written, is told
// and the grid, the added block and the painting are as they were.
TEST(ExchangeCommands, AFatalEndPlantedInAReadersCompanionStepIsToldAndTheStateKept) {
  WorkedReach w;
  Model& m = w.m;
  w.r->dir.write("alldata", goodAlldata(w));
  const HeldState held(w);
  const SurfaceRangeFn real = m.services.RhieChowFluxes;
  m.services.RhieChowFluxes = [](Model& m, int, int) -> int { fatalText(m.log, -9, std::string(PlantedFault) + "\n"); };
  w.choose(cmd::ReadAlldata);
  expectToldOnce(w, PlantedFault);
  held.expectSame(w);
  EXPECT_EQ(m.flow.AlldataRead, 0);

  m.services.RhieChowFluxes = real;
  w.choose(cmd::ReadAlldata);
  EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
  EXPECT_EQ(m.flow.AlldataRead, 1);
}

// A Compute command whose worker meets a fatal end at its start (the time
// series of a transient run), or in the middle of its run after it changed
// the roughness and the blocks: the dialog tells it once the worker has
// ended, and the state from before the command is back.
TEST(ExchangeCommands, AFatalEndPlantedInAWorkerIsToldAndTheStateFromBeforeTheComputeKept) {
  struct Plant {
    const char* what;
    ServiceFn Services::*service;
    int (*planted)(Model&);
  };
  const Plant plants[] = {
      {"at the start", &Services::readTimei,
       [](Model& m) -> int { fatalText(m.log, -9, std::string(PlantedFault) + "\n"); }},
      {"in the middle", &Services::morphology_tsc,
       [](Model& m) -> int {
         m.Broughness[m.Cbedcell[1]] = 99.0;
         m.grid.NoBlocks = 1;
         m.grid.NoCells = 1;
         fatalText(m.log, -9, std::string(PlantedFault) + "\n");
       }},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.what);
    WorkedReach w(SedimentData);
    Model& m = w.m;
    const HeldState held(w);
    const ServiceFn real = m.services.*p.service;
    m.services.*p.service = p.planted;
    computeAndWait(w, cmd::ComputeSediments);
    expectToldOnce(w, PlantedFault);
    EXPECT_EQ(m.flags.ComputeRunning.load(), 0);
    EXPECT_EQ(m.flags.SedimentRunning.load(), 0);
    held.expectSame(w);

    m.services.*p.service = real;
    computeAndWait(w, cmd::ComputeSediments);
    EXPECT_TRUE(w.modal.messages.empty()) << w.modal.messages[0].text;
  }
}

// One computation at a time: while one runs (held at a pause point) every
// Compute command is refused with the text; File > Write result file asks
// the paused computation for the file and says it comes after Go, and it
// does.
TEST(ExchangeCommands, ASecondComputeIsRefusedAndAPausedComputationWritesTheResultAfterGo) {
  ReachWindow w;
  Model& m = w.m;
  fs::remove(w.r->dir / "result");
  w.choose(cmd::PauseBeforeSimpleCorrections);
  w.choose(cmd::ComputeWaterflow);
  ASSERT_TRUE(test::waitUntil([&] { return m.flags.ComputeRunning.load() == 1; }));
  for (int id : {cmd::ComputeWaterflow, cmd::ComputeSediments, cmd::ComputeWaterquality}) {
    SCOPED_TRACE(id);
    w.modal.messages.clear();
    w.choose(id);
    ASSERT_EQ(w.modal.messages.size(), 1u);
    EXPECT_EQ(w.modal.messages[0].text, CommandRefused);
  }
  w.modal.messages.clear();
  w.choose(cmd::WriteResult);
  ASSERT_EQ(w.modal.messages.size(), 1u);
  EXPECT_EQ(w.modal.messages[0].text, "The computation is paused: the file is written when it goes on (Compute > Go)");
  EXPECT_FALSE(w.r->dir.exists("result"));
  w.choose(cmd::Go);
  ASSERT_TRUE(test::waitUntil([&] { return m.flags.ComputeSlot.load() == 0; }, std::chrono::minutes(2)));
  EXPECT_TRUE(w.r->dir.exists("result"));
}

}  // namespace
}  // namespace nivra::gui
