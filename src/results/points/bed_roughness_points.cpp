// The bed roughness from the scatter of the measured bed points: in each
// column of block 1 the mean distance of the points over its bed from the
// plane of its bed face (times F 295) is imposed, and one smoothing solve
// of the two-dimensional five-point equation on the bottom cells fills the
// columns without points from their neighbours. Written as "bedrough.new"
// in the roughness records the roughness reader takes back.
#include <cmath>
#include <cstdio>
#include <string>

#include "flow/free_surface/water_level_equations.h"
#include "grid/bed.h"
#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/replacing_file.h"
#include "results/points/points.h"
#include "runcontrol/geodata_records.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr double Imposed = 1e20;   // centre coefficient that holds a column's value
constexpr int FivePointSolve = 4;  // stencil code of the smoothing solve

// The equation variable is the cell roughness while the roughness is made;
// it is given back on every path out.
class RoughnessAsVariable {
 public:
  explicit RoughnessAsVariable(Model& m) : m_(m), saved_(m.Cf) { m.Cf = m.Croughness.data(); }
  ~RoughnessAsVariable() { m_.Cf = saved_; }
  RoughnessAsVariable(const RoughnessAsVariable&) = delete;
  RoughnessAsVariable& operator=(const RoughnessAsVariable&) = delete;

 private:
  Model& m_;
  double* saved_;
};

// Calls fn(i, j, c) for every column of block 1 with a bottom cell c.
template <class Fn>
void forBlock1Columns(const Model& m, Fn fn) {
  if (m.grid.NoBlocks < 1) return;
  const Block& b = m.grid.blocks[1];
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j)
      if (const int c = bottomCell(m, i, j); c > 0 && m.mesh.isCell(c)) fn(i, j, c);
}

// The lateral weights: the cell's j size times the face area north and
// south, its i size times the face area east and west; 0 without a neighbour.
void setSmoothingCoefficients(Model& m, int c) {
  const MeshView& v = m.mesh;
  auto weight = [&](int d, double size) {
    return v.nbr[d] && v.nbr[d][c] > 0 ? size * valueAt(m.Farea, v.surf[d] ? v.surf[d][c] : 0) : 0.0;
  };
  m.Can[c] = weight(MeshView::North, valueAt(m.Cjdist, c));
  m.Cas[c] = weight(MeshView::South, valueAt(m.Cjdist, c));
  m.Cae[c] = weight(MeshView::East, valueAt(m.Cidist, c));
  m.Caw[c] = weight(MeshView::West, valueAt(m.Cidist, c));
  m.Cap[c] = Tiny + m.Can[c] + m.Cas[c] + m.Cae[c] + m.Caw[c];
  m.Csource[c] = 0.0;
}

// The mean distance of the bed points over the column of bottom cell c from
// the plane of its bed face, times F 295; imposed when a point was counted.
// Whether one was.
bool imposeColumnRoughness(Model& m, int c) {
  const GeodataState& g = m.geo;
  const int s = valueAt(m.Csurfb, c);
  const double nx = valueAt(m.Fvec_x, s), ny = valueAt(m.Fvec_y, s), nz = valueAt(m.Fvec_z, s);
  const double x0 = valueAt(m.Cxcenter, c), y0 = valueAt(m.Cycenter, c), z0 = valueAt(m.Czcenter, c) - valueAt(m.Ckdist, c);
  double sum = 0.0;
  int count = 0;
  for (int p = 0; p < g.NoGeodataPoints && p < g.capacity(); ++p)
    if (pointInCell(m, p, c)) {
      sum += std::fabs(nx * (g.GeodataX[p] - x0) + ny * (g.GeodataY[p] - y0) + nz * (g.GeodataZ[p] - z0));
      ++count;
    }
  const double roughness = sum / (count + 1e-10) * m.ctl.F295Value;
  m.Croughness[c] = roughness;
  if (count > 0) m.Cap[c] = Imposed, m.Csource[c] = Imposed * roughness;
  return count > 0;
}

// Points of another coordinate system (shifted, another reach) lie over no
// column: the smoothing would fill every column with 0 from nothing, so the
// run stops before bedrough.new is written, as the bed interpolation does.
void requirePointsOverColumns(Model& m, long long columns, long long withPoints) {
  if (withPoints > 0 || columns == 0) return;
  const std::string file = geodataFileName(m);
  const std::string points = file.empty() ? std::string("the geodata points") : "the points of " + file;
  fatal(m.log, 1,
        "Error: no grid point takes its bed roughness from %s: none of the %lld columns of block 1 has one over its "
        "bed, and bedrough.new is not written; do they lie in the grid's coordinate system?\n",
        points.c_str(), columns);
}

}  // namespace

int writeBedroughNew(Model& m) {
  if (m.geo.NoGeodataPoints == 0) readGeodata(m);
  if (m.geo.NoGeodataPoints <= 0) {
    m.log.text(std::string(NoGeodataMessage) + "the bed roughness is not made and bedrough.new is not written\n");
    return 0;
  }
  if (m.Croughness.null() || m.Cap.null()) return 1;
  {
    RoughnessAsVariable variable(m);
    forBlock1Columns(m, [&](int, int, int c) { setSmoothingCoefficients(m, c); });
    long long columns = 0, withPoints = 0;
    forBlock1Columns(m, [&](int, int, int c) {
      ++columns;
      if (imposeColumnRoughness(m, c)) ++withPoints;
    });
    requirePointsOverColumns(m, columns, withPoints);
    Solve2DSurfaceField(m, FivePointSolve);
    m.flags.noteStepComputed(Computed::BedRoughness);
  }
  ReplacingFile f(m, "bedrough.new");
  requireCreated(m, f, "bedrough.new");
  {
    CLocaleScope cLocale;
    forBlock1Columns(m, [&](int i, int j, int c) {
      std::fprintf(f.get(), "B %d %d %lf\n", i, j, m.Croughness[c]);
      if (static_cast<size_t>(i) < m.RoughnessIJ.extent(0) && static_cast<size_t>(j) < m.RoughnessIJ.extent(1))
        m.RoughnessIJ(static_cast<size_t>(i), static_cast<size_t>(j)) = m.Croughness[c];
      if (const int b = valueAt(m.Cbedcell, c); !m.Broughness.null() && b > 0 && static_cast<size_t>(b) < m.Broughness.size())
        m.Broughness[static_cast<size_t>(b)] = m.Croughness[c];
    });
  }
  commitOrEnd(m, f, "bedrough.new");
  return 1;
}

}  // namespace nivra
