/*
 * Fills the model's coefficient arrays with a Poisson equation and gives tests a direct solution
 * to hold the iterative solvers against. Constructing the box assembles the equation and zeroes
 * Cf; each solver run then changes Cf, and a reset allows another run on the same coefficients.
 * The dense solve reads those same arrays, so it must follow any change to them, such as added
 * second neighbours. Vectors passed between these helpers are indexed by cell number, with element
 * 0 as padding.
 */
#include "poisson_problem.h"

#include <omp.h>

#include <cmath>
#include <utility>

#include "discretisation/discretisation.h"
#include "solvers/solvers.h"

namespace nivra::test {

namespace {

// Centre of surface s: the mean of its four corners.
void faceCentre(const Model& m, int s, double& x, double& y, double& z) {
  const MeshView& g = m.mesh;
  x = y = z = 0.0;
  for (int k = 1; k <= 4; ++k) {
    const int p = g.fpoint[k][s];
    x += 0.25 * g.px[p];
    y += 0.25 * g.py[p];
    z += 0.25 * g.pz[p];
  }
}

}  // namespace

void assemblePoisson(Model& m, int equation, const Field& exact, double laplacian, Walls walls) {
  const int n = m.grid.NoCells;
  selectEquation(m, equation);
  clearNeighbourCoefficients(m, 1, n);
  clearCentreAndSource(m, 1, n);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int c1 = m.Fcell1[s], c2 = m.Fcell2[s];
    if (c1 > 0 && c2 > 0) {
      // Both cells get the same coefficient, which keeps the matrix symmetric. Between 1 m cubes
      // it is 1 / (0.5 + 0.5) = 1.
      const double a = m.Farea[s] / (m.Fdist1[s] + m.Fdist2[s]);
      sideCoefficients(m, m.Ftype1[s])[c1] = a;
      sideCoefficients(m, m.Ftype2[s])[c2] = a;
      continue;
    }
    const int c = c1 > 0 ? c1 : c2;
    if (c <= 0) continue;
    const int side = c1 > 0 ? m.Ftype1[s] : m.Ftype2[s];
    if (walls == Walls::None || (walls == Walls::Lateral && (side == MeshView::Bottom || side == MeshView::Top)))
      continue;
    // A wall value is known, so it goes into the diagonal and the source instead of a neighbour
    // coefficient. For a 1 m cube a = 1 / 0.5 = 2.
    const double a = m.Farea[s] / (c1 > 0 ? m.Fdist1[s] : m.Fdist2[s]);
    double x, y, z;
    faceCentre(m, s, x, y, z);
    m.Cap[c] += a;
    m.Csource[c] += a * exact(x, y, z);
  }
  // The equation is -∇²φ = f, hence the sign: a laplacian of 6 gives a 1 m³ cell a source of -6.
  for (int c = 1; c <= n; ++c) m.Csource[c] += -laplacian * m.Cvol[c];
  addNeighbourSum(m, 1, n);
}

// Takes copies because elimination overwrites both. The matrix must be nonsingular, since the
// pivots are divided by unchecked.
std::vector<double> solveDense(std::vector<double> a, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  auto at = [&](int i, int j) -> double& { return a[static_cast<size_t>(i) * n + j]; };
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
      std::swap(b[k], b[p]);
    }
    for (int i = k + 1; i < n; ++i) {
      const double f = at(i, k) / at(k, k);
      if (f == 0.0) continue;
      // Columns left of k are already eliminated in both rows, so the update can start at k.
      for (int j = k; j < n; ++j) at(i, j) -= f * at(k, j);
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n, 0.0);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= at(i, j) * x[j];
    x[i] = s / at(i, i);
  }
  return x;
}

std::vector<double> denseSolve(const Model& m) {
  const int n = m.grid.NoCells;
  const MeshView& g = m.mesh;
  const Array<double>* first[7] = {nullptr, &m.Cas, &m.Cae, &m.Can, &m.Caw, &m.Cab, &m.Cat};
  const Array<double>* second[7] = {nullptr, &m.Cass, &m.Caee, &m.Cann, &m.Caww, &m.Cabb, &m.Catt};
  const bool thirteen = secondNeighbourStencil(m);
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0), b(n);
  for (int c = 1; c <= n; ++c) {
    double* row = &a[static_cast<size_t>(c - 1) * n];
    row[c - 1] = m.Cap[c];
    b[c - 1] = m.Csource[c];
    for (int d = 1; d <= 6; ++d) {
      const int x = g.nbr[d][c];
      if (x <= 0) continue;
      // Neighbour terms stand on the right-hand side of the cell equation, so they enter the
      // matrix negated.
      row[x - 1] -= (*first[d])[c];
      if (thirteen && g.nbr[d][x] > 0) row[g.nbr[d][x] - 1] -= (*second[d])[c];
    }
  }
  std::vector<double> x = solveDense(std::move(a), std::move(b));
  // Shifts the result so that x[c] belongs to cell c.
  x.insert(x.begin(), 0.0);
  return x;
}

void addSecondNeighbours(Model& m, double a) {
  const MeshView& g = m.mesh;
  Array<double>* second[7] = {nullptr, &m.Cass, &m.Caee, &m.Cann, &m.Caww, &m.Cabb, &m.Catt};
  for (int c = 1; c <= m.grid.NoCells; ++c)
    for (int d = 1; d <= 6; ++d)
      if (g.nbr[d][c] > 0 && g.nbr[d][g.nbr[d][c]] > 0) {
        (*second[d])[c] = a;
        // Adds to the existing diagonal while the coefficient is overwritten, so call it once per
        // assembly.
        m.Cap[c] += a;
      }
}

// The old limit is read in the initialiser, before the body replaces it.
Team::Team(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
Team::~Team() { omp_set_num_threads(saved_); }

double largestDifference(const Model& m, const std::vector<double>& v) {
  double d = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) d = std::max(d, std::fabs(m.Cf[c] - v[c]));
  return d;
}

std::vector<double> solution(const Model& m) { return std::vector<double>(m.Cf, m.Cf + m.grid.NoCells + 1); }

double quadratic(double x, double y, double z) { return x * x + y * y + z * z; }
double linear(double x, double y, double z) { return 1.0 + 2.0 * x - y + 0.5 * z; }

PoissonBox::PoissonBox(std::function<void(ControlVars&)> controls)
    : PoissonBox(boxShape(6, 5, 8, 1.0, 1.0, 8.0, std::move(controls))) {}

PoissonBox::PoissonBox(const BoxChannelShape& shape) : BoxChannel(shape) {
  m.grid.FirstCell = 1;
  m.grid.LastCell = m.grid.NoCells;
  assemble(quadratic, 6.0);
}

void PoissonBox::assemble(const Field& exact, double laplacian) {
  assemblePoisson(m, KEquation, exact, laplacian);
  reset();
}

void PoissonBox::reset() {
  for (int c = 0; c <= m.grid.NoCells; ++c) m.Cf[c] = 0.0;
}

int PoissonBox::solveToConvergence(int sweeps, int calls) {
  m.ctl.SolverSweeps[KEquation] = sweeps;
  for (int k = 1; k <= calls; ++k) {
    const std::vector<double> before = solution(m);
    solver(m);
    // Measures the change made by one call, not the error. A return equal to calls can mean the
    // limit ran out.
    if (largestDifference(m, before) < 1e-12) return k;
  }
  return calls;
}

}  // namespace nivra::test
