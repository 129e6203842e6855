// The explicit depth-averaged shallow-water solver of run letter L.
//
// It marches the shallow-water equations in time on the depth-averaged block
// (the last block, skip 1, one cell per water column) with the two-step
// Lax-Wendroff scheme: a half step to the faces from the cell fluxes, then a
// full step of every cell from the face fluxes, Manning-Strickler friction on
// the bed, and the top points of the block lifted to the computed depth so
// that the geometry follows the water. The case it is made for: an inflow of
// 0.22 m x 0.3 m/s per width through the west boundary, free outflow through
// the east boundary, flow along x only (the y discharge stays 0), a flat bed
// at level 0 (the point heights are the depths).
//
// The full step is conservative: a face carries its flux per width times its
// plan width (its area over its height in the grid) to both of its cells,
// the mass flux as the momentum flux. The inflow imposes the
// discharge at the depth of the inflow cell and the outflow passes the
// outflow cell's own flux, so the waves that run upstream and downstream in
// this subcritical flow leave the strip instead of being held and growing
// into an odd-even ripple.
//
// Tables (rows by conserved variable, columns by cell or surface):
//   C2Dwork1[0..2][c]  h, hu, hv of the cell
//   C2Dwork2[0..2][c]  x-flux of the cell: hu, hu^2 + g h^2 / 2, huv
//   F2Dwork[0..2][c]   y-flux of the cell: hv, huv, hv^2 + g h^2 / 2
//   F2Dtable1[0..3][s] face x-flux: mass, momentum, y-momentum, face depth
//   F2Dtable2[0..2][s] face y-flux
//
// The depth is kept at least ShallowMinDepth wherever it is formed (the cell
// update and the half step), so no division by a depth ever divides by zero
// or by a negative depth when a cell runs dry.
//
// The point heights it sets are depths, levels over a bed at 0: over a bed
// higher than the water it computes, the cells of the block turn upside
// down (their top below their bottom). Each time the top points move, the
// cells of the block are checked before metric takes them: cells upside
// down stop the computation there, told once with their count. At the
// set-up or the first step nothing is computed and the run stops at the
// letter; at a later step the flow has failed.
#include <algorithm>
#include <cmath>
#include <string>

#include "flow/drivers/drivers.h"
#include "grid/geometry.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

constexpr double InflowDepth = 0.22;     // m, at the west boundary
constexpr double InflowVelocity = 0.3;   // m/s, at the west boundary
constexpr double StartVelocity = 0.2;    // m/s, of the uniform start state
constexpr double OutflowMinHeight = 0.2; // m, least top-point height of an outflow cell
constexpr double MinHeight = 0.1;        // m, least top-point height of every cell
constexpr double HalfStepLimit = 0.05;   // share of the face average the half-step change may reach

using Dir = MeshView::Direction;

// The tables of the solver as raw rows.
struct Tables {
  double* h;      // C2Dwork1 rows
  double* hu;
  double* hv;
  double* fx[3];  // C2Dwork2 rows
  double* fy[3];  // F2Dwork rows
  double* face1[4];  // F2Dtable1 rows
  double* face2[3];  // F2Dtable2 rows

  explicit Tables(Model& m)
      : h(m.C2Dwork1.row(0)),
        hu(m.C2Dwork1.row(1)),
        hv(m.C2Dwork1.row(2)),
        fx{m.C2Dwork2.row(0), m.C2Dwork2.row(1), m.C2Dwork2.row(2)},
        fy{m.F2Dwork.row(0), m.F2Dwork.row(1), m.F2Dwork.row(2)},
        face1{m.F2Dtable1.row(0), m.F2Dtable1.row(1), m.F2Dtable1.row(2), m.F2Dtable1.row(3)},
        face2{m.F2Dtable2.row(0), m.F2Dtable2.row(1), m.F2Dtable2.row(2)} {}
  double* conserved(int row) const { return row == 0 ? h : row == 1 ? hu : hv; }
};

