/*
 * Decides whether the data letter U took from the grid it read still fits a grid that letter Y
 * makes later. keepGridRead stores a snapshot of the grid read, and weighGridMade takes the same
 * snapshot of the grid made and asks gridMisfit once for each GridUse. The answers are texts kept
 * in m.gridTies.misfit: an empty one means the grids agree for that use, and otherwise it names
 * the first difference found. Both snapshots copy the model as it stands, so the arrays, the block
 * table and the joins must be complete before either call.
 */
#include "model/grid_ties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/c_locale.h"
#include "model/extra_block_river.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// Copies the plan places, bed and water surface into flat arrays that stay as they are when the
// model's grid is replaced. The extents are the smallest of the arrays read, so no index in the
// loop runs past a shorter one.
FieldPoints fieldPoints(const Model& m) {
  FieldPoints p;
  // Layer 1 of Zgrid holds the bed, so it takes at least two layers to have one; without it the
  // beds and surfaces stay 0.0.
  const bool bed = m.Zgrid.extent(2) > 1;
  size_t rows = std::min(m.Xgrid.rows(), m.Ygrid.rows()), cols = std::min(m.Xgrid.cols(), m.Ygrid.cols());
  if (bed) rows = std::min(rows, m.Zgrid.extent(0)), cols = std::min(cols, m.Zgrid.extent(1));
  p.rows = static_cast<int>(rows);
  p.cols = static_cast<int>(cols);
  p.x.resize(rows * cols);
  p.y.resize(rows * cols);
  p.bed.assign(rows * cols, 0.0);
  p.surface.assign(rows * cols, 0.0);
  const int top = m.ctl.MaxK;
  // top >= 1 is tested before the cast, as a negative MaxK would turn into a huge unsigned number.
  const bool surface = bed && top >= 1 && static_cast<size_t>(top) < m.Zgrid.extent(2);
  for (int i = 0; i < p.rows; ++i)
    for (int j = 0; j < p.cols; ++j) {
      const size_t k = p.at(i, j);
      p.x[k] = m.Xgrid(i, j);
      p.y[k] = m.Ygrid(i, j);
      if (bed) p.bed[k] = m.Zgrid(i, j, 1);
      if (surface) p.surface[k] = m.Zgrid(i, j, top);
    }
  return p;
}

// The points of a grid's blocks, each once: the ordinary blocks, with or
// without the refined window and the extra block of a slide or
// groundwater run (which the grid file's companions do not name).
std::vector<GridPoint> blockPoints(const Model& m, const GridKept& g, bool withWindow, bool withExtra = false) {
  const bool extraRun = !withExtra && extraBlockRun(m.ctl);
  const FieldPoints& p = g.points;
  // A block's points start at istart - 1, so neighbours in the structured arrays share a line:
  // cells 2 to 10 and 11 to 20 both hold point 10. The marks keep such a point from being listed
  // twice.
  std::vector<char> seen(p.x.size(), 0);
  std::vector<GridPoint> points;
  for (int b : ordinaryBlocks(g.blocks)) {
    if (isExtraBlock(g.blocks, b, extraRun) || (!withWindow && b == g.frame.window)) continue;
    const Block& B = g.blocks.blocks[b];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j)
        if (p.covers(i, j) && !seen[p.at(i, j)]) {
          seen[p.at(i, j)] = 1;
          points.push_back({i, j});
        }
  }
  return points;
}

// Unlike the samePlace of two coordinates and a tolerance, this asks for equal values after
// keptDigits. Point (i, j) must be covered by both a and b, since each is indexed without a check.
bool samePlace(const FieldPoints& a, const FieldPoints& b, int i, int j) {
  return keptDigits(a.x[a.at(i, j)]) == keptDigits(b.x[b.at(i, j)]) &&
         keptDigits(a.y[a.at(i, j)]) == keptDigits(b.y[b.at(i, j)]);
}

