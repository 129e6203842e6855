// Cell and face geometry of the unstructured grid.
//
// metric recomputes, from the point coordinates and the links the grid
// builders or the grid-file readers left behind, everything the
// discretisation, the boundary code and the result writers read about the
// shape of the grid:
//   cells     metric derivatives (mean edge vectors in i, j and the
//             vertical), half sizes, centre, plan and side areas, volume;
//   surfaces  area vector and unit normal, vertical extent, the side code,
//             back cell and half size seen from each of the two cells, the
//             wall flag and the orientation sign;
// and then the options that change them: triangular cells, cells with
// several neighbours on one side, tilted side faces, the surface pairs of
// non-matching block interfaces, partition edges, cut tiny faces, nested
// elements and discharge groups.
//
// Every cell is checked: a cell of no volume (or corners 1 to 4 running
// clockwise) or with side edges that lean in plan ends the run after the
// grid has been saved to "alldata"; a cell whose top lies below its bottom
// is logged and the geometry goes on.
//
// The cell loop and the per-surface loops are independent per element and
// run on the OpenMP team of F 206. Nothing is logged or thrown inside a
// team: a loop only records the lowest cell or surface that needs a
// message, and a serial pass from there, in cell order, gives the messages
// and the stop exactly as a serial loop would.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "grid/geometry.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/invariant.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/write_failure.h"
#include "runcontrol/geodata_records.h"

namespace nivra {

namespace {

constexpr int None = 2147483647;  // "no cell or surface needs a message"

// Direction codes of the sides of a cell.
using enum MeshView::Direction;

// The limits of the cell checks.
constexpr double SmallestVolume = 1e-30;  // m3: below it (or no number) a cell has no volume
constexpr double LargestLean = 1e-7;      // m: largest plan component of the mean vertical edge
constexpr double SmallestHeight = 1e-30;  // m: the top of a cell must lie above its bottom

// ---- the grid as raw arrays ----

// Slots of the cell, surface and point arrays the geometry indexes.
size_t cellSlots(const Model& m) {
  return std::min(slotsOf(m.Csurfe, m.Csurfw, m.Csurfs, m.Csurfn, m.Csurft, m.Csurfb, m.Ccelle, m.Ccellw, m.Ccells,
                          m.Ccelln, m.Ccellt, m.Ccellb, m.Cpoint1, m.Cpoint2, m.Cpoint3, m.Cpoint4, m.Cpoint5,
                          m.Cpoint6, m.Cpoint7, m.Cpoint8),
                  slotsOf(m.Cdxdi, m.Cdxdj, m.Cdxdk, m.Cdydi, m.Cdydj, m.Cdydk, m.Cdzdi, m.Cdzdj, m.Cdzdk, m.Cidist,
                          m.Cjdist, m.Ckdist, m.Cxcenter, m.Cycenter, m.Czcenter, m.Careax, m.Careay, m.Careaz,
                          m.Cvol));
}
size_t surfaceSlots(const Model& m) {
  return std::min(slotsOf(m.Fcell1, m.Fcell2, m.Fcell1back, m.Fcell2back, m.Ftype1, m.Ftype2, m.Fflagflow,
                          m.Fpoint1, m.Fpoint2, m.Fpoint3, m.Fpoint4, m.Fsign),
                  slotsOf(m.Fdz, m.Farea, m.Fdist1, m.Fdist2, m.Fareax, m.Fareay, m.Fareaz, m.Fvec_x, m.Fvec_y,
                          m.Fvec_z));
}
size_t pointSlots(const Model& m) { return slotsOf(m.Px, m.Py, m.Pz); }

// The mesh view with the bounds of every array the geometry reads or
// writes, its own cell and surface arrays included: a number below a bound
// may index all of them (0, the "none" of a link, included).
struct GeometryView {
  const MeshView& mesh;
  size_t nCellSlots, nSurfaceSlots, nPointSlots;