// The x- and y-fluxes of a cell of depth h and x velocity u (v = 0).
void setCellFluxes(const Tables& t, int c, double h, double u) {
  t.fx[0][c] = h * u;
  t.fx[1][c] = h * u * u + 0.5 * Gravity * h * h;
  t.fx[2][c] = 0.0;
  t.fy[0][c] = 0.0;
  t.fy[1][c] = 0.0;
  t.fy[2][c] = 0.5 * Gravity * h * h;
}

// Whether the tables hold the cells and surfaces of block b.
bool tablesHoldBlock(const Model& m, const Block& b) {
  const auto cellsFit = [&](const Array2<double>& a, size_t rows) {
    return a.rows() >= rows && b.cellend < static_cast<long long>(a.cols());
  };
  const auto surfacesFit = [&](const Array2<double>& a, size_t rows) {
    return a.rows() >= rows && b.surfend < static_cast<long long>(a.cols());
  };
  const MeshView& v = m.mesh;
  return b.cellstart >= 1 && b.cellstart <= b.cellend && b.cellend < v.cellSlots && b.surfstart >= 1 &&
         b.surfstart <= b.surfend && b.surfend < v.surfaceSlots && cellsFit(m.C2Dwork1, 3) &&
         cellsFit(m.C2Dwork2, 3) && cellsFit(m.F2Dwork, 3) && surfacesFit(m.F2Dtable1, 4) &&
         surfacesFit(m.F2Dtable2, 3);
}

// ---- set-up ----

// The fluxes of the inflow through west surface w: the inflow discharge
// 0.22 m x 0.3 m/s per width at depth h. The discharge is imposed and the
// depth is that of the inflow cell (the start state gives the inflow depth),
// as a subcritical inflow lets the waves running upstream leave; fixing the
// depth as well would hold them in the reach.
void inflowFace(const Tables& t, int w, double h) {
  const double q = InflowDepth * InflowVelocity;
  t.face1[0][w] = q;
  t.face1[1][w] = q * q / h + 0.5 * Gravity * h * h;
  t.face1[2][w] = 0.0;
  t.face1[3][w] = h;
  t.face2[0][w] = 0.0;
  t.face2[1][w] = 0.0;
  t.face2[2][w] = 0.5 * Gravity * h * h;
}

// The west boundary of cell c: the inflow depth at its two west top points.
void inflowPoints(const MeshView& v, int c) {
  v.pz[v.corner[5][c]] = InflowDepth;
  v.pz[v.corner[8][c]] = InflowDepth;
}

// ---- the geometry of the moved top points ----

constexpr int SetUp = -1;  // the step of the set-up, before the first time step

// The cells of the block upside down after the top points moved at `step`:
// told once, with their count, as the reason the flow stops.
void tellUpsideDown(Model& m, const Block& b, int count, int step) {
  const std::string when =
      step == SetUp ? "once the inflow depth is set at the inflow" : cformat("after time step %d", step);
  m.log.write("Error: letter L computes one fixed case, an inflow %g m deep at %g m/s on a flat bed at level 0, and "
              "sets the top points of the depth-averaged block to the depths it computes: %d of the %d cells of the "
              "block lie upside down (their top below their bottom) %s; the shallow-water flow stops here\n",
              InflowDepth, InflowVelocity, count, b.cellend - b.cellstart + 1, when.c_str());
}

// The geometry of the block's new top points (metric), when no cell of the
// block lies upside down; false when some do, told as met at `step`.
bool geometryFollows(Model& m, const Block& b, int step) {
  if (const int count = upsideDownCells(m, b.cellstart, b.cellend); count > 0) {
    tellUpsideDown(m, b, count, step);
    return false;
  }
  metric(m);
  return true;
}

