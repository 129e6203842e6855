// Elastic stresses of the bed material under its own weight. The cells of
// the whole grid form one linear-elastic body: its displacements in x, y
// and z are solved in the velocity arrays with constant face stiffnesses
// (by the boundary mode of F 259), the vertical one loaded by the weight
// 9810 N/m3 x volume and held at the bed, the horizontal ones loaded by the
// sideways change of the vertical stress of the previous outer iteration.
// The stresses follow from the displacement gradients; the ratio of
// horizontal to vertical stress is classed in Cmark for the map view. A
// fixed number of outer iterations (K 1), with pause point 4 after each.
#include <algorithm>
#include <cmath>

#include "discretisation/convection/convection.h"
#include "grid/columns.h"
#include "model/c_locale.h"
#include "model/equation_state.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"
#include "model/transient.h"
#include "sediment/slides/slides.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

constexpr int ModeColumnGradients = 9;  // F 259: gradients along the columns, traction rows
constexpr int ModeLame = 4;             // F 259: both Lame constants on the cell gradients
constexpr int PauseAfterIteration = 4;
constexpr int ReportedCell = 950;       // the cell whose forces go to the log each iteration
constexpr double SmallestCentre = 1e-5;

// Rows of Cstress.
enum StressRow { Sxx = 0, ShearRatio = 1, Szz = 2, Traction = 3, TractionRatio = 4, Shear = 5, SideTraction = 6 };

struct Elastic {
  double E, nu;
  double normal() const { return E / (1.0 - nu * nu); }  // plane-strain stiffness of normal strain
};

int cells(const Model& m) { return m.grid.NoCells; }
double topArea(const Model& m, int c) { return m.Fareaz[m.mesh.surf[Top][c]]; }
double sideArea(const Model& m, int c) { return m.Fareax[m.mesh.surf[East][c]] + m.Fareax[m.mesh.surf[West][c]]; }

void startFromRest(Model& m) {
  const bool transient = isTransient(m.ctl);
  for (int c = 0; c <= cells(m); ++c) {
    m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
    for (int row : {Sxx, ShearRatio, Szz}) m.Cstress(row, c) = 0.0;
    if (transient && !m.Cxvel_old.null()) m.Cxvel_old[c] = m.Cyvel_old[c] = m.Czvel_old[c] = 0.0;
  }
}

// The top faces carry the displacement flux of their cells.
void displacementFluxes(Model& m) {
  for (int c = 1; c <= cells(m); ++c) {
    if (m.mesh.nbr[Top][c] > 0) continue;
    const int ft = m.mesh.surf[Top][c];
    if (ft > 0) m.Fflux[ft] = (m.Czvel[c] * m.Fareaz[ft] + m.Cxvel[c] * m.Fareax[ft]) * WaterDensity;
  }
}

// The bed face of a bottom cell holds the bed in place: the stiffness of
// normal strain over the half cell from the face to the centre.
void holdBed(Model& m, const Elastic& el) {
  for (int c = 1; c <= cells(m); ++c) {
    const int s = m.mesh.surf[Bottom][c];
    if (m.mesh.nbr[Bottom][c] == 0 && s > 0 && m.Ckdist[c] > 0.0) m.Cab[c] = el.normal() * m.Farea[s] / m.Ckdist[c];
  }
}

// Free top and free sides; the centre coefficient is the sum of the others.
void closeCoefficients(Model& m) {
  const MeshView& v = m.mesh;
  for (int c = 1; c <= cells(m); ++c) {
    if (v.nbr[Top][c] == 0) m.Cat[c] = 0.0;
    if (v.nbr[East][c] == 0) m.Cae[c] = 0.0;
    if (v.nbr[West][c] == 0) m.Caw[c] = 0.0;
    m.Cap[c] = std::max(m.Cab[c] + m.Cat[c] + m.Cas[c] + m.Can[c] + m.Cae[c] + m.Caw[c], SmallestCentre);
  }
}