  explicit GeometryView(Model& m)
      : mesh(m.mesh), nCellSlots(cellSlots(m)), nSurfaceSlots(surfaceSlots(m)), nPointSlots(pointSlots(m)) {}
  bool isPoint(int p) const { return static_cast<size_t>(p) < nPointSlots; }
  bool isCell(int c) const { return static_cast<size_t>(c) < nCellSlots; }
  bool isSurface(int s) const { return static_cast<size_t>(s) < nSurfaceSlots; }
};

// Every array the geometry touches must hold the cells, surfaces and points
// of the grid; a grid bigger than its arrays is a fault of whoever made it.
void checkArraysHoldGrid(Model& m) {
  const GridTopology& t = m.grid;
  if (t.NoCells < 0 || t.NoSurfaces < 0 || t.NoPoints < 0 ||
      (t.NoCells > 0 && cellSlots(m) <= static_cast<size_t>(t.NoCells)) ||
      (t.NoSurfaces > 0 && surfaceSlots(m) <= static_cast<size_t>(t.NoSurfaces)) ||
      ((t.NoCells > 0 || t.NoSurfaces > 0) && pointSlots(m) <= static_cast<size_t>(t.NoPoints)))
    fatal(m.log, -1, "In metric, the grid of %d cells, %d surfaces and %d points does not fit its arrays\n\n",
          t.NoCells, t.NoSurfaces, t.NoPoints);
}

// ---- 1. cells ----

// What the checks say about one cell, in the order they are made.
enum class CellFault { None, ZeroVolume, Skewed, UpsideDown, BadCorner };

CellFault cellFault(const Model& m, const GeometryView& g, int c) {
  const MeshView& v = g.mesh;
  for (int q = 1; q <= 8; ++q)
    if (!g.isPoint(v.corner[q][c])) return CellFault::BadCorner;
  if (!(m.Cvol[c] >= SmallestVolume)) return CellFault::ZeroVolume;
  if (std::abs(m.Cdxdk[c]) > LargestLean || std::abs(m.Cdydk[c]) > LargestLean) return CellFault::Skewed;
  if (m.Cdzdk[c] < SmallestHeight) return CellFault::UpsideDown;
  return CellFault::None;
}

// The geometry of every cell; the lowest cell that needs a message, or None.
int computeCells(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  double *dxdi = m.Cdxdi.data(), *dydi = m.Cdydi.data(), *dzdi = m.Cdzdi.data();
  double *dxdj = m.Cdxdj.data(), *dydj = m.Cdydj.data(), *dzdj = m.Cdzdj.data();
  double *dxdk = m.Cdxdk.data(), *dydk = m.Cdydk.data(), *dzdk = m.Cdzdk.data();
  double *idist = m.Cidist.data(), *jdist = m.Cjdist.data(), *kdist = m.Ckdist.data();
  double *xc = m.Cxcenter.data(), *yc = m.Cycenter.data(), *zc = m.Czcenter.data();
  double *ax = m.Careax.data(), *ay = m.Careay.data(), *az = m.Careaz.data(), *vol = m.Cvol.data();
  int first = None;
#pragma omp parallel for schedule(static) reduction(min : first)
  for (int c = 1; c <= v.NoCells; ++c) {
    bool inside = true;
    for (int q = 1; q <= 8; ++q) inside = inside && g.isPoint(v.corner[q][c]);
    if (!inside) {
      first = std::min(first, c);
      continue;
    }
    double x[9], y[9], z[9];
    for (int q = 1; q <= 8; ++q) {
      const int p = v.corner[q][c];
      x[q] = v.px[p], y[q] = v.py[p], z[q] = v.pz[p];
    }
    // Sums over the corners: (2 3 6 7) - (1 4 5 8) in i, (3 4 7 8) - (1 2 5 6)
    // in j, (5 6 7 8) - (1 2 3 4) in the vertical.
    const double six = x[2] + x[3] + x[6] + x[7] - x[1] - x[4] - x[5] - x[8];
    const double siy = y[2] + y[3] + y[6] + y[7] - y[1] - y[4] - y[5] - y[8];
    const double siz = z[2] + z[3] + z[6] + z[7] - z[1] - z[4] - z[5] - z[8];
    const double sjx = x[3] + x[4] + x[7] + x[8] - x[1] - x[2] - x[5] - x[6];
    const double sjy = y[3] + y[4] + y[7] + y[8] - y[1] - y[2] - y[5] - y[6];
    const double sjz = z[3] + z[4] + z[7] + z[8] - z[1] - z[2] - z[5] - z[6];
    const double skx = x[5] + x[6] + x[7] + x[8] - x[1] - x[2] - x[3] - x[4];
    const double sky = y[5] + y[6] + y[7] + y[8] - y[1] - y[2] - y[3] - y[4];
    const double skz = z[5] + z[6] + z[7] + z[8] - z[1] - z[2] - z[3] - z[4];
    dxdi[c] = 0.25 * six, dydi[c] = 0.25 * siy, dzdi[c] = 0.25 * siz;
    dxdj[c] = 0.25 * sjx, dydj[c] = 0.25 * sjy, dzdj[c] = 0.25 * sjz;
    dxdk[c] = 0.25 * skx, dydk[c] = 0.25 * sky, dzdk[c] = 0.25 * skz;
    idist[c] = 0.125 * std::sqrt(six * six + siy * siy + siz * siz);
    jdist[c] = 0.125 * std::sqrt(sjx * sjx + sjy * sjy + sjz * sjz);
    const double kd = 0.125 * std::sqrt(skx * skx + sky * sky + skz * skz);
    kdist[c] = kd;
    xc[c] = 0.125 * (x[1] + x[2] + x[3] + x[4] + x[5] + x[6] + x[7] + x[8]);
    yc[c] = 0.125 * (y[1] + y[2] + y[3] + y[4] + y[5] + y[6] + y[7] + y[8]);
    zc[c] = 0.125 * (z[1] + z[2] + z[3] + z[4] + z[5] + z[6] + z[7] + z[8]);
    // Plan area of the lower face from its diagonals: positive when corners
    // 1 to 4 run anticlockwise seen from above.
    const double plan = 0.5 * ((x[1] - x[3]) * (y[2] - y[4]) - (y[1] - y[3]) * (x[2] - x[4]));
    az[c] = plan;
    vol[c] = 2.0 * plan * kd;
    ay[c] = 2.0 * std::sqrt(dxdi[c] * dxdi[c] + dydi[c] * dydi[c]) * kd;
    ax[c] = 2.0 * std::sqrt(dxdj[c] * dxdj[c] + dydj[c] * dydj[c]) * kd;
    const bool fault = !(vol[c] >= SmallestVolume) || std::abs(dxdk[c]) > LargestLean ||
                       std::abs(dydk[c]) > LargestLean || dzdk[c] < SmallestHeight;
    if (fault) first = std::min(first, c);
  }
  return first;
}

// The column (bed cell) of a cell, 0 when the table is missing or says none.
int columnOf(const Model& m, int c) {
  if (m.Cbedcell.null() || static_cast<size_t>(c) >= m.Cbedcell.size()) return 0;
  return m.Cbedcell[c];
}
bool hasColumnIndexes(const Model& m, int b) {
  return !m.Bkooi.null() && !m.Bkooj.null() && static_cast<size_t>(b) < std::min(m.Bkooi.size(), m.Bkooj.size());
}

// The corners in the order the cell messages list them: each lower corner
// followed by the one above it.
constexpr int ListedCorner[9] = {0, 1, 5, 2, 6, 3, 7, 4, 8};

// A fatal cell: the message is in the log; the present state, faulty grid
// included, is saved to the next alldata file for inspection, and the run
// ends with `note` (the message's first lines) as its reason.
[[noreturn]] void stopOnCell(Model& m, const std::string& message, const std::string& note) {
  m.log.text(message);
  // A snapshot that cannot be written is logged; the fault keeps its exit code and reason.
  try {
    m.services.writeAlldata(m);
  } catch (const FatalExit&) {
  }
  fatalLogged(m.log, -1, note);
}

// Where cell c lies in the structured grid: the block and the grid-line
// numbers i, j of its cell column; block 0 when no block column holds it.
struct CellPlace {
  int block = 0, i = 0, j = 0;
};
CellPlace placeOfCell(const Model& m, const MeshView& v, int c) {
  const int bottom = columnBottom(v, c);
  const GridState& g = m.grid;
  for (int b = 1; b <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber); ++b) {
    const Block& k = g.blocks[b];
    for (int i = k.istart; i <= k.iend; ++i)
      for (int j = k.jstart; j <= k.jend; ++j)
        if (bottomCell(m, i, j) == bottom) return {b, i, j};
  }
  return {};
}

[[noreturn]] void zeroVolume(Model& m, const GeometryView& g, int c) {
  const MeshView& v = g.mesh;
  std::string s;
  appendf(s, "In metric, Error for cell %d, zero volume: %lf\n ", c, m.Cvol[c]);
  // Where to look for the grid point that folds the cell.
  if (const CellPlace p = placeOfCell(m, v, c); p.block > 0)
    appendf(s, "The cell lies in block %d, cell column i=%d, j=%d\n", p.block, p.i, p.j);
  const std::string note = s;
  const int b = columnOf(m, c);
  appendf(s, "Bed cell b=%d\n", b);
  if (hasColumnIndexes(m, b)) appendf(s, "Cell indexes: i=%d, j=%d\n", m.Bkooi[b], m.Bkooj[b]);
  appendf(s, "Iter = %d\n", m.flow.Iter);
  appendf(s, "idist,jdist,kdist = %lf %lf %lf\n", m.Cidist[c], m.Cjdist[c], m.Ckdist[c]);
  appendf(s, "Careax = %lf, Careay = %lf, Careaz = %lf\n", m.Careax[c], m.Careay[c], m.Careaz[c]);
  const double* coordinate[3] = {v.px, v.py, v.pz};
  const char* axis[3] = {"x", "y", "z"};
  for (int a = 0; a < 3; ++a)
    for (int half = 0; half < 2; ++half) {
      const int q = 4 * half;
      appendf(s, "Coordinates: %s: %lf %lf %lf %lf\n", axis[a], coordinate[a][v.corner[q + 1][c]],
              coordinate[a][v.corner[q + 2][c]], coordinate[a][v.corner[q + 3][c]], coordinate[a][v.corner[q + 4][c]]);
    }
  stopOnCell(m, s, note);
}

[[noreturn]] void skewed(Model& m, const GeometryView& g, int c) {
  const MeshView& v = g.mesh;
  std::string s;
  appendf(s, "In metric, Error for cell %d, skewed in horizontal direction\n", c);
  appendf(s, "Iter = %d\n", m.flow.Iter);
  appendf(s, "Cdxdk,Cdydk = %lf %lf\n", m.Cdxdk[c], m.Cdydk[c]);
  s += "Both these numbers should have very small values\n"
       "This error may be due to too large numbers in the geometry data\n"
       "A correction is to use a local coordinate system,\n"
       "with origo close to the work area\n"
       "Another cause of the error may be incorrect data in the input files\n"
       "Then check that pairs of coordinates below are identical:\n"
       "Coordinates: x and y values for the eight corners of the cell: \n";
  for (int n = 1; n <= 8; ++n) {
    const int p = v.corner[ListedCorner[n]][c];
    appendf(s, "Point %d: %lf %lf\n", n, v.px[p], v.py[p]);
  }
  s += "Indexes for pointers to cells: \n";
  for (int q = 1; q <= 8; ++q) appendf(s, "Point %d: %d\n", q, v.corner[q][c]);
  if (!m.Cbedcell.null()) {
    const int b = columnOf(m, columnBottom(v, c));
    if (hasColumnIndexes(m, b)) appendf(s, "Grid indexes: (%d,%d)\n", m.Bkooi[b], m.Bkooj[b]);
  }
  s += "Neighbour cells: \n";
  appendf(s, "North: %d, South: %d, East: %d, West: %d, Top: %d, Bottom: %d\n", v.nbr[North][c], v.nbr[South][c],
          v.nbr[East][c], v.nbr[West][c], v.nbr[Top][c], v.nbr[Bottom][c]);
  stopOnCell(m, s, cformat("In metric, Error for cell %d, skewed in horizontal direction\n", c));
}

// The depth of a cell column from the surface and bed levels of its four
// corner grid points; 0 when the column lies outside the structured grid.
double columnDepth(const Model& m, int i, int j) {
  const int MaxK = m.ctl.MaxK;
  if (m.Zgrid.null() || i < 1 || j < 1 || static_cast<size_t>(i) >= m.Zgrid.extent(0) ||
      static_cast<size_t>(j) >= m.Zgrid.extent(1) || MaxK < 1 || static_cast<size_t>(MaxK) >= m.Zgrid.extent(2))
    return 0.0;
  double sum = 0.0;
  for (int di = -1; di <= 0; ++di)
    for (int dj = -1; dj <= 0; ++dj) sum += m.Zgrid(i + di, j + dj, MaxK) - m.Zgrid(i + di, j + dj, 1);
  return 0.25 * sum;
}

// A cell whose top lies below its bottom: logged, and the geometry goes on
// (the user may hold the run at pause point 10073 to look at it).
void upsideDown(Model& m, const GeometryView& g, int c) {
  const MeshView& v = g.mesh;
  {
    std::string s;
    appendf(s, "In metric, Error for cell %d, negative vertical direction\n", c);
    appendf(s, "Iter = %d\n", m.flow.Iter);
    appendf(s, "Cdzdk = %le, Ckdist = %le\n", m.Cdzdk[c], m.Ckdist[c]);
    const int above = v.nbr[Top][c];
    appendf(s, "Ccellb = %d, Ccellt = %d\n", v.nbr[Bottom][c], above);
    appendf(s, "Cdzdk[Ccellt[ll]] = %le\n", g.isCell(above) ? m.Cdzdk[above] : 0.0);
    for (int n = 1; n <= 8; ++n) {
      const int p = v.corner[ListedCorner[n]][c];
      appendf(s, "Point %d: %lf %lf %le\n", n, v.px[p], v.py[p], v.pz[p]);
    }
    const int b = columnOf(m, c);
    if (hasColumnIndexes(m, b)) {
      const int i = m.Bkooi[b], j = m.Bkooj[b];
      appendf(s, "2D cell indexes: %d %d, depth = %lf meters.\n", i, j, columnDepth(m, i, j));
    }
    m.log.text(s);
  }
  pausePoint(m, 10073, "Error, negative depth");
}

// What the cell report does with a cell upside down: metric logs it (and
// may hold there); the check of a new grid leaves it to metric.
enum class UpsideDownCells { Report, Leave };

// Messages and stops for the cells from `first` on, in cell order.
void reportCells(Model& m, const GeometryView& g, int first, UpsideDownCells upside) {
  const MeshView& v = g.mesh;
  for (int c = first; c <= v.NoCells; ++c) {
    switch (cellFault(m, g, c)) {
      case CellFault::None: break;
      case CellFault::BadCorner:
        fatal(m.log, -1, "In metric, Error for cell %d: a corner point lies outside the point arrays\n\n", c);
      case CellFault::ZeroVolume: zeroVolume(m, g, c);
      case CellFault::Skewed: skewed(m, g, c);
      case CellFault::UpsideDown:
        if (upside == UpsideDownCells::Report) upsideDown(m, g, c);
        break;
    }
  }
}

// ---- 2. surfaces ----

// The half size of a cell normal to its side `code`.
inline double halfSize(const double* idist, const double* jdist, const double* kdist, int c, int code) {
  return code == South || code == North ? jdist[c] : code == East || code == West ? idist[c] : kdist[c];
}

// Vertical extent of surface s seen as side `code` of a cell: the mean
// height of its two vertical edges for a lateral side, 0 for the bed and
// the top.
inline double verticalExtent(const MeshView& v, int s, int code) {
  const double z1 = v.pz[v.fpoint[1][s]], z2 = v.pz[v.fpoint[2][s]], z3 = v.pz[v.fpoint[3][s]],
               z4 = v.pz[v.fpoint[4][s]];
  if (code == South || code == North) return 0.5 * (z2 + z3 - z1 - z4);
  if (code == East || code == West) return 0.5 * (z4 + z3 - z1 - z2);
  return 0.0;
}

// Area vector, normal, side codes, back cells, half sizes and vertical
// extent of every surface; the lowest surface whose corners or cells lie
// outside the arrays, or None.
int computeSurfaces(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  const int *p1 = m.Fpoint1.data(), *p2 = m.Fpoint2.data(), *p3 = m.Fpoint3.data(), *p4 = m.Fpoint4.data();
  const int *cell1 = m.Fcell1.data(), *cell2 = m.Fcell2.data();
  int *type1 = m.Ftype1.data(), *type2 = m.Ftype2.data(), *back1 = m.Fcell1back.data(), *back2 = m.Fcell2back.data();
  double *area = m.Farea.data(), *ax = m.Fareax.data(), *ay = m.Fareay.data(), *az = m.Fareaz.data();
  double *vx = m.Fvec_x.data(), *vy = m.Fvec_y.data(), *vz = m.Fvec_z.data();
  double *dist1 = m.Fdist1.data(), *dist2 = m.Fdist2.data(), *dz = m.Fdz.data();
  const double *idist = m.Cidist.data(), *jdist = m.Cjdist.data(), *kdist = m.Ckdist.data();
  int first = None;
#pragma omp parallel for schedule(static) reduction(min : first)
  for (int s = 1; s <= v.NoSurfaces; ++s) {
    const int a = p1[s], b = p2[s], c = p3[s], d = p4[s];
    const int f1 = cell1[s], f2 = cell2[s];
    if (!(g.isPoint(a) && g.isPoint(b) && g.isPoint(c) && g.isPoint(d) && g.isCell(f1) && g.isCell(f2))) {
      first = std::min(first, s);
      continue;
    }
    // Half the cross product of the diagonals 1-3 and 2-4.
    const double d1x = v.px[a] - v.px[c], d1y = v.py[a] - v.py[c], d1z = v.pz[a] - v.pz[c];
    const double d2x = v.px[b] - v.px[d], d2y = v.py[b] - v.py[d], d2z = v.pz[b] - v.pz[d];
    const double nx = d1y * d2z - d1z * d2y, ny = d1z * d2x - d1x * d2z, nz = d1x * d2y - d1y * d2x;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    area[s] = 0.5 * length;
    ax[s] = 0.5 * nx, ay[s] = 0.5 * ny, az[s] = 0.5 * nz;
    vx[s] = nx / (length + Tiny), vy[s] = ny / (length + Tiny), vz[s] = nz / (length + Tiny);

    // Which side of each of its cells the surface is; every match counts,
    // so with a surface named twice the last side wins.
    type1[s] = 0;
    type2[s] = 0;
    if (f1 != 0)
      for (int code = South; code <= Top; ++code) {
        if (v.surf[code][f1] != s) continue;
        type1[s] = code;
        back1[s] = v.nbr[MeshView::opposite(code)][f1];
        dist1[s] = halfSize(idist, jdist, kdist, f1, code);
        dz[s] = verticalExtent(v, s, code);
      }
    if (f2 != 0)
      for (int code = South; code <= Top; ++code) {
        if (v.surf[code][f2] != s) continue;
        type2[s] = code;
        back2[s] = v.nbr[MeshView::opposite(code)][f2];
        dist2[s] = halfSize(idist, jdist, kdist, f2, code);
      }
    // A face of a block interface that its Fcell1 does not hold (that cell
    // is linked to a face of its own across the interface) would keep the
    // vertical extent of whatever surface had its number before, and a
    // face-flux form that cuts thin faces would shut it; it takes the
    // extent from the side of Fcell2 that holds it.
    if (f1 != 0 && type1[s] == 0 && type2[s] >= South && type2[s] <= West) dz[s] = verticalExtent(v, s, type2[s]);
  }
  return first;
}

// ---- 3. to 6. options that change the geometry ----

// A surface number that may be used as an index.
inline bool surfaceIn(const GeometryView& g, int s) { return s > 0 && g.isSurface(s); }
inline bool cellIn(const GeometryView& g, int c) { return c > 0 && g.isCell(c); }

// Triangular cells (F 235): codes 2 and 22 give the side faces their full
// size again, 3 the volume.
void triangularCells(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  const int mode = m.ctl.SpecialTreatment;
  if (m.Ctrekant.null() || (mode != 2 && mode != 3 && mode != 22)) return;
  for (int c = 1; c <= v.NoCells; ++c) {
    if (m.Ctrekant[c] == 0) continue;
    if (mode == 2) {
      for (int side : {East, North, South, West})
        if (v.nbr[side][c] > 0 && surfaceIn(g, v.surf[side][c])) m.Farea[v.surf[side][c]] *= 2.0;
    } else if (mode == 3) {
      m.Cvol[c] *= 2.0;
    } else {
      auto area = [&](int side) { return surfaceIn(g, v.surf[side][c]) ? m.Farea[v.surf[side][c]] : 0.0; };
      m.Careax[c] = std::max(area(East), area(West));
      m.Careay[c] = std::max(area(South), area(North));
    }
  }
}

// Cells with several neighbours on one side (F 137): the surfaces of the
// listed neighbours are seen from the cell with the many neighbours.
void severalNeighbours(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  if (m.ctl.NestedGrids <= 0) return;
  struct Direction {
    const Array<int>* count;
    const Array2<int>* list;
    int neighbourSide;  // side of the listed neighbour the surface lies on
    int fromCell;       // 1: the cell becomes Fcell1 of that surface, 2: Fcell2
    int code;           // side code of the surface seen from the cell
    int backSide;       // the cell's neighbour behind the surface
    int regularSide;    // the cell's regular neighbour on that side
  };
  const Direction directions[4] = {
      {&m.CnoEast, &m.CeastList, West, 1, East, West, East},
      {&m.CnoWest, &m.CwestList, East, 2, West, East, West},
      {&m.CnoNorth, &m.CnorthList, South, 1, North, South, North},
      {&m.CnoSouth, &m.CsouthList, North, 2, South, North, South},
  };
  const double* idist = m.Cidist.data();
  const double* jdist = m.Cjdist.data();
  for (int c = 1; c <= v.NoCells; ++c)
    for (const Direction& d : directions) {
      if (static_cast<size_t>(c) >= d.count->size() || static_cast<size_t>(c) >= d.list->rows() ||
          d.list->cols() == 0)
        continue;
      const int count = (*d.count)[c];
      if (count <= 0) continue;
      const double* half = d.code == East || d.code == West ? idist : jdist;
      const int firstNeighbour = (*d.list)(c, 0);
      for (int k = 0; k < count; ++k) {
        const int n = firstNeighbour + k;
        if (!cellIn(g, n)) continue;
        const int f = v.surf[d.neighbourSide][n];
        if (!surfaceIn(g, f)) continue;
        if (d.fromCell == 1)
          m.Fcell1[f] = c, m.Fdist1[f] = half[c], m.Fcell1back[f] = v.nbr[d.backSide][c], m.Ftype1[f] = d.code;
        else
          m.Fcell2[f] = c, m.Fdist2[f] = half[c], m.Fcell2back[f] = v.nbr[d.backSide][c], m.Ftype2[f] = d.code;
      }
      // The regular neighbour keeps its own half size on its side of the face.
      const int r = v.nbr[d.regularSide][c];
      if (!cellIn(g, r)) continue;
      const int f = v.surf[d.neighbourSide][r];
      if (surfaceIn(g, f)) (d.fromCell == 1 ? m.Fdist2 : m.Fdist1)[f] = half[r];
    }
}

// Tilted side faces (F 230 = 1): the normal of a side face between two cells
// gets the vertical component that the mean slope of the two top faces asks
// for, and the area vector follows it.
void tiltedSideFaces(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  if (m.ctl.F230Option != 1) return;
  for (int s : interiorFaces(v)) {
    const int f1 = v.fcell1[s], f2 = v.fcell2[s];
    if (!(m.Fvec_z[s] < 0.01) || !g.isCell(f1) || !g.isCell(f2)) continue;
    const int t1 = v.surf[Top][f1], t2 = v.surf[Top][f2];
    const double t = 0.5 * ((surfaceIn(g, t2) ? m.Fvec_z[t2] : 0.0) + (surfaceIn(g, t1) ? m.Fvec_z[t1] : 0.0));
    double nx = m.Fvec_x[s], ny = m.Fvec_y[s], nz = std::sqrt(std::max(0.0, 1.0 - t * t));
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0.0) nx /= length, ny /= length, nz /= length;
    m.Fvec_x[s] = nx, m.Fvec_y[s] = ny, m.Fvec_z[s] = nz;
    m.Fareax[s] = m.Farea[s] * nx, m.Fareay[s] = m.Farea[s] * ny, m.Fareaz[s] = m.Farea[s] * nz;
  }
}