// The level file's records name points by their place on the grid read:
// each must be a point of the grid made, where the file gives it.
std::string levelFileMisfit(const Model& m, const LevelsTaken& t, const GridKept& made) {
  if (!t.placesChecked) return "";
  const FieldPoints& p = made.points;
  std::vector<char> held(p.x.size(), 0);
  // The window and the extra block are both let in here, because a record may name a point of
  // either.
  for (const GridPoint& q : blockPoints(m, made, true, true)) held[p.at(q.i, q.j)] = 1;
  for (const LevelRecord& r : t.records) {
    if (!p.covers(r.i, r.j) || !held[p.at(r.i, r.j)])
      return cformat("the %s file gives the level of point (%d,%d) at x = %lf, y = %lf, and the blocks of the grid Y "
                     "makes hold no point (%d,%d): the file's non-erodible levels are those of the points of another "
                     "grid",
                     t.file.c_str(), r.i, r.j, r.x, r.y, r.i, r.j);
    const double x = p.x[p.at(r.i, r.j)], y = p.y[p.at(r.i, r.j)];
    // A difference of exactly the tolerance still passes; x and y are judged separately, not by
    // distance.
    if (std::abs(r.x - x) > t.tolerance || std::abs(r.y - y) > t.tolerance)
      return cformat("the %s file gives point (%d,%d) at x = %lf, y = %lf, and that point of the grid Y makes lies at "
                     "x = %lf, y = %lf: the file's non-erodible levels are those of the points of another grid",
                     t.file.c_str(), r.i, r.j, r.x, r.y, x, y);
  }
  return "";
}

// Where letter U took a level from its bed (no record, or a record above
// the bed lowered to it), another bed gives another level.
std::string levelsFromBedMisfit(const Model& m, const LevelsTaken& t, const GridKept& read, const GridKept& made) {
  const FieldPoints &u = read.points, &y = made.points;
  // NaN marks a point without a record, as any number could be a real level. Where two records
  // name one point, the later one stands.
  std::vector<double> given(u.x.size(), std::numeric_limits<double>::quiet_NaN());
  for (const LevelRecord& r : t.records)
    if (u.covers(r.i, r.j)) given[u.at(r.i, r.j)] = r.level;
  // The window's points are left out here; placeMisfit compares the window as a whole and then its
  // points.
  for (const GridPoint& p : blockPoints(m, made, false)) {
    if (!u.covers(p.i, p.j)) continue;
    const double bedRead = u.bed[u.at(p.i, p.j)], bedMade = y.bed[y.at(p.i, p.j)];
    const double level = given[u.at(p.i, p.j)];
    // Without a record the level came from the bed, except under rule 42. With one, the bed
    // matters only if the record lies above the lower of the two beds: level 5 with beds 4 read
    // and 6 made was lowered to 4 but would now stay 5, while level 3 is below both and holds on
    // either grid.
    const bool fromBed = std::isnan(level) ? t.rule != 42 : t.lowered && level > std::min(bedRead, bedMade);
    const bool planToo = std::isnan(level) && t.rule == 375;  // the spacing of the points sets the depth
    // Beds that agree in their kept digits give the same level, so the point passes unless rule
    // 375 also made the level depend on the plan places.
    if (!fromBed || (keptDigits(bedRead) == keptDigits(bedMade) && (!planToo || samePlace(u, y, p.i, p.j))))
      continue;
    const std::string how = std::isnan(level) ? cformat("with no level from %s, from the bed", t.file.empty()
                                                                                                     ? "a level file"
                                                                                                     : t.file.c_str())
                                              : cformat("lowering the level %lf of %s to the bed", level, t.file.c_str());
    return cformat("letter U took the non-erodible level of point (%d,%d) %s of the grid it read, %lf m, and the bed "
                   "of the grid Y makes lies at %lf m there",
                   p.i, p.j, how.c_str(), bedRead, bedMade);
  }
  return "";
}

