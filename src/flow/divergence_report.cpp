// The report of a diverged run: what the cell with the largest continuity
// defect looks like, the debug files when asked for, and a plan view in
// ParaView with a fixed set of variables to find the trouble spot in.
#include <string>

#include "flow/flow_internal.h"
#include "grid/grid.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra {
namespace {

// The output variables defined when the control file gives none.
constexpr char DefaultOutputLetters[] = {'y', 'v', 'm', 'p', 's', 'u', 'w', 'i', 'z'};
// Below this many output variables the residual fields are added.
constexpr int ResidualFieldRoom = 295;

template <class A>
auto at(const A& a, int i) -> typename A::value_type {
  return i >= 0 && static_cast<size_t>(i) < a.size() ? a[i] : typename A::value_type{};
}

int side(const Model& m, int* const* table, int d, int c) {
  return m.mesh.isCell(c) && table[d] ? table[d][c] : 0;
}

std::string headerLines(const Model& m) {
  const auto& r = m.eq.MaxResidual;
  const int c = m.eq.DefectCell;
  std::string s = cformat("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", m.flow.Iter, r[1], r[2],
                          r[3], r[4], r[5], r[6]);
  appendf(s, "Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", m.eq.ContinuityDefect, m.eq.DefMax, c,
          at(m.Cxvel, c), at(m.Cyvel, c), at(m.Czvel, c));
  if (!m.Bkooi.null()) {
    const int column = at(m.Cbedcell, c);
    appendf(s, "Largest residual is in cell i=%d, j=%d\n", at(m.Bkooi, column), at(m.Bkooj, column));
  }
  s += "Please look at the ParaView2.vtk file to find out where the problem is\n\n";
  if (m.ctl.TimeStep > 1e-8) {
    appendf(s, "Time: %lf seconds\n", m.flow.stime);
    for (int k = 1; k <= 9 && m.flow.GroupDischarge[k] > 0.0; ++k)
      appendf(s, "Water discharge (l/s), group %d: %lf\n", k, m.flow.GroupDischarge[k]);
  }
  return s;
}

std::string cellLines(const Model& m) {
  using D = MeshView::Direction;
  const int c = m.eq.DefectCell;
  const auto nbr = [&](int d) { return side(m, m.mesh.nbr, d, c); };
  const auto surf = [&](int d) { return side(m, m.mesh.surf, d, c); };
  std::string s = cformat("Debugging information: Cell height: %lf meters\n", 2.0 * at(m.Ckdist, c));
  appendf(s, "Horizontal cell distances: %lf %lf meters\n", 2.0 * at(m.Cidist, c), 2.0 * at(m.Cjdist, c));
  appendf(s, "Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", at(m.Croughness, c), nbr(D::West),
          nbr(D::South), nbr(D::East), nbr(D::North), nbr(D::Top), nbr(D::Bottom));
  appendf(s, "Neighbour areas (wsen): %lf %lf %lf %lf\n", at(m.Farea, surf(D::West)), at(m.Farea, surf(D::South)),
          at(m.Farea, surf(D::East)), at(m.Farea, surf(D::North)));
  const int bed = surf(D::Bottom);
  appendf(s, "Bed surface vector components: %lf %lf %lf\n", at(m.Fvec_x, bed), at(m.Fvec_y, bed), at(m.Fvec_z, bed));
  appendf(s, "Bed area components: %lf %lf %lf\n", at(m.Fareax, bed), at(m.Fareay, bed), at(m.Fareaz, bed));
  return s;
}

// The variables of the plan view: the default set when none are defined,
// and the residual fields when the residuals are normed by cell.
void chooseOutputVariables(ControlVars& c) {
  if (c.NoOutputVars == 0) {
    for (char letter : DefaultOutputLetters) c.OutputVar[c.NoOutputVars++] = OutputVarRec{0, 0, 0, letter};
  }
  const int n = c.NoOutputVars;
  if (c.ResidualNorm == 1 && n < ResidualFieldRoom) {
    c.OutputVar[n] = OutputVarRec{1, 0, 0, 'R'};
    c.OutputVar[n + 1] = OutputVarRec{1, 0, 0, 'K'};
    c.NoOutputVars = n + 2;
  }
}

}  // namespace

void ReportDivergence(Model& m) {
  m.log.text(headerLines(m) + cellLines(m));
  ControlVars& c = m.ctl;
  if (c.DebugFiles > 0) {
    c.DebugFiles = 2;
    m.services.writeUnstruc(m);
    m.services.writeResultFiles(m);
  }
  chooseOutputVariables(c);
  c.ResultFormat = 91;
  m.services.writeResultFiles(m);
  checkCellSurfaces(m);
}

}  // namespace nivra
