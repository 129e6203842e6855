// Reading the sections of the grid file "unstruc" into memory, with every
// count and every number that indexes the grid checked before it is kept.
//
// The file is plain text read with formatted input, so any white space
// separates values. Section by section: header, points, cells, surfaces,
// blocks, connections, extra surfaces, the nine discharge groups, the ten
// surface-source areas, the column section and the nested elements (which
// sections a version holds: see results.h). A value that is missing or is
// no number, a count below 0 or beyond what the arrays hold, or a cell,
// surface, point or block number that names nothing of the file ends the
// run with the line of the file where reading stopped.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/text_file.h"
#include "results/grid_files/unstruc_grid.h"

namespace nivra {

namespace {

constexpr int DamagedFile = -1;        // exit code of a grid file that cannot be read as it stands
constexpr int TooLargeForArrays = -5;  // exit code of a grid larger than the capacities of F 65

std::string describe(const GridItem& item) {
  std::string s = item.kind;
  if (item.number >= 0) appendf(s, " %ld", item.number);
  if (item.i >= 0) appendf(s, " at (%d, %d)", item.i, item.j);
  return s;
}

// The F 65 value, and never more than the arrays hold.
long long capacity(int f65, size_t slots) { return std::min<long long>(f65, static_cast<long long>(slots)); }

}  // namespace

GridCapacities gridCapacities(Model& m) {
  const ControlVars& c = m.ctl;
  const MeshView v = makeMeshView(m, m.grid);
  const size_t nested =
      std::min({static_cast<size_t>(slotsOf(m.NestInt1, m.NestInt2, m.NestCell, m.NestInt4, m.NestFlux)),
                m.NestDonorCell.rows(), m.NestWeight.rows(), m.NestVector.extent(0)});
  return {capacity(c.MaxPoints, slotsOf(m.Px, m.Py, m.Pz)), capacity(c.MaxCeller, v.cellSlots),
          capacity(c.MaxFlater, v.surfaceSlots), capacity(c.MaxExtraSurfaces, m.ExtraSurface.rows()),
          capacity(c.MaxNestedElements, nested)};
}

// ---- reading values ----

void GridFileReader::refuse(const std::string& what, const std::string& before) {
  fatalText(m_.log, DamagedFile, before + where(what));
}

void GridFileReader::report(const std::string& what) { m_.log.text(where(what)); }

bool GridFileReader::next(long long& v) { return f_.scan("%lld", &v) == 1; }
bool GridFileReader::next(double& v) { return f_.scan("%lf", &v) == 1; }

std::string GridFileReader::missing(const GridItem& item, const char* field) const {
  return cformat("the %s of %s is missing or is not a number", field, describe(item).c_str());
}

int GridFileReader::checked(long long v, const GridItem& item, const char* field, long long lo, long long hi) {
  if (v < lo || v > hi)
    refuse(
        cformat("the %s of %s is %lld; it must lie between %lld and %lld", field, describe(item).c_str(), v, lo, hi));
  return static_cast<int>(v);
}

int GridFileReader::integer(const GridItem& item, const char* field, long long lo, long long hi) {
  long long v = 0;
  if (!next(v)) refuse(missing(item, field));
  return checked(v, item, field, lo, hi);
}

double GridFileReader::real(const GridItem& item, const char* field) {
  double v = 0.0;
  if (!next(v)) refuse(missing(item, field));
  if (!std::isfinite(v)) refuse(cformat("the %s of %s is not a finite number", field, describe(item).c_str()));
  return v;
}

void GridFileReader::skipLine() {
  int ch = f_.get();
  while (ch != EOF && ch != '\n') ch = f_.get();
}

std::string GridFileReader::where(const std::string& what) {
  return cformat("Error in reading the '%s' file, line %ld: %s\n", name_.c_str(), f_.line(), what.c_str());
}

namespace {

// ---- header ----

// The G 25 blocks must be blocks of the file (one more with a slide run,
// whose extra block the generator appends).
void checkG25(Model& m, long long blocks) {
  const ControlVars& c = m.ctl;
  if (c.NoBlocksInFile > blocks && (c.SlideMode == 0 || (c.SlideMode > 0 && c.NoBlocksInFile > blocks + 1)))
    fatalText(m.log, 1, "Error on first integer on G 25 data set in control file\n");
}

void checkCapacities(Model& m, const UnstrucHeader& h, const GridCapacities& cap, const std::string& name) {
  if (headerFits(h, cap)) return;
  m.WarningText.set(" Error reading unstruc file - arrays ");
  fatalText(m.log, TooLargeForArrays,
                    cformat("Error reading the '%s' file: the allocated arrays are smaller than the \n"
                            "data in the file. Increase the values on the F 65 data set in the control\n"
                            "file and try again\n\n",
                            name.c_str()));
}

UnstrucHeader readHeader(Model& m, GridFileReader& r, const GridCapacities& cap, const std::string& name) {
  const GridItem head{"the header"};
  static const char* const Field[7] = {"first value",      "cell count",          "surface count",       "block count",
                                       "connection count", "extra-surface count", "nested-element count"};
  long long v[7] = {};
  for (int k = 0; k < 7; ++k)
    if (!r.next(v[k])) r.refuse(r.missing(head, Field[k]));
  checkG25(m, v[3]);

  UnstrucHeader h;
  long long points = v[0], fileMaxI = 0, fileMaxJ = 0;
  if (v[0] <= 10) {
    // A format version; the old layout began with the point count (above 10).
    if (v[0] < 1 || v[0] > 4)
      r.refuse(
          cformat("the header gives the format version %lld; versions 1 to 4 are known (an old file "
                  "without a version begins with its point count, above 10)",
                  v[0]));
    h.version = static_cast<int>(v[0]);
    if (!r.next(points)) r.refuse(r.missing(head, "point count"));
    if (h.version == 2 && (!r.next(fileMaxI) || !r.next(fileMaxJ))) r.refuse(r.missing(head, "G 1 values"));
  }

  for (int k = 1; k < 7; ++k) r.checked(v[k], head, Field[k], 0, INT_MAX);
  h.points = r.checked(points, head, "point count", 0, INT_MAX);
  h.cells = static_cast<int>(v[1]);
  h.surfaces = static_cast<int>(v[2]);
  h.blocks = r.checked(v[3], head, Field[3], 0, BlockTable::MaxBlockNumber);
  h.connections = r.checked(v[4], head, Field[4], 0, BlockTable::MaxConnections);
  h.extraSurfaces = static_cast<int>(v[5]);
  h.nested = static_cast<int>(v[6]);

  if (h.version == 2 && (fileMaxI != m.ctl.MaxI || fileMaxJ != m.ctl.MaxJ))
    fatalText(m.log, 1,
                      cformat("Error: The two first integers on the G 1 data set in the control file\n"
                              "must be the same as when the unstruc file was created (G 1 %lld %lld ..).\n",
                              fileMaxI, fileMaxJ));
  h.fileMaxI = static_cast<int>(fileMaxI);
  h.fileMaxJ = static_cast<int>(fileMaxJ);
  checkCapacities(m, h, cap, name);
  r.skipLine();
  return h;
}

}  // namespace

// ---- points, cells and surfaces ----

void readGridPoints(GridFileReader& r, UnstrucGrid& g) {
  const int n = g.header.points;
  g.px.assign(n + 1, 0.0);
  g.py.assign(n + 1, 0.0);
  g.pz.assign(n + 1, 0.0);
  for (int p = 1; p <= n; ++p) {
    const GridItem item{"point", p};
    g.px[p] = r.real(item, "x");
    g.py[p] = r.real(item, "y");
    g.pz[p] = r.real(item, "z");
  }
}

void readGridCell(GridFileReader& r, UnstrucGrid& g, int c) {
  static const char* const Field[20] = {"corner point 1",  "corner point 2", "corner point 3",   "corner point 4",
                                        "corner point 5",  "corner point 6", "corner point 7",   "corner point 8",
                                        "south surface",   "east surface",   "north surface",    "west surface",
                                        "bottom surface",  "top surface",    "south neighbour",  "east neighbour",
                                        "north neighbour", "west neighbour", "bottom neighbour", "top neighbour"};
  const UnstrucHeader& h = g.header;
  const long long upper[3] = {h.points, h.surfaces, h.cells};
  const GridItem item{"cell", c};
  for (int k = 0; k < 20; ++k) {
    long long v = 0;
    if (!r.next(v))
      r.refuse(r.missing(item, Field[k]),
               cformat("Error in reading %s file. Have only read %d cells, while supposed to read %d cells\n",
                       r.name().c_str(), c - 1, h.cells));
    g.cells[c][k] = r.checked(v, item, Field[k], 0, upper[k < 8 ? 0 : k < 14 ? 1 : 2]);
  }
}

namespace {

void readCells(GridFileReader& r, UnstrucGrid& g) {
  g.cells.assign(g.header.cells + 1, {});
  for (int c = 1; c <= g.header.cells; ++c) readGridCell(r, g, c);
}

}  // namespace

void readGridFaces(GridFileReader& r, UnstrucGrid& g) {
  static const char* const Field[6] = {"corner point 1", "corner point 2", "corner point 3",
                                       "corner point 4", "first cell",     "second cell"};
  const UnstrucHeader& h = g.header;
  g.faces.assign(h.surfaces + 1, {});
  for (int s = 1; s <= h.surfaces; ++s) {
    const GridItem item{"surface", s};
    for (int k = 0; k < 6; ++k) g.faces[s][k] = r.integer(item, Field[k], 0, k < 4 ? h.points : h.cells);
  }
}

// ---- blocks, connections, extra surfaces ----

// Reads the blocks; a block that reaches the G 1 values in j or i stops
// the read (nothing of the file is kept).
UnstrucRead readGridBlocks(Model& m, GridFileReader& r, UnstrucGrid& g) {
  const UnstrucHeader& h = g.header;
  const int MaxI = m.ctl.MaxI, MaxJ = m.ctl.MaxJ;
  g.blocks.assign(h.blocks + 1, Block{});
  for (int b = 1; b <= h.blocks; ++b) {
    const GridItem item{"block", b};
    Block& k = g.blocks[b];
    k.istart = r.integer(item, "istart");
    k.iend = r.integer(item, "iend");
    k.jstart = r.integer(item, "jstart");
    k.jend = r.integer(item, "jend");
    k.level = r.integer(item, "level");
    k.kstart = r.integer(item, "kstart");
    k.kend = r.integer(item, "kend");
    k.option1 = r.integer(item, "first option");
    k.option2 = r.integer(item, "second option");
    k.option3 = r.integer(item, "third option");
    // The generator's ranges: a block without cells starts one past the last.
    k.cellstart = r.integer(item, "first cell", 0, h.cells + 1LL);
    k.cellend = r.integer(item, "last cell", 0, h.cells);
    k.surfstart = r.integer(item, "first surface", 0, h.surfaces + 1LL);
    k.surfend = r.integer(item, "last surface", 0, h.surfaces);
    k.pointstart = r.integer(item, "first point", 0, h.points + 1LL);
    k.pointend = r.integer(item, "last point", 0, h.points);
    k.skip = r.integer(item, "skip flag");
    k.thickness = r.real(item, "vertical extent");
    k.zhigh = r.real(item, "top level");
    if (k.jend >= MaxJ) {
      r.report(cformat("block %d reaches j = %d; the second value of G 1, %d, must exceed it", b, k.jend, MaxJ));
      return UnstrucRead::BlockBeyondJ;
    }
    if (k.iend >= MaxI) {
      r.report(cformat("block %d reaches i = %d; the first value of G 1, %d, must exceed it", b, k.iend, MaxI));
      return UnstrucRead::BlockBeyondI;
    }
    // Its grid points istart - 1 .. iend and jstart - 1 .. jend lie on the
    // grid lines, one line at least each way.
    r.checked(k.istart, item, "istart", 1, MaxI);
    r.checked(k.jstart, item, "jstart", 1, MaxJ);
    r.checked(k.iend, item, "iend", k.istart - 1, MaxI - 1);
    r.checked(k.jend, item, "jend", k.jstart - 1, MaxJ - 1);
    k.active = k.iend > 2 ? 1 : 0;
  }
  return UnstrucRead::Read;
}

void readGridConnections(Model& m, GridFileReader& r, UnstrucGrid& g) {
  g.connections.assign(g.header.connections, Connection{});
  for (int n = 0; n < g.header.connections; ++n) {
    const GridItem item{"connection", n};
    Connection& c = g.connections[n];
    c.i1 = r.integer(item, "first i", 0, m.ctl.MaxI);
    c.j1 = r.integer(item, "first j", 0, m.ctl.MaxJ);
    c.i2 = r.integer(item, "second i", 0, m.ctl.MaxI);
    c.j2 = r.integer(item, "second j", 0, m.ctl.MaxJ);
  }
}

void readGridExtraSurfaces(GridFileReader& r, UnstrucGrid& g) {
  g.extraSurfaces.assign(g.header.extraSurfaces + 1, {});
  for (int e = 1; e <= g.header.extraSurfaces; ++e) {
    const GridItem item{"extra surface", e};
    g.extraSurfaces[e][0] = r.integer(item, "first surface", 0, g.header.surfaces);
    g.extraSurfaces[e][1] = r.integer(item, "second surface", 0, g.header.surfaces);
  }
}

// ---- discharge groups and surface sources ----

namespace {

// The advice on a group whose highest level lies below the water surface.
void levelAdvice(Model& m, int k, UnstrucGroup& grp, int version, std::string& warnings) {
  const int MaxK = m.ctl.MaxK;
  if (grp.levelTo < MaxK && m.ctl.F276Option == 1) {
    grp.levelTo = MaxK;
  } else if (grp.levelTo <= MaxK && grp.discharge > Tiny) {
    appendf(warnings, "Warning, low value on TO integer in dialog box for discharge group %d\n", k);
    if (version == 0)
      appendf(warnings,
              "Advice: if you are not sure what you are doing: increase number to at least %d,\n"
              "Regenerate the discharge groups and make a new unstruc file\n\n",
              MaxK + 2);
    else
      appendf(warnings, "Advice: if you are not sure what you are doing: increase number to at least %d \n", MaxK + 2);
  }
}

}  // namespace

void readGridGroups(Model& m, GridFileReader& r, UnstrucGrid& g) {
  const int version = g.header.version;
  for (int k = 1; k <= 9; ++k) {
    const GridItem item{"discharge group", k};
    UnstrucGroup& grp = g.groups[k];
    grp.inflow = r.integer(item, "inflow flag");
    grp.zeroGradient = r.integer(item, "zero-gradient flag");
    grp.component = r.integer(item, "component");
    grp.levelFrom = r.integer(item, "lowest level");
    grp.levelTo = r.integer(item, "highest level");
    const int surfaces = r.integer(item, "surface count", 0, g.header.surfaces);
    const int xyno = version == 0 ? 0 : r.integer(item, "polyline point count", 0, DischargeGroup::MaxPolylinePoints);
    grp.discharge = r.real(item, "discharge");
    grp.concentration = r.real(item, "concentration");
    levelAdvice(m, k, grp, version, g.warnings);

    grp.surfaceList.assign(surfaces + 1, 0);
    for (int s = 1; s <= surfaces; ++s) grp.surfaceList[s] = r.integer(item, "listed surface", 1, g.header.surfaces);
    grp.xPoint.assign(xyno + 1, 0.0);
    grp.yPoint.assign(xyno + 1, 0.0);
    for (int p = 1; p <= xyno; ++p) {
      grp.xPoint[p] = r.real(item, "polyline x");
      grp.yPoint[p] = r.real(item, "polyline y");
    }
  }
}

void readGridSources(GridFileReader& r, UnstrucGrid& g) {
  for (int a = 0; a < SurfaceSource::Areas; ++a) {
    const GridItem item{"surface-source area", a};
    SurfaceSource& s = g.sources[a];
    s.component = r.integer(item, "component");
    s.noCells = r.integer(item, "cell count", 0, SurfaceSource::MaxCells);
    s.value = r.real(item, "value");
    s.cells.fill(0);
    for (int n = 0; n < s.noCells; ++n) s.cells[n] = r.integer(item, "listed cell", 1, g.header.cells);
  }
}

UnstrucColumn readColumnRecord(GridFileReader& r, const GridItem& item, int i, int j, long long lastCell) {
  UnstrucColumn c{.i = i, .j = j};
  c.cell = r.integer(item, "bottom cell", 0, lastCell);
  c.bed = r.real(item, "bed level");
  c.water = r.real(item, "water level");
  c.x = r.real(item, "x");
  c.y = r.real(item, "y");
  return c;
}

namespace {

// ---- column section ----

// Versions 0 to 2: the bottom cell of every column (i, j), rows i = 1 ..
// MaxI + 1 of MaxJ + 1 values. A row that ends early (a line end after a
// value and before the last column) drops that value and leaves the rest
// of the row 0; where the input ends, the remaining columns stay 0.
void readCellMatrix(Model& m, GridFileReader& r, UnstrucGrid& g) {
  const int MaxI = m.ctl.MaxI, MaxJ = m.ctl.MaxJ, cols = MaxJ + 2;
  g.bottomCells.assign(static_cast<size_t>(MaxI + 2) * cols, 0);
  for (int i = 1; i <= MaxI + 1; ++i)
    for (int j = 1; j <= MaxJ + 1; ++j) {
      long long v = 0;
      char after = 0;
      if (r.file().scan("%lld%c", &v, &after) < 2) return;
      int& cell = g.bottomCells[static_cast<size_t>(i) * cols + j];
      cell = r.checked(v, GridItem{"column", -1, i, j}, "bottom cell", 0, g.header.cells);
      if (after == '\n' && j + 1 < MaxJ + 2) {
        cell = 0;
        break;
      }
    }
}

// Versions 3 and 4: one record per grid point of every block.
void readColumnRecords(GridFileReader& r, const GridCapacities& cap, UnstrucGrid& g) {
  // A column's cell indexes the cell arrays, whose capacity holds the cells
  // of the file and any layer cells the generator put above them.
  const long long cells = cap.cells - 1;
  g.columns.clear();
  for (int b = 1; b <= g.header.blocks; ++b) {
    const Block& k = g.blocks[b];
    for (int i = k.istart - 1; i <= k.iend; ++i)
      for (int j = k.jstart - 1; j <= k.jend; ++j)
        g.columns.push_back(readColumnRecord(r, GridItem{"block", b, i, j}, i, j, cells));
  }
}

}  // namespace

// ---- nested elements ----

void readGridNested(GridFileReader& r, UnstrucGrid& g) {
  const UnstrucHeader& h = g.header;
  g.nested.assign(h.nested + 1, UnstrucNested{});
  for (int e = 1; e <= h.nested; ++e) {
    const GridItem item{"nested element", e};
    UnstrucNested& n = g.nested[e];
    n.int1 = r.integer(item, "first value");
    n.surface = r.integer(item, "surface", 0, h.surfaces);
    n.cell = r.integer(item, "cell", 0, h.cells);
    n.block = r.integer(item, "block", 0, h.blocks);
    n.flux = r.real(item, "flux");
    for (int d = 0; d < 4; ++d) {
      n.donor[d] = r.integer(item, "donor cell", 0, h.cells);
      n.weight[d] = r.real(item, "donor weight");
      for (double& v : n.vector[d]) v = r.real(item, "donor vector");
    }
  }
}

UnstrucRead parseUnstruc(Model& m, TextFile& f, const std::string& name, UnstrucGrid& g) {
  GridFileReader r(m, f, name);
  const GridCapacities cap = gridCapacities(m);
  g.header = readHeader(m, r, cap, name);
  const int version = g.header.version;
  if (version != 4) {
    readGridPoints(r, g);
    readCells(r, g);
    readGridFaces(r, g);
  }
  if (const UnstrucRead blocks = readGridBlocks(m, r, g); blocks != UnstrucRead::Read) return blocks;
  readGridConnections(m, r, g);
  readGridExtraSurfaces(r, g);
  readGridGroups(m, r, g);
  readGridSources(r, g);
  if (version <= 2)
    readCellMatrix(m, r, g);
  else
    readColumnRecords(r, cap, g);
  if (version != 4) readGridNested(r, g);
  return UnstrucRead::Read;
}

}  // namespace nivra
