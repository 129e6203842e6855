// Results at the measuring points of "interpol": the point list, the value
// of a cell field at an elevation in a water column, and the file
// "interres" in the record form that F 48, F 309 and F 329 value 11 choose,
// followed by the line outputs along the points and the cross sections of
// the P 18 grid lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "model/text_file.h"
#include "results/exports/exports.h"
#include "results/points/point_stencil.h"
#include "results/points/points.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

// ---- the point list ----

namespace {

// A coordinate (m) farther than this from the origin lies on no river: a
// point with one is skipped, as one that is no number.
constexpr double MostCoordinate = 1e9;

// The limit itself still passes, and one bad coordinate is enough to refuse the point.
bool usablePoint(double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && std::abs(x) <= MostCoordinate && std::abs(y) <= MostCoordinate;
}

}  // namespace

// Fills the point list through readInterpolText and leaves the outcome in InterpolCount, which
// writeInterres looks at before it writes.
void readInterpol(Model& m) {
  auto file = TextFile::open(m.path("interpol"), m.log);
  if (!file) {
    m.log.write("Warning: Have not been able to open interpol file\n\n");
    // A file that cannot be opened is kept apart from an empty list, which leaves -1:
    // writeInterres returns at once on -2 but reads the file on -1.
    m.view.InterpolCount = -2;
    return;
  }
  readInterpolText(m, *file);
}

// Goes through the text a character at a time: an M takes the two numbers after it as a point, a C
// marks the last accepted point as the end of a line, and other characters are passed over. The
// old list is cleared first, and x, y and InterpolLineEnd grow together so that one index serves
// all three.
void readInterpolText(Model& m, TextFile& file) {
  InterpolPoints& p = m.pointFiles.interpol;
  p.x.clear(), p.y.clear(), p.InterpolLineEnd.clear();
  int dataSets = 0;
  long long records = 0;  // M and C data sets
  // MaxCharacters bounds the characters taken by this loop; the digits that scan consumes after an
  // M are not counted in n.
  for (long long n = 0; n < InterpolPoints::MaxCharacters && static_cast<int>(p.x.size()) < InterpolPoints::MaxPoints;
       ++n) {
    const int ch = file.get();
    if (ch == EOF) break;
    if (ch == 'M') {
      double x = 0.0, y = 0.0;
      // The letter has already been taken, so its own position is one before the current offset.
      const long letterAt = file.offset() - 1;
      if (file.scan("%lf %lf", &x, &y) != 2) {  // a point without both coordinates ends the list
        file.recordRefused(letterAt);
        break;
      }
      ++dataSets;
      ++records;
      // The data set was counted before this test, so the number in the warning is its place in
      // the file: a bad third M is reported as no. 3 even if it would have been the second point
      // kept.
      if (!usablePoint(x, y)) {
        m.log.write("Warning: interpol file, M data set no. %d: the point %g %g is no point of the plane; skipped\n",
                    dataSets, x, y);
        continue;
      }
      // A point of the grid's plan has a top cell within reach; without a
      // grid of cells (the window's list) none is looked for.
      if (m.grid.NoCells > 0) file.onTheGrid(nearestTopCell(m, x, y) > 0, "cell", letterAt);
      p.x.push_back(x), p.y.push_back(y), p.InterpolLineEnd.push_back(0);
    } else if (ch == 'C' && !p.InterpolLineEnd.empty()) {
      // The mark goes to the last point that was kept, so a C after a skipped M ends the line at
      // the point before it. A C ahead of the first kept point has nothing to mark and is passed
      // over like other text.
      p.InterpolLineEnd.back() = 1;
      ++records;
    } else {
      file.skipped();
    }
  }
  file.recordsRead(records);
  // One slot per point, with 0 for no cell; the section writer in the line outputs stores its
  // search results here.
  p.InterpolTopCell.assign(p.x.size(), 0);
  // InterpolCount is the index of the last point, not the number of points: three points give 2
  // and an empty list gives -1.
  m.view.InterpolCount = static_cast<int>(p.x.size()) - 1;
  m.log.write("Have read %d M data sets from the interpol file\n", static_cast<int>(p.x.size()));
}

// ---- a field at an elevation of a column ----

