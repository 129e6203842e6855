// Grid consistency checks: whether the cell, surface and point links of the
// unstructured grid keep the conventions of the cell builders (face table,
// Fcell1 on the south, west or lower side). They change nothing in the grid;
// they log what they find to "boogie" and return it as a list.
#include <string>
#include <vector>

#include "grid/cells.h"
#include "grid/generation.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// Side letters of the log lines, by direction code.
constexpr char SideLetter[7] = {'?', 's', 'e', 'n', 'w', 'b', 't'};

// The cell, surface and point links the checks read, through the mesh view,
// by direction code, corner number and slot (1 or 2 of Fcell and Ftype); a
// number outside the arrays (or an array not allocated) reads as -1.
struct Links {
  const MeshView& v;
  static int at(const int* table, int slots, int i) { return i >= 0 && i < slots ? table[i] : -1; }
  int surf(int d, int c) const { return at(v.surf[d], v.cellSlots, c); }
  int nbr(int d, int c) const { return at(v.nbr[d], v.cellSlots, c); }
  int corner(int K, int c) const { return at(v.corner[K], v.cellSlots, c); }
  int fcell(int slot, int s) const { return at(slot == 1 ? v.fcell1 : v.fcell2, v.surfaceSlots, s); }
  int ftype(int slot, int s) const { return at(slot == 1 ? v.ftype1 : v.ftype2, v.surfaceSlots, s); }
  int fpoint(int k, int s) const { return at(v.fpoint[k], v.surfaceSlots, s); }
};

// The part of a range that lies inside arrays of n slots.
int clampLow(int first) { return first < 0 ? 0 : first; }
int clampHigh(int last, int n) { return last < n ? last : n - 1; }

struct SideTest {
  int side;  // direction code of the cell's side
  int slot;  // 1 = Fcell1/Ftype1, 2 = Fcell2/Ftype2
};

}  // namespace

std::vector<GridCheckError> checkCellSurfaces(Model& m) {
  const Links g{m.mesh};
  const GridTopology& t = m.grid;
  std::vector<GridCheckError> errors;
  std::string log;
  auto report = [&](GridCheckError e) {
    log += e.line;
    errors.push_back(std::move(e));
  };
  const int firstCell = clampLow(t.FirstCell), lastCell = clampHigh(t.LastCell, g.v.cellSlots);

  // Every surface of a cell names the cell on the side the face table gives it.
  if (m.ctl.GridCheckMode != 5 && m.ctl.GridCheckMode != 6) {
    static constexpr SideTest cellTests[] = {{East, 1}, {West, 2}, {South, 2}, {North, 1}, {Bottom, 2}, {Top, 1}};
    for (int c = firstCell; c <= lastCell; ++c)
      for (const SideTest& st : cellTests) {
        const int s = g.surf(st.side, c), found = g.fcell(st.slot, s);
        if (found != c)
          report({GridLink::SurfaceCell, 0, c, st.side, s, st.slot, found, c,
                  cformat("Grid error for cell %d %c, Fcell%d[%d] = %d\n", c, SideLetter[st.side], st.slot, s,
                         found)});
      }
  }

  // Its direction code seen from the cell is the side's code.
  static constexpr SideTest typeTests[] = {{1, 2}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 1}};
  for (int c = firstCell; c <= lastCell; ++c)
    for (const SideTest& st : typeTests) {
      const int s = g.surf(st.side, c), found = g.ftype(st.slot, s);
      if (found != st.side)
        report({GridLink::DirectionCode, 0, c, st.side, s, st.slot, found, st.side,
                cformat("Grid error for cell %d %c, Ftype%d[%d] = %d\n", c, SideLetter[st.side], st.slot, s,
                       found)});
    }

  // A surface is the surface of each cell it names on the side its code says.
  const int firstSurface = clampLow(t.FirstSurface), lastSurface = clampHigh(t.LastSurface, g.v.surfaceSlots);
  for (int s = firstSurface; s <= lastSurface; ++s)
    for (int slot = 1; slot <= 2; ++slot) {
      const int cell = g.fcell(slot, s), type = g.ftype(slot, s);
      if (cell <= 0 || type < 1 || type > 6) continue;
      const int found = g.surf(type, cell);
      if (found != s)
        report({GridLink::SurfaceSide, 0, cell, type, s, slot, found, s,
                cformat("Grid error for surface %d, type = %d, cell %d\n", s, type, cell)});
    }

  log += cformat("Have checked grid from cell %d to %d\n", t.FirstCell, t.LastCell);
  log += cformat("Have checked grid from surface %d to %d\n\n", t.FirstSurface, t.LastSurface);
  m.log.text(log);  // a log that cannot be opened ends the run (-3)
  return errors;
}

std::vector<GridCheckError> checkCellNeighbours(Model& m) {
  const Links g{m.mesh};
  const GridTopology& t = m.grid;
  std::vector<GridCheckError> errors;
  std::string log;
  const int firstCell = clampLow(t.FirstCell), lastCell = clampHigh(t.LastCell, g.v.cellSlots);
  auto report = [&](GridLink link, int test, int c, int side, int s, int slot, int found, int expected) {
    errors.push_back(
        {link, test, c, side, s, slot, found, expected, cformat("Error %d in grid for cell %d\n", test, c)});
    log += errors.back().line;
  };

  // Sides whose neighbour must lead back on the opposite side, in test order.
  static constexpr int neighbourSides[] = {South, North, West, East, Bottom, Top};
  // Fcell1 of the east, north and top surface, Fcell2 of the west, south and bottom one.
  static constexpr SideTest cellTests[] = {{East, 1}, {North, 1}, {Top, 1}, {West, 2}, {South, 2}, {Bottom, 2}};
  // Sides whose corners are compared, in test order from 13.
  static constexpr int cornerSides[] = {East, South, West, North, Bottom, Top};

  for (int c = firstCell; c <= lastCell; ++c) {
    int test = 0;
    for (int side : neighbourSides) {
      const int back = MeshView::opposite(side);
      ++test;
      if (linksAcrossInterface(m, c, side)) {
        // The face across the block interface names the cell it links to.
        const int s = g.surf(side, c), slot = side == East ? 2 : 1;
        const int found = g.fcell(slot, s), expected = g.nbr(side, c);
        if (found != expected) report(GridLink::Neighbour, test, c, side, s, slot, found, expected);
        continue;
      }
      const int found = g.nbr(back, g.nbr(side, c));
      if (found != c && found != 0) report(GridLink::Neighbour, test, c, side, 0, 0, found, c);
    }
    for (const SideTest& st : cellTests) {
      const int s = g.surf(st.side, c), found = g.fcell(st.slot, s);
      ++test;
      if (found != c) report(GridLink::SurfaceCell, test, c, st.side, s, st.slot, found, c);
    }
    for (int side : cornerSides) {
      const int s = g.surf(side, c);
      for (int q = 1; q <= 4; ++q) {
        const int found = g.fpoint(q, s), expected = g.corner(FaceCorner[side][q - 1], c);
        ++test;
        if (found != expected) report(GridLink::SurfaceCorner, test, c, side, s, q, found, expected);
      }
    }
  }

  // Each line is only a hint: when the log cannot be opened it is dropped.
  if (!log.empty()) m.log.tryText(log, IfUnopened::Drop);
  return errors;
}

}  // namespace nivra
