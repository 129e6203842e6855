// Checks of the assembled coefficient set and diagnostic dumps to "boogie":
// the marker that shows a neighbour coefficient the assembly left unset,
// the check for negative neighbour coefficients (it reports and never stops
// the run), the stencil dump of a cell whose centre coefficient is out of
// range (it ends the computation) and the dump of one watched cell, whose
// stencil lines the water flow's dump of the pressure correction shares.
#include <string>

#include "discretisation/equation/equation.h"
#include "discretisation/equation/face_kernels.h"
#include "model/model.h"
#include "model/c_locale.h"
#include "model/region_failure.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr double UnsetMarker = -10.0;      // a neighbour coefficient not yet assembled
constexpr double NegativeLimit = -0.01;    // below it a neighbour coefficient is reported

using enum MeshView::Direction;

// The sides in the order of the centre-coefficient dump: t, b, e, n, w, s.
constexpr int TopFirst[6] = {Top, Bottom, East, North, West, South};
// The order of the watched-cell dump: w, s, e, n, t, b.
constexpr int WestFirst[6] = {West, South, East, North, Top, Bottom};

// Six values of a per-cell or per-surface table, for the cells or surfaces
// of c on the sides in `order`.
template <class T>
void six(std::string& g, const char* format, const T* a, const int* const* by, const int order[6], int c) {
  appendf(g, format, a[by[order[0]][c]], a[by[order[1]][c]], a[by[order[2]][c]], a[by[order[3]][c]],
               a[by[order[4]][c]], a[by[order[5]][c]]);
}

void sixNumbers(std::string& g, const char* format, const int* const* by, const int order[6], int c) {
  appendf(g, format, by[order[0]][c], by[order[1]][c], by[order[2]][c], by[order[3]][c], by[order[4]][c],
               by[order[5]][c]);
}

