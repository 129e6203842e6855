// The suspended-sediment concentrations of a time step: a fixed number of
// rounds, each setting the exchange between the bed and the bottom cell of
// every water column and then solving the transport equation of each grain
// size. Three forms of the bed exchange, chosen by the sediment mode:
//   1  the bottom cell gets an imposed concentration, between the value of
//      a bed that only takes sediment and the equilibrium value the bed can
//      supply (fixed by a centre coefficient of 1e30);
//   2  the bottom cell keeps its equation and gets the erosion flux as a
//      source, capped by the pickup of the equilibrium concentration;
//   3  as 2, with the material of the top of the layer stack in reach of the
//      mixing depth, and the bed-level change of each round.
// Coefficients are water mass flows (m3/s x 1000), so an erosion flux is in
// kg/s of water-density mass and a bed supply M in kg of the same units.
#include <algorithm>
#include <array>
#include <cmath>

#include "discretisation/momentum/momentum.h"
#include "model/bed_level_moves.h"
#include "model/c_locale.h"
#include "model/invariant.h"
#include "model/model.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_exchange.h"
#include "sediment/transport/transport.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr double CoarseShieldsShear = 485.595;  // bed shear (Pa) per metre of grain that moves the coarse sizes
constexpr double CoarseShare = 0.01;            // share of a coarse size that shields a deeper layer
constexpr double NegligibleConc = 1e-30;        // a concentration or flux below this is none
constexpr double ImposedCoefficient = 1e30;     // centre coefficient that keeps an imposed value
constexpr double CohesionOff = 1e-10;           // a per-size cohesion up to this tests nothing
constexpr double CohesionGuard = 1e-20;
constexpr double MassGuard = 1e-30;
constexpr double ConvergedRoundChange = 1e-6;   // of the suspended sediment, in a step's last round

template <class Fn>
void forBedCells(const Model& m, Fn&& fn) {
  for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b) {
    const int c = m.Bcellt[b];
    if (c > 0) fn(b, c);
  }
}

double bedFaceArea(const Model& m, int c) { return m.Fareaz[m.Csurfb[c]]; }
// The layer whose fraction limits the equilibrium flux.
int capLayer(const Model& m, int b) { return m.ctl.NoLayers == 2 ? 1 : m.Bnolayers[b]; }
// Size s does not erode under cohesion: the shear stays below its critical value.
bool cohesive(const Model& m, int s, double tau) {
  const double crit = m.ctl.CohesionPerSize[s];
  return crit > CohesionOff && tau < crit;
}
// The F 304 cap modes on the cap concentration K.
double capMode(const Model& m, double K, double Cc, double Ceq) {
  if (m.ctl.F304Option >= 1) K = std::max(K, Cc);
  if (m.ctl.F304Option >= 2) K = std::min(K, Ceq);
  return K;
}

// Solid of size s in layer l of column b per water density: A_b f t.
double layerSupply(const Model& m, int b, int l, int s) {
  return m.Barea[b] * m.BSedDistrib(l, s, b) * m.BSedDistrib(l, 0, b);
}

// The bed column under a cell, 0 for none (and for no cell).
int bedOf(const Model& m, int x) { return x > 0 ? m.Cbedcell[x] : 0; }
int nbr(const Model& m, int d, int x) { return x > 0 ? m.mesh.nbr[d][x] : 0; }

// F 160: layer 1 averaged over the column (weight 4), its side neighbours
// (2) and diagonal neighbours (1) that have a bed column. The average only
// shapes what the column gives: never more of a size than its own layer 1
// holds, so a bed that runs out under a richer neighbourhood stops giving
// (the water cannot take sand the column does not have).
double neighbourAverage(const Model& m, int b, int c, int s) {
  using V = MeshView;
  double sum = 4.0 * layerSupply(m, b, 1, s), weight = 4.0;
  const auto add = [&](int bn, double w) {
    if (bn <= 0) return;
    sum += w * layerSupply(m, bn, 1, s);
    weight += w;
  };
  const int e = nbr(m, V::East, c), w = nbr(m, V::West, c), n = nbr(m, V::North, c), so = nbr(m, V::South, c);
  for (int x : {e, n, so, w}) add(bedOf(m, x), 2.0);
  const auto diagonal = [&](int first, int second) { return first > 0 ? first : second; };
  add(diagonal(bedOf(m, nbr(m, V::South, e)), bedOf(m, nbr(m, V::East, so))), 1.0);
  add(diagonal(bedOf(m, nbr(m, V::North, w)), bedOf(m, nbr(m, V::West, n))), 1.0);
  add(diagonal(bedOf(m, nbr(m, V::South, w)), bedOf(m, nbr(m, V::West, so))), 1.0);
  add(diagonal(bedOf(m, nbr(m, V::North, e)), bedOf(m, nbr(m, V::East, n))), 1.0);
  return std::min(sum / weight, layerSupply(m, b, 1, s));
}