// Own weight for z; for x and y the sideways change of the vertical stress.
void sources(Model& m, const Elastic& el, int equation) {
  const double* szz = m.Cstress.row(Szz);
  const int d = equation;  // 1 x, 2 y
  const double side = 2.0 * (1.0 + el.nu) / (1.0 - el.nu * el.nu);
  for (int c = 1; c <= cells(m); ++c) {
    if (equation == 3) {
      m.Csource[c] = -WaterWeight * m.Cvol[c];
      continue;
    }
    const double spacing = d == 1 ? m.Cidist[c] : m.Cjdist[c];
    m.Csource[c] = cellGradient(m, szz, d, c) * el.nu * m.Ckdist[c] / spacing +
                   cellDifference(m, szz, d, c) * topArea(m, c) * side;
  }
}

// Vertical traction (row 3) or shear (row 5) on a cell from the x
// displacement and the vertical coefficients.
double verticalTerm(const Model& m, const double* f, int c, bool shear) {
  const int t = m.mesh.nbr[Top][c], b = m.mesh.nbr[Bottom][c];
  const double az = topArea(m, c);
  if (t == 0) return -m.Cab[c] * (f[b] - f[c]) / az;
  if (b == 0) return (f[t] - f[c]) * m.Cat[c] / az;
  const double up = (f[t] - f[c]) * m.Cat[c], down = (f[b] - f[c]) * m.Cab[c];
  return (shear ? up - down : up + down) * 0.5 / az;
}

void reportCell(Model& m) {
  const int c = ReportedCell;
  if (cells(m) < c) return;
  m.log.write("Forces cell %d (Newton): %lf %lf %lf %lf %lf\n", c, m.Cstress(Shear, c) * sideArea(m, c) * 0.5,
              m.Cstress(SideTraction, c) * topArea(m, c), topArea(m, c) * m.Cstress(Traction, c), m.Csource[c],
              m.Ckdist[c]);
  m.log.write("Stresses cell %d (Pa): %lf %lf %lf %lf\n", c, m.Cstress(Shear, c), m.Cstress(SideTraction, c),
              m.Cstress(Traction, c), m.Cstress(Szz, c));
}

// Tractions of the x displacement with the x equation's coefficients.
void tractions(Model& m) {
  const double* f = m.Cxvel.data();
  const MeshView& v = m.mesh;
  for (int c = 1; c <= cells(m); ++c) {
    const int e = v.nbr[East][c], w = v.nbr[West][c];
    m.Cstress(SideTraction, c) =
        2.0 * ((f[w] - f[c]) * m.Caw[c] + (f[e] - f[c]) * m.Cae[c]) / (sideArea(m, c) + Tiny);
    m.Cstress(Traction, c) = verticalTerm(m, f, c, false);
    m.Cstress(Shear, c) = verticalTerm(m, f, c, true);
  }
  reportCell(m);
}

double* component(Model& m, int equation, bool old) {
  Array<double>& a = equation == 3 ? (old ? m.Czvel_old : m.Czvel)
                     : equation == 2 ? (old ? m.Cyvel_old : m.Cyvel)
                                     : (old ? m.Cxvel_old : m.Cxvel);
  return a.null() ? nullptr : a.data();
}

void solveComponent(Model& m, const Elastic& el, int equation) {
  m.eq.Equation = equation;
  m.Cf = component(m, equation, false);
  double* old = component(m, equation, true);
  if (old) m.Cf_old = old;
  constantDiffusionFaceCoefficients(m, equation, 1, m.grid.NoSurfaces);
  if (m.ctl.StressBoundaryMode == ModeColumnGradients) holdBed(m, el);
  closeCoefficients(m);
  sources(m, el, equation);
  solver(m);
  if (isTransient(m.ctl) && old) std::copy(m.Cf, m.Cf + cells(m) + 1, old);
}