double interpolateInColumn(const Model& m, std::span<const double> field, int c, double z) {
  const MeshView& v = m.mesh;
  if (!v.isCell(c)) return 0.0;
  auto zc = [&](int x) { return valueAt(m.Czcenter, x); };
  auto dk = [&](int x) { return valueAt(m.Ckdist, x); };
  auto f = [&](int x) { return static_cast<size_t>(x) < field.size() ? field[static_cast<size_t>(x)] : 0.0; };
  // Gives 0 both without a neighbour table and without a real cell on that side, so the result can
  // be used directly as a condition.
  auto link = [&](int d, int x) { return v.nbr[d] && v.isCell(v.nbr[d][x]) ? v.nbr[d][x] : 0; };
  if (z < zc(c) && link(MeshView::Bottom, c)) {
    for (int x : cellsDown(v, c)) {  // the first cell whose centre lies below z, or the bed cell
      c = x;
      if (zc(x) < z) break;
    }
    const int above = link(MeshView::Top, c);
    if (!above) return f(c);
    // Ckdist is half a cell height, so the sum is the distance between the two centres. With c
    // centred at 1.0, the cell above at 2.0 and both half heights 0.5, z = 1.25 gives t = 0.25: a
    // quarter of the upper value and three quarters of the lower. Below the centre of the bed cell
    // t turns negative and the line through the two values is extended.
    const double t = (z - zc(c)) / (dk(c) + dk(above));
    return t * f(above) + (1.0 - t) * f(c);
  }
  if (z > zc(c) && link(MeshView::Top, c)) {
    for (int x : cellsUp(v, c)) {
      c = x;
      if (zc(x) > z) break;
    }
    const int below = link(MeshView::Bottom, c);
    if (!below) return f(c);
    // The mirror image of the downward case: t is 0 at the centre of c and 1 at the centre below,
    // and it is negative for z above the centre of the top cell.
    const double t = (zc(c) - z) / (dk(c) + dk(below));
    return t * f(below) + (1.0 - t) * f(c);
  }
  // Reached when z is at the centre of c or when c has no neighbour on the side of z; the cell
  // value then holds unchanged.
  return f(c);
}

// ---- the four columns around a point ----

int PointStencil::moveDown(const MeshView& v) {
  // Bit j is set when column j has no cell below; its c[j] then stays where it is. Columns 0 and 2
  // at the bed give 1 + 4 = 5. Empty slots set no bit. The caller decides whether a stuck column
  // keeps its weight.
  int stuck = 0;
  for (int j = 0; j < 4; ++j) {
    if (c[j] <= 0) continue;
    const int below = v.nbr[MeshView::Bottom] ? v.nbr[MeshView::Bottom][c[j]] : 0;
    if (v.isCell(below))
      c[j] = below;
    else
      stuck |= 1 << j;
  }
  return stuck;
}

// Searches all cells for the top cell whose corner point 1, not its centre, is nearest in plan.
// The result is 0 when none is closer than PointStencil::Reach; of equally near cells the lowest
// number wins.
int nearestTopCell(const Model& m, double x, double y) {
  const MeshView& v = m.mesh;
  // Cells are numbered from 1, and the bound also keeps c inside the slots of the mesh arrays.
  const int last = std::min(m.grid.NoCells, v.cellSlots - 1);
  int best = 0;
  double bestD = PointStencil::Reach;
  if (!v.corner[1] || !v.px || !v.py) return 0;
  for (int c = 1; c <= last; ++c) {
    if (!isTopCell(v, c) || !v.isPoint(v.corner[1][c])) continue;
    const int p = v.corner[1][c];
    const double d = std::hypot(v.px[p] - x, v.py[p] - y);
    if (d < bestD) bestD = d, best = c;
  }
  return best;
}

// Takes c0 with its south, west and south-west neighbours and weights them by inverse distance
// from the point to their centres. The weights are not normalised, so users divide by weightSum().
PointStencil stencilOf(const Model& m, int c0, double x, double y) {
  const MeshView& v = m.mesh;
  PointStencil s;
  if (!v.isCell(c0)) return s;
  auto side = [&](int d, int c) { return c > 0 && v.nbr[d] && v.isCell(v.nbr[d][c]) ? v.nbr[d][c] : 0; };
  s.c[0] = c0;
  s.c[1] = side(MeshView::South, c0);
  s.c[2] = side(MeshView::West, c0);
  s.c[3] = side(MeshView::South, s.c[2]);
  // The diagonal cell is looked for by way of the west neighbour first; when that path is broken,
  // the way through the south neighbour is tried.
  if (!s.c[3]) s.c[3] = side(MeshView::West, s.c[1]);
  // The 1e-6 keeps the weight finite for a point on a cell centre. That cell then weighs 1e6
  // against about 0.1 for a neighbour 10 m away, so its value practically decides the mean.
  for (int j = 0; j < 4; ++j)
    if (s.c[j])
      s.w[j] = 1.0 / (std::hypot(valueAt(m.Cxcenter, s.c[j]) - x, valueAt(m.Cycenter, s.c[j]) - y) + 1e-6);
  return s;
}

