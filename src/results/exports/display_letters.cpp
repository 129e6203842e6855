// The table of display letters: the value of each letter at its place and
// its title lines in the window's pictures.
#include "results/exports/display_letters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/array_entry.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

// Turns a one-letter plot code into a number read from the model and into the title and field
// names it is shown under. A lookup finds the letter's row in the Letters table, and the row's
// place decides whether a cell, a bed column or a grid position goes into the LetterSite below.
// The row's reader then fetches or computes the value from that site. Layer, size, component and
// sieve settings travel beside it in a LetterChoice, built from the export record or from the
// window's state. A value that can't be had comes back as an empty optional. Values stay unscaled
// until letterTitle writes them as text.
struct LetterSite {
  int c = 0;         // the cell (Cell letters)
  int b = 0;         // its column, or the column read (Column letters)
  int i = 0, j = 0;  // the grid position (GridPoint letters)
  // Borrowed from the caller for the length of one read. letterGridValue leaves it null, so a
  // reader used at a grid position must not touch it.
  const LetterChoice* choice = nullptr;
};

namespace {

using Value = std::optional<double>;

constexpr double SmallestBedRoughness = 1e-15;  // below it a column has no roughness of its own (m)

// Round-off can push a computed sine just past 1, such as 1.0000000000000002, for which asin gives
// NaN. The clamp turns that into 90 degrees.
double asinDegrees(double x) { return std::asin(std::clamp(x, -1.0, 1.0)) * DegreesPerRadian; }
double acosDegrees(double x) { return std::acos(std::clamp(x, -1.0, 1.0)) * DegreesPerRadian; }

// The column of cell c: none without the column table (a cell number
// outside it reads column 0, which belongs to nothing).
std::optional<int> columnOf(const Model& m, int c) {
  // None and column 0 are different answers: the callers give up on none, while column 0 is looked
  // up like another column number.
  if (m.Cbedcell.null()) return std::nullopt;
  return link(m.Cbedcell, c);
}

// ---- one array at the place ----
template <auto Field>
Value atCell(const Model& m, const LetterSite& s) {
  // The field is a template argument, so each instance is a plain function with the same signature
  // as the hand-written readers and fits the table's function pointer. An empty result from entry
  // is passed on unchanged.
  return entry(m.*Field, s.c);
}
template <auto Field>
Value atColumn(const Model& m, const LetterSite& s) {
  // Needs a site whose b is set, which the lookups do for Column letters. A row placed as Cell
  // would leave b at 0 here and must go through columnOf instead.
  return entry(m.*Field, s.b);
}
template <auto Field>
Value sizeAtCell(const Model& m, const LetterSite& s) {
  // The size index comes before the cell index in these arrays, so swapping the two arguments
  // would still compile and read another cell's value.
  return entry(m.*Field, s.choice->size, s.c);
}
template <auto Field>
Value layerAtColumn(const Model& m, const LetterSite& s) {
  // The layer index counts from 0 here, while titles and export names print it plus one.
  return entry(m.*Field, s.choice->layer, s.b);
}
// Row `plane` of BedIJ at the grid position.
template <int Plane>
Value bedPlane(const Model& m, const LetterSite& s) {
  // Uses i and j alone, so it works at a grid position, where there is no choice. The plane is
  // fixed at compile time to give each row of BedIJ its own function pointer.
  return entry(m.BedIJ, Plane, s.i, s.j);
}
// Row `plane` of BedIJ at the grid position of the column.
Value bedPlaneAtColumn(const Model& m, int plane, int b) {
  // BedIJ is indexed by grid position, so the column number is first turned into its i and j
  // through Bkooi and Bkooj.
  return entry(m.BedIJ, plane, link(m.Bkooi, b), link(m.Bkooj, b));
}

// ---- the water column ----
// Sums over the whole column of cell c, from its bottom cell up.
struct ColumnFlow {
  // The divisor for the plain mean of the speeds; halfHeight is the divisor for the mean weighted
  // by depth.
  int cells = 0;
  double halfHeight = 0.0;  // sum of Ckdist: half the depth of water
  double speed = 0.0;       // sum of the horizontal speeds
  double speedHalf = 0.0;   // sum of speed x Ckdist
};

// Starts from the column's bottom cell whichever cell is given, so each cell of a column yields
// the same sums. One cell without a height or speed makes the whole result empty, as a partial sum
// would pass for a shallower or slower column.
std::optional<ColumnFlow> columnFlow(const Model& m, int c) {
  ColumnFlow s;
  for (int x : cellsUp(m.mesh, columnBottom(m.mesh, c))) {
    const auto h = entry(m.Ckdist, x);
    const auto v = horizontalSpeed(m, x);
    if (!h || !v) return std::nullopt;
    ++s.cells;
    s.halfHeight += *h;
    s.speed += *v;
    s.speedHalf += *v * *h;
  }
  // The walk gave no cell, so there is no column to describe. Going on would show zeros as if they
  // were results and leave a division by a zero count.
  if (s.cells == 0) return std::nullopt;
  return s;
}

// Letters A, D, F: the Reynolds number of the mean speed (nu = 1e-6 m2/s),
// the depth-averaged speed and the Froude number of the column.
Value reynoldsNumber(const Model& m, const LetterSite& s) {
  const auto f = columnFlow(m, s.c);
  if (!f) return std::nullopt;
  // Ckdist is half a cell's height, so the sum is doubled. Half heights of 0.5 and 0.5 m give a
  // depth of 2 m.
  const double depth = 2.0 * f->halfHeight;
  // The mean speed here is the plain mean over the cells, not weighted by their heights. With a
  // depth of 2 m and speeds of 1 and 2 m/s, the mean is 1.5 and the result about 3,000,000.
  return depth * (f->speed * InverseWaterViscosity / (f->cells + Tiny));
}
Value depthAveragedSpeed(const Model& m, const LetterSite& s) {
  const auto f = columnFlow(m, s.c);
  if (!f) return std::nullopt;
  // Weighs each speed by its cell's half height; the factor of two cancels between the two sums.
  // Half heights 0.2 and 0.6 with speeds 1 and 2 give 1.4 / 0.8 = 1.75, where the plain mean would
  // be 1.5. Tiny keeps a column without height from dividing by zero.
  return f->speedHalf / (f->halfHeight + Tiny);
}
Value froudeNumber(const Model& m, const LetterSite& s) {
  const auto f = columnFlow(m, s.c);
  if (!f) return std::nullopt;
  const double depth = 2.0 * f->halfHeight;
  // Mean speed over the square root of gravity times depth, with the cell count moved into the
  // divisor. Two cells with speeds 1 and 2 m/s in a depth of 1.6 m give 1.5 / 3.96, about 0.38,
  // for a gravity of 9.81. Tiny covers zero depth.
  return f->speed / (f->cells * std::sqrt(Gravity * depth) + Tiny);
}

// Letter B: the slope of the bed face under the column.
Value bedSlope(const Model& m, const LetterSite& s) {
  // The face is found from the bottom cell through Csurfb, so the whole column shares one slope.
  const auto nz = entry(m.Fvec_z, link(m.Csurfb, columnBottom(m.mesh, s.c)));
  if (!nz) return std::nullopt;
  // The z component of a unit normal is the cosine of the slope: 1 gives 0 degrees for a flat bed
  // and 0.5 gives 60 degrees.
  return acosDegrees(*nz);
}

// Letter C: the angle between the flow at the bed and at the surface.
Value secondaryCurrentAngle(const Model& m, const LetterSite& s) {
  const int bottom = columnBottom(m.mesh, s.c), top = columnTop(m.mesh, s.c);
  const auto ub = entry(m.Cxvel, bottom), vb = entry(m.Cyvel, bottom);
  const auto ut = entry(m.Cxvel, top), vt = entry(m.Cyvel, top);
  // The four components must be present together, since the angle has no meaning with one of the
  // two directions unknown.
  if (!ub || !vb || !ut || !vt) return std::nullopt;
  const double cross = *ub * *vt - *vb * *ut;
  // The cross product over the product of the two lengths is the sine of the angle. Bed flow (1,
  // 0) and surface flow (1, 1) give 1 / sqrt(2), so 45 degrees; the result is positive when the
  // surface flow is turned anticlockwise from the bed flow. Tiny makes still water give 0 instead
  // of 0 / 0. The result lies between -90 and 90 degrees.
  return asinDegrees(cross / std::sqrt((*ub * *ub + *vb * *vb) * (*ut * *ut + *vt * *vt) + Tiny));
}

// Letter J: the largest k of the cell and the cells above it, at least 0.
Value largestKAbove(const Model& m, const LetterSite& s) {
  // Starting from 0 is what keeps a negative k from being shown.
  double k = 0.0;
  int n = 0;
  for (int x : cellsUp(m.mesh, s.c)) {
    const auto v = entry(m.Ckinen, x);
    if (!v) return std::nullopt;
    k = std::max(k, *v);
    ++n;
  }
  // The count tells a walk without cells, which has no value, from cells whose largest k is 0.
  if (n == 0) return std::nullopt;
  return k;
}

// Letter h: the bed roughness over the depth of the cell and the cells above it.
Value roughnessOverDepth(const Model& m, const LetterSite& s) {
  const auto b = columnOf(m, s.c);
  // Without a column or a roughness entry the reader stops here; unlike letter r it does not fall
  // back on the cell's own roughness.
  const auto r = b ? entry(m.Broughness, *b) : std::nullopt;
  if (!r) return std::nullopt;
  double halfHeight = 0.0;
  int n = 0;
  // The walk begins at the cell itself and not at the column's bottom, so the depth shrinks for
  // cells higher up and the ratio grows.
  for (int x : cellsUp(m.mesh, s.c)) {
    const auto h = entry(m.Ckdist, x);
    if (!h) return std::nullopt;
    halfHeight += *h;
    ++n;
  }
  if (n == 0) return std::nullopt;
  // A roughness of 0.05 m under half heights of 0.2 and 0.3 m gives 0.05 / 1.0 = 0.05.
  return *r / (2.0 * halfHeight + Tiny);
}

// Letter i: the number of cells from the cell up to the surface.
Value cellsToSurface(const Model& m, const LetterSite& s) {
  const int n = cellsAbove(m.mesh, s.c);
  // A count of 0 means the number is not a cell with a column above it, and is reported as no
  // value, not as zero cells.
  return n > 0 ? Value(n) : std::nullopt;
}

// Letter m: the bed shear stress from k in a bed cell, 0 above the bed.
Value bedShearValue(const Model& m, const LetterSite& s) {
  const auto k = entry(m.Ckinen, s.c);
  // The cell test must come before the bed test: otherwise a number that is no cell would be shown
  // as a cell above the bed with zero stress.
  if (!k || !m.mesh.isCell(s.c)) return std::nullopt;
  return isBottomCell(m.mesh, s.c) ? bedShear(*k) : 0.0;
}

// Letter r: the bed roughness of the column, or the cell's own where the
// column has none.
Value roughness(const Model& m, const LetterSite& s) {
  const auto b = columnOf(m, s.c);
  // A missing column or entry counts as roughness 0, which sends it down the same path as a column
  // without a roughness of its own.
  const double bed = (b ? entry(m.Broughness, *b) : std::nullopt).value_or(0.0);
  // A bed value of 0.02 m is returned as it is, while 0 falls below the threshold and the cell's
  // Croughness is read. If that is missing too, the result is empty.
  return bed < SmallestBedRoughness ? entry(m.Croughness, s.c) : Value(bed);
}

Value speed(const Model& m, const LetterSite& s) { return horizontalSpeed(m, s.c); }

Value residualSpeed(const Model& m, const LetterSite& s) {
  const auto x = entry(m.Cxvel_res, s.c), y = entry(m.Cyvel_res, s.c);
  return x && y ? Value(std::sqrt(*x * *x + *y * *y)) : std::nullopt;
}

// The component comes from the view, not from the choice, so an export and the window read the
// same one.
Value stress(const Model& m, const LetterSite& s) { return entry(m.Cstress, m.view.StressComponent, s.c); }
Value quality(const Model& m, const LetterSite& s) { return entry(m.Cquality, s.choice->component, s.c); }

// Letter x: the vertical gradient of the first water-quality component
// (the temperature) near the surface, a one-sided difference over the top
// cells of a grid of 12 or 20 levels; cells missing below the top read
// entry 0.
Value temperatureGradient(const Model& m, const LetterSite& s) {
  static constexpr double Weights12[8] = {-0.222, -0.639, 0.444, 0.417, 0, 0, 0, 0};
  static constexpr double Weights20[8] = {0, -0.1667, -0.5, -0.3333, 0.4167, 0.0833, 0.4167, 0.0833};
  // Weights run from the top cell downwards. Both sets add up to zero (for 12 levels, -0.861 +
  // 0.861), so an even temperature gives no gradient; keep that balance when changing a weight.
  const double* w = m.ctl.MaxK == 12 ? Weights12 : m.ctl.MaxK == 20 ? Weights20 : nullptr;
  // Another number of levels has no weights and gives a plain 0, not an empty result.
  if (!w) return 0.0;
  // Starts as zeros, and this is what makes missing cells read entry 0 when the column has fewer
  // than eight cells.
  int t[8] = {};  // the top cell and the seven below it
  int n = 0;
  for (int x : cellsDown(m.mesh, columnTop(m.mesh, s.c))) {
    // Must be tested before the store below, since a column of 12 or 20 levels can hold more cells
    // than the array.
    if (n == 8) break;
    t[n++] = x;
  }
  double sum = 0.0;
  bool first = true;
  for (int k = 0; k < 8; ++k) {
    // Skipped before the read, so a cell without weight can't make the whole result empty.
    if (w[k] == 0.0) continue;
    const auto q = entry(m.Cquality, 0, t[k]);
    if (!q) return std::nullopt;
    // The first term is assigned instead of being added to 0.0, which keeps the sign of a negative
    // zero; other sums are the same either way.
    sum = first ? w[k] * *q : sum + w[k] * *q;
    first = false;
  }
  return sum;
}

// Letter Z: the field that the choice names.
Value specialField(const Model& m, const LetterSite& s) {
  const auto b = columnOf(m, s.c);
  // Checked ahead of the switch, so field 102, which reads no column data itself, is also empty
  // without the column table.
  if (!b) return std::nullopt;
  switch (s.choice->special) {
    case 100: return bedPlaneAtColumn(m, 6, *b);
    case 101: return bedPlaneAtColumn(m, 7, *b);
    case 102: {
      // Entry 0 of the first index is the total over the sizes and the divisor here. With 0.002
      // for the size and 0.008 in total the fraction is 0.25. The size comes from the view's
      // OutputVarIndex2, which exportChoice also puts in the choice, so an exported value and its
      // field name agree.
      const auto part = entry(m.Cconc, m.view.OutputVarIndex2, s.c), total = entry(m.Cconc, 0, s.c);
      if (!part || !total) return std::nullopt;
      return *part / (*total + Tiny);
    }
    default: return std::nullopt;
  }
}

// ---- the bed column ----
// Letter S: the angle of repose term chosen by AngleOfReposeKind, from the
// tables of the "bedangle" file: BShieldsUp and BSandslide hold 1 / tan of
// its first two angles, BLimiter its third number, BShieldsDown tan of its
// fourth angle.
Value reposeAngle(const Model& m, const LetterSite& s) {
  auto degrees = [](Value v, bool inverse) -> Value {
    if (!v) return std::nullopt;
    // Tables that hold 1 / tan are inverted before the arctangent: a stored 1.732 gives
    // atan(0.577), about 30 degrees. A stored 0 becomes infinity and so 90 degrees.
    return std::atan(inverse ? 1.0 / *v : *v) * DegreesPerRadian;
  };
  switch (m.view.AngleOfReposeKind) {
    case 1: return degrees(entry(m.BShieldsUp, s.b), true);
    case 2: return degrees(entry(m.BSandslide, s.b), true);
    // Passed on as it stands, without the conversion to degrees.
    case 3: return entry(m.BLimiter, s.b);
    case 4: return degrees(entry(m.BShieldsDown, s.b), false);
    default: return std::nullopt;
  }
}

// Works from the column number. The same letter at a grid position goes through the row's second
// reader, bedPlane<5>, which needs no column.
Value bedPlaneFive(const Model& m, const LetterSite& s) { return bedPlaneAtColumn(m, 5, s.b); }

Value debugMagnitude(const Model& m, const LetterSite& s) {
  const auto d = entry(m.Bdebug, s.b);
  // The sign is dropped, so the range in the title is a range of magnitudes and starts at 0 or
  // above.
  return d ? Value(std::fabs(*d)) : std::nullopt;
}

// Size index 0 of BSedDistrib holds the layer's thickness, and the fractions of the sizes start at
// index 1. A size of 0 in the choice would therefore make the fraction reader below return a
// thickness.
Value layerThickness(const Model& m, const LetterSite& s) { return entry(m.BSedDistrib, s.choice->layer, 0, s.b); }
Value fraction(const Model& m, const LetterSite& s) {
  return entry(m.BSedDistrib, s.choice->layer, s.choice->size, s.b);
}
Value bedConcentration(const Model& m, const LetterSite& s) { return entry(m.Bconc, s.choice->size, s.b); }
Value sieveDiameterOf(const Model& m, const LetterSite& s) {
  return grainDiameterAt(m, s.choice->layer, s.b, s.choice->sieve);
}
// Reads layer index 1 whatever layer the choice names.
Value dominantSizeOf(const Model& m, const LetterSite& s) { return dominantSizeAt(m, 1, s.b); }

// Letter l: the thickness of all bed layers.
Value bedThickness(const Model& m, const LetterSite& s) {
  double sum = 0.0;
  for (int layer = 0; layer < m.ctl.NoLayers; ++layer) {
    const auto t = entry(m.BSedDistrib, layer, 0, s.b);
    // One layer without an entry empties the whole sum, as a partial thickness would look like a
    // real one. With no layers the loop does not run and the result is 0.
    if (!t) return std::nullopt;
    sum += *t;
  }
  return sum;
}

// ---- the structured grid ----
Value bedLevel(const Model& m, const LetterSite& s) { return entry(m.Zgrid, s.i, s.j, 1); }
Value waterLevel(const Model& m, const LetterSite& s) { return entry(m.Zgrid, s.i, s.j, m.ctl.MaxK); }
// Built from the two readers for letters v and z, so the three agree at a point. Water at 12.5 m
// over a bed at 10.2 m gives 2.3 m. The difference is not limited at 0.
Value depth(const Model& m, const LetterSite& s) {
  const auto water = waterLevel(m, s), bed = bedLevel(m, s);
  return water && bed ? Value(*water - *bed) : std::nullopt;
}
Value sedimentThickness(const Model& m, const LetterSite& s) {
  // Row 3 of BedIJ is the level the thickness is measured from: a bed at 10.2 m over 9.7 m there
  // gives 0.5 m.
  const auto bed = bedLevel(m, s), fixed = entry(m.BedIJ, 3, s.i, s.j);
  return bed && fixed ? Value(*bed - *fixed) : std::nullopt;
}

// ---- the table ----
using P = LetterPlace;
using V = TitleValues;
using N = NameValues;
constexpr ExportNames NoNames{};
// Has no format, which letterTitle answers with an empty string.
constexpr LetterTitle None{};
// Stands for "use the map's title" and works in the page column, where titleAt follows it. It has
// no format of its own, so in the section column it would give an empty title.
constexpr LetterTitle AsMap{.asMap = true};
// The values kind must match the conversions in the format in number, order and type, because the
// text is formatted at run time from that kind alone. Rows that also need an omega format are
// written out as full initialisers, since this helper sets that to null.
constexpr LetterTitle title(const char* format, V values = V::None, double scale = 1.0) {
  return {format, values, scale, nullptr, false};
}

// Rows in letter order. Titles: the map's, the text page's range line and
// the contour-profile section's. Then the field names in the 3-D ParaView
// file, the ParaView plan, the Tecplot finite-element file and the Tecplot
// plan.
constexpr DisplayLetter Letters[] = {
    {'A', P::Cell, reynoldsNumber, nullptr, true,
     title("Reynolds number, min=%7.2lg, max=%7.2lg "),
     title("Reynolds number, min=%12e, max=%12e         "), None,
     {"Reynolds_number", "Reynolds_number", "Reynolds number", "Reynolds number"}},
    {'B', P::Cell, bedSlope, nullptr, true,
     title("Bed slope, min=%6.2lf deg., max=%7.2lf deg."),
     title("Bed slope, min=%6.2lf deg., max=%7.2lf deg.        "), None,
     {"Bed_slope", {}, "Bed slope ", "Bed slope "}},
    {'C', P::Cell, secondaryCurrentAngle, nullptr, true,
     title("Secondary current angle, min=%7.4lf , max=%7.4lf "), None, None,
     {"Secondary_current_angle", {}, "Secondary current angle ", "Secondary current angle "}},
    {'D', P::Cell, depthAveragedSpeed, nullptr, true,
     title("Depth-averaged velocity, min=%6.2lf m/s, max=%7.2lf m/s"),
     title("Depth-averaged velocity, min=%12e m/s, max=%12e m/s "), None,
     {"Depth-averaged_velocity", "Depth-averaged_velocity", "Depth-averaged velocity", "Depth-averaged velocity"}},
    {'E', P::Cell, atCell<&Model::Cepsilon_res>, nullptr, true,
     title("Residual, epsilon, level %d, min=%10.3e, max=%10.3e", V::Level), None, None,
     {"Residual_epsilon", {"Residual_epsilon_%d", N::Record1},
      {"Residual epsilon %d ", N::Record1}, {"Residual epsilon %d ", N::Record1}}},
    {'F', P::Cell, froudeNumber, nullptr, true,
     title("Froude number, min=%7.2lf, max=%7.2lf "),
     title("Froude number, min=%12e, max=%12e         "), None,
     {"Froude_number", "Froude_number", "Froude number", "Froude number"}},
    {'G', P::Column, atColumn<&Model::Bgroundwater>, nullptr, true,
     title("Groundwater level, min=%8.5lf m, max=%8.5lf m"), AsMap, None,
     {"Groundwater_level_[m]", "Groundwater_level_[m]", {}, {}}},
    {'H', P::Cell, residualSpeed, nullptr, true,
     title("Residual, horiz. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", V::Level), None, None,
     {"Residual_horizontal_velocity", {"Residual_horizontal_velocity_%d", N::Record1},
      {"Residual horizontal velocity %d ", N::Record1}, {"Residual horizontal velocity %d ", N::Record1}}},
    {'I', P::Cell, atCell<&Model::Cgammaz>, nullptr, true,
     title("Vert. diffusivity, level %d, min=%10.3e, max=%10.3e", V::Level),
     title("Vertical diffusivity, level %d, min=%10.3e, max=%10.3e ", V::Level), None,
     {{}, {}, {"Eddy-viscosity-vert %d ", N::Record1}, {"Eddy-viscosity-vert%d ", N::Record1}}},
    {'J', P::Cell, largestKAbove, nullptr, true, None, None, None,
     {{}, "Max_kinetic_energy", {}, {}}},
    {'K', P::Cell, atCell<&Model::Ckinen_res>, nullptr, true,
     title("Residual, turb. kin. en., level %d, min=%10.3e, max=%10.3e", V::Level), None, None,
     {"Residual_k", {"Residual_k_%d", N::Record1}, {"Residual k %d ", N::Record1}, {"Residual k %d ", N::Record1}}},
    {'L', P::Column, layerThickness, nullptr, true,
     title("Thickness of bed layer %d, min=%8.3lf m, max=%8.3lf m", V::Layer), None, None,
     {"Top_sediment_layer_thickness", {"Sediment_layer_thickness_level_%d", N::Layer},
      "Top sediment layer thickness", {"Sediment layer %d thickness", N::Record1}}},
    {'M', P::GridPoint, bedPlane<6>, nullptr, true,
     title("Slide movement, min=%8.5lf m, max=%8.5lf m"),
     title("Slide movement, min=%12e meters, max=%12e meters"), None,
     {"Sediment_slide_elevation_changes_[m]", "Sediment_slide_elevation_changes_[m]", {}, {}}},
    {'N', P::Column, layerAtColumn<&Model::Bsolidfraction>, nullptr, true,
     title("Bed sediment solid fraction layer %d, min=%12e, max=%12e", V::Layer), None, None,
     {{}, {"Bed_sediment_fraction_layer_%d", N::Record1}, {}, {"Bed solid fraction layer %d ", N::Record1}}},
    {'O', P::Column, bedConcentration, nullptr, true,
     title("Potential bed sediment concentration, size %d, min=%10.3e , max=%10.3e ", V::Size), None, None,
     {"Potential_bed_concentration", {"Potential_sediment_concentration_%d", N::Record2},
      "Potential bed concentration ", "Potential bed concentration "}},
    {'P', P::Cell, atCell<&Model::Cporosity>, nullptr, true,
     title("Vegetation, level %d, min=%10.4le, max=%11.4le", V::Level),
     title("Vegetation, min=%12e, max=%12e          "), None,
     {"Porosity", {"Porosity_%d", N::Record1}, {"Porosity %d ", N::Record1}, {"Porosity %d ", N::Record1}}},
    {'Q', P::Column, atColumn<&Model::Bdefect>, nullptr, true,
     title("Bed change defect, min=%8.5lf m, max=%8.5lf m"), None, None,
     NoNames},
    {'R', P::Cell, atCell<&Model::Cpres_res>, nullptr, true,
     title("Residual, pressure, level %d, min=%7.4lf kg/s, max=%7.4lf kg/s", V::Level), None, None,
     {"Residual_pressure", {"Residual_pressure_%d", N::Record1},
      {"Residual pressure %d ", N::Record1}, {"Residual pressure %d ", N::Record1}}},
    {'S', P::Column, reposeAngle, nullptr, true,
     title("Angle of repose at bed, min=%8.5lf , max=%8.5lf "), None, None,
     NoNames},
    {'T', P::Cell, stress, nullptr, true, None, None, None,
     NoNames},
    // U and V are the window's vector plots; the exports value them.
    {'U', P::Column, atColumn<&Model::Bedmove>, nullptr, false, None, None, None,
     {"Bed_movement_in_time_step_[m]", "Bed_movement_in_time_step_[m]", {}, {}}},
    {'V', P::Cell, speed, nullptr, false, None, None, None,
     {"Horiz_velocity", "Horiz_velocity", "Horiz. velocity", "Horiz. velocity"}},
    {'W', P::Cell, atCell<&Model::Czvel_res>, nullptr, true,
     title("Residual, vert. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", V::Level), None, None,
     {"Residual_vertical_velocity", {"Residual_vertical_velocity_%d", N::Record1},
      {"Residual vertical velocity %d ", N::Record1}, {"Residual vertical velocity %d ", N::Record1}}},
    // at the column's grid position; the exports' grid points take their own
    {'X', P::Column, bedPlaneFive, bedPlane<5>, true, None, None, None,
     {"Averaged_bed_movements_[m]", "Bed_movement_averaged_[m]", {}, {}}},
    {'Y', P::Column, debugMagnitude, nullptr, true,
     title("Debugging information, min=%8.5lf m, max=%8.5lf m"), None, None,
     NoNames},
    {'Z', P::Cell, specialField, nullptr, true, None, None, None,
     {{nullptr, N::Field}, {}, {}, {}}},
    {'a', P::Column, sieveDiameterOf, nullptr, true,
     title("Bed grain size distribution, D%2d, layer %d, min=%8.2lf mm, max=%8.2lf mm", V::SieveLayer, 1000.0),
     title("Bed grain size distribution, D%2d, min=%8.2lf mm, max=%8.2lf mm", V::Sieve, 1000.0), None,
     {{"D%2d_level%d", N::SieveLayer}, {"D%2d_level_%d", N::SieveLayer},
      {"D%2d layer %d", N::SieveLayer}, {"D%2d level %d", N::SieveRecord1}}},
    {'b', P::Column, atColumn<&Model::Bformheight>, nullptr, true,
     title("Bed form height, min=%8.2lf mm, max=%8.2lf mm", V::None, 1000.0), AsMap, None,
     {"Bed_form_height", "Bed_form_height", "Bed form height", "Bed form height"}},
    {'c', P::Cell, sizeAtCell<&Model::Cconc>, nullptr, true,
     title("Concentration, level %d, size %d, min=%10.3e, max=%10.3e", V::LevelSize), AsMap,
     title("Concentration, size %d, min=%10.3e, max=%10.3e", V::Size),
     {{"Sediment_conc_size_%d", N::Size}, {"Sediment_conc_lev_%d_size_%d", N::Record12},
      {"Sediment conc. lev %d size %d", N::Record12}, {"Sediment conc. lev %d size %d", N::Record12}}},
    {'d', P::Cell, atCell<&Model::Cgamma>, nullptr, true,
     title("Horiz. diffusivity, level %d, min=%10.3e, max=%10.3e", V::Level),
     title("Horizontal diffusivity, level %d, min=%10.3e, max=%10.3e ", V::Level),
     title("Diffusivity, min=%10.3e, max=%10.3e"),
     {"Eddy-viscosity", {"Eddy-viscosity_%d", N::Record1},
      {"Eddy-viscosity-horiz %d ", N::Record1}, {"Eddy-viscosity-horiz %d ", N::Record1}}},
    {'e', P::Cell, atCell<&Model::Cepsilon>, nullptr, true,
     {"Epsilon, level %d, min=%10.3e, max=%10.3e", V::Level, 1.0, "Omega, level %d, min=%10.3e, max=%10.3e"}, AsMap,
     {"Epsilon, min=%10.3e, max=%10.3e", V::None, 1.0, "Omega, min=%10.3e, max=%10.3e"},
     {"Epsilon", "Epsilon", "Epsilon", "Epsilon"}},
    {'f', P::Column, fraction, nullptr, true,
     title("Bed sediment fraction, layer %d, size %d, min=%7.3lf %c, max=%7.3lf %c", V::LayerSizePercent, 100.0),
     None, None,
     {{"Bed_sediment_fraction_size_%d", N::Size}, {"Bed_sediment_fraction_size_%d", N::Record2},
      {"Bed sediment fraction, size %d", N::Record2}, {"Bed sediment fraction, size %d, level %d", N::Record21}}},
    {'h', P::Cell, roughnessOverDepth, nullptr, true,
     title("Roughness/Depth, min=%7.3lf, max=%7.3lf "),
     title("Roughness/Dept, min=%7.3lf, max=%7.3lf "), None,
     {"Roughness/Depth", "Roughness/Depth", "Roughness/Depth", "Roughness/Depth"}},
    {'i', P::Cell, cellsToSurface, nullptr, true,
     title("Vertical number of cells, min=%7.3lf, max=%7.3lf "), AsMap, None,
     {"No_cells_vertical_direction", "No_cells_vertical_direction",
      "No_cells vertical direction", "No. cells vertical direction"}},
    {'j', P::Column, layerAtColumn<&Model::Bcohesion>, nullptr, true,
     title("Bed sediment cohesion, layer %d, min=%7.3lf Pa, max=%7.3lf Pa", V::Layer), None, None,
     NoNames},
    {'k', P::Cell, atCell<&Model::Ckinen>, nullptr, true,
     title("Turb. kin. en., level %d, min=%10.3e, max=%10.3e", V::Level),
     title("Turb. kin. en., level %d, min=%10.3e, max=%10.3e ", V::Level),
     title("Turb. kin. en., min=%10.3e, max=%10.3e"),
     {"Turbulent_k", {"Turbulent_k_%d", N::Record1},
      {"Turbulent k %d ", N::Record1}, {"Turbulent k %d ", N::Record1}}},
    {'l', P::Column, bedThickness, nullptr, true,
     title("Bed layer thickness, min=%8.3lf m, max=%8.3lf m"), None, None,
     {"Bed_sediment_thickness", "Bed_sediment_thickness", "Bed sediment thickness", "Bed sediment thickness"}},
    {'m', P::Cell, bedShearValue, nullptr, true, title("Bed shear stress, min=%12e, max=%12e"), AsMap, None,
     {"Bed_shear", "Bed_shear", "Bed_shear", "Bed shear"}},
    {'o', P::Column, dominantSizeOf, nullptr, true, None, None, None,
     {{}, {}, {}, "Maximum size fraction "}},
    {'p', P::Cell, atCell<&Model::Pres>, nullptr, true,
     title("Pressure, level %d, min=%10.3e, max=%10.3e", V::Level), AsMap,
     title("Pressure, min=%10.3e Pa, max=%10.3e Pa"),
     {"Pressure", {"Pressure_%d", N::Record1}, {"Pressure_%d ", N::Record1}, {"Pressure %d ", N::Record1}}},
    {'q', P::Cell, quality, nullptr, true,
     title("%30s, level %d, min=%12e, max=%12e", V::NameLevel),
     title("%30s, min=%12e, max=%12e", V::Name),
     title("%30s, min=%12e, max=%12e", V::Name),
     {{"Water_Quality_%d ", N::Size}, {"Water_Quality_%d ", N::Record2},
      {"Water Quality %d ", N::Record1}, {"Water Quality %d ", N::Record1}}},
    {'r', P::Cell, roughness, nullptr, true,
     title("Roughness, min=%8.2lf mm, max=%8.2lf mm", V::None, 1000.0),
     title("Roughness, min=%8.5lf m, max=%8.5lf m"), None,
     {"Roughness", "Roughness", "Roughness", "Roughness"}},
    {'s', P::GridPoint, bedPlane<1>, nullptr, true,
     title("Bed level changes, min=%7.4lf m, max=%7.4lf m"),
     title("Bed level changes, min=%7.4lf m, max=%7.4lf m "), None,
     {"Bed_movement", "Bed_movement", "Bed movement", "Bed movement"}},
    {'t', P::GridPoint, sedimentThickness, nullptr, true,
     title("Bed sediment thickness, min=%8.3lf m, max=%8.3lf m"), AsMap, None,
     {"Sediment_thickness", "Sediment_thickness", "Sediment thickness", "Sediment thickness"}},
    {'u', P::Cell, speed, nullptr, true,
     title("Horiz. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", V::Level),
     title("Horiz. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s ", V::Level),
     title("Horiz. velocity, min=%7.4lf m/s, max=%7.4lf m/s"),
     {"Horiz_velocity", "Horiz_velocity", "Horiz. velocity", "Horiz. velocity"}},
    {'v', P::GridPoint, waterLevel, nullptr, true, title("Water levels, min=%7.2lf m, max=%7.2lf m"), AsMap, None,
     {"Water_level", "Water_level", "Water level", "Water level"}},
    {'w', P::Cell, atCell<&Model::Czvel>, nullptr, true,
     title("Vert. velocity, level %d, min=%7.4lf m/s, max=%7.4lf m/s", V::Level), AsMap,
     title("Vert. velocity, min=%7.4lf m/s, max=%7.4lf m/s"),
     {"Uz", {"Uz_%d", N::Record1}, {"Uz %d ", N::Record1}, {"Uz %d ", N::Record1}}},
    {'x', P::Cell, temperatureGradient, nullptr, true, None, None, None,
     {"Temperature_gradient", "Temperature_gradient", "Temperature gradient", "Temperature gradient"}},
    {'y', P::GridPoint, depth, nullptr, true,
     title("Depth, min=%8.3lf m, max=%8.3lf m"), title("Depth, min=%7.2lf m, max=%7.2lf m"), None,
     {"Depth", "Depth", "Depth", "Depth"}},
    {'z', P::GridPoint, bedLevel, nullptr, true,
     title("Bed levels, min=%8.3lf m, max=%8.3lf m"), title("Bed levels, min=%7.2lf m, max=%7.2lf m"), None,
     {"Bed_level", "Bed_level", "Bed level", "Bed level"}},
};

// ---- titles ----
constexpr size_t TitleBuffer = 200;  // characters of the title buffer (the text is cut to 199)
constexpr int NameLength = 40;       // characters of one component name slot

// The name of the water-quality component shown (its slot holds 39
// characters and the end of the text).
std::string componentName(const Model& m) {
  // Whole division counts complete slots: 85 characters make 2, so component 5 is brought back to
  // slot 1 and a negative one to slot 0.
  const int slots = static_cast<int>(m.ctl.ComponentName.size()) / NameLength;
  const int comp = std::clamp(static_cast<int>(m.view.WqComponent), 0, slots - 1);
  const char* p = m.ctl.componentName(comp);
  // The length is limited to the slot, so a name that fills it without an end of text does not run
  // on into the next component's name.
  return std::string(p, strnlen(p, NameLength - 1));
}

// The names of Z's fields in the 3-D ParaView file, by the record's third
// integer, as specialField reads them.
std::string specialFieldName(int field, int size) {
  // These numbers must stay in step with the cases of specialField; a field added in one place
  // alone would have a value without a name, or a name without a value.
  switch (field) {
    case 100: return "Averaged_secondary_current[]";
    case 101: return "Slide_safety_factor_[]";
    case 102: return cformat("Fraction_size_%d_[]", size);
    default: return "Error";
  }
}

// A new file kind needs its own case here, or it falls through to the ParaView name.
const ExportName& nameIn(const ExportNames& names, ExportFile file) {
  switch (file) {
    case ExportFile::ParaView3D: return names.paraView;
    case ExportFile::ParaViewPlan: return names.paraViewPlan;
    case ExportFile::TecplotFE: return names.tecplot;
    case ExportFile::TecplotPlan: return names.tecplotPlan;
  }
  return names.paraView;
}

const LetterTitle& titleAt(const DisplayLetter& row, TitlePlace where) {
  switch (where) {
    case TitlePlace::Map: return row.map;
    // The one place where asMap is followed. Map and section titles are returned as they stand in
    // the row.
    case TitlePlace::Page: return row.page.asMap ? row.map : row.page;
    case TitlePlace::Section: return row.section;
  }
  return row.map;
}

}  // namespace