void evaluateStresses(Model& m, const Elastic& el) {
  const int mode = m.ctl.StressBoundaryMode;
  const double lambda = m.ctl.LameLambda, mu = m.sed.StressScale;
  const double *u = m.Cxvel.data(), *w = m.Czvel.data();
  for (int c = 1; c <= cells(m); ++c) {
    if (mode == ModeColumnGradients) {
      const double gx = columnGradient(m, u, 1, c), gz = columnGradient(m, w, 3, c);
      m.Cstress(Sxx, c) = gx * el.normal() + gz * el.E * el.nu;
      m.Cstress(Szz, c) = gz * el.normal();
      // The vertical stress is 0 at a free top and before the first
      // iteration: the ratios stay finite.
      m.Cstress(TractionRatio, c) = m.Cstress(SideTraction, c) / (m.Cstress(Szz, c) + Tiny);
      m.Cstress(ShearRatio, c) = m.Cstress(Shear, c) / (m.Cstress(Szz, c) + Tiny);
      continue;
    }
    const double gx = cellGradient(m, u, 1, c), gz = cellGradient(m, w, 3, c);
    if (mode == ModeLame) {
      m.Cstress(Sxx, c) = (lambda * gz + (lambda + 2.0 * mu) * gx) / m.Cvol[c];
      m.Cstress(Szz, c) = ((lambda + 2.0 * mu) * gz + lambda * gx) / m.Cvol[c];
    } else {
      m.Cstress(Sxx, c) = gx * mu / m.Cvol[c] + lambda * m.Cstress(TractionRatio, c);
      m.Cstress(Szz, c) = gz * mu / m.Cvol[c];
    }
  }
}

void classifyRatios(Model& m) {
  if (m.Cdebug.null() || m.Cmark.null()) return;
  for (int top = 1; top <= cells(m); ++top) {
    if (m.mesh.nbr[Top][top] > 0) continue;
    for (int c : cellsDown(m.mesh, top)) {
      const double sxx = m.Cstress(Sxx, c), szz = m.Cstress(Szz, c);
      const double r = std::abs((sxx - szz) / (sxx + Tiny + szz));
      m.Cdebug[c] = r;
      m.Cmark[c] = stressRatioClass(r);
    }
  }
}

void endOfIteration(Model& m, int it) {
  pausePoint(m, PauseAfterIteration, "PauseFlag = 4");
  m.StatusText.set(cformat("Iter %d", it));
  if (m.ctl.TransientSediment == 0) {
    int oneMore = PauseOneOuterLoop;
    m.flags.PauseFlag.compare_exchange_strong(oneMore, PauseAfterIteration);
  }
}

}  // namespace

int elasticStress(Model& m) {
  const Elastic el{m.ctl.YoungsModulus, m.ctl.PoissonRatio};
  if (m.Cstress.null()) fatal(m.log, 1, "Elastic stresses: no stress table; give F 248 1 in the control file\n");
  m.sed.StressScale = el.E / (1.0 + el.nu);
  m.ctl.LameLambda = el.E * el.nu / ((1.0 - 2.0 * el.nu) * (1.0 + el.nu));
  m.grid.FirstCell = 1, m.grid.LastCell = m.grid.NoCells;
  m.grid.FirstSurface = 1, m.grid.LastSurface = m.grid.NoSurfaces;
  m.Cvol[0] = 0.0;
  if (m.grid.NoColumns == 0)
    if (const int r = rebuildColumnTables(m); r < 0) return r;
  startFromRest(m);
  for (int it = 0; it < m.ctl.iterGlobalMax; ++it) {
    if (const int r = RhieChowFluxes(m, 1, m.grid.NoSurfaces); r < 0) return r;
    displacementFluxes(m);
    for (int equation : {3, 2, 1}) solveComponent(m, el, equation);
    if (m.ctl.StressBoundaryMode == ModeColumnGradients) tractions(m);
    evaluateStresses(m, el);
    classifyRatios(m);
    m.flags.noteStepComputed(Computed::Stresses);
    endOfIteration(m, it);
  }
  return 0;
}

}  // namespace nivra