// The window's points took their bed and their levels from the window of
// the grid read; the plan place of every point its levels and groups.
std::string placeMisfit(const Model& m, const GridKept& read, const GridKept& made) {
  const WindowFrame &w = made.frame, &r = read.frame;
  if (w.window != 0) {
    // Where the grid read has no window, rb refers to entry 0 of its table; the test of r.window
    // comes first below, so that entry is never compared.
    const Block &wb = made.blocks.blocks[w.window], &rb = read.blocks.blocks[r.window];
    // The rectangle in the parent and the window's own range must both agree, but the block
    // numbers of the two windows may differ.
    const bool same = r.window != 0 && r.i0 == w.i0 && r.i1 == w.i1 && r.j0 == w.j0 && r.j1 == w.j1 &&
                      rb.istart == wb.istart && rb.iend == wb.iend && rb.jstart == wb.jstart && rb.jend == wb.jend;
    if (!same)
      return cformat("the grid Y makes has the refined window of F 130 over the grid points i %d to %d, j %d to %d, "
                     "and the grid U read %s: the bed and the non-erodible levels of the window's points are those of "
                     "the grid read",
                     w.i0, w.i1, w.j0, w.j1,
                     r.window == 0 ? "has no window"
                                   : cformat("has its window over i %d to %d, j %d to %d", r.i0, r.i1, r.j0, r.j1).c_str());
  }
  const FieldPoints &u = read.points, &y = made.points;
  for (const GridPoint& p : blockPoints(m, made, true))
    if (u.covers(p.i, p.j) && !samePlace(u, y, p.i, p.j))
      return cformat("point (%d,%d) of the grid Y makes lies at x = %lf, y = %lf, and in the grid U read at x = %lf, "
                     "y = %lf: the bed, the levels and the areas letter U took there are those of the grid read",
                     p.i, p.j, y.x[y.at(p.i, p.j)], y.y[y.at(p.i, p.j)], u.x[u.at(p.i, p.j)], u.y[u.at(p.i, p.j)]);
  return "";
}

// The column tables of the grid read hold its depths.
std::string levelMisfit(const Model& m, const GridKept& read, const GridKept& made) {
  const FieldPoints &u = read.points, &y = made.points;
  for (const GridPoint& p : blockPoints(m, made, true)) {
    if (!u.covers(p.i, p.j)) continue;
    const size_t a = u.at(p.i, p.j), b = y.at(p.i, p.j);
    // A change of bed or of surface alone is enough, since either one changes the depth.
    if (keptDigits(u.bed[a]) != keptDigits(y.bed[b]) || keptDigits(u.surface[a]) != keptDigits(y.surface[b]))
      return cformat("point (%d,%d) of the grid Y makes has its bed at %lf m and the water surface at %lf m, and in "
                     "the grid U read at %lf m and %lf m: the column tables hold the depths of the grid read",
                     p.i, p.j, y.bed[b], y.surface[b], u.bed[a], u.surface[a]);
  }
  return "";
}

std::string otherCells(const GridKept& read, const GridKept& made) {
  const GridPart &r = read.part, &y = made.part;
  // Equal counts do not make equal grids: this text is also used when only the fingerprints
  // differ, and it then names the corner points as the difference.
  if (r.cells == y.cells && r.surfaces == y.surfaces && r.points == y.points)
    return cformat("the grid Y makes and the grid U read both have %d cells, %d surfaces and %d points, with other "
                   "corner points of their cells",
                   y.cells, y.surfaces, y.points);
  return cformat("the grid Y makes has %d cells, %d surfaces and %d points, and the grid U read %d cells, %d surfaces "
                 "and %d points",
                 y.cells, y.surfaces, y.points, r.cells, r.surfaces, r.points);
}

// The highest surface number in the group's list, whose entries count from 1; 0 for an empty list.
int lastListed(const DischargeGroup& g) {
  int last = 0;
  for (int s = 1; s <= g.listedSurfaces(); ++s) last = std::max(last, g.surfaceList[static_cast<size_t>(s)]);
  return last;
}

