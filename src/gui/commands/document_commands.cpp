// The grid, block and file commands of the document, as tables of command
// number and effect.
#include "gui/commands/document_commands.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "grid/columns.h"
#include "grid/bed.h"
#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/cells_to_write.h"
#include "gui/commands/kept_command.h"
#include "model/model.h"
#include "model/text_trim.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"

namespace nivra::gui {

namespace {

using T = CommandTarget;

// The command numbers of the Blocks, Generate and Define menus.
namespace id {
constexpr int SelectAll = 32888;
constexpr int SelectBlock1 = 32889;  // blocks 1..9: 32889..32897
constexpr int DeleteLastBlock = 33027;
constexpr int RotatePlus = 32990;
constexpr int RotateMinus = 32991;
constexpr int GenerateBoundary = 32788;
constexpr int GenerateElliptic = 32789;
constexpr int GenerateTransfiniteI = 32790;
constexpr int GenerateTransfiniteJ = 32791;
constexpr int GenerateCircleSector = 33102;
constexpr int GenerateNoMovePLine = 33105;
constexpr int GenerateBedLevels = 32944;
constexpr int Generate3dGrid = 32792;
constexpr int AddGeodataPoints = 33007;
constexpr int ViewGeodataPointInfo = 33008;
constexpr int AddBlock = 32793;
constexpr int AddBlockFromKoosurf = 33020;
constexpr int AddNestedBlockFromKoosurf = 33021;
constexpr int AddNestedBlock2FromKoosurf = 33061;
}  // namespace id

// The editor modes of the Define menu's geodata commands.
constexpr int AddGeodataMode = 22;
constexpr int GeodataInfoMode = 24;

// What Generate > 3D Grid tells of a generation that made no cell.
constexpr const char* NoCellsGenerated =
    "Generate > 3D Grid: No cells generated in grid; the grid and the flow held before are kept";

// Results of the grid generator that stop Generate > 3D Grid.
constexpr int NoArrays = -1;             // its arrays could not be had (said in the message line)
constexpr int NestedElementsFull = -46;  // the nested-block elements do not fit F 65

}  // namespace

namespace {

struct Commands {
  CommandRouter& r;
  Model& m;
  const DocumentHost& host;

  void redraw() const { host.repaint.soon(); }

  // While a computation holds the compute slot a command that changes the
  // arrays it computes on says so in the message dialog and does nothing.
  bool refused() const { return refusedWhileComputing(m.flags, host.showMessage); }

  // Calls a service of the table; false when this build lacks it: the
  // service has said so in "boogie", the message line says so too, and
  // the command goes no further.
  bool serve(const ServiceFn& fn, const char* name, int* result = nullptr) const {
    const int missingBefore = m.flags.ServicesMissing.load();
    const int r = fn(m);
    if (result) *result = r;
    if (m.flags.ServicesMissing.load() == missingBefore) return true;
    m.WarningText.set(std::string(name) + ": not available in this build");
    redraw();
    return false;
  }