// The two surfaces of a non-matching block interface lie at the same place:
// each takes, on its empty side, the side data of the other.
void extraSurfacePairs(Model& m, const GeometryView& g) {
  const int pairs = std::min(m.grid.NoExtraSurfaces, static_cast<int>(m.ExtraSurface.rows()) - 1);
  if (m.ExtraSurface.null() || m.ExtraSurface.cols() < 2) return;
  struct SideData {
    int code, back;
    double dist;
  };
  auto filled = [&](int s) {
    return m.Ftype1[s] != 0 ? SideData{m.Ftype1[s], m.Fcell1back[s], m.Fdist1[s]}
                            : SideData{m.Ftype2[s], m.Fcell2back[s], m.Fdist2[s]};
  };
  auto fillEmpty = [&](int s, const SideData& d) {
    if (m.Ftype1[s] == 0)
      m.Ftype1[s] = d.code, m.Fcell1back[s] = d.back, m.Fdist1[s] = d.dist;
    else
      m.Ftype2[s] = d.code, m.Fcell2back[s] = d.back, m.Fdist2[s] = d.dist;
  };
  for (int n = 1; n <= pairs; ++n) {
    const int a = m.ExtraSurface(n, 0), b = m.ExtraSurface(n, 1);
    if (!surfaceIn(g, a) || !surfaceIn(g, b)) continue;
    const SideData fromA = filled(a), fromB = filled(b);
    fillEmpty(a, fromB);
    fillEmpty(b, fromA);
  }
}

