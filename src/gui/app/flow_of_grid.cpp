/*
 * Sets the arrays of a computed flow to zero in place and returns the counters, reference levels
 * and residuals to their starting values. Arrays that are null are skipped, and the others keep
 * their size. The starting values are read from default-built states, so a changed default is
 * followed here without an edit.
 */
#include "gui/app/flow_of_grid.h"

#include <algorithm>

#include "model/model.h"

namespace nivra::gui {

void endFlowOfOldGrid(Model& m) {
  for (Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres, &m.Ckinen, &m.Cepsilon, &m.CinvAp, &m.Cxvel_old,
                           &m.Cyvel_old, &m.Czvel_old, &m.Pres_old, &m.Ckinen_old, &m.Cepsilon_old, &m.CinvApSolve,
                           &m.CinvAp2, &m.Fflux})
    if (!a->null()) std::fill(a->data(), a->data() + a->size(), 0.0);
  // The concentrations were carried by the old cells' water too.
  for (Array2<double>* a : {&m.Cconc, &m.Cconc_old, &m.Cquality, &m.Cquality_old})
    if (!a->null()) std::fill(a->row(0), a->row(0) + a->rows() * a->cols(), 0.0);
  // the values a run starts from, each from its one definition
  const FlowState start{};
  // Copied field by field, since a whole assignment would also wipe the discharge groups kept in
  // the same FlowState. A new field that belongs to the computed flow has to be added here by
  // hand.
  FlowState& f = m.flow;
  f.HaveFlowField = start.HaveFlowField;
  f.ResultFileRead = start.ResultFileRead;
  f.AlldataRead = start.AlldataRead;
  f.VelocitiesSolved = start.VelocitiesSolved;
  f.Iter = start.Iter;
  f.ZRef = start.ZRef;
  f.ZRef2 = start.ZRef2;
  f.ZRef2Group = start.ZRef2Group;
  f.PRef = start.PRef;
  f.PRef2 = start.PRef2;
  f.OutflowGroup = start.OutflowGroup;
  f.SurfaceRefState = start.SurfaceRefState;
  f.SurfaceVolumeChange = start.SurfaceVolumeChange;
  f.FlushCount = start.FlushCount;
  f.ResMax = start.ResMax;
  f.ResMaxOld = start.ResMaxOld;
  const EquationState fresh{};
  EquationState& e = m.eq;
  e.MaxResidual = fresh.MaxResidual;
  e.ResidualRef = fresh.ResidualRef;
  e.ContinuityDefect = fresh.ContinuityDefect;
  e.DefMax = fresh.DefMax;
  e.DefectCell = fresh.DefectCell;
  m.flags.FlowGiven = 0;
}

}  // namespace nivra::gui