// The coefficient arrays of the sides in `order`.
void sixCoefficients(std::string& g, const char* format, Model& m, const int order[6], bool second, int c) {
  double v[6];
  for (int k = 0; k < 6; ++k) v[k] = (second ? secondSideCoefficients(m, order[k]) : sideCoefficients(m, order[k]))[c];
  appendf(g, format, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Lines 1 to 17 of the centre-coefficient dump of cell c.
std::string capErrorDump(Model& m, int c) {
  const MeshView& v = m.mesh;
  const int* const* nbr = v.nbr;
  const int* const* surf = v.surf;
  std::string g;
  appendf(g, "Error 2, Cap(%d) = %e\n", c, m.Cap[c]);
  appendf(g, "Velocities: %e %e %e\n", m.Cxvel[c], m.Cyvel[c], m.Czvel[c]);
  appendf(g, "Volume = %e, Ckdist = %e\n", m.Cvol[c], m.Ckdist[c]);
  sixNumbers(g, "Neighbour indexes: %d %d %d %d %d %d\n", nbr, TopFirst, c);
  six(g, "Ftype1: %d %d %d %d %d %d\n", v.ftype1, surf, TopFirst, c);
  six(g, "Ftype2: %d %d %d %d %d %d\n", v.ftype2, surf, TopFirst, c);
  sixCoefficients(g, "Neighbour anb: %e %e %e %e %e %e\n", m, TopFirst, false, c);
  if (kernels::secondNeighbourArraysExist(m)) sixCoefficients(g, "Neighbour anbb: %e %e %e %e %e %e\n", m, TopFirst, true, c);
  const int t = nbr[Top][c], b = nbr[Bottom][c], e = nbr[East][c], n = nbr[North][c], w = nbr[West][c],
            s = nbr[South][c];
  appendf(g, "Cidist, l+nb: %e %e %e %e %e %e %e\n", m.Cidist[c], m.Cidist[t], m.Cidist[b], m.Cidist[e],
               m.Cidist[n], m.Cidist[w], m.Cidist[s]);
  appendf(g, "Cjdist, l+nb: %e %e %e %e %e %e %e\n", m.Cjdist[c], m.Cjdist[t], m.Cjdist[b], m.Cjdist[e],
               m.Cjdist[n], m.Cjdist[w], m.Cjdist[s]);
  six(g, "Side fluxes (tbenws): %e %e %e %e %e %e\n", m.Fflux.data(), surf, TopFirst, c);
  appendf(g, "Side-side fluxes (tbenws): %e %e %e %e %e %e\n", m.Fflux[surf[Top][t]], m.Fflux[surf[Bottom][b]],
               m.Fflux[surf[East][e]], m.Fflux[surf[North][n]], m.Fflux[surf[West][w]], m.Fflux[surf[South][s]]);
  six(g, "Side areas (tbenws): %e %e %e %e %e %e\n", m.Farea.data(), surf, TopFirst, c);
  appendf(g, "Gammas: l+anbb: %e %e %e %e %e %e %e\n", m.Cgamma[c], m.Cgammaz[t], m.Cgammaz[b], m.Cgamma[e],
               m.Cgamma[n], m.Cgamma[w], m.Cgamma[s]);
  const int bottom = columnBottom(v, c), top = columnTop(v, c);
  appendf(g, "Bed level: %e\n", m.Czcenter[bottom] - m.Ckdist[bottom]);
  const int bed = m.Cbedcell[bottom];
  if (bed > 0 && static_cast<size_t>(bed) < m.Bkooi.size() && static_cast<size_t>(bed) < m.Bkooj.size())
    appendf(g, "b = %d, i = %d, j = %d\n", bed, m.Bkooi[bed], m.Bkooj[bed]);
  appendf(g, "Water level: %e\n", m.Czcenter[top] + m.Ckdist[top]);
  return g;
}

// The watched-cell dump of cell c.
std::string bugtrapDump(Model& m, int c, int inner) {
  std::string g;
  appendf(g, "Bugtrap, values for Iter = %d, cellno = %d, Equation = %d, InnerIter = %d\n", m.flow.Iter, c,
               m.eq.Equation, inner);
  return g + cellStencilLines(m, c, StencilLines::WatchedCell);
}

}  // namespace

std::string cellStencilLines(Model& m, int c, StencilLines kind) {
  const MeshView& v = m.mesh;
  const int* const* nbr = v.nbr;
  const int* const* surf = v.surf;
  std::string g;
  appendf(g, "Cf = %lf, Cap = %lf, Csource = %lf\n", m.Cf[c], m.Cap[c], m.Csource[c]);
  appendf(g, "Velocities: %lf %lf %lf, Diffusion, k, epsilon: %lf %le %le, Volume: %lf\n", m.Cxvel[c],
               m.Cyvel[c], m.Czvel[c], m.Cgamma[c], m.Ckinen[c], m.Cepsilon[c], m.Cvol[c]);
  sixNumbers(g, "Neigbours id: wsentb: %d %d %d %d %d %d\n", nbr, WestFirst, c);
  sixCoefficients(g, "Neigbours anb: wsentb: %le %le %le %le %le %le\n", m, WestFirst, false, c);
  const bool watched = kind == StencilLines::WatchedCell;
  if (watched) {
    sixNumbers(g, "Neigbour surfaces id: %d %d %d %d %d %d\n", surf, WestFirst, c);
    six(g, "Neigbour surfaces neighbours id 1: %d %d %d %d %d %d\n", v.fcell1, surf, WestFirst, c);
    six(g, "Neigbour surfaces neighbours id 2: %d %d %d %d %d %d\n", v.fcell2, surf, WestFirst, c);
  }
  appendf(g, "Neigbours areas: wsen: %le %le %le %le\n", m.Farea[surf[West][c]], m.Farea[surf[South][c]],
               m.Farea[surf[East][c]], m.Farea[surf[North][c]]);
  six(g, "Neigbours fluxes: wsentb: %le %le %le %le %le %le\n", m.Fflux.data(), surf, WestFirst, c);
  const double* a = m.CinvAp.data();
  appendf(g, watched ? "invAp: lwsentb: %lf %lf %lf %lf %lf %lf %lf\n"
                     : "Neigbours+l invAp: lwsentb: %lf %lf %lf %lf %lf %lf %lf\n",
          a[c], a[nbr[West][c]], a[nbr[South][c]], a[nbr[East][c]], a[nbr[North][c]], a[nbr[Top][c]],
          a[nbr[Bottom][c]]);
  return g;
}

void ResetCoefficients(Model& m, int first, int last) {
  const bool second =
      m.ctl.SecondNeighbourStencil[1] == 1 && m.ctl.F223Option == 2 && kernels::secondNeighbourArraysExist(m);
  for (int d = 1; d <= 6; ++d) {
    double* a = sideCoefficients(m, d).data();
    for (int c = first; c <= last; ++c) a[c] = UnsetMarker;
    if (!second) continue;
    double* aa = secondSideCoefficients(m, d).data();
    for (int c = first; c <= last; ++c) aa[c] = UnsetMarker;
  }
}

void CheckCoefficients(Model& m) {
  if (m.ctl.F223Option != 1) return;
  struct Named {
    const char* format;
    const Array<double>* a;
  };
  const Named checked[6] = {
      {"Error in setting coefficients: Cab[%d] = %lf for Iter = %d\n", &m.Cab},
      {"Error in setting coefficients: Cat[%d] = %lf for Iter = %d\n", &m.Cat},
      {"Error in setting coefficients: Cas[%d] = %lf for Iter = %d\n", &m.Cas},
      {"Error in setting coefficients: Cae[%d] = %lf for Iter = %d\n", &m.Cae},
      {"Error in setting coefficients: Caw[%d] = %lf for Iter = %d\n", &m.Caw},
      {"Error in setting coefficients: Can[%d] = %lf for Iter = %d\n", &m.Can},
  };
  std::string g;
  for (int c = m.grid.FirstCell; c <= m.grid.LastCell; ++c)
    for (const Named& k : checked)
      if ((*k.a)[c] < NegativeLimit) appendf(g, k.format, c, (*k.a)[c], m.flow.Iter);
  if (!g.empty()) logGroup(m, g);
}

void DumpCapError(Model& m, int c) {
  if (m.regionFailure.failed()) return;  // another piece of the region is ending the computation
  Failure f{1, capErrorDump(m, c)};
  appendf(f.warning, "Error, Cap(%d) = %e\n", c, m.Cap[c]);
  f.errorBreak = true;
  endComputation(m, std::move(f));
}

void Bugtrap(Model& m, int inner) {
  const int c = m.ctl.BugtrapCell;
  if (c == 0 || m.flow.Iter != m.ctl.BugtrapIter + 1 || inner >= 3) return;
  if (c < 1 || c > m.grid.NoCells) return;  // a watched cell outside the grid has nothing to show
  logGroup(m, bugtrapDump(m, c, inner));
}

}  // namespace nivra