// ---- 7. to 12. wall flags and signs, and the options that clear them ----

// Wall flag and sign of every surface from its cells and side codes: the
// wall laws act on surfaces flagged -1 (F 70 chooses which boundaries are
// walls; a face smaller than F 193 never is one).
void wallFlags(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  const int mode = m.ctl.F70Option;
  const double smallest = m.ctl.F193Value;
  const int *cell1 = m.Fcell1.data(), *cell2 = m.Fcell2.data(), *type1 = m.Ftype1.data(), *type2 = m.Ftype2.data();
  const double* area = m.Farea.data();
  int *flag = m.Fflagflow.data(), *sign = m.Fsign.data();
#pragma omp parallel for schedule(static)
  for (int s = 1; s <= v.NoSurfaces; ++s) {
    int f;
    if (isInteriorFace(v, s)) {
      f = 1;
    } else if (type1[s] == Top && cell2[s] == 0) {  // the water surface
      f = mode == 5 ? -1 : mode == 4 ? (area[s] >= smallest ? -1 : 0) : 0;
    } else if (type2[s] == Bottom && cell1[s] == 0) {  // the bed
      f = mode == 5 ? 0 : -1;
    } else if (area[s] < smallest) {
      f = 0;
    } else {  // a side wall
      f = mode == 4 || mode == 0 || mode == 3 ? -1 : mode == 1 ? (type1[s] == 0 && type2[s] == Bottom ? -1 : 0) : 0;
    }
    flag[s] = f;
    const int t2 = type2[s];
    sign[s] = t2 == South || t2 == West || t2 == Bottom ? 1 : -1;
  }
}