// The uniform start state: the depth of the block's first cell at 0.2 m/s
// along x everywhere, then the inflow at the west boundary. False when the
// inflow depth turns cells of the block upside down.
bool startState(Model& m, const Tables& t, const Block& b) {
  const MeshView& v = m.mesh;
  // A grid just generated (letter Y) has no geometry yet; its first cell's
  // height gives the start depth.
  metric(m);
  const double h0 = std::max(2.0 * m.Ckdist[b.cellstart], ShallowMinDepth);
  for (int c = b.cellstart; c <= b.cellend; ++c) {
    t.h[c] = h0;
    t.hu[c] = StartVelocity * h0;
    t.hv[c] = 0.0;
    setCellFluxes(t, c, h0, StartVelocity);
  }
  for (int c = b.cellstart; c <= b.cellend; ++c) {
    if (v.nbr[Dir::West][c] != 0) continue;
    inflowPoints(v, c);
    if (const int w = v.surf[Dir::West][c]; v.isSurface(w)) inflowFace(t, w, InflowDepth);
    setCellFluxes(t, c, InflowDepth, InflowVelocity);
  }
  // The face areas of the first step belong to these point heights.
  return geometryFollows(m, b, SetUp);
}

// ---- 1. face values ----

// The half-step change q of the Lax-Wendroff scheme, tested against
// HalfStepLimit of the face average: with a positive average q stands.
double boundedHalfStep(double q, double average) {
  return q < 0.0 ? std::min(q, HalfStepLimit * average) : std::max(q, -HalfStepLimit * average);
}

// The face of two cells: the face y-flux the mean of the cells', the face
// x-flux that of the half-step state.
void interiorFace(const Model& m, const Tables& t, int s, int c1, int c2, double dt) {
  double state[3];
  const double scale = dt / (2.0 * (m.Fdist1[s] + m.Fdist2[s]));
  for (int r = 0; r < 3; ++r) {
    t.face2[r][s] = 0.5 * (t.fy[r][c1] + t.fy[r][c2]);
    const double* U = t.conserved(r);
    const double average = 0.5 * (U[c1] + U[c2]);
    const double q = scale * (t.fx[r][c2] - t.fx[r][c1]);
    state[r] = average - (std::isfinite(q) ? boundedHalfStep(q, average) : 0.0);
  }
  const double h = std::max(state[0], ShallowMinDepth), u = state[1] / h;
  t.face1[0][s] = h * u;
  t.face1[1][s] = h * u * u + 0.5 * Gravity * h * h;
  t.face1[2][s] = 0.0;
  t.face1[3][s] = h;
}

// A boundary face of cell c: the west face the inflow at the cell's depth,
// the east face the outflow of the cell's own flux, the others (walls, bed
// and top) the cell's fluxes along their normal.
void boundaryFace(const Model& m, const Tables& t, int s, int c) {
  const MeshView& v = m.mesh;
  if (v.surf[Dir::West][c] == s) {
    inflowFace(t, s, t.h[c]);
    return;
  }
  if (v.surf[Dir::East][c] == s) {
    for (int r = 0; r < 3; ++r) t.face1[r][s] = t.fx[r][c];
    t.face1[3][s] = t.h[c];
    t.face2[0][s] = 0.0;
    return;
  }
  for (int r = 0; r < 3; ++r) {
    t.face1[r][s] = m.Fvec_x[s] * t.fx[r][c];
    t.face2[r][s] = m.Fvec_y[s] * t.fy[r][c];
  }
  t.face1[3][s] = t.h[c];
}

void faceValues(const Model& m, const Tables& t, const Block& b, double dt) {
  const MeshView& v = m.mesh;
  for (int s = b.surfstart; s <= b.surfend; ++s) {
    const int c1 = v.fcell1[s], c2 = v.fcell2[s];
    if (v.isCell(c1) && v.isCell(c2))
      interiorFace(m, t, s, c1, c2, dt);
    else if (v.isCell(c1) || v.isCell(c2))
      boundaryFace(m, t, s, v.isCell(c1) ? c1 : c2);
  }
}

// ---- 2. cell update ----

