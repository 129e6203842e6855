// The report of a diverged run: what the cell with the largest continuity
// defect looks like, the debug files when asked for, and a plan view in
// ParaView with a fixed set of variables to find the trouble spot in.
#include <string>

#include "flow/drivers/drivers.h"
#include "flow/field/field.h"
#include "grid/cells.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/transient.h"

namespace nivra {
namespace {

// The output variables defined when the control file gives none.
constexpr char DefaultOutputLetters[] = {'y', 'v', 'm', 'p', 's', 'u', 'w', 'i', 'z'};
// Below this many output variables the residual fields are added.
constexpr int ResidualFieldRoom = 295;

int side(const Model& m, int* const* table, int d, int c) {
  return m.mesh.isCell(c) && table[d] ? table[d][c] : 0;
}

std::string headerLines(const Model& m) {
  const int c = m.eq.DefectCell;
  std::string s = residualLine(m) + defectLine(m);
  if (!m.Bkooi.null()) {
    const int column = valueAt(m.Cbedcell, c);
    appendf(s, "Largest residual is in cell i=%d, j=%d\n", valueAt(m.Bkooi, column), valueAt(m.Bkooj, column));
  }
  s += "Please look at the ParaView2.vtk file to find out where the problem is\n\n";
  if (isTransient(m.ctl)) {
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
  std::string s = cformat("Debugging information: Cell height: %lf meters\n", 2.0 * valueAt(m.Ckdist, c));
  appendf(s, "Horizontal cell distances: %lf %lf meters\n", 2.0 * valueAt(m.Cidist, c), 2.0 * valueAt(m.Cjdist, c));
  appendf(s, "Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", valueAt(m.Croughness, c), nbr(D::West),
          nbr(D::South), nbr(D::East), nbr(D::North), nbr(D::Top), nbr(D::Bottom));
  appendf(s, "Neighbour areas (wsen): %lf %lf %lf %lf\n", valueAt(m.Farea, surf(D::West)), valueAt(m.Farea, surf(D::South)),
          valueAt(m.Farea, surf(D::East)), valueAt(m.Farea, surf(D::North)));
  const int bed = surf(D::Bottom);
  appendf(s, "Bed surface vector components: %lf %lf %lf\n", valueAt(m.Fvec_x, bed), valueAt(m.Fvec_y, bed), valueAt(m.Fvec_z, bed));
  appendf(s, "Bed area components: %lf %lf %lf\n", valueAt(m.Fareax, bed), valueAt(m.Fareay, bed), valueAt(m.Fareaz, bed));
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