// Deeper layers join the supply until one holds more than 1 % of one of
// the two coarsest sizes that the bed shear cannot move.
double deeperLayers(const Model& m, int b, int c, int s) {
  const ControlVars& ctl = m.ctl;
  const double tau = bedShear(m.Ckinen[c]);
  double sum = 0.0;
  for (int l = 2; l <= ctl.NoLayers; ++l) {
    const bool shield1 = tau < CoarseShieldsShear * ctl.SedDiameter[1] && m.BSedDistrib(l, 1, b) > CoarseShare;
    const bool shield2 = tau < CoarseShieldsShear * ctl.SedDiameter[2] && m.BSedDistrib(l, 2, b) > CoarseShare;
    if (shield1 || shield2) break;
    sum += layerSupply(m, b, l, s);
  }
  return sum;
}

}  // namespace

// Bed material M of size s that column b can give in the step (kg, water density).
double availableBedMaterial(const Model& m, int b, int s) {
  const int c = m.Bcellt[b];
  if (m.ctl.NoSizes == 1) return WaterDensity * m.Barea[b] * m.BSedDistrib(1, 0, b);
  double M = m.ctl.F160Option == 0 ? layerSupply(m, b, 1, s) : neighbourAverage(m, b, c, s);
  if (m.ctl.NoLayers > 2) M += deeperLayers(m, b, c, s);
  return WaterDensity * M;
}

// Inflow S into the bottom cell c of column b from its neighbours at the
// present concentrations C, plus the saved source of the bed cell.
double neighbourInflow(const Model& m, int b, int c, int s) {
  const double* C = m.Cconc.row(s);
  const double top = m.ctl.NoSizes == 1 ? m.Cat[c] : m.Cat_size(s, c);
  using V = MeshView;
  const auto at = [&](int d) { return C[m.mesh.nbr[d][c]]; };
  double S = m.Cae[c] * at(V::East) + m.Caw[c] * at(V::West) + m.Can[c] * at(V::North) + m.Cas[c] * at(V::South) +
             top * at(V::Top) + m.Bsizework1(s, b);
  if (m.ctl.NestedGrids > 0) addNestedNeighbours(m, C, c, S);
  return S;
}

void addNestedNeighbours(const Model& m, const double* C, int c, double& sum) {
  struct Side {
    const Array<int>& count;
    const Array2<int>& cells;
    const Array2<double>& coef;
  };
  const Side sides[4] = {{m.CnoEast, m.CeastList, m.CaeList},
                         {m.CnoWest, m.CwestList, m.CawList},
                         {m.CnoNorth, m.CnorthList, m.CanList},
                         {m.CnoSouth, m.CsouthList, m.CasList}};
  for (const Side& side : sides) {
    if (side.count.null() || side.count[c] <= 0) continue;
    const int first = side.cells(c, 0);
    for (int k = 0; k < side.count[c]; ++k) sum += side.coef(c, k) * C[first + k];
  }
}

// Sediment mode 1: the imposed concentration of the bottom cell.
double imposedBedConcentration(const Model& m, int b, int s) {
  const int c = m.Bcellt[b];
  const double w = m.ctl.SedFallVelocity[s];
  const double out = m.Bsizework2(s, b);
  const double S = neighbourInflow(m, b, c, s);
  const double Cdep = S / (settlingCoefficient(w, bedFaceArea(m, c)) + out);
  double Cero = (bedSupplyFlux(availableBedMaterial(m, b, s) * m.ctl.F26Value, m.ctl.TimeStep) + S) / out;
  if (cohesive(m, s, bedShear(m.Ckinen[c]))) Cero = S / (out + CohesionGuard);
  const int L = m.ctl.NoSizes == 1 ? 1 : capLayer(m, b);
  const double Ccap = m.Bconc(s, b) * m.BSedDistrib(L, s, b);
  const double Cbed = std::max(Cdep, std::min(Cero, Ccap));
  return Cbed < NegligibleConc ? 0.0 : Cbed;
}