// The lateral surfaces of a cell; a side without a surface reads surface 0,
// whose areas are taken as 0.
struct Sides {
  int e, w, s, n;
};

double areaOf(const Array<double>& area, int f) { return f > 0 ? area[f] : 0.0; }

// Height of side k (0 east, 1 west, 2 north, 3 south) of cell c in the
// grid: the mean of its two top corners above its two bed corners.
double sideHeight(const MeshView& v, int c, int k) {
  static constexpr int Corners[4][4] = {{6, 7, 2, 3}, {5, 8, 1, 4}, {7, 8, 3, 4}, {5, 6, 1, 2}};
  const int* q = Corners[k];
  const double* z = v.pz;
  const double top = z[v.corner[q[0]][c]] + z[v.corner[q[1]][c]];
  const double bed = z[v.corner[q[2]][c]] + z[v.corner[q[3]][c]];
  const double height = 0.5 * (top - bed);
  return std::max(height, ShallowMinDepth);
}

// The net outflow of the cell through its sides: sum of area x value with
// the signs of the east, west, north and south sides.
template <class Value>
double netOutflow(const Array<double>& area, const Sides& f, Value value) {
  return areaOf(area, f.e) * value(f.e) - areaOf(area, f.w) * value(f.w) - areaOf(area, f.n) * value(f.n) +
         areaOf(area, f.s) * value(f.s);
}

void updateCell(Model& m, const Tables& t, int c, double dt) {
  const MeshView& v = m.mesh;
  const int b = v.surf[Dir::Bottom][c];
  const double A = v.isSurface(b) ? m.Fareaz[b] : 0.0;
  if (!(A > 0.0)) return;  // a cell without plan area holds no water to move
  const Sides f{v.surf[Dir::East][c], v.surf[Dir::West][c], v.surf[Dir::South][c], v.surf[Dir::North][c]};
  const auto face = [&](const double* row) { return [row](int s) { return s > 0 ? row[s] : 0.0; }; };
  // A face flux per width spread over the face's height in the grid, so that
  // area x value is the flux per width times the face's plan width.
  const auto perHeight = [&](const double* row) {
    return [&, row](int s) {
      const int side = s == f.e ? 0 : s == f.w ? 1 : s == f.n ? 2 : 3;
      return s > 0 ? row[s] / sideHeight(v, c, side) : 0.0;
    };
  };

  const double h = t.h[c];
  const double depthChange = netOutflow(m.Fareay, f, face(t.face2[0])) + netOutflow(m.Fareax, f, perHeight(t.face1[0]));
  const double newDepth = std::max(h - dt / A * depthChange, ShallowMinDepth);
  t.h[c] = newDepth;

  t.hu[c] -= dt / A * netOutflow(m.Fareax, f, perHeight(t.face1[1]));
  t.hv[c] = 0.0;

  const double M = m.ctl.StricklerCoefficient;
  const double uOld = t.hu[c] / h;
  t.hu[c] += dt * Gravity * h * (-uOld * std::fabs(uOld)) / (M * M * std::pow(h, 1.3333333));

  const double u = t.hu[c] / newDepth;
  m.Cxvel[c] = u;
  m.Cyvel[c] = 0.0;
  setCellFluxes(t, c, h, u);  // the new velocity at the depth of the step's start
}

// ---- 3. and 4. point heights ----

// The neighbour of c on side d, 0 when there is none.
int neighbour(const MeshView& v, int c, int d) { return c > 0 ? v.nbr[d][c] : 0; }

// Mean depth of c and the cells round its corner between sides a and b
// (a south or north, b west or east): the two side neighbours and the
// diagonal cell, reached through the b neighbour or else through the a one.
double cornerDepth(const MeshView& v, const Tables& t, int c, int a, int b) {
  const int na = neighbour(v, c, a), nb = neighbour(v, c, b);
  int diagonal = neighbour(v, nb, a);
  if (diagonal == 0) diagonal = neighbour(v, na, b);
  double sum = t.h[c];
  int count = 1;
  for (const int n : {na, nb, diagonal})
    if (n > 0) sum += t.h[n], ++count;
  return sum / count;
}

