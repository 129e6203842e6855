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
// one in `Model::mesh`, refreshed by refreshMeshView after the arrays are
// allocated and after every generation or read of a grid; a kernel takes
// it by const reference and must not keep it across a regeneration.
// A table whose array is not allocated is null, and its slot count is 0.
//
// While a generation builds the grid the arrays stay where they are but the
// counts grow: the builders address the arrays through the view and read
// the counts from m.grid; the view's counts hold again once the generation
// refreshes it at its end.
#include <cstddef>

namespace nivra {

struct UnstructuredArrays;
struct GridTopology;
struct Model;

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
// The last cell of the column of cell c in vertical direction d
// (MeshView::Bottom or MeshView::Top), following the links of that side
// (at most NoCells steps); 0 when c is no cell.
inline int columnEnd(const MeshView& v, int c, MeshView::Direction d) {
  if (!v.isCell(c) || !v.nbr[d]) return 0;
  for (int steps = 0; steps < v.NoCells; ++steps) {
    const int next = v.nbr[d][c];
    if (!v.isCell(next)) break;
    c = next;
  }
  return c;
}
// The top and the bottom cell of the column of cell c.
inline int columnTop(const MeshView& v, int c) { return columnEnd(v, c, MeshView::Top); }
inline int columnBottom(const MeshView& v, int c) { return columnEnd(v, c, MeshView::Bottom); }

// Whether c is a cell without a cell below it (the bottom cell of a column).
inline bool isBottomCell(const MeshView& v, int c) {
  return v.isCell(c) && v.nbr[MeshView::Bottom] && v.nbr[MeshView::Bottom][c] == 0;
}

// A view of the arrays and counts as they are now.
MeshView makeMeshView(UnstructuredArrays& a, const GridTopology& t);
// Makes Model::mesh anew from the model's arrays and grid counts.
void refreshMeshView(Model& m);
// Whether Model::mesh addresses the model's arrays as they are now (for the
// debug checks of the kernels that build the grid).
bool meshViewAddressesArrays(Model& m);
// Whether Model::mesh also holds the grid counts of m.grid (for the debug
// checks of the kernels that run on a finished grid).
bool meshViewIsCurrent(Model& m);

}  // namespace nivra