// Sediment mode 2: the erosion flux E of the bottom cell (kg/s).
double erosionFlux(const Model& m, int b, int s) {
  const int c = m.Bcellt[b];
  const double K = settlingCoefficient(m.ctl.SedFallVelocity[s], bedFaceArea(m, c));
  const double Cc = m.Cconc(s, c), Ceq = m.Bconc(s, b);
  double E = depositionFlux(K, Cc) + bedSupplyFlux(availableBedMaterial(m, b, s) * m.ctl.F26Value, m.ctl.TimeStep);
  if (cohesive(m, s, bedShear(m.Ckinen[c]))) E = 0.0;
  const double K0 = m.ctl.NoSizes == 1 ? Ceq : m.BSedDistrib(capLayer(m, b), s, b) * Ceq;
  E = std::min(E, pickupFlux(K, capMode(m, K0, Cc, Ceq)));
  if (m.ctl.NoSizes > 1 && E < NegligibleConc) E = 0.0;
  return E;
}

// Sediment mode 3: the erosion flux of size s with the mass ms of it in the
// top of the stack in reach and its share of the bed the water works on.
double erosionFluxInReach(const Model& m, int b, int s, double ms, double share) {
  const int c = m.Bcellt[b];
  const double K = settlingCoefficient(m.ctl.SedFallVelocity[s], bedFaceArea(m, c));
  const double Cc = m.Cconc(s, c), Ceq = m.Bconc(s, b), tau = bedShear(m.Ckinen[c]);
  double E = bedSupplyFlux(ms, m.ctl.TimeStep) + depositionFlux(K, Cc);
  if (m.Bedmove[b] < 0.0) {
    if (cohesive(m, s, tau)) E = 0.0;
    if (m.ctl.CohesionMode == 2 && tau < m.Bcohesion(m.Bnolayers[b], b)) E = 0.0;
  }
  E = std::min(E, pickupFlux(K, capMode(m, share * Ceq, Cc, Ceq)));
  return E < NegligibleConc ? 0.0 : E;
}

namespace {

// ---- the bed-cell passes ----

void imposeBedConcentrations(Model& m, int s) {
  const bool one = m.ctl.NoSizes == 1;
  forBedCells(m, [&](int b, int c) {
    NV_ASSERT(m.Bsizework2(s, b) > 0.0, "bed cell without outflow coefficient");
    const double Cbed = imposedBedConcentration(m, b, s);
    m.Cconc(s, c) = Cbed;
    (one ? m.Cap[c] : m.Cap_size(s, c)) = ImposedCoefficient;
    (one ? m.Csource[c] : m.Csource_size(s, c)) = ImposedCoefficient * Cbed;
  });
}

void erosionSources(Model& m, int s, bool last) {
  const bool one = m.ctl.NoSizes == 1;
  forBedCells(m, [&](int b, int c) {
    const double E = erosionFlux(m, b, s);
    (one ? m.Csource[c] : m.Csource_size(s, c)) = m.Bsizework1(s, b) + E;
    if (last) m.Bsizework1(s, b) = E;
  });
}

// Mixing depth of sediment mode 3: F 106 when positive, else the largest grain.
double mixingDepth(const Model& m) {
  if (m.ctl.MinLayerThickness > 0.0) return m.ctl.MinLayerThickness;
  double D = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) D = std::max(D, m.ctl.SedDiameter[s]);
  return D;
}

// Sediment thickness of column b: bed level minus non-erodible level at its corners.
double sedimentThickness(const Model& m, int b) {
  const int i = m.Bkooi[b], j = m.Bkooj[b];
  double H = 0.0;
  for (auto [a, e] : {std::pair{i, j}, {i - 1, j}, {i, j - 1}, {i - 1, j - 1}}) H += m.Zgrid(a, e, 1) - m.BedIJ(3, a, e);
  return 0.25 * H;
}

using PerSize = std::array<double, MaxBedLayerSizes + 1>;

