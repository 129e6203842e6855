#pragma once
// The one addressing of the unstructured mesh that every kernel uses: raw
// pointers to the cell, surface and point arrays by direction code and
// corner number, 1-based exactly as the arrays are, slot 0 meaning "none".
//
//   nbr[d][c]    neighbour cell of cell c on side d    (Ccells .. Ccellt)
//   surf[d][c]   surface of cell c on side d           (Csurfs .. Csurft)
//   corner[K][c] corner point K = 1..8 of cell c       (Cpoint1 .. Cpoint8)
//   fcell1/2[s]  the two cells of surface s            (Fcell1, Fcell2)
//   ftype1/2[s]  its direction code seen from each     (Ftype1, Ftype2)
//   fpoint[k][s] corner k = 1..4 of surface s          (Fpoint1 .. Fpoint4)
//   px/py/pz[p]  point coordinates                     (Px, Py, Pz)
//
// Direction codes: 1 south, 2 east, 3 north, 4 west, 5 bottom, 6 top (named
// MeshView::South .. MeshView::Top); the opposite of d is opposite(d).
// Entry 0 of each table is null.
//
// The view is made from the model's arrays (which are allocated once per
// process, so the pointers stay valid) and the grid counts. The model keeps
// one in `Model::mesh`, refreshed by refreshMeshView (model/model.h) after the arrays are
// allocated and after every generation or read of a grid; a kernel takes
// it by const reference and must not keep it across a regeneration.
// A table whose array is not allocated is null, and its slot count is 0.
//
// While a generation builds the grid the arrays stay where they are but the
// counts grow: the builders address the arrays through the view and read
// the counts from m.grid; the view's counts hold again once the generation
// refreshes it at its end.
#include <cstddef>
#include <iterator>

#include "model/index_range.h"

namespace nivra {

struct UnstructuredArrays;
struct GridTopology;

struct MeshView {
  // ---- counts of the grid when the view was made ----
  int NoCells = 0;
  int NoSurfaces = 0;
  int NoPoints = 0;
  // ---- slots every array of a family has (an index must stay below) ----
  int cellSlots = 0;     // smallest length of the cell tables below
  int surfaceSlots = 0;  // smallest length of the surface tables below
  int pointSlots = 0;    // smallest length of Px, Py, Pz

  // ---- cells ----
  int* nbr[7] = {};      // by direction code
  int* surf[7] = {};     // by direction code
  int* corner[9] = {};   // by corner number
  // ---- surfaces ----
  int* fcell1 = nullptr;
  int* fcell2 = nullptr;
  int* ftype1 = nullptr;
  int* ftype2 = nullptr;
  int* fpoint[5] = {};   // by corner number 1..4
  // ---- points ----
  double* px = nullptr;
  double* py = nullptr;
  double* pz = nullptr;

  // Direction codes: the index of nbr and surf.
  enum Direction : int { South = 1, East = 2, North = 3, West = 4, Bottom = 5, Top = 6 };

  // The side facing side d across a surface (one table for the whole
  // program, so a hot loop reads it rather than building it per call).
  static constexpr int Opposite[7] = {0, 3, 4, 1, 2, 6, 5};
  static constexpr int opposite(int d) { return Opposite[d]; }
  bool isCell(int c) const { return c > 0 && c < cellSlots; }
  bool isSurface(int s) const { return s > 0 && s < surfaceSlots; }
  bool isPoint(int p) const { return p > 0 && p < pointSlots; }
};

// ---- walks along a column of cells ----
// Every walk is bounded: it visits at most cellSlots - 1 cells (no column can
// hold more), so a link that a fault turned into a loop cannot hang a run.
// The bound is the slot count rather than the view's NoCells because the
// generator walks its columns while the counts in the view are still those
// of the last grid.

// The cells of a column from cell `from` along the vertical links of side
// d (MeshView::Top upwards, MeshView::Bottom downwards), `from` first; the
// walk ends at slot 0 or at a number that is no cell. Use it as a range:
//   for (int c : cellsUp(v, columnBottom(v, c0))) ...
// Empty when `from` is no cell or the link table is not allocated.
class ColumnCells {
 public:
  ColumnCells(const int* link, int slots, int from)
      : link_(link), slots_(slots), from_(link && from > 0 && from < slots ? from : 0) {}

