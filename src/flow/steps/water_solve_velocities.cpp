// The velocity equations of one inner iteration of WaterSolve: the momentum
// step of SIMPLE (U, V, W over the computation range, serially or in
// pieces) with what the default driver adds while a slide block is
// computed: the block's source and the column-wise pressure gradient in
// place of the ordinary one, no velocity in the bottom cell of any column
// after each equation, and after the three equations a limit on how far
// the sliding layer moves in one time step. Face fluxes are recomputed before the
// coefficients once a velocity equation has been solved (VelocitiesSolved).
#include <algorithm>

#include "discretisation/momentum/momentum.h"
#include "flow/steps/steps.h"
#include "model/model.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr int AssemblySwitch = 2;  // G 50 element of the assembly of each equation
constexpr int ColumnPressureMode = 6;  // F 114: pressure differences along the column

// The slide's extra block holds its bed with a stiff source: for the last
// extra block, the cell above the bottom cell of each of its columns gets
// F 338 x bed-face area / half height added to Cap.
void addBlockSourceToCap(Model& m) {
  const Block* extra = nullptr;
  for (int b = 1; b <= m.grid.NoBlocks; ++b)
    if (m.grid.blocks[b].extra == 1) extra = &m.grid.blocks[b];
  if (!extra) return;
  const int* up = m.mesh.nbr[MeshView::Top];
  const int* bed = m.mesh.surf[MeshView::Bottom];
  for (int col = extra->bedstart; col <= extra->bedend; ++col) {
    const int bottom = m.Bcellt[col];
    const int c = bottom > 0 ? up[bottom] : 0;
    if (c > 0) m.Cap[c] += m.ctl.BlockSourceFactor * m.Farea[bed[c]] / m.Ckdist[c];
  }
}

// Serial form with a slide block: its source, then the column-wise
// pressure gradient of the range.
void slideBlockPressureTerms(Model& m, int first, int last) {
  addBlockSourceToCap(m);
  KeepPressureGradientMode keep(m.ctl.PressureGradientMode);
  m.ctl.PressureGradientMode = ColumnPressureMode;
  PressureGradientSource(m, first, last);
}

// The bottom cell of every column of the range keeps no velocity of the
// equation just solved.
void zeroBottomCells(Model& m) {
  for (int c = std::max(m.grid.FirstCell, 1); c <= m.grid.LastCell; ++c) {
    const int col = m.Cbedcell[c];
    if (col > 0 && m.Bcellt[col] == c) m.Cf[c] = 0.0;
  }
}

// A sliding block moves no cell further in one time step than its size
// or the thickness of the sliding layer above the slide level: in every
// sliding column of block 2, U, V and W are clamped to that distance / dt.
void limitSlideVelocities(Model& m) {
  if (m.grid.NoBlocks < 2 || m.Bthixolevel.null() || m.SlideColumnMap.null()) return;
  const Block& slide = m.grid.blocks[2];
  const MeshView& v = m.mesh;
  for (int b = std::max(slide.bedstart, 1); b <= slide.bedend; ++b) {
    const int bottom = m.Bcellt[b];
    if (m.SlideColumnMap[b] <= 0 || bottom <= 0) continue;
    const int top = columnTop(v, bottom);
    const double L = std::min(m.Cidist[bottom], m.Cjdist[bottom]);
    const double H = std::max(m.Ckdist[top], m.Czcenter[top] + m.Ckdist[top] - m.Bthixolevel[b]);
    const double w = std::min(L, H) / m.ctl.TimeStep;
    for (int c : cellsUp(v, bottom))
      for (Array<double>* u : {&m.Cxvel, &m.Cyvel, &m.Czvel}) (*u)[c] = std::clamp((*u)[c], -w, w);
  }
}

}  // namespace

int waterSolveVelocities(Model& m, const InnerIteration& inner) {
  const ControlVars& c = m.ctl;
  const int slide = m.flow.SlideBlockActive;
  KeepPressureGradientMode keep(m.ctl.PressureGradientMode);
  VelocityStepAdditions add;
  if (serialRegion(m, AssemblySwitch)) {
    // The driver's serial form: the column-wise gradient only while the
    // slide block is computed, the ordinary one otherwise.
    if (c.SlideMode != 0 && slide != 0)
      add.pressureTerms = slideBlockPressureTerms;
    else if (c.SlideMode != 0)
      add.pressureTerms = PressureGradientSource;
  } else if (slide > 0) {
    // Read by every piece, never written inside the region.
    m.ctl.PressureGradientMode = ColumnPressureMode;
  }
  if (slide == 1) add.afterSolve = zeroBottomCells;
  const int result = SimpleVelocities(m, inner.number, add);
  if (result >= 0 && slide == 1) limitSlideVelocities(m);
  return result;
}

}  // namespace nivra