// Partitioned grids (F 308): the west edge of block 1's first column row and
// the east edge of its last are partition boundaries, not walls.
void partitionEdges(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  if (m.ctl.MpiBlocks <= 0 || m.grid.NoBlocks < 1 || m.Zgrid.null()) return;
  const Block& b = m.grid.blocks[1];
  auto clearColumn = [&](int i, int j, int side) {
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= m.Zgrid.extent(0) || static_cast<size_t>(j) >= m.Zgrid.extent(1))
      return;
    const double bottom = m.Zgrid(i, j, 0);
    for (int c : cellsUp(v, bottom >= 1.0 && bottom < 2147483647.0 ? static_cast<int>(bottom) : 0)) {
      const int s = v.surf[side][c];
      if (surfaceIn(g, s) && m.Fflagflow[s] < 0) m.Fflagflow[s] = 0;
    }
  };
  for (int j = b.jstart; j <= b.jend; ++j) {
    clearColumn(b.istart, j, West);
    clearColumn(b.iend, j, East);
  }
}

// F 159 value 5 = 5 or 6: an interior side face too small to carry a flux
// is cut; its two cells stop being neighbours on that side.
void cutTinyFaces(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  if (m.ctl.GridCheckMode != 5 && m.ctl.GridCheckMode != 6) return;
  const double smallest = m.ctl.F193Value;
  for (int s : interiorFaces(v)) {
    const int f1 = v.fcell1[s], f2 = v.fcell2[s];
    if (!g.isCell(f1) || !g.isCell(f2) || !(m.Farea[s] < smallest)) continue;
    const int t1 = m.Ftype1[s], t2 = m.Ftype2[s];
    if (t1 >= South && t1 <= West) {
      v.nbr[t1][f1] = 0;
      m.Fcell1[s] = 0;
    }
    if (t2 >= South && t2 <= West) {
      v.nbr[t2][f2] = 0;
      m.Fcell2[s] = 0;
    }
    m.Fflagflow[s] = 0;
  }
}