  // A command: its step runs through keptOrTold, keeping what it can
  // change; a step that is not whole redraws the views (the message line
  // says why). `step` returns false when it did not do its whole step and
  // has told why. `gridChange`: it changes the grid, or reads what a worker
  // may be regenerating, and is refused while a computation runs.
  void addStep(int cmdId, std::function<bool()> step, Changes changes, T target = T::Document,
               bool gridChange = false) const {
    r.addKept(target, cmdId, [c = *this, step = std::move(step), changes, gridChange] {
      if (gridChange && c.refused()) return;
      if (!keptOrTold(c.m, c.host.showMessage, step, changes)) c.redraw();
    });
  }
  // A command that changes the view or the selection only.
  void add(int cmdId, std::function<void()> fn, T target = T::Document) const {
    addStep(cmdId, whole(std::move(fn)), Changes::Nothing, target);
  }
  void addGridChange(int cmdId, std::function<bool()> step, T target = T::Document) const {
    addStep(cmdId, std::move(step), Changes::Case, target, true);
  }
  static std::function<bool()> whole(std::function<void()> fn) {
    return [fn = std::move(fn)] {
      fn();
      return true;
    };
  }
};

// ---- Blocks ----

int lastBlock(const Model& m) { return std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); }

void selectBlock(Model& m, int n) {
  BlockTable& t = m.grid;
  m.view.SelectedBlock = n;
  if (n == 0) {
    for (int b = 1; b <= lastBlock(m); ++b) t.blocks[b].visible = 1;
  } else if (n <= 3) {
    // Blocks 1 to 3 are shown alone; a higher number only selects.
    for (int b = 1; b <= lastBlock(m); ++b) t.blocks[b].visible = 0;
    t.blocks[n].visible = 1;
  }
}

// Blocks > Add block: without partitions the next four clicks give the
// corners of the new block; in a partition run the seam of the neighbouring
// partition gives its first two corners and the clicks the other two.
void addBlock(const Commands& c) {
  Model& m = c.m;
  if (m.ctl.MpiBlocks >= 2 && c.refused()) return;  // the seam is read into the grid
  const SeamStart start = readKoordinaMpiM(m);
  m.view.EditorMode = start.EditorMode;
  if (start.cornersSet)
    for (int k = 0; k < 2; ++k) m.editor.BlockCorners[k] = {start.BlockCorners[k][0], start.BlockCorners[k][1]};
  c.redraw();
}

// Add block from koosurf and the two nested imports: a block read from a
// surface-grid file; without the file nothing changes. Each file is read
// and checked whole before the block is added: a file that G 1 has no room
// for, or a faulty one, is refused with its message. (Only the G 13 line of
// a moved nested block, appended to "control.nes" or "control.ne2" last,
// can fail after the block is in: the block then stays and the message
// names the file.)
void addBlockImportCommands(const Commands& c) {
  Model& m = c.m;
  // In a partition run the seam is read into the grid: the case is kept.
  c.addStep(id::AddBlock, Commands::whole([c] { addBlock(c); }), Changes::Case, T::View);
  struct Import {
    int cmdId;
    int (*fn)(Model&);
    const char* item;
    std::string (*file)(const Model&);
  };
  for (Import imp : {Import{id::AddBlockFromKoosurf, addBlockFromKoosurf, "Add block from koosurf", koosurfBlockFile},
                     {id::AddNestedBlockFromKoosurf, addNestedBlockFromKoosurf, "Add nested block from koosurf",
                      [](const Model&) { return std::string(NestedKoosurfFile); }},
                     {id::AddNestedBlock2FromKoosurf, addNestedBlock2FromKoosurf, "Add nested block l.2 from koosurf",
                      [](const Model&) { return std::string(NestedKoosurf2File); }}})
    c.addGridChange(imp.cmdId, [c, &m, imp] {
      if (imp.fn(m) > 0) {
        c.redraw();
        return true;
      }
      // a file that is there and refused ends the import with its reason
      c.host.showMessage(cformat("Blocks > %s: there is no file '%s' in the case folder '%s'; no block is added",
                                 imp.item, imp.file(m).c_str(), m.dir.string().c_str()));
      return false;
    });
}

void addBlockCommands(const Commands& c) {
  Model& m = c.m;
  c.add(id::SelectAll, [c, &m] {
    selectBlock(m, 0);
    c.redraw();
  });
  for (int n = 1; n <= 9; ++n)
    c.add(id::SelectBlock1 + n - 1, [c, &m, n] {
      selectBlock(m, n);
      c.redraw();
    });
  c.addGridChange(id::DeleteLastBlock, Commands::whole([&m] { deleteLastBlock(m); }));
  for (double angle : {RotationStep, -RotationStep})
    c.addGridChange(angle > 0 ? id::RotatePlus : id::RotateMinus, Commands::whole([c, &m, angle] {
      const int selected = m.view.SelectedBlock;
      const int b = selected == 0 ? 1 : selected;
      if (rotateBlock(m, b, angle)) c.redraw();
    }));
  addBlockImportCommands(c);
}

// ---- Generate ----

// Generate > 3D Grid: the unstructured grid from the blocks, then the plan
// areas of the columns, the boundary surfaces of the discharge groups, the
// geometry and the column tables of every block (a block added from a
// surface-grid file is numbered with the others, so its columns are
// painted, written and read back as theirs). A grid over the capacities
// of F 65 is told and not made: the grid held before stays, and the plan
// grid, for the user to shrink or save. So does a generation that made no
// cell (the last block deleted, blocks without water): a grid of nothing
// is no grid to compute on or to write. The generator's own refusals (a
// slide or groundwater block under a river of several blocks, before it
// changes anything) are told with their reason, the case as it was.
bool generate3dGrid(const Commands& c) {
  Model& m = c.m;
  int r = 0;
  if (!c.serve(m.services.Unstructure, "Unstructure", &r)) return false;
  if (r == NoArrays) {
    // the generator's own line names it only in the message line and "boogie"
    const std::string line = trimmed(m.WarningText.get());
    c.host.showMessage("Generate > 3D Grid: Unstructure made no grid" + (line.empty() ? "" : ": " + line));
    return false;
  }
  if (r == NestedElementsFull || r < NoArrays) {
    const std::string line = r == NestedElementsFull
                                 ? std::string("Error: increase nested elements on the F 65 data set\n")
                                 : cformat("Error: too many elements %d, increase arrays on F 65 data set", -r);
    m.log.tryText(line);
    c.host.showMessage(line.back() == '\n' ? line.substr(0, line.size() - 1) : line);
    return false;
  }
  if (!gridHasCells(m)) {
    c.host.showMessage(NoCellsGenerated);
    return false;
  }
  computeBlockCellAreas(m);
  if (!c.serve(m.services.InterpolateBoundary, "InterpolateBoundary")) return false;
  metric(m);
  tableColumns(m);
  c.redraw();
  return true;
}

// The lines of a log that the message dialog shows: the whole log when it
// is short; else its count of lines and the first of them (the reason is
// the first), so that the dialog and its OK button stay on the screen.
constexpr long LogLinesShown = 10;

std::string logHead(const std::string& text, const char* name) {
  const long lines = 1 + std::count(text.begin(), text.end(), '\n');
  if (lines <= LogLinesShown) return ":\n" + text;
  size_t end = 0;
  for (long n = 0; n < LogLinesShown; ++n) end = text.find('\n', end) + 1;
  return cformat("; '%s' has %ld lines, the first %ld:\n", name, lines, LogLinesShown) + text.substr(0, end - 1);
}

// Generate > Bed levels: the bed of the blocks from the geodata points. A
// geodata file of which not one point could be read leaves the bed as it
// was, and what "boogie.bed" says of it is told; so does an interpolation
// that returned its failure value.
bool generateBedLevels(const Commands& c) {
  Model& m = c.m;
  int r = 0;
  if (!c.serve(m.services.bedinter, "bedinter", &r)) return false;
  if (r < 0) {
    c.host.showMessage(cformat("Generate > Bed levels: bedinter returned its failure value %d; the bed is as it was", r));
    return false;
  }
  if (m.geo.NoGeodataPoints > 0) {
    c.redraw();
    return true;
  }
  const std::string said = trimmed(logText(m.path(BedLogName)));
  c.host.showMessage("Generate > Bed levels: no geodata point was read" + (said.empty() ? "" : logHead(said, BedLogName)));
  return false;
}

void addGenerateCommands(const Commands& c) {
  Model& m = c.m;
  struct Kernel {
    int cmdId;
    void (*fn)(Model&);
  };
  for (Kernel k : {Kernel{id::GenerateBoundary, interpolateBlockGrid},
                   {id::GenerateElliptic, ellipticBlockGrid},
                   {id::GenerateTransfiniteI, transfiniteI},
                   {id::GenerateTransfiniteJ, transfiniteJ},
                   {id::GenerateCircleSector, circleSectorGrid},
                   {id::GenerateNoMovePLine, noMovePointLine}})
    c.addGridChange(k.cmdId, Commands::whole([c, &m, fn = k.fn] {
      fn(m);
      c.redraw();
    }));
  c.addGridChange(id::GenerateBedLevels, [c] { return generateBedLevels(c); });
  c.addGridChange(id::Generate3dGrid, [c] { return generate3dGrid(c); });
}

// ---- Define ----

void addDefineCommands(const Commands& c) {
  Model& m = c.m;
  for (auto [cmdId, mode] : {std::pair{id::AddGeodataPoints, AddGeodataMode}, {id::ViewGeodataPointInfo, GeodataInfoMode}})
    c.add(cmdId, [c, &m, mode = mode] {
      m.view.EditorMode = mode;
      c.redraw();
    });
}

}  // namespace

