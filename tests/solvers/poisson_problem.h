#pragma once
// A manufactured Poisson problem -∇²φ = f assembled on a generated grid the
// way the discretisation assembles an equation: through the coefficient set,
// face by face (coefficient = area / distance between the cell centres),
// every boundary face a Dirichlet wall holding the exact value at its centre
// (distance: the half cell), the source f times the cell volume. With an
// exact field that is linear the discrete solution is that field itself.
#include <functional>
#include <vector>

#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::test {

using Field = std::function<double(double x, double y, double z)>;

// Which boundary faces hold the exact value: every one; only the lateral
// ones, so that nothing passes the bed and the surface; or none, so that
// nothing passes any boundary (the pressure correction of a closed reach).
enum class Walls { All, Lateral, None };

// Assembles the equation `equation` (selected with selectEquation) over all
// cells: wall values from `exact`, source -laplacian x volume.
void assemblePoisson(Model& m, int equation, const Field& exact, double laplacian, Walls walls = Walls::All);

// The assembled equation over cells 1..NoCells solved directly (dense
// Gaussian elimination with partial pivoting), from the model's own
// neighbour arrays, with the second neighbours when the equation uses the
// 13-point stencil; for a few hundred cells.
std::vector<double> denseSolve(const Model& m);
// A x = b for the n x n matrix a (row by row) by the same elimination;
// x[0..n-1].
std::vector<double> solveDense(std::vector<double> a, std::vector<double> b);

// Couples every cell to each second neighbour it has with coefficient a,
// keeping the equation diagonally dominant (Cap grows by the same a), so the
// 13-point stencil of the equation in hand has work to do. Needs the
// second-neighbour arrays (K 6 = 1 for some equation at allocation).
void addSecondNeighbours(Model& m, double a);

// Largest |Cf[c] - v[c]| over cells 1..NoCells.
double largestDifference(const Model& m, const std::vector<double>& v);

// Cf over cells 0..NoCells, for exact comparisons.
std::vector<double> solution(const Model& m);

// The OpenMP team of the calling thread set to n threads while it lives.
class Team {
 public:
  explicit Team(int n);
  ~Team();
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

 private:
  int saved_;
};

// The k equation: one sweep per call by default.
inline constexpr int KEquation = 5;

double quadratic(double x, double y, double z);  // x² + y² + z², ∇²φ = 6
double linear(double x, double y, double z);     // 1 + 2x - y + z/2

// A box channel of 6 x 5 columns of 8 cubes of 1 m (240 cells) carrying the
// Poisson problem of `quadratic` as the k equation, over all its cells,
// with the variable at 0. `controls` as in BoxChannelShape.
struct PoissonBox : BoxChannel {
  explicit PoissonBox(std::function<void(ControlVars&)> controls = {});
  // The same problem on a channel of another shape (one cell per column
  // makes a two-dimensional level).
  explicit PoissonBox(const BoxChannelShape& shape);
  void assemble(const Field& exact, double laplacian);
  // The variable back to 0 everywhere.
  void reset();
  // solver() calls of `sweeps` sweeps until a call changes no cell by more
  // than 1e-12 (at most `calls`); the calls made.
  int solveToConvergence(int sweeps, int calls = 2000);
  int n() const { return m.grid.NoCells; }
};

}  // namespace nivra::test