// The boundary surfaces of nested blocks take their values from the parent
// grid, so they are no walls; only the bed of a bed-following nested block
// stays one.
void nestedElementFlags(Model& m, const GeometryView& g) {
  const int n = std::min<long long>(m.grid.NoNestedElements,
                                    static_cast<long long>(std::min(m.NestInt2.size(), m.NestInt4.size())) - 1);
  for (int e = 1; e <= n; ++e) {
    const int f = m.NestInt2[e];
    if (!surfaceIn(g, f)) continue;
    const int block = m.NestInt4[e];
    const bool bedOfFollowingBlock = (m.Ftype1[f] == Bottom || m.Ftype2[f] == Bottom) && block >= 0 &&
                                     block < BlockTable::MaxBlocks && m.grid.blocks[block].kstart == 1;
    if (!bedOfFollowingBlock) m.Fflagflow[f] = 0;
  }
}

// The cells from the one behind boundary surface s down to the bed, that
// one included; 0 when s has no cell.
int cellLevel(const GeometryView& g, int s) {
  const MeshView& v = g.mesh;
  if (!surfaceIn(g, s)) return 0;
  int level = 0;
  for ([[maybe_unused]] int c : cellsDown(v, v.fcell1[s] != 0 ? v.fcell1[s] : v.fcell2[s])) ++level;
  return level;
}

