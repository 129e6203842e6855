// The non-matching interface of blocks 1 and 2 (F 348): the two blocks
// meet along one grid line whose points need not coincide, with different
// rows along the line and different cells in the vertical.
//
// Links: every cell of the interface column of either side is joined,
// through its own face on the interface, to the cell of the other side
// nearest to it: the row whose arc position along the line is nearest,
// and in that row's column the cell whose face lies nearest in level.
// The faces of both sides stay the cells' own, so every cell keeps a
// closed set of faces; each interface face names its own cell and the
// cell across, and the links need not be mutual (a face of the finer side
// meets one cell of the coarser side, whose own face meets one of the
// finer cells).
//
// Fluxes: the two sides carry the same total, the mean of their sums.
#include <cmath>

#include "grid/cells.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/model.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// One side of the interface: its block, the column of its cells and the
// side of its cells that lies on the interface (A: east, B: west). The
// face of column i on its east side lies on grid line i, on its west side
// on grid line i - 1; the arc positions of the side's rows run along it.
struct InterfaceSide {
  const Block* block = nullptr;
  int number = 0;  // the block's
  int i = 0;
  int side = 0;
  int line() const { return side == East ? i : i - 1; }
};

// Side A and side B by F 348: 1 the last column of block 1 and the first
// of block 2, 2 the first column of block 2 and the last of block 1. False
// for any other value or fewer than two blocks: no interface.
bool interfaceSides(const Model& m, InterfaceSide& A, InterfaceSide& B) {
  const int mode = m.ctl.InterfaceFluxMode;
  if ((mode != 1 && mode != 2) || m.grid.NoBlocks < 2) return false;
  const Block& b1 = m.grid.blocks[1];
  const Block& b2 = m.grid.blocks[2];
  A = mode == 1 ? InterfaceSide{&b1, 1, b1.iend, East} : InterfaceSide{&b2, 2, b2.istart, East};
  B = mode == 1 ? InterfaceSide{&b2, 2, b2.istart, West} : InterfaceSide{&b1, 1, b1.iend, West};
  return true;
}

// Length in plan of segment j (from point j - 1 to point j) of grid line i.
double segment(const Model& m, int i, int j) {
  return std::hypot(m.Xgrid(i, j) - m.Xgrid(i, j - 1), m.Ygrid(i, j) - m.Ygrid(i, j - 1));
}

// Calls visit(j, s) for every row j of the side with its arc position s:
// the length along the line from the block's first point to the start of
// segment j, plus half of segment j.
template <class Visit>
void forEachRow(const Model& m, const InterfaceSide& side, Visit&& visit) {
  double run = 0.0;
  for (int j = side.block->jstart; j <= side.block->jend; ++j) {
    const double length = segment(m, side.line(), j);
    visit(j, run + 0.5 * length);
    run += length;
  }
}

// The row of `side` whose arc position lies nearest to s; the first of
// equally near rows.
int nearestRow(const Model& m, const InterfaceSide& side, double s) {
  int row = 0;
  double best = 0.0;
  forEachRow(m, side, [&](int j, double position) {
    const double d = std::abs(position - s);
    if (row == 0 || d < best) row = j, best = d;
  });
  return row;
}

// Level of the centre of the face of cell c on side d (mean of its four
// corners).
double faceLevel(const MeshView& v, int c, int d) {
  double z = 0.0;
  for (int q = 0; q < 4; ++q) z += v.pz[v.corner[FaceCorner[d][q]][c]];
  return 0.25 * z;
}

// Joins every cell of side `from` to the nearest cell of side `to`: its
// neighbour on the interface side and the other cell of its face there.
void linkSide(Model& m, const InterfaceSide& from, const InterfaceSide& to) {
  const MeshView& v = m.mesh;
  forEachRow(m, from, [&](int j, double position) {
    const int row = nearestRow(m, to, position);
    // The cells of the two columns from their bottom cells up.
    for (int a : cellsUp(v, bottomCell(m, from.i, j))) {
      const double level = faceLevel(v, a, from.side);
      int nearest = 0;
      double best = 0.0;
      for (int b : cellsUp(v, bottomCell(m, to.i, row))) {
        const double d = std::abs(faceLevel(v, b, to.side) - level);
        if (nearest == 0 || d < best) nearest = b, best = d;
      }
      if (nearest == 0) continue;  // the column across is dry: the face stays a wall
      v.nbr[from.side][a] = nearest;
      (from.side == East ? v.fcell2 : v.fcell1)[v.surf[from.side][a]] = nearest;
    }
  });
}

// Whether cell c lies in the cell range the generator gave block b.
bool inBlock(const Block& b, int c) { return c >= b.cellstart && c <= b.cellend; }