// Filled by position, in the order layer, size, component, special field, sieve; a member moved in
// LetterChoice would silently shift these. The layer and size come from the view, while the
// component and the special field are the record's second and third integers.
LetterChoice exportChoice(const Model& m, const OutputVarRec& var, double sieveFraction) {
  return {m.view.OutputVarIndex1, m.view.OutputVarIndex2, var.int2, var.int3, sieveFraction};
}

LetterChoice windowChoice(const Model& m) {
  return {m.view.PlotBedLayer, m.ctl.PlotSize, m.view.WqComponent, m.view.PlotOption100, m.view.SieveFraction};
}

// The view points at a constant table with static lifetime, so callers may keep it.
std::span<const DisplayLetter> displayLetters() { return Letters; }

// Case matters: 'D' is the depth-averaged speed and 'd' a diffusivity. Letters without a row, such
// as 'g' and 'n', give null, which callers must test. The pointer leads into the constant table
// and is not to be freed.
const DisplayLetter* displayLetter(char letter) {
  for (const DisplayLetter& row : Letters)
    if (row.letter == letter) return &row;
  return nullptr;
}

std::optional<double> letterCellValue(const Model& m, char letter, int c, const LetterChoice& choice) {
  const DisplayLetter* row = displayLetter(letter);
  // A cell alone does not give the i and j that a GridPoint reader needs; going on would read
  // position (0, 0).
  if (!row || row->place == LetterPlace::GridPoint) return std::nullopt;
  LetterSite s{.c = c, .choice = &choice};
  // Column letters get the column under the cell, so the cells of one column show the same value.
  // Cell letters keep b at 0 and look the column up themselves if they need it.
  if (row->place == LetterPlace::Column) {
    const auto b = columnOf(m, c);
    if (!b) return std::nullopt;
    s.b = *b;
  }
  return row->read(m, s);
}