  class iterator {
   public:
    iterator(const int* link, int slots, int c) : link_(link), slots_(slots), c_(c), left_(slots - 1) {}
    int operator*() const { return c_; }
    iterator& operator++() {
      const int next = --left_ > 0 ? link_[c_] : 0;
      c_ = next > 0 && next < slots_ ? next : 0;
      return *this;
    }
    bool operator==(std::default_sentinel_t) const { return c_ == 0; }

   private:
    const int* link_;
    int slots_;
    int c_;
    int left_;
  };

  iterator begin() const { return iterator(link_, slots_, from_); }
  std::default_sentinel_t end() const { return {}; }
  bool empty() const { return from_ == 0; }

 private:
  const int* link_;
  int slots_;
  int from_;
};

// From cell `from` upwards to the top of its column.
inline ColumnCells cellsUp(const MeshView& v, int from) {
  return ColumnCells(v.nbr[MeshView::Top], v.cellSlots, from);
}
// From cell `from` downwards to the bottom of its column.
inline ColumnCells cellsDown(const MeshView& v, int from) {
  return ColumnCells(v.nbr[MeshView::Bottom], v.cellSlots, from);
}

// The last cell of the column of cell c in vertical direction d
// (MeshView::Bottom or MeshView::Top); 0 when c is no cell.
inline int columnEnd(const MeshView& v, int c, MeshView::Direction d) {
  int last = 0;
  for (int x : ColumnCells(v.nbr[d], v.cellSlots, c)) last = x;
  return last;
}
// The top and the bottom cell of the column of cell c.
inline int columnTop(const MeshView& v, int c) { return columnEnd(v, c, MeshView::Top); }
inline int columnBottom(const MeshView& v, int c) { return columnEnd(v, c, MeshView::Bottom); }

// The side of cell n that faces its neighbour c, where c sees n on side d:
// the opposite of d where the grid lines run straight on; where they turn
// at a join (a column that fans out from the opening of a refined window
// meets the opening on its south or north side, while the opening meets
// it on its east or west side), the lateral side of n whose neighbour is c.
// The opposite of d too when no lateral side of n names c (a column of
// more cells beside c's).
inline int sideFacing(const MeshView& v, int n, int c, int d) {
  const int back = MeshView::opposite(d);
  if (v.nbr[back][n] == c || d == MeshView::Bottom || d == MeshView::Top) return back;
  for (int e = MeshView::South; e <= MeshView::West; ++e)
    if (v.nbr[e][n] == c) return e;
  return back;
}

// The number of cells of the column of cell c from c upwards (c counted).
inline int cellsAbove(const MeshView& v, int c) {
  int n = 0;
  for ([[maybe_unused]] int x : cellsUp(v, c)) ++n;
  return n;
}

// Whether c is a cell without a cell below it (the bottom cell of a column).
inline bool isBottomCell(const MeshView& v, int c) {
  return v.isCell(c) && v.nbr[MeshView::Bottom] && v.nbr[MeshView::Bottom][c] == 0;
}
// Whether c is a cell without a cell above it (the top cell of a column).
inline bool isTopCell(const MeshView& v, int c) {
  return v.isCell(c) && v.nbr[MeshView::Top] && v.nbr[MeshView::Top][c] == 0;
}

// ---- faces ----
// Whether surface s lies between two cells (both Fcell1 and Fcell2 set); a
// boundary surface has a cell on one side only.
inline bool isInteriorFace(const MeshView& v, int s) {
  return v.isSurface(s) && v.fcell1 && v.fcell2 && v.fcell1[s] > 0 && v.fcell2[s] > 0;
}

// The interior surfaces of the grid, 1..NoSurfaces, in order. Use it as a
// range: for (int s : interiorFaces(v)) ... (a parallel kernel keeps its
// indexed loop and tests isInteriorFace instead).
inline auto interiorFaces(const MeshView& v) {
  const int last = v.NoSurfaces < v.surfaceSlots ? v.NoSurfaces : v.surfaceSlots - 1;
  return IndexRange(1, last, [&v](int s) { return isInteriorFace(v, s); });
}

// A view of the arrays and counts as they are now.
MeshView makeMeshView(UnstructuredArrays& a, const GridTopology& t);

}  // namespace nivra