// The surfaces of the discharge groups are inflow and outflow boundaries,
// no walls. The inflow profiles that vary over the depth (F 174, an
// "inflow" file) also need the level of each inflow surface's cell in its
// column: the cells from it down to the bed, itself included (0 when the
// surface has no cell).
void dischargeGroupSurfaces(Model& m, const GeometryView& g) {
  const ControlVars& ctl = m.ctl;
  const bool levelsWanted = ctl.F174Option > 0 || ctl.InflowDim1 > 0 || ctl.InflowDim2 > 0;
  for (int k = 1; k <= 9; ++k) {
    DischargeGroup& group = m.flow.groups[k];
    const int listed = group.listedSurfaces();
    for (int e = 1; e <= listed; ++e)
      if (const int s = group.surfaceList[e]; surfaceIn(g, s)) m.Fflagflow[s] = 0;
    if (!levelsWanted || group.inflow != 1 || listed < 1) continue;
    if (group.surfaceLevel.size() < group.surfaceList.size()) group.surfaceLevel.resize(group.surfaceList.size());
    for (int e = 1; e <= listed; ++e) group.surfaceLevel[e] = cellLevel(g, group.surfaceList[e]);
  }
  tellInflowTableRows(m);
}

// ---- 13. to 15. ----

// Histograms of the bed levels of the cells and of the geodata points
// (F 212 = 12), into "cellvol".
void levelHistograms(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  double zmax = -100000.0, zmin = 10000.0;
  for (int c = 1; c <= v.NoCells; ++c) {
    zmax = std::max(zmax, m.Czcenter[c]);
    zmin = std::min(zmin, m.Czcenter[c] - m.Ckdist[c]);
  }
  const double step = (zmax - zmin) / 100.0;
  // The bin of a level; -1 when it falls outside the 101 bins.
  auto bin = [&](double level) {
    const double x = level / step + 1e-6;
    return x >= 0.0 && x < 101.0 ? static_cast<int>(x) : -1;
  };
  double count[101] = {};
  for (int c = 1; c <= v.NoCells; ++c)
    if (isBottomCell(v, c))
      if (const int n = bin(m.Czcenter[c] - zmin - m.Ckdist[c]); n >= 0) count[n] += 1.0;

  std::string text;
  for (int n = 0; n <= 100; ++n) appendf(text, "%lf %lf\n", zmin + n * step, count[n]);

  std::fill(std::begin(count), std::end(count), 0.0);
  // The points as the bed interpolation reads them; one whose level lies
  // outside the range of the cell levels has no bin and is left out.
  const long long points = scanGeodataPoints(m, [&](double, double, double z) {
    if (const int n = bin(z - zmin); n >= 0) count[n] += 1.0;
  });
  if (points < 0) return replaceOrEnd(m, "cellvol", text);
  appendf(text, "No. points used in geodata file: %ld\n", static_cast<long>(points));
  for (int n = 0; n <= 100; ++n) appendf(text, "%lf %lf\n", zmin + n * step, count[n]);
  replaceOrEnd(m, "cellvol", text);
}