namespace {

// ---- the record form of "interres" ----

enum class Form { None, SM, Z8, Z4, M2, Q, C, N, M16, OtherColumn };

// The order of the tests settles conflicts between the options: F 48 = 1 with value 11 at 16 gives
// Z8, not M16. F329List counts from 0, so index 10 is value 11. A setting that asks for output but
// matches no record form, such as F 48 = 14, ends as OtherColumn.
Form formOf(const ControlVars& c) {
  const int v11 = c.F329List[10], f48 = c.ResultFormat;
  auto code = [&](int n) { return f48 == n || v11 == n; };
  if (v11 == 17) return Form::SM;
  if (f48 == 1 || v11 == 7) return Form::Z8;
  if (code(4)) return Form::Z4;
  if (!(f48 > 1 || c.F309Option > 0 || v11 > 1)) return Form::None;
  if (code(2)) return Form::M2;
  if (code(3)) return Form::Q;
  if (code(6)) return Form::C;
  if (code(5)) return Form::N;
  if (c.F309Option == 101 || v11 == 16) return Form::M16;
  return Form::OtherColumn;
}

// The comparison rests on the order of the enumerators in Form: those from M2 onwards take the
// letter M. A new form must be inserted with that in mind.
const char* formLetter(Form f) { return f == Form::SM ? "SM" : f == Form::OtherColumn || f >= Form::M2 ? "M" : "Z"; }

// A grid-point quantity at (x, y) from the four corners of grid cell (i, j).
template <class Value>
double cornerMean(const Model& m, int i, int j, double x, double y, Value value) {
  double sw = 0.0, swf = 0.0;
  for (int a = i - 1; a <= i; ++a)
    for (int b = j - 1; b <= j; ++b) {
      const double dx = valueAt(m.Xgrid, a, b) - x, dy = valueAt(m.Ygrid, a, b) - y;
      // Tiny under the root keeps the weight finite when the point falls on a grid point.
      const double w = 1.0 / std::sqrt(dx * dx + dy * dy + Tiny);
      sw += w, swf += w * value(a, b);
    }
  return swf / (Tiny + sw);
}

// Carried through all points of one file, so that the closing average covers the SM records that
// took a minimum; direct values are not added.
struct SlideSums {
  double sum = 0.0;
  int count = 0;
};

double row6(const Model& m, int i, int j) { return valueAt(m.BedIJ, 6, i, j); }

void writeSlideRecord(const Model& m, const Block& b, int i, int j, double x, double y, SlideSums& s, FILE* f) {
  // A point within ten cells of a side is moved onto that side. With jstart 2 and jend 40, j = 9
  // becomes 2, j = 35 becomes 40, and j = 20 stays and is written as a direct value.
  if (j - b.jstart >= 1 && j - b.jstart <= 10) j = b.jstart;
  if (b.jend - j >= 1 && b.jend - j <= 10) j = b.jend;
  if (j != b.jstart && j != b.jend) {
    std::fprintf(f, "SM %lf %lf %lf direct value %d\n", x, y, row6(m, i, j), i);
    return;
  }
  // The window is ten cells inwards from the side, cut off at the opposite side: 2 to 11 or 31 to
  // 40 for a block from 2 to 40.
  const int from = j == b.jstart ? j : std::max(j - 9, b.jstart), to = j == b.jstart ? std::min(j + 9, b.jend) : j;
  // The starting value is also a ceiling: a window with nothing below 1000 is written as 1000.
  double v = 1000.0;
  for (int jj = from; jj <= to; ++jj) v = std::min(v, row6(m, i, jj));
  std::fprintf(f, "SM %lf %lf %lf %d\n", x, y, v, i);
  s.sum += v, ++s.count;
}

void writeGridRecord(const Model& m, Form form, const Block& b, int i, int j, double x, double y, SlideSums& s,
                     FILE* f) {
  if (form == Form::SM) return writeSlideRecord(m, b, i, j, x, y, s, f);
  const int K = m.ctl.MaxK;
  auto mean = [&](auto value) { return cornerMean(m, i, j, x, y, value); };
  const double bed = mean([&](int a, int c) { return valueAt(m.Zgrid, a, c, 1); });
  const double surface = mean([&](int a, int c) { return valueAt(m.Zgrid, a, c, K); });
  if (form == Form::Z4) {
    std::fprintf(f, "Z %lf %lf %lf %lf\n", x, y, bed, surface);
    return;
  }
  const bool slides = m.ctl.SlideMode != 0;
  auto plane = [&](int r) { return mean([&](int a, int c) { return valueAt(m.BedIJ, r, a, c); }); };
  // The order of the values must match the heading line that writePointRecords prints for this
  // form; slide movement is 0 when SlideMode is off.
  std::fprintf(f, "Z %lf %lf %lf %lf %lf %lf %lf %lf\n", x, y, bed, surface, slides ? plane(6) : 0.0, plane(1),
               plane(0), plane(3));
}

// The nearest grid cell, block by block over the ordinary blocks; a record
// after each block once a cell within 10 000 m has been found.
void writeGridPoint(const Model& m, Form form, double x, double y, SlideSums& s, FILE* f) {
  double best = PointStencil::Reach;
  int bi = 0, bj = 0;
  bool written = false;
  for (int n = 1; n <= std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); ++n) {
    const Block& b = m.grid.blocks[n];
    if (b.extra) continue;
    for (int i = b.istart; i <= b.iend; ++i)
      for (int j = b.jstart; j <= b.jend; ++j) {
        // The mean of the four grid points stands for the cell centre in plan.
        auto corners = [&](const Array2<double>& a) {
          return 0.25 * (valueAt(a, i - 1, j - 1) + valueAt(a, i, j - 1) + valueAt(a, i, j) + valueAt(a, i - 1, j));
        };
        const double d = std::hypot(corners(m.Xgrid) - x, corners(m.Ygrid) - y);
        if (d < best) best = d, bi = i, bj = j;
      }
    if (bi > 0) writeGridRecord(m, form, b, bi, bj, x, y, s, f), written = true;
  }
  if (!written) std::fprintf(f, "%s %lf %lf point is more than 10 000 meters outside grid\n", formLetter(form), x, y);
}

