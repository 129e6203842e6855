// Reading the model-state snapshot "alldata" (run letter B, File > Read
// alldata file) to go on with a computation where it was saved.
//
// The whole file is read and checked first: the counts of its header
// against the capacities of F 65, its sizes and bed layers against the
// control file, every cell, surface, point and block number against the
// counts of the file, every bed cell against the bed-layer stack. Only a
// file that passes is stored, so a refused snapshot leaves the model as it
// was. The grid sections are those of the grid file and are read and
// stored by its readers; this file adds the flow, the concentrations, the
// bed state of the columns and the simulated time.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "grid/bed.h"
#include "grid/columns.h"
#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/unstruc_grid.h"

namespace nivra {

namespace {

constexpr int TooLargeForArrays = -5;      // a count at its F 65 capacity, or sizes and layers of another run
constexpr int NeedsBedMovementMode = -55;  // version 4 without F 404
constexpr int FlowValues = 6;              // U, V, W, pressure, k, epsilon

// The bed state of one grid point, beside its column record of the grid.
struct AlldataColumn {
  double bed[4] = {};  // rows 0..3 of BedIJ
  int bedCell = 0;
  double movement = 0.0;  // version 4: row 5 of BedIJ (m)
};

struct AlldataFile {
  int version = 3;  // 3 or 4
  int sizes = 0, layers = 0;
  double stime = 0.0;
  UnstrucGrid grid;                // read as a version-3 grid file
  std::vector<double> flow;        // FlowValues per cell, cells 1..
  std::vector<double> conc;        // sizes + 1 per cell, cells 1..
  std::vector<AlldataColumn> bed;  // in the order of grid.columns
  std::vector<double> stack;       // layers x (sizes + 1) per column, in file order
};

// ---- header ----

void refuseVersion4(Model& m) {
  fatalText(m.log, NeedsBedMovementMode, "Error, it is necessary to use F 404 with this alldata file\n\n");
}

void checkCapacities(Model& m, const UnstrucHeader& h, const GridCapacities& cap) {
  if (headerFits(h, cap)) return;
  m.WarningText.set(" Error reading alldata file - arrays ");
  fatalText(m.log, TooLargeForArrays,
                    "Error reading the alldata file: the allocated arrays are smaller than the \n"
                    "data in the file. Increase the values on the F 65 data set in the control\n"
                    "file and try again\n\n");
}

// Version and counts; the grid sections follow as in a version-3 grid file.
void readHeader(Model& m, GridFileReader& r, AlldataFile& a) {
  const GridItem head{"the header"};
  static const char* const Field[8] = {
      "version",          "cell count",          "surface count",        "block count",
      "connection count", "extra-surface count", "nested-element count", "point count"};
  long long v[8] = {};
  for (int k = 0; k < 8; ++k)
    if (!r.next(v[k])) r.refuse(r.missing(head, Field[k]));
  if (v[0] == 4 && m.ctl.F404Mode != 1) refuseVersion4(m);
  a.version = v[0] == 4 ? 4 : 3;
  for (int k = 1; k < 8; ++k) r.checked(v[k], head, Field[k], 0, INT_MAX);
  UnstrucHeader& h = a.grid.header;
  h.version = 3;
  h.cells = static_cast<int>(v[1]);
  h.surfaces = static_cast<int>(v[2]);
  h.extraSurfaces = static_cast<int>(v[5]);
  h.nested = static_cast<int>(v[6]);
  h.points = static_cast<int>(v[7]);
  checkCapacities(m, h, gridCapacities(m));
  h.blocks = r.checked(v[3], head, Field[3], 0, BlockTable::MaxBlockNumber);
  h.connections = r.checked(v[4], head, Field[4], 0, BlockTable::MaxConnections);
}

// The flow, concentration and bed-cell arrays reach cell `cells`.
bool cellArraysHold(const Model& m, int cells) {
  const size_t n = static_cast<size_t>(cells);
  for (const Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres, &m.Ckinen, &m.Cepsilon})
    if (a->size() <= n) return false;
  return m.Cconc.cols() > n && m.Cbedcell.size() > n;
}

// Sizes, layers and time; the sizes and layers must be those of the control file.
void readSizesAndTime(Model& m, GridFileReader& r, AlldataFile& a) {
  const GridItem item{"the line of sizes, layers and time"};
  a.sizes = r.integer(item, "size count");
  a.layers = r.integer(item, "layer count");
  a.stime = r.real(item, "time");
  const ControlVars& c = m.ctl;
  if (a.sizes != c.NoSizes || a.layers != c.NoLayers)
    fatalText(m.log, TooLargeForArrays,
                      cformat("Error in reading alldata file\n"
                              "The number of sediment sizes in allfile is %d. The number in the control file is %d.\n"
                              "The number of bed layers in allfile is %d. The number in the control file is %d.\n",
                              a.sizes, c.NoSizes, a.layers, c.NoLayers));
  const bool fits = a.sizes >= 0 && a.layers >= 0 && m.Cconc.rows() > static_cast<size_t>(a.sizes) &&
                    m.BSedDistrib.extent(0) >= static_cast<size_t>(a.layers) &&
                    m.BSedDistrib.extent(1) > static_cast<size_t>(a.sizes) &&
                    m.BedIJ.extent(0) >= (a.version == 4 ? 6u : 4u) && cellArraysHold(m, a.grid.header.cells);
  if (!fits)
    r.refuse(
        cformat("%d sizes and %d bed layers do not fit the concentration and bed-layer arrays", a.sizes, a.layers));
}

// ---- cells with their flow ----

void readCellsWithFlow(GridFileReader& r, AlldataFile& a) {
  const int cells = a.grid.header.cells, values = a.sizes + 1;
  a.grid.cells.assign(cells + 1, {});
  a.flow.assign(static_cast<size_t>(cells + 1) * FlowValues, 0.0);
  a.conc.assign(static_cast<size_t>(cells + 1) * values, 0.0);
  static const char* const Field[FlowValues] = {"U", "V", "W", "pressure", "k", "epsilon"};
  for (int c = 1; c <= cells; ++c) {
    readGridCell(r, a.grid, c);
    const GridItem item{"cell", c};
    for (int k = 0; k < FlowValues; ++k) a.flow[static_cast<size_t>(c) * FlowValues + k] = r.real(item, Field[k]);
    for (int s = 0; s < values; ++s) a.conc[static_cast<size_t>(c) * values + s] = r.real(item, "concentration");
  }
}

// ---- columns with their bed ----

void readColumnsWithBed(Model& m, GridFileReader& r, AlldataFile& a) {
  const UnstrucGrid& g = a.grid;
  const long long bedCells = static_cast<long long>(m.BSedDistrib.extent(2)) - 1;
  const int stackValues = a.layers * (a.sizes + 1);
  a.grid.columns.clear();
  a.bed.clear();
  a.stack.clear();
  for (int b = 1; b <= g.header.blocks; ++b) {
    const Block& k = g.blocks[b];
    for (int i = k.istart - 1; i <= k.iend; ++i)
      for (int j = k.jstart - 1; j <= k.jend; ++j) {
        const GridItem item{"block", b, i, j};
        const UnstrucColumn c = readColumnRecord(r, item, i, j, g.header.cells);
        AlldataColumn bed;
        for (double& v : bed.bed) v = r.real(item, "bed value");
        bed.bedCell = r.integer(item, "bed cell", 0, std::max(bedCells, 0LL));
        for (int n = 0; n < stackValues; ++n) a.stack.push_back(r.real(item, "bed-layer value"));
        a.grid.columns.push_back(c);
        a.bed.push_back(bed);
      }
  }
}

// Version 4: the accumulated bed movement (mm) in the order of the columns.
void readBedMovement(GridFileReader& r, AlldataFile& a) {
  for (size_t n = 0; n < a.bed.size(); ++n) {
    const UnstrucColumn& c = a.grid.columns[n];
    const GridItem item{"bed movement", -1, c.i, c.j};
    r.integer(item, "i");
    r.integer(item, "j");
    a.bed[n].movement = r.real(item, "value") * 0.001;
  }
}

void parseAlldata(Model& m, TextFile& f, AlldataFile& a) {
  const std::string name = "alldata";
  GridFileReader r(m, f, name);
  readHeader(m, r, a);
  readSizesAndTime(m, r, a);
  readGridPoints(r, a.grid);
  readCellsWithFlow(r, a);
  readGridFaces(r, a.grid);
  // the message of the block reader is the reason
  if (readGridBlocks(m, r, a.grid) != UnstrucRead::Read) fatalText(m.log, -1, "");
  readGridConnections(m, r, a.grid);
  readGridExtraSurfaces(r, a.grid);
  readGridGroups(m, r, a.grid);
  readGridSources(r, a.grid);
  readColumnsWithBed(m, r, a);
  readGridNested(r, a.grid);
  if (a.version == 4) readBedMovement(r, a);
}

// ---- storing ----

void storeFlow(Model& m, const AlldataFile& a) {
  const int values = a.sizes + 1;
  for (int c = 1; c <= a.grid.header.cells; ++c) {
    const double* v = &a.flow[static_cast<size_t>(c) * FlowValues];
    m.Cxvel[c] = v[0];
    m.Cyvel[c] = v[1];
    m.Czvel[c] = v[2];
    m.Pres[c] = v[3];
    m.Ckinen[c] = v[4];
    m.Cepsilon[c] = v[5];
    for (int s = 0; s < values; ++s) m.Cconc(s, c) = a.conc[static_cast<size_t>(c) * values + s];
  }
  m.flow.stime = a.stime;
}

// The bed rows of every grid point, the bed cell of its column and the
// column's layer stack; F 392 drops the bed-level change read, F 393 sets
// the non-erodible level to the bed.
void storeBed(Model& m, const AlldataFile& a) {
  const ControlVars& c = m.ctl;
  const int sizes = a.sizes;
  size_t at = 0;
  for (size_t n = 0; n < a.bed.size(); ++n) {
    const UnstrucColumn& col = a.grid.columns[n];
    const AlldataColumn& bed = a.bed[n];
    const int i = col.i, j = col.j, b = bed.bedCell;
    for (int row = 0; row <= 3; ++row) m.BedIJ(row, i, j) = bed.bed[row];
    if (c.F392Option == 1) m.BedIJ(1, i, j) = 0.0;
    if (c.F393Option == 1) m.BedIJ(3, i, j) = m.BedIJ(0, i, j);
    if (col.cell > 0) m.Cbedcell[col.cell] = b;
    m.BcellIJ(i, j) = b;
    for (int l = a.layers - 1; l >= 0; --l)
      for (int s = 0; s <= sizes; ++s) m.BSedDistrib(l, s, b) = a.stack[at++];
    if (a.version == 4) m.BedIJ(5, i, j) = bed.movement;
  }
}

// Each group's columns: those of its surfaces' cells that lie on the bed.
void collectGroupColumns(Model& m) {
  const MeshView v = makeMeshView(m, m.grid);
  for (int k = 1; k <= 9; ++k) {
    DischargeGroup& g = m.flow.groups[k];
    g.columnList.clear();
    g.noColumns = 0;
    for (int n = 1; n <= g.listedSurfaces(); ++n) {
      const int s = g.surfaceList[n];
      const int cell = v.fcell1[s] != 0 ? v.fcell1[s] : v.fcell2[s];
      if (cell > 0 && v.nbr[5][cell] == 0) g.appendColumn(m.Cbedcell[cell]);
    }
  }
}

void storeAlldata(Model& m, const AlldataFile& a) {
  storeUnstruc(m, a.grid);
  m.grid.UnstrucVersion = a.version;
  storeFlow(m, a);
  storeBed(m, a);
  collectGroupColumns(m);
  applyGroupControlValues(m);
}

// The geometry, the reference cells, roughness and column tables of the
// grid read, and the face fluxes of the flow read, which counts as computed.
void completeAfterRead(Model& m) {
  m.flow.AlldataRead = 1;
  metric(m);
  computeBlockCellAreas(m);
  findReferenceCellIndexes(m);
  readBedrough(m);
  if (m.ctl.BedAngleMode > 0) readBedangle(m);
  rebuildColumnTables(m);
  // The file holds no face fluxes: those of the field read, so the flow
  // that follows starts from the field and not from standing water.
  m.services.RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  m.flow.HaveFlowField = 1;
  m.flags.InitialRunFinished = 1;
}

}  // namespace

int readAlldata(Model& m) {
  std::unique_ptr<TextFile> f = TextFile::open(m.path("alldata"), m.log);
  if (!f) {
    m.log.text(AlldataMissing);
    return 1;
  }
  if (!gridArraysReady(m)) return -1;
  auto file = std::make_unique<AlldataFile>();
  parseAlldata(m, *f, *file);
  f.reset();
  storeAlldata(m, *file);
  file.reset();
  completeAfterRead(m);
  return 0;
}

}  // namespace nivra
