// The slide block: the extra last block whose soil may slide down a slope.
// Its flow is computed with its own time step and inner iterations, then
// its free surface, the groundwater under it and the stability of its
// slope; the water-flow driver computes a block after block 1 with a tenth
// of the time step.
#include "flow/free_surface/free_surface.h"
#include "model/model.h"
#include "sediment/slides/slides.h"

namespace nivra {

namespace {

constexpr int SlideFlowFailed = -1;
constexpr int StabilityAfterFlow = 4;      // F 289 value 1: groundwater and stability after the slide flow
constexpr int GroundwaterWithSlides = 2;   // F 262 value 1
constexpr double LaterBlockTimeStepFactor = 0.1;

// The run's time step, inner iterations and simulated time, put back when
// the slide block's own step is done.
struct SavedStep {
  explicit SavedStep(Model& m) : m(m), timeStep(m.ctl.TimeStep), inner(m.ctl.InnerIterations), stime(m.flow.stime) {}
  ~SavedStep() {
    m.ctl.TimeStep = timeStep;
    m.ctl.InnerIterations = inner;
    m.flow.stime = stime;
  }
  SavedStep(const SavedStep&) = delete;
  SavedStep& operator=(const SavedStep&) = delete;
  Model& m;
  double timeStep;
  int inner;
  double stime;
};

// In a sediment run the flow works on the slide block alone.
void selectSlideBlock(Model& m, const Block& blk) {
  GridState& g = m.grid;
  g.FirstCell = m.ctl.SlideBlockOffset != 0 ? blk.cellstart + blk.bedend - blk.bedstart : blk.cellstart;
  g.LastCell = blk.cellend;
  g.FirstSurface = blk.surfstart;
  g.LastSurface = blk.surfend;
}

int flowOfSlideBlock(Model& m, int k) {
  const Block& blk = m.grid.blocks[k];
  if (m.ctl.F326Value2 > 0) {
    m.ctl.TimeStep = m.ctl.F326Value1;
    m.ctl.InnerIterations = m.ctl.F326Value2;
  }
  if (m.flags.SedimentRunning == 1) selectSlideBlock(m, blk);
  m.flow.SlideBlockActive = 1;
  int r = m.services.WaterSolve(m);
  if (r >= 0) r = surface_tfs(m, k);
  m.flow.SlideBlockActive = 0;
  if (r < 0 || m.ctl.F289Value1 != StabilityAfterFlow) return r;
  if (m.ctl.GroundwaterMode == GroundwaterWithSlides) {
    if (const int g = computeGroundwater(m); g < 0) return g;
  }
  return computeSlideLocation(m);
}

}  // namespace

SolutionAliases::SolutionAliases(Model& m) : m_(m), cf_(m.Cf), cfOld_(m.Cf_old) {
  if (!m.Cf) m.Cf = m.CfStorage.data();
  if (!m.Cf_old) m.Cf_old = m.Cf_oldStorage.data();
}

SolutionAliases::~SolutionAliases() { m_.Cf = cf_, m_.Cf_old = cfOld_; }

int limitTimeStepForBlock(Model& m) {
  double& original = m.slides.OriginalTimeStep;
  if (original < 0.0) original = m.ctl.TimeStep;
  const bool laterBlock = m.grid.FirstCell > m.grid.blocks[1].cellend;
  m.ctl.TimeStep = laterBlock ? LaterBlockTimeStepFactor * original : original;
  return 0;
}

int computeSlideBlockFlow(Model& m) {
  const int k = lastExtraBlock(m);
  if (k <= 0) {
    m.log.write("Error: Tried to compute sand slide in block %d, which is not prepared for slides\n\n", m.grid.NoBlocks);
    return SlideFlowFailed;
  }
  int r = 0;
  {
    SavedStep saved(m);
    r = flowOfSlideBlock(m, k);
  }
  if (r < 0) return r;
  if (m.flags.ErrorBreak == 1) {
    m.ResultLabel = "Written from morphology due to error";
    m.services.writeResultFiles(m);
    return SlideFlowFailed;
  }
  m.flags.noteStepComputed(Computed::SlideMovement);
  return 0;
}

int slideMovement(Model& m) { return computeSlideBlockFlow(m); }

}  // namespace nivra