// Top corner K (5..8) of a cell and the two sides that meet there.
struct TopCorner {
  int K, a, b;
};
constexpr TopCorner TopCorners[4] = {
    {5, Dir::South, Dir::West}, {6, Dir::South, Dir::East}, {7, Dir::North, Dir::East}, {8, Dir::North, Dir::West}};

void raiseTopPoints(const MeshView& v, int c, double least) {
  for (const TopCorner& q : TopCorners) {
    double& z = v.pz[v.corner[q.K][c]];
    z = std::max(z, least);
  }
}

// The top points follow the depth: each the mean depth round it, at least
// 0.2 m on the outflow cells and 0.1 m everywhere; the inflow cells keep
// the inflow depth on their west side.
void followDepth(Model& m, const Tables& t, const Block& b) {
  const MeshView& v = m.mesh;
  for (int c = b.cellstart; c <= b.cellend; ++c)
    for (const TopCorner& q : TopCorners) v.pz[v.corner[q.K][c]] = cornerDepth(v, t, c, q.a, q.b);
  for (int c = b.cellstart; c <= b.cellend; ++c)
    if (v.nbr[Dir::East][c] == 0) raiseTopPoints(v, c, OutflowMinHeight);
  for (int c = b.cellstart; c <= b.cellend; ++c) raiseTopPoints(v, c, MinHeight);
  for (int c = b.cellstart; c <= b.cellend; ++c)
    if (v.nbr[Dir::West][c] == 0) inflowPoints(v, c);
}

// Whether the corners and neighbours of the block's cells address the grid.
bool blockLinksHold(const MeshView& v, const Block& b) {
  for (int c = b.cellstart; c <= b.cellend; ++c) {
    for (int K = 1; K <= 8; ++K)
      if (!v.isPoint(v.corner[K][c])) return false;
    for (int d = Dir::South; d <= Dir::West; ++d)
      if (const int n = v.nbr[d][c]; n != 0 && !v.isCell(n)) return false;
  }
  return true;
}

}  // namespace

int SolveShallowWater2D(Model& m) {
  if (m.ctl.ShallowWater2D == 0 || m.C2Dwork1.null()) {
    m.log.text("The F 311 data set has to be used in the control file when computing the \n"
               "Shallow-Water equations\n\n");
    return 1;
  }
  GridState& g = m.grid;
  const bool made = g.NoBlocks >= 1 && g.NoBlocks <= BlockTable::MaxBlockNumber && g.blocks[g.NoBlocks].skip == 1;
  if (!made || !tablesHoldBlock(m, g.blocks[g.NoBlocks]) || !blockLinksHold(m.mesh, g.blocks[g.NoBlocks])) {
    m.log.write("Error in computation of Shallow Water Equations: 2D block not correctly made\n");
    return 1;
  }
  const Block& b = g.blocks[g.NoBlocks];
  g.FirstCell = b.cellstart, g.LastCell = b.cellend;
  g.FirstSurface = b.surfstart, g.LastSurface = b.surfend;

  const Tables t(m);
  if (!startState(m, t, b)) return 1;
  const double dt = m.ctl.TimeStep;
  for (int step = 0; step < m.ctl.iterGlobalMax; ++step) {
    faceValues(m, t, b, dt);
    for (int c = b.cellstart; c <= b.cellend; ++c) updateCell(m, t, c, dt);
    followDepth(m, t, b);
    if (!geometryFollows(m, b, step)) {
      if (step > 0) noteFlowFailure(m, "Error: the depth-averaged block of letter L turned upside down");
      return 1;
    }
    m.flags.noteStepComputed(Computed::WaterFlow);
    m.log.write("Iter %d\n", step);
  }
  return 0;
}

}  // namespace nivra