// The groups' lists name surfaces of the grid read.
std::string groupsMisfit(const Model& m, const GridKept& read, const GridKept& made, GridUse use,
                         bool groupsLaidAgain) {
  // Called only once the cells of the two grids are known to differ, so a surface number of the
  // grid read need not mean the same surface on the grid made. A group without surfaces has
  // nothing to lose.
  const ControlVars& c = m.ctl;
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = m.flow.groups[static_cast<size_t>(g)];
    if (!grp.hasSurfaces()) continue;
    const int first = grp.surfaceList[1];
    if (use == GridUse::Sediment) {
      // Both are needed to find the surfaces anew: a discharge that is not practically zero, of
      // either sign, and a polyline.
      if (std::fabs(grp.discharge) > Tiny && grp.xyno >= 1) continue;  // found anew from its polyline
      return cformat("%s; discharge group %d lists surface %d of the grid read and has %s by which the sediment "
                     "computation would find its surfaces anew",
                     otherCells(read, made).c_str(), g, first, grp.xyno < 1 ? "no polyline" : "no discharge");
    }
    // Tested before the exemption for groups laid again, so it holds for them too: a list reaching
    // surface 120 on a grid of 100 surfaces is a misfit in any case.
    if (const int last = lastListed(grp); last > made.part.surfaces)
      return cformat("%s; discharge group %d lists surface %d, and the grid file written would not be read back",
                     otherCells(read, made).c_str(), g, last);
    // Only groups 1 and 2 can be laid again, each by its own F 314 value; groups 3 to 9 always
    // count as tied to the grid read.
    const bool laid = groupsLaidAgain && g <= 2 && (g == 1 ? c.F314Value1 : c.F314Value2) == 1;
    if (!laid)
      return cformat("%s; discharge group %d lists surface %d of the grid read, and the grid file would give it to "
                     "the grid Y makes",
                     otherCells(read, made).c_str(), g, first);
  }
  return "";
}

}  // namespace

GridKept keepGrid(const Model& m) {
  GridKept k;
  k.part = filedGridPart(m);
  // The cells before a depth-averaged layer (F 68), which the generation
  // numbers after them with their own surfaces and points.
  k.cells = gridFingerprint(m, GridPart{m.grid.NoCellsBase, 0, 0}, PointPlaces::Left);
  // Only the block table part of the grid state is copied, by value, so later changes to the
  // model's blocks do not reach the snapshot.
  k.blocks = static_cast<const BlockTable&>(m.grid);
  k.frame = m.joins.frame;  // found with the grid's joins when it was made or read
  k.points = fieldPoints(m);
  return k;
}

// The level file's places are checked for every use. Sediment then compares the beds and places
// behind the levels, and GridUse::Other the cells and then the depths. Apart from Other, differing
// cells matter only through the discharge groups' lists.
std::string gridMisfit(const Model& m, const GridKept& read, const GridKept& made, GridUse use,
                       bool groupsLaidAgain) {
  const LevelsTaken& t = m.gridTies.levels;
  if (std::string why = levelFileMisfit(m, t, made); !why.empty()) return why;
  if (use == GridUse::Sediment) {
    if (std::string why = levelsFromBedMisfit(m, t, read, made); !why.empty()) return why;
    if (std::string why = placeMisfit(m, read, made); !why.empty()) return why;
  }
  if (read.cells != made.cells && use == GridUse::Other)
    return otherCells(read, made) +
           ": the column tables and the discharge groups' surfaces are those of the grid read, found with it";
  // The cells are equal here, so what is left to compare for this use is the depths.
  if (use == GridUse::Other) return levelMisfit(m, read, made);
  // With equal cells the surface numbers in the groups' lists still name the same surfaces.
  if (read.cells == made.cells) return "";
  return groupsMisfit(m, read, made, use, groupsLaidAgain);
}

void keepGridRead(Model& m) {
  m.gridTies.read = keepGrid(m);
  // The earlier answers were weighed against the grid read before, so they are cleared until the
  // next grid is made.
  m.gridTies.misfit = {};
}

// Records the misfits without stopping anything, and hands back the snapshot so that the caller
// need not take it again.
GridKept weighGridMade(Model& m) {
  GridKept made = keepGrid(m);
  for (int u = 0; u < GridUses; ++u)
    m.gridTies.misfit[static_cast<size_t>(u)] =
        m.gridTies.read ? gridMisfit(m, *m.gridTies.read, made, static_cast<GridUse>(u)) : "";
  return made;
}

}  // namespace nivra