// Whether column b's layer stack holds any sand at all.
bool holdsSand(const Model& m, int b) {
  double t = 0.0;
  for (int l = 0; l <= m.Bnolayers[b]; ++l) t += m.BSedDistrib(l, 0, b);
  return t > 0.0;
}

// The share of each size in the bed the water works on at bottom cell c
// of column b: that of the sand in reach of the mixing depth. A column
// whose stack holds no sand (the bare non-erodible bed) is a bed of the
// load the water brings: what settles on it in the step the water may
// take up again, as from a trace of sand of that load. Without it the
// share would jump from the trace's to none, and whether sand that settles
// on bare rock stays there would hang on the last bits of the sums that
// emptied its stack, which differ with the order the grid's blocks give.
PerSize sharesInReach(const Model& m, int b, int c, const PerSize& mass) {
  const int sizes = m.ctl.NoSizes;
  PerSize share{};
  if (holdsSand(m, b)) {
    double total = 0.0;
    for (int s = 1; s <= sizes; ++s) total += mass[s];
    const double r = 1.0 / (total + MassGuard);
    for (int s = 1; s <= sizes; ++s) share[s] = mass[s] * r;
    return share;
  }
  double load = 0.0;
  for (int s = 1; s <= sizes; ++s) load += m.Cconc(s, c);
  if (load > 0.0)
    for (int s = 1; s <= sizes; ++s) share[s] = m.Cconc(s, c) / load;
  return share;
}

// The level, against column b's bed at the start of the step, down to
// which the water works the bed: the mixing depth D under the bed the
// step leaves, no deeper than the sediment over the non-erodible level.
// Where the grid moves with the bed its levels give that sediment; on a
// fixed grid they stay where the run started and the layer stack alone
// holds what the water laid or took, so the stack is the sediment: the
// sand laid on the bare non-erodible bed is within reach there as where
// the grid rises with it (else it could never be taken up again, and
// whether a column kept it would hang on the last bits of the sums that
// laid it, which differ with the order the columns are numbered in).
double reachLevel(const Model& m, int b, double D) {
  const double z = m.Bedmove[b] - D;
  return bedMovesGrid(m.ctl) ? std::max(z, -sedimentThickness(m, b)) : z;
}

void erosionSourcesInReach(Model& m, double D) {
  const int sizes = m.ctl.NoSizes;
  PerSize mass{};
  forBedCells(m, [&](int b, int c) {
    const double z = reachLevel(m, b, D);
    sumTopBedMass(m, b, mass.data(), z);
    const PerSize share = sharesInReach(m, b, c, mass);
    for (int s = 1; s <= sizes; ++s) {
      const double E = erosionFluxInReach(m, b, s, mass[s], share[s]);
      m.Csource_size(s, c) = m.Bsizework1(s, b) + E;
      double& out = m.Bsizework3(s, b);
      out = E;
      if (m.ctl.F412Option == 2) out += std::min(0.0, WaterDensity * m.Barea[b] * m.Bsizework4(s, b) / m.ctl.TimeStep);
    }
  });
}

// ---- solving one size ----

void clip(Model& m, int s) {
  double* C = m.Cconc.row(s);
  for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c)
    if (C[c] < NegligibleConc) C[c] = 0.0;
}

void solveSize(Model& m, const ConcentrationSolvers& solve, int s) {
  m.Cf = m.Cconc.row(s);
  solve.perSize(m, s);
  clip(m, s);
}

void solveOneSize(Model& m, const ConcentrationSolvers& solve) {
  m.Cf = m.Cconc.row(1);
  solve.oneSize(m);
  clip(m, 1);
}

void status(Model& m, const char* format, int it) { m.WarningText.set(cformat(format, it)); }

// ---- the rounds of a step and their convergence ----

using SizeMasses = std::array<double, MaxBedLayerSizes + 1>;

// The sediment in suspension of every size: Cvol x Cconc summed over the cells.
SizeMasses suspended(const Model& m) {
  SizeMasses v{};
  const int sizes = std::min(m.ctl.NoSizes, MaxBedLayerSizes);
  for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c)
    for (int s = 1; s <= sizes; ++s) v[s] += m.Cvol[c] * m.Cconc(s, c);
  return v;
}