// The level lines of the M2, M16, Q and C forms: from the top cells down,
// each cell leaving the sum when it has no cell below.
void writeLevels(const Model& m, Form form, PointStencil s, FILE* f) {
  // The stencil comes by value because the walk down changes its cells and weights; the caller's
  // copy stays at the surface.
  const ControlVars& c = m.ctl;
  for (int level = 0; level <= c.MaxK; ++level) {
    // The sum is taken anew at each level since columns drop out. Weights 0.3 and 0.1 with values
    // 2 and 6 give 3; once the second column has ended, the first alone gives 2. When the last one
    // has gone the sum is 0 and the loop ends before the division.
    const double W = s.weightSum();
    if (W <= 0.0) break;
    auto mean = [&](auto value) {
      double sum = 0.0;
      for (int j = 0; j < 4; ++j)
        if (s.c[j]) sum += s.w[j] * value(s.c[j]);
      return sum / W;
    };
    auto field = [&](const Array<double>& a) { return mean([&](int x) { return valueAt(a, x); }); };
    auto row = [&](const Array2<double>& a, int r) { return mean([&](int x) { return valueAt(a, r, x); }); };
    std::fprintf(f, "%lf", field(m.Czcenter));
    if (form == Form::M2 || form == Form::M16)
      std::fprintf(f, " %lf %lf %lf %lf %lf", field(m.Cxvel), field(m.Cyvel), field(m.Czvel), field(m.Ckinen),
                   field(m.Cepsilon));
    if (form == Form::Q)
      for (int q = 0; q < c.NoComponents; ++q) std::fprintf(f, " %e", row(m.Cquality, q));
    if (form == Form::C)
      for (int n = 0; n <= c.NoSizes; ++n) std::fprintf(f, " %e", row(m.Cconc, n));
    if (form == Form::M16) {
      std::fprintf(f, " ");
      for (int n = 1; n <= c.NoSizes; ++n) std::fprintf(f, " %e", row(m.Cconc, n));
      // Twice the half height gives the full cell height that closes the M16 line.
      std::fprintf(f, " %lf", 2.0 * field(m.Ckdist));
    }
    std::fprintf(f, "\n");
    const int stuck = s.moveDown(m.mesh);
    // Done after the line is printed, so the bed cell itself still counts. The slot must be
    // cleared here because moveDown leaves a stuck cell in place and would repeat it at the next
    // level.
    for (int j = 0; j < 4; ++j)
      if (stuck & (1 << j)) s.c[j] = 0, s.w[j] = 0.0;
  }
}