// The largest, smallest and mean cell height (F 212 = 15), into the log.
void cellHeights(Model& m, const GeometryView& g) {
  const MeshView& v = g.mesh;
  double largest = 0.0, smallest = 1e7, sum = 0.0;
  for (int c = 1; c <= v.NoCells; ++c) {
    const double h = 2.0 * m.Cdzdk[c];
    largest = std::max(largest, h);
    smallest = std::min(smallest, h);
    sum += h;
  }
  const double mean = v.NoCells > 0 ? sum / v.NoCells : 0.0;
  m.log.write("Vertical cell size: Max: %lf, Min: %lf, Average: %lf m\n\n", largest, smallest, mean);
}

}  // namespace

int checkCells(Model& m) {
  checkArraysHoldGrid(m);
  NV_ASSERT(meshViewIsCurrent(m), "the mesh view is refreshed after every generation or read of a grid");
  GeometryView g(m);
  if (const int first = computeCells(m, g); first != None) reportCells(m, g, first, UpsideDownCells::Leave);
  return 0;
}

int upsideDownCells(Model& m, int first, int last) {
  checkCells(m);
  const GeometryView g(m);
  int count = 0;
  for (int c = std::max(first, 1); c <= std::min(last, g.mesh.NoCells); ++c)
    if (cellFault(m, g, c) == CellFault::UpsideDown) ++count;
  return count;
}

int metric(Model& m) {
  const ControlVars& ctl = m.ctl;
  checkArraysHoldGrid(m);
  NV_ASSERT(meshViewIsCurrent(m), "the mesh view is refreshed after every generation or read of a grid");
  GeometryView g(m);

  // 1. Cells, with the checks that may end the run.
  if (const int first = computeCells(m, g); first != None) reportCells(m, g, first, UpsideDownCells::Report);
  // 2. Surfaces.
  if (const int first = computeSurfaces(m, g); first != None)
    fatal(m.log, -1, "In metric, Error for surface %d: a corner point or cell lies outside the arrays\n\n", first);
  // 3. to 6. Options that change areas, side data and links.
  triangularCells(m, g);
  severalNeighbours(m, g);
  tiltedSideFaces(m, g);
  extraSurfacePairs(m, g);
  // 7. to 10. Wall flags and signs, and the boundaries that are no walls.
  wallFlags(m, g);
  partitionEdges(m, g);
  cutTinyFaces(m, g);
  nestedElementFlags(m, g);
  // 11. and 12. Discharge-group surfaces and their levels.
  dischargeGroupSurfaces(m, g);
  // 13. Donor cells and direction vectors of the nested elements.
  if (m.grid.NoNestedElements > 1 && ctl.F126Option < 1) nestedElementDonors(m);
  // 14. Links of nested cells to their parent cells, made anew.
  if (!m.Cnest.null()) std::fill(m.Cnest.data(), m.Cnest.data() + m.Cnest.size(), 0);
  if (ctl.F66Blend > 1e-8 || (ctl.BlockCouplingMode > 0 && ctl.BlockCouplingMode != 10) ||
      ctl.NestedSurfaceMode == 4)
    computeCinterpolnest(m);
  // 15. Diagnostics.
  if (ctl.F212Option == 12) levelHistograms(m, g);
  if (ctl.F212Option == 15) cellHeights(m, g);
  return 0;
}

}  // namespace nivra