// Calls visit(c) for every cell of the side's column, row by row from the
// bottom cell up.
template <class Visit>
void forEachSideCell(const Model& m, const InterfaceSide& side, Visit&& visit) {
  for (int j = side.block->jstart; j <= side.block->jend; ++j)
    for (int c : cellsUp(m.mesh, bottomCell(m, side.i, j))) visit(c);
}

// Whether the face of cell a on side `da` and that of cell b on side `db`
// have their corners in one place: the face table lists the corners of
// opposite sides in the same order. Within a millionth of the face's size,
// for levels computed for the two columns apart.
bool facesCoincide(const MeshView& v, int a, int da, int b, int db) {
  auto point = [&](int c, int d, int q) { return v.corner[FaceCorner[d][q]][c]; };
  auto apart = [&](int p, int r) {
    return std::abs(v.px[p] - v.px[r]) + std::abs(v.py[p] - v.py[r]) + std::abs(v.pz[p] - v.pz[r]);
  };
  const double size = apart(point(a, da, 0), point(a, da, 2));
  for (int q = 0; q < 4; ++q)
    if (apart(point(a, da, q), point(b, db, q)) > 1e-6 * size) return false;
  return true;
}

// Whether point (side's line, j) is joined to a point of the other side's
// line: the grid's join table holds a copy of it there, whose level moves
// with its own.
bool joinedAcross(const Model& m, const InterfaceSide& side, const InterfaceSide& other, int j) {
  const auto [begin, end] = m.joins.copiesOf(side.line(), j);
  for (int k = begin; k < end; ++k) {
    const JoinCopy& c = m.joins.copies[static_cast<size_t>(k)];
    if (!c.window && c.block == other.number && c.i == other.line()) return true;
  }
  return false;
}

// The cells of `side` whose link into the block of `other` does not meet
// its cell one to one: the cell across links back to it, through a face
// that lies where its own lies, and the two points of the column's edge
// on the interface are joined to the points across, so that the faces
// stay on one another when the bed moves. Unjoined copies of a point part
// as soon as the bed changes under them.
int cellsApart(const Model& m, const InterfaceSide& side, const InterfaceSide& other) {
  const MeshView& v = m.mesh;
  int apart = 0;
  for (int j = side.block->jstart; j <= side.block->jend; ++j) {
    const bool joined = joinedAcross(m, side, other, j - 1) && joinedAcross(m, side, other, j);
    for (int c : cellsUp(v, bottomCell(m, side.i, j))) {
      const int n = v.nbr[side.side][c];
      if (!v.isCell(n) || !inBlock(*other.block, n)) continue;  // a wall, or no link across
      if (!joined || v.nbr[other.side][n] != c || !facesCoincide(v, c, side.side, n, other.side)) ++apart;
    }
  }
  return apart;
}

}  // namespace

void linkInterfaceBlocks(Model& m) {
  InterfaceSide A, B;
  if (!interfaceSides(m, A, B)) return;
  linkSide(m, A, B);
  linkSide(m, B, A);
}

int interfaceCellsApart(const Model& m) {
  InterfaceSide A, B;
  if (!interfaceSides(m, A, B)) return 0;
  return cellsApart(m, A, B) + cellsApart(m, B, A);
}

bool linksAcrossInterface(const Model& m, int c, int side) {
  InterfaceSide A, B;
  if (!interfaceSides(m, A, B) || (side != East && side != West)) return false;
  const MeshView& v = m.mesh;
  if (!v.isCell(c)) return false;
  const int n = v.nbr[side][c];
  const InterfaceSide& own = side == A.side ? A : B;
  const InterfaceSide& other = side == A.side ? B : A;
  return inBlock(*own.block, c) && inBlock(*other.block, n);
}

void equaliseInterfaceFluxes(Model& m) {
  InterfaceSide A, B;
  if (!interfaceSides(m, A, B) || m.Fflux.null()) return;
  const MeshView& v = m.mesh;
  const int surfaces = static_cast<int>(m.Fflux.size());
  // Calls visit(surface) for the interface face of every cell of a side.
  auto forEachFace = [&](const InterfaceSide& side, auto&& visit) {
    forEachSideCell(m, side, [&](int c) {
      const int s = v.surf[side.side][c];
      if (s > 0 && s < surfaces) visit(s);
    });
  };
  double SA = 0.0, SB = 0.0;
  forEachFace(A, [&](int s) { SA += m.Fflux[s]; });
  forEachFace(B, [&](int s) { SB += m.Fflux[s]; });
  const double mean = 0.5 * (SA + SB);
  // A side that carries nothing cannot be scaled to the mean; it is left as
  // it is rather than filled with infinities.
  if (SA != 0.0) forEachFace(A, [&](int s) { m.Fflux[s] *= mean / SA; });
  if (SB != 0.0) forEachFace(B, [&](int s) { m.Fflux[s] *= mean / SB; });
}

}  // namespace nivra