bool rotateBlock(Model& m, int b, double angle) {
  if (b < 1 || b > lastBlock(m)) return false;
  const Block& B = m.grid.blocks[b];
  const long long rows = static_cast<long long>(std::min(m.Xgrid.rows(), m.Ygrid.rows()));
  const long long cols = static_cast<long long>(std::min(m.Xgrid.cols(), m.Ygrid.cols()));
  if (B.istart < 1 || B.jstart < 1 || B.iend >= rows || B.jend >= cols) return false;
  const int ip = B.iend / 2 + 1, jp = B.jend / 2 + 1;
  if (ip >= rows || jp >= cols) return false;
  const double x0 = m.Xgrid(ip, jp), y0 = m.Ygrid(ip, jp);
  for (int i = B.istart - 1; i <= B.iend; ++i)
    for (int j = B.jstart - 1; j <= B.jend; ++j) {
      const double dx = m.Xgrid(i, j) - x0 + 1e-20, dy = m.Ygrid(i, j) - y0;
      const double radius = std::sqrt(dx * dx + dy * dy);
      double a = std::atan2(dy, dx);
      if (a < 0.0) a += 2.0 * std::numbers::pi;
      a += angle;
      m.Xgrid(i, j) = x0 + radius * std::cos(a);
      m.Ygrid(i, j) = y0 + radius * std::sin(a);
    }
  return true;
}

void addDocumentCommands(CommandRouter& router, Model& m, const DocumentHost& host) {
  // The handlers copy the context: references to the router, the model
  // and the host, which outlive them.
  const Commands c{router, m, host};
  addBlockCommands(c);
  addGenerateCommands(c);
  addDefineCommands(c);
}

}  // namespace nivra::gui