std::optional<double> letterColumnValue(const Model& m, char letter, int b, const LetterChoice& choice) {
  const DisplayLetter* row = displayLetter(letter);
  // Cell letters are refused because a column number does not say which cell is meant, and their
  // readers would take cell 0.
  if (!row || row->place != LetterPlace::Column) return std::nullopt;
  return row->read(m, LetterSite{.b = b, .choice = &choice});
}

std::optional<double> letterGridValue(const Model& m, char letter, int i, int j) {
  const DisplayLetter* row = displayLetter(letter);
  if (!row) return std::nullopt;
  // A letter placed on cells or columns can still have a value here through its second reader; in
  // the table X alone has one. For the rest the pointer is null and the result empty.
  const LetterRead read = row->place == LetterPlace::GridPoint ? row->read : row->gridRead;
  if (!read) return std::nullopt;
  // No choice is passed, so a reader reached from here must depend on i and j alone. One that
  // looks at the layer or size would follow a null pointer.
  return read(m, LetterSite{.i = i, .j = j});
}

std::optional<double> horizontalSpeed(const Model& m, int c) {
  const auto u = entry(m.Cxvel, c), v = entry(m.Cyvel, c);
  // Leaves out the vertical component: 3 and 4 m/s give 5 m/s whatever the vertical velocity is.
  // Both parts must be present.
  return u && v ? Value(std::sqrt(*u * *u + *v * *v)) : std::nullopt;
}