// The concentrations of a step have converged when their last round moved
// no size's suspended sediment by more than ConvergedRoundChange of what is
// suspended (the rounds shrink the change by a constant ratio, and what
// they leave unconverged is lost from the sediment balance: 0.6 % of the
// eroded sand where the default 50 rounds end near 3e-5, none where 200
// end near 1e-11); a step that ends above it says so in the log and is
// counted for the run's end.
void judgeLastRound(Model& m, const SizeMasses& before) {
  const SizeMasses after = suspended(m);
  double worst = 0.0;
  for (int s = 1; s <= std::min(m.ctl.NoSizes, MaxBedLayerSizes); ++s)
    worst = std::max(worst, std::fabs(after[s] - before[s]) / std::max(after[s], MassGuard));
  if (!(worst > ConvergedRoundChange)) return;
  m.log.write(
      "Warning: the concentrations of time step %d did not converge in %d iterations (F 4 value 2): the last "
      "changed the suspended sediment by %.2e of it, above %.0e\n",
      m.flow.Iter, m.ctl.ConcIterations, worst, ConvergedRoundChange);
  SedimentState& sd = m.sed;
  if (sd.LastUnconvergedStep != m.flow.Iter) ++sd.UnconvergedSteps;
  sd.LastUnconvergedStep = m.flow.Iter;
}

// Calls round(it) for it = 0 .. N - 1, the last one judged.
template <class Round>
void rounds(Model& m, int N, Round&& round) {
  for (int it = 0; it < N; ++it) {
    if (it < N - 1) {
      round(it);
      continue;
    }
    const SizeMasses before = suspended(m);
    round(it);
    judgeLastRound(m, before);
  }
}

void relaxBlocks(Model& m) {
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    m.Cf = m.Cconc.row(s);
    blockInterfaceRelax(m);
  }
}

}  // namespace

bool bedSlopeTransferDue(int mode, int it, int N, bool mode1, bool mode3) {
  if (mode == 1) return mode1 && it == 1;
  if (mode == 3) return mode3 && it == N / 2;
  return false;
}

void bedSlopeTransfer(Model& m, int s) {
  const ControlVars& ctl = m.ctl;
  const double ds = ctl.SedDiameter[s];
  double* src = ctl.NoSizes > 1 ? m.Csource_size.row(s) : m.Csource.data();
  using V = MeshView;
  forBedCells(m, [&](int b, int c) {
    if (!(m.BSedDistrib(0, s, b) * m.BSedDistrib(0, 0, b) > ds)) return;
    const int fb = m.Csurfb[c];
    const double tau = bedShear(m.Ckinen[c]);
    const double R = std::sqrt(std::max(tau, 0.0) /
                               (std::abs(ctl.F11Value2) * WaterWeight * (ctl.SedDensity - 1.0) * ds + MassGuard));
    const double nx = m.Fvec_x[fb], ny = m.Fvec_y[fb], nz = m.Fvec_z[fb];
    double a = ctl.BedSlopeTransferCoeff / R * std::sqrt(1.0 - nz * nz);
    const double u = m.Cxvel[c], v = m.Cyvel[c];
    if ((v * nx - u * ny) / (std::sqrt((u * u + v * v) * (nx * nx + ny * ny)) + MassGuard) < 0.0) a = -a;
    const double p = a * v, q = -a * u;
    const double Cc = m.Cconc(s, c);
    const auto flux = [&](int d) {
      const int f = m.mesh.surf[d][c];
      return WaterDensity * (m.Fareax[f] * p + m.Fareay[f] * q);
    };
    for (int d : {V::East, V::North, V::West, V::South}) {
      const int x = m.mesh.nbr[d][c];
      if (x <= 0) continue;
      const double F = flux(d);
      const bool outward = d == V::East || d == V::North;
      if (outward ? !(F > 0.0) : !(F < 0.0)) continue;
      const double moved = outward ? Cc * F : -Cc * F;
      src[c] -= moved;
      src[x] += moved;
    }
  });
}