// The surface speed of the N form: 0 where a cell of the stencil is
// missing or lies farther than four half cell widths of c0.
double surfaceSpeed(const Model& m, const PointStencil& s) {
  double sum = 0.0;
  for (int j = 0; j < 4; ++j) {
    // The inverse of the weight gives back the distance, and a missing cell with weight 0 becomes
    // a huge one, so one test covers both cases. With a half width of 5 m the limit is 20 m, and a
    // weight of 0.04, which is 25 m, gives 0.
    if (1.0 / (s.w[j] + Tiny) > 4.0 * valueAt(m.Cidist, s.c[0])) return 0.0;
    sum += s.w[j] * std::hypot(valueAt(m.Cxvel, s.c[j]), valueAt(m.Cyvel, s.c[j]));
  }
  return sum / s.weightSum();
}

void writeColumnPoint(const Model& m, Form form, double x, double y, FILE* f) {
  const PointStencil s = stencilOf(m, nearestTopCell(m, x, y), x, y);
  if (!s.found()) {
    std::fprintf(f, "M %lf %lf point is more than 10 000 meters outside grid\n", x, y);
    return;
  }
  switch (form) {
    case Form::M2:
    case Form::M16:
      std::fprintf(f, "M %lf %lf %d %d %d %d %lf %lf %lf %lf\n", x, y, s.c[0], s.c[1], s.c[2], s.c[3], s.w[0], s.w[1],
                   s.w[2], s.w[3]);
      break;
    case Form::Q: std::fprintf(f, "Q %lf %lf\n", x, y); break;
    case Form::C: std::fprintf(f, "C %lf %lf\n", x, y); break;
    // The N form is complete in one line, so it returns before the level lines; OtherColumn writes
    // nothing for a point within reach.
    case Form::N: std::fprintf(f, "N %lf %lf %lf\n", x, y, surfaceSpeed(m, s)); return;
    default: return;
  }
  writeLevels(m, form, s, f);
}

void writePointRecords(const Model& m, Form form, FILE* f) {
  const ControlVars& c = m.ctl;
  if (c.F309Option == 101 || c.F329List[10] == 16)
    std::fprintf(f, "Variables: z-coordinate, velocity-x, velocity-y, velocity-z, k, epsilon, sediment sizes, bed cell "
                    "height\n");
  if (c.ResultFormat == 1 || c.F329List[10] == 7 || c.F329List[10] == 17)
    std::fprintf(f, "Variables: x-coordinate, y-coordinate, bed level, surface level, slide movement, bed movement, "
                    "original bed, limit movable bed level\n");
  const InterpolPoints& p = m.pointFiles.interpol;
  SlideSums slides;
  for (int k = 0; k < interpolPointCount(m); ++k) {
    if (form == Form::SM || form == Form::Z8 || form == Form::Z4)
      writeGridPoint(m, form, p.x[k], p.y[k], slides, f);
    else if (form != Form::None)
      writeColumnPoint(m, form, p.x[k], p.y[k], f);
  }
  // Without a counted record the average is written as 0, which avoids dividing by zero.
  if (form == Form::SM)
    std::fprintf(f, "Average slide movement: %lf\n", slides.count > 0 ? slides.sum / slides.count : 0.0);
}

}  // namespace

int writeInterres(Model& m, int mode) {
  if (m.view.InterpolCount == -2) return 0;
  if (m.view.InterpolCount == -1) readInterpol(m);
  const std::string name = outputFileName(m, OutputFamily::Interres, {.mode = mode});
  {
    // The inner block ends the life of this file object after the commit and before the line
    // outputs open files of their own.
    ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::Interres, {.mode = mode}));
    if (!f) cannotWrite(m, "interres");
    {
      CLocaleScope cLocale;
      writePointRecords(m, formOf(m.ctl), f.get());
    }
    commitOrEnd(m, f, "interres");
  }
  // Must come after the list has been read, since the line outputs work on the same points.
  writeLineOutputs(m);
  const ControlVars& c = m.ctl;
  // InterresLines is used from index 1, and the bound protects against a count larger than the
  // table.
  for (int k = 1; k <= std::min(c.NoInterresLines, ControlVars::MaxInterresLines); ++k) {
    writeParaCross(m, 1, c.InterresLines[static_cast<size_t>(k)]);
    // A second block gets its own cross section on the same grid line when it is marked extra.
    if (m.grid.NoBlocks >= 2 && m.grid.blocks[2].extra) writeParaCross(m, 2, c.InterresLines[static_cast<size_t>(k)]);
  }
  return 0;
}

}  // namespace nivra