// Walks the size fractions from the last size towards size 1 and interpolates between the middles
// of two neighbouring fractions. With diameters 4, 2 and 1 mm, fractions 0.2, 0.5 and 0.3 and p =
// 0.5, the middle of size 3 lies at 0.15 and that of size 2 at 0.55. The weight of size 3 is 2 x
// 0.05 / 0.8 = 0.125, so the result is 1.875 mm.
std::optional<double> grainDiameterAt(const Model& m, int layer, int b, double p) {
  const auto& d = m.ctl.SedDiameter;
  // Keeps the index within the diameter table when NoSizes is larger than it can serve; slot 0 is
  // not used.
  const int sizes = std::min(m.ctl.NoSizes, static_cast<int>(d.size()) - 2);
  if (sizes < 1) return std::nullopt;
  auto f = [&](int s) { return entry(m.BSedDistrib, layer, s, b); };
  int s = sizes;
  double P = 0.0;
  for (;; --s) {
    const auto fs = f(s);
    if (!fs) return std::nullopt;
    // Half the fraction brings P to the middle of this size, where the test is made. The other
    // half is added after the test, so P then stands at the edge of the next size. Adding it in
    // one go would shift the curve by half a fraction.
    P += *fs / 2.0;
    if (P > p || s == 1) break;
    P += *fs / 2.0;
  }
  const auto diameter = [&](int n) { return d[static_cast<size_t>(n)]; };
  // p lies below the middle of the last size, so there is no neighbour on that side and its
  // diameter is used. In the example above, p = 0.1 gives 1 mm. This also covers a single size and
  // keeps s + 1 below within range.
  if (s == sizes) return diameter(sizes);
  // Reached when the loop ended at size 1 without passing p. With p = 0.95 the middle of size 1
  // lies at 0.9, so the result is 4 mm with no extrapolation.
  if (p > P) return diameter(1);
  // The two middles lie half of f(s) + f(s + 1) apart, which is where the factor 2 comes from.
  // Both entries were found present in the loop, so they can be read directly. Tiny covers two
  // empty fractions.
  const double w = std::clamp(2.0 * (P - p) / (*f(s) + Tiny + *f(s + 1)), 0.0, 1.0);
  return diameter(s + 1) * w + (1.0 - w) * diameter(s);
}

