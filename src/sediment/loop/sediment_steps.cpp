// The program's own steps of the sediment time loop, in the table through
// which the loop calls them (tests put recorders in their place).
#include "discretisation/convection/convection.h"
#include "discretisation/momentum/momentum.h"
#include "discretisation/turbulence/turbulence.h"
#include "flow/free_surface/free_surface.h"
#include "grid/columns.h"
#include "model/model.h"
#include "model/not_available.h"
#include "results/results.h"
#include "sediment/bed/bed.h"
#include "sediment/bedchange/bed_change.h"
#include "sediment/fractions/fractions.h"
#include "sediment/loop/side_models.h"
#include "sediment/loop/time_loop.h"
#include "sediment/slides/slides.h"
#include "sediment/transport/transport.h"

namespace nivra {

namespace {

// A step that returns nothing, done.
template <class Fn>
SedimentSteps::Step done(Fn fn) {
  return [fn](Model& m) {
    fn(m);
    return 0;
  };
}

}  // namespace

SedimentSteps realSedimentSteps() {
  SedimentSteps t;
  // ---- the sediment stage ----
  t.EddyViscosity = done([](Model& m) { EddyViscosity(m, m.grid.FirstCell, m.grid.LastCell); });
  t.scaleInflowByWettedArea = done(scaleInflowByWettedArea);
  t.StratifiedFaceCoefficients =
      done([](Model& m) { StratifiedFaceCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface); });
  t.sedimentFaceCoefficients = done([](Model& m) { sedimentFaceCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface); });
  t.RhieChowFluxes = [](Model& m) { return RhieChowFluxes(m, m.grid.FirstSurface, m.grid.LastSurface); };
  t.horizontalFaceCoefficients =
      done([](Model& m) { horizontalFaceCoefficients(m, m.grid.FirstSurface, m.grid.LastSurface); });
  t.inflowConcOneSize = inflowConcOneSize;
  t.inflowConcSizes = inflowConcSizes;
  t.addBedCellOutflow = addBedCellOutflow;
  t.nestedBlockInterfaces = nestedBlockInterfaces;
  t.concRijn = concRijn;
  t.sedimentFormulas = sedimentFormulas;
  t.sedimentIterTSC = sedimentIterTSC;
  t.sedimentIterTSCOneSize = sedimentIterTSCOneSize;
  t.bedConcIter = bedConcIter;
  t.bedConcIterOneSize = bedConcIterOneSize;
  t.sedimentIterFractions = sedimentIterFractions;
  t.checkBedSteps = done(checkBedSteps);
  t.TSC1 = TSC1;
  t.morphology1_fractions = morphology1_fractions;
  t.morphology2_fractions = morphology2_fractions;
  t.morphology3_fractions = morphology3_fractions;
  t.dredgeBed = dredgeBed;
  t.bedchange = bedchange;
  t.bedchangeTimed = bedchangeTimed;
  t.bedchangeSimple = bedchangeSimple;
  t.bedchangeRegrid = bedchangeRegrid;
  t.writeUnstrucStep = done(writeUnstrucStep);
  t.accumulateBedMove = done(accumulateBedMove);
  // ---- the time loop ----
  t.writeAlldata = [](Model& m) { return m.services.writeAlldata(m); };
  t.writeParaView3D = [](Model& m) { return writeParaView3D(m, 0); };
  t.writeTimeo = [](Model& m) { return m.services.writeTimeo(m); };
  t.adaptTimeStep = done(adaptTimeStep);
  t.regridAfterSlide = regridAfterSlide;
  t.computeSlideBlockFlow = computeSlideBlockFlow;
  // The columns of every block that is no coarse level, one river's across
  // its joins (the bed adjustments and the corner weights compare a
  // column's twist with its neighbours'), and block 1 always, as before.
  t.computeColumnAverages = done([](Model& m) {
    if (const Block& first = m.grid.blocks[1]; first.coarse != 0)
      computeColumnAverages(m, first.bedstart, first.bedend);
    computeColumnAveragesOfBlocks(m);
  });
  t.writeResultFiles = [](Model& m) { return m.services.writeResultFiles(m); };
  t.braidingIndex = braidingIndex;
  t.duneModel = duneModel;
  t.writeCon2res = [](Model& m) { return m.services.writeCon2res(m); };
  t.readCohesion = readCohesion;
  t.rebuildColumnTables = [](Model& m) { return rebuildColumnTables(m); };
  return t;
}

}  // namespace nivra