int sedimentIterTSCWith(Model& m, const ConcentrationSolvers& solve) {
  if (m.Cconc.null()) return 0;
  const int N = m.ctl.ConcIterations;
  rounds(m, N, [&](int it) {
    status(m, "Iter, %d   ", it);
    for (int s = 1; s <= m.ctl.NoSizes; ++s) {
      if (bedSlopeTransferDue(m.ctl.BedSlopeTransferMode, it, N, true, true)) bedSlopeTransfer(m, s);
      for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c) m.Csource[c] = 0.0;
      solveSize(m, solve, s);
      imposeBedConcentrations(m, s);
    }
  });
  return 0;
}

int bedConcIterWith(Model& m, const ConcentrationSolvers& solve) {
  if (m.Cconc.null()) return 0;
  const int N = m.ctl.ConcIterations;
  rounds(m, N, [&](int it) {
    status(m, " Sediment iter %d         ", it);
    for (int s = 1; s <= m.ctl.NoSizes; ++s) erosionSources(m, s, it == N - 1);
    for (int s = 1; s <= m.ctl.NoSizes; ++s) {
      if (bedSlopeTransferDue(m.ctl.BedSlopeTransferMode, it, N, true, true)) bedSlopeTransfer(m, s);
      solveSize(m, solve, s);
    }
  });
  if (N >= 1 && m.ctl.BlockCouplingMode == 2) relaxBlocks(m);
  return 0;
}

int sedimentIterFractionsWith(Model& m, const ConcentrationSolvers& solve) {
  const int N = m.ctl.ConcIterations;
  if (N < 1 || m.Cconc.null()) return 0;
  if (!require(m, m.ctl.NoSizes <= MaxBedLayerSizes, "Error in function sedimentIterFractions: %d sediment sizes, at most %d\n",
               m.ctl.NoSizes, MaxBedLayerSizes))
    return 0;
  forBedCells(m, [&](int b, int) {
    m.Bedmove[b] = 0.0;
    for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Bsizework3(s, b) = 0.0;
  });
  const double D = mixingDepth(m);
  rounds(m, N, [&](int it) {
    status(m, "Iter, %d   ", it);
    erosionSourcesInReach(m, D);
    for (int s = 1; s <= m.ctl.NoSizes; ++s) {
      if (bedSlopeTransferDue(m.ctl.BedSlopeTransferMode, it, N, true, false)) bedSlopeTransfer(m, s);
      solveSize(m, solve, s);
    }
    m.sed.IterBedChangeMass = 0.0;
    for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b) computeBedCellMove(m, b);
  });
  m.sed.SedBedChangeMass += m.sed.IterBedChangeMass;
  return 0;
}

int sedimentIterTSCOneSizeWith(Model& m, const ConcentrationSolvers& solve) {
  if (m.Cconc.null()) return 0;
  rounds(m, m.ctl.ConcIterations, [&](int it) {
    status(m, "Iter, %d   ", it);
    solveOneSize(m, solve);
    imposeBedConcentrations(m, 1);
  });
  return 0;
}

int bedConcIterOneSizeWith(Model& m, const ConcentrationSolvers& solve) {
  if (m.Cconc.null()) return 0;
  const int N = m.ctl.ConcIterations;
  rounds(m, N, [&](int it) {
    erosionSources(m, 1, it == N - 1);
    status(m, "Iter, %d   ", it);
    if (bedSlopeTransferDue(m.ctl.BedSlopeTransferMode, it, N, false, true)) bedSlopeTransfer(m, 1);
    if (m.ctl.BlockCouplingMode == 12) blockInterfaceRelax(m);
    solveOneSize(m, solve);
  });
  if (N >= 1 && m.ctl.BlockCouplingMode == 2) blockInterfaceRelax(m);
  return 0;
}

ConcentrationSolvers realConcentrationSolvers() {
  return {[](Model& m, int s) { solver2(m, s); }, [](Model& m) { solver(m); }};
}

int sedimentIterTSC(Model& m) { return sedimentIterTSCWith(m, realConcentrationSolvers()); }
int bedConcIter(Model& m) { return bedConcIterWith(m, realConcentrationSolvers()); }
int sedimentIterFractions(Model& m) { return sedimentIterFractionsWith(m, realConcentrationSolvers()); }
int sedimentIterTSCOneSize(Model& m) { return sedimentIterTSCOneSizeWith(m, realConcentrationSolvers()); }
int bedConcIterOneSize(Model& m) { return bedConcIterOneSizeWith(m, realConcentrationSolvers()); }

}  // namespace nivra