std::optional<double> dominantSizeAt(const Model& m, int layer, int b) {
  int best = 0;
  double largest = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const auto f = entry(m.BSedDistrib, layer, s, b);
    if (!f) return std::nullopt;
    // The strict comparison leaves a tie with the lower size number: 0.2, 0.4, 0.4 gives 2. If no
    // fraction is above 0 the result stays 0, which is no size.
    if (*f > largest) largest = *f, best = s;
  }
  return best;
}

std::string letterExportName(const OutputVarRec& var, const LetterChoice& choice, ExportFile file) {
  const DisplayLetter* row = displayLetter(var.letter);
  if (!row) return "Error";
  const ExportName& name = nameIn(row->names, file);
  // The layer is named from 1, so index 0 becomes layer 1. The size is used as it is.
  const int layer = choice.layer + 1, size = choice.size;
  // Cut to whole percent, not rounded: 0.5 gives 50 and 0.505 also gives 50.
  const int sieve = static_cast<int>(100.0 * choice.sieve);
  // Must come before the switch, which would otherwise build a string from a null format. Field is
  // let through because its name comes from specialFieldName and needs no format.
  if (!name.format && name.values != NameValues::Field) return "Error";
  switch (name.values) {
    // Returned without formatting, so a percent sign in such a name would stay as written.
    case NameValues::None: return name.format;
    case NameValues::Record1: return cformat(name.format, var.int1);
    case NameValues::Record2: return cformat(name.format, var.int2);
    case NameValues::Record12: return cformat(name.format, var.int1, var.int2);
    // The record's integers in reverse order, for names that put the size before the level.
    case NameValues::Record21: return cformat(name.format, var.int2, var.int1);
    case NameValues::Layer: return cformat(name.format, layer);
    case NameValues::Size: return cformat(name.format, size);
    case NameValues::SieveLayer: return cformat(name.format, sieve, layer);
    case NameValues::SieveRecord1: return cformat(name.format, sieve, var.int1);
    case NameValues::Field: return specialFieldName(choice.special, size);
  }
  return "Error";
}

std::string letterTitle(const Model& m, TitlePlace where) {
  const auto& values = m.ctl.ContourValues;
  // Limits the level count to 1 up to the table's size and then makes it an index: 12 levels give
  // index 11, and 0 levels give index 0, so the lowest and highest value are the same.
  const int last = std::clamp(static_cast<int>(m.view.ContourLevels), 1, static_cast<int>(values.size())) - 1;
  return letterTitle(m, where, values[0], values[static_cast<size_t>(last)]);
}

std::string letterTitle(const Model& m, TitlePlace where, double lo, double hi) {
  const DisplayLetter* row = displayLetter(m.view.PlotVariable);
  if (!row) return {};
  const LetterTitle& t = titleAt(*row, where);
  // Covers both a row without a title and a column that the row leaves empty; the caller gets an
  // empty string, not an error word as in letterExportName.
  if (!t.format) return {};
  // Epsilon is titled as omega under turbulence models 15 and 16. Rows without a second format
  // keep their usual one, and both formats must take the same arguments.
  const bool omega = t.omega && (m.ctl.TurbulenceModel == 15 || m.ctl.TurbulenceModel == 16);
  const char* format = omega ? t.omega : t.format;
  // Changes the local copies alone, to match the unit in the format: 0.0025 m with a scale of 1000
  // is printed as 2.5 mm, and a fraction of 0.25 with a scale of 100 as 25 percent.
  lo *= t.scale, hi *= t.scale;
  const int level = m.ctl.PlotLevel, size = m.ctl.PlotSize, layer = m.view.PlotBedLayer + 1;
  const int sieve = static_cast<int>(m.ctl.ResultSieveFraction * 100.0);
  // The arguments must follow the order of the conversions in the row's format, with the range
  // last. A new kind needs a case here and formats written to fit it.
  switch (t.values) {
    case TitleValues::None: return cformatCut(TitleBuffer, format, lo, hi);
    case TitleValues::Level: return cformatCut(TitleBuffer, format, level, lo, hi);
    case TitleValues::Layer: return cformatCut(TitleBuffer, format, layer, lo, hi);
    case TitleValues::Size: return cformatCut(TitleBuffer, format, size, lo, hi);
    case TitleValues::LevelSize: return cformatCut(TitleBuffer, format, level, size, lo, hi);
    case TitleValues::Sieve: return cformatCut(TitleBuffer, format, sieve, lo, hi);
    case TitleValues::SieveLayer: return cformatCut(TitleBuffer, format, sieve, layer, lo, hi);
    // The percent signs are passed as characters for the two %c conversions, each after its
    // number.
    case TitleValues::LayerSizePercent: return cformatCut(TitleBuffer, format, layer, size, lo, '%', hi, '%');
    case TitleValues::Name: return cformatCut(TitleBuffer, format, componentName(m).c_str(), lo, hi);
    // The temporary name lives until the call has finished, so its c_str() stays valid while the
    // title is formatted.
    case TitleValues::NameLevel: return cformatCut(TitleBuffer, format, componentName(m).c_str(), level, lo, hi);
  }
  return {};
}

}  // namespace nivra
