// Control data sets F 101 to F 200.
#include <algorithm>
#include <array>
#include <cstdio>

#include "model/model.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

// Failure texts: no line end for F 101 to F 130 and F 200, one for F 131 to F 198.
std::string defaultMessage(int number) {
  char buf[48];
  bool lineEnd = number >= 131 && number <= 198;
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, lineEnd ? "\n" : "");
  return buf;
}

// One required value with an accepted range (most data sets of the group).
DataSet one(int number, Field f) { return {.letter = 'F', .number = number, .fields = {f}, .required = 1}; }

// F 101: the write limit is the smallest positive value, at most 1,000,000.
void setWriteLimit(ControlReader& r) {
  constexpr int NoLimit = 1000000;
  int limit = NoLimit;
  for (int v : {r.c.F101Option, r.c.F101Value2, r.c.F101Value3, r.c.F101Value4})
    if (v > 0) limit = std::min(limit, v);
  r.c.F101Limit = limit;
}

// F 110: its van Rijn parameters only mean something with F 60 value 1 = 1,
// which must therefore stand before it.
void requireRijnOption(ControlReader& r) {
  if (r.c.F60Value1 != 1) r.fail();
}

// F 111: the value is checked, then the option is always switched off.
void clearF111(ControlReader& r) { r.c.F111Option = 0; }

// F 113: the drivers switch the option during a run and restore it from here.
void saveF113(ControlReader& r) { r.c.F113Saved = r.c.F113Option; }

// F 114 4 was made for slides; it warns when sediment runs transiently.
void warnSlideGradient(ControlReader& r) {
  if (r.c.PressureGradientMode == 4 && r.c.TransientSediment > 0)
    r.m.log.write("Warning: F 114 4 is based on a special algorithm for slides, and may give instabilities\n\n");
}

// F 120: its own wall-law variant.
void setWallLaw1000(ControlReader& r) { r.c.WallLawMode = 1000; }

// F 131: cohesion of one sediment size. The index is checked before anything
// is stored, so a bad index never writes outside the table.
void readCohesion(ControlReader& r) {
  constexpr int LastSize = static_cast<int>(std::tuple_size_v<decltype(ControlVars::CohesionPerSize)>) - 1;
  const char* indexMessage = "Error for F 131 in control - index\n";
  const char* valueMessage = "Error for F 131 in control - negative cohesion\n";
  int n = 0;
  if (r.in.scan("%d", &n) != 1 || n < 1 || n > LastSize) r.fail(indexMessage, 1);
  double v = 0.0;
  if (r.in.scan("%lf", &v) != 1) r.fail(valueMessage, 1);
  r.c.CohesionPerSize[n] = v;
  if (v < 0.0) r.fail(valueMessage, 1);
}

// F 139: wall-law coefficients; the first one also stands for the second
// until the second is read.
void readWallLawCoeffs(ControlReader& r) {
  const char* firstMessage = "Error for F 139 in control, 1st. parameter\n";
  const char* secondMessage = "Error for F 139 in control, 2nd. parameter\n";
  double v = 0.0;
  if (r.in.scan("%lf", &v) != 1) r.fail(firstMessage, 1);
  r.c.WallLawCoeff1 = v;
  if (v < 0.0) r.fail(firstMessage, 1);
  r.c.WallLawCoeff2 = v;
  if (r.in.scan("%lf", &v) != 1) r.fail(secondMessage, 1);
  r.c.WallLawCoeff2 = v;
  if (v < 0.0) r.fail(secondMessage, 1);
}

// F 156: start value of the shared pause flag. A negative value is refused
// before it reaches the flag the workers watch.
void readPauseStart(ControlReader& r) {
  int v = 0;
  if (r.in.scan("%d", &v) != 1 || v < 0) r.fail();
  r.m.flags.PauseFlag = v;
}

// F 159: copies of the wet-dry and grid-check modes, restored after a run.
void saveF159(ControlReader& r) {
  r.c.F159Derived1 = r.c.WetDryColumnMode;
  r.c.F159Derived2 = r.c.GridCheckMode;
}

// F 168: the multigrid level count as read, restored after a run.
void saveMultigridLevels(ControlReader& r) { r.c.SavedMultigridLevels = r.c.MgLevelsRequested; }

// F 174: the boundary option, then the sediment inflow option; option 5
// brings a concentration between 0 and 1.
void readBoundaryOption(ControlReader& r) {
  if (r.in.scan("%d", &r.c.F174Option) != 1) r.fail();
  if (r.in.scan("%d", &r.c.F174Value2) != 1) {
    r.c.F174Value2 = 0;
    return;
  }
  if (r.c.F174Value2 != 5) return;
  const char* message = "Error for F 174 x 5 in control\n";
  if (r.in.scan("%lf", &r.c.F174Value3) != 1) r.fail(message, 1);
  if (r.c.F174Value3 < 0.0 || r.c.F174Value3 > 1.0) r.fail(message, 1);
}

// F 200: the initial flow field, read in two steps (three values, then two;
// line ends between them are white space).
void readInitialField(ControlReader& r) {
  ControlVars& c = r.c;
  if (r.in.scan(" %d %lf %lf", &c.F200Value1, &c.F200Value2, &c.F200Value3) < 3) r.fail();
  if (r.in.scan(" %lf %lf", &c.F200Value4, &c.F200Value5) < 2) r.fail();
  if (c.F200Value1 < 1 || c.F200Value2 < 0.0 || c.F200Value3 < 0.0 || c.F200Value4 < 0.0) r.fail();
}

const std::vector<DataSet> rows = {
    {.letter = 'F', .number = 101,
     .fields = {intValue(NV_REF(F101Option)), intValue(NV_REF(F101Value2)), intValue(NV_REF(F101Value3)),
                intValue(NV_REF(F101Value4))},
     .required = 4, .after = setWriteLimit},
    one(102, intValue(NV_REF(ShorelineSmoothing), atLeast(0))),
    one(103, intValue(NV_REF(F103Option), atLeast(0))),
    one(104, intValue(NV_REF(F104Option), atLeast(0))),
    one(105, intValue(NV_REF(SurfaceUpdateInterval), atLeast(1))),
    one(106, realValue(NV_REF(MinLayerThickness), Range{bound(1e-10), bound(1e5), true})),
    {.letter = 'F', .number = 109,
     .fields = {realValue(NV_REF(BedSlopeParams[0]), atLeast(0)), realValue(NV_REF(BedSlopeParams[1]), atLeast(0)),
                realValue(NV_REF(BedSlopeParams[2]), between(0, 1))},
     .required = 3},
    {.letter = 'F', .number = 110,
     .fields = {realValue(NV_REF(F110Value1), atLeast(0)), realValue(NV_REF(F110Value2), between(0, 1))},
     .required = 2, .after = requireRijnOption},
    {.letter = 'F', .number = 111, .fields = {intValue(NV_REF(F111Option), between(0, 1))}, .required = 1,
     .after = clearF111},
    one(112, intValue(NV_REF(F112Option), between(0, 100))),
    {.letter = 'F', .number = 113, .fields = {intValue(NV_REF(F113Option), between(0, 100))}, .required = 1,
     .after = saveF113},
    {.letter = 'F', .number = 114, .fields = {intValue(NV_REF(PressureGradientMode), between(0, 100))},
     .required = 1, .after = warnSlideGradient},
    one(115, intValue(NV_REF(VegetationMode), between(0, 500))),
    one(116, intValue(NV_REF(F116Option), atLeast(0))),
    {.letter = 'F', .number = 120, .fields = {intValue(NV_REF(F120Option), atLeast(0))}, .required = 1,
     .after = setWallLaw1000},
    one(121, intValue(NV_REF(F121Option), atLeast(0))),
    one(125, intValue(NV_REF(F125Option), atLeast(0))),
    one(126, intValue(NV_REF(F126Option), atLeast(0))),
    one(128, intValue(NV_REF(F128Option))),
    one(129, intValue(NV_REF(F129Option), atLeast(0))),
    // The refined window: 2 <= i1 <= i2 <= MaxI, 2 <= j1 <= j2 <= MaxJ.
    {.letter = 'F', .number = 130,
     .fields = {intValue(NV_REF(ModifyGridParams[0]), between(bound(2), liveBound(NV_LIVE(ModifyGridParams[1])))),
                intValue(NV_REF(ModifyGridParams[1]), Range{{}, liveBound(NV_LIVE(MaxI))}),
                intValue(NV_REF(ModifyGridParams[2]), between(bound(2), liveBound(NV_LIVE(ModifyGridParams[3])))),
                intValue(NV_REF(ModifyGridParams[3]), Range{{}, liveBound(NV_LIVE(MaxJ))})},
     .required = 4},
    {.letter = 'F', .number = 131, .read = readCohesion},
    {.letter = 'F', .number = 132, .fields = {realValue(NV_REF(F132Value), atLeast(0))}, .required = 1,
     .message = "Error for F 132 in control - negative value\n"},
    one(134, intValue(NV_REF(NoLayers), between(2, 5000))),
    one(135, intValue(NV_REF(GravitySourceOn), atLeast(0))),
    one(136, realValue(NV_REF(F136Value), atLeast(0))),
    one(137, intValue(NV_REF(NestedGrids), atLeast(0))),
    one(138, realValue(NV_REF(MinKinEnergy), atLeast(0))),
    {.letter = 'F', .number = 139, .read = readWallLawCoeffs},
    one(140, intValue(NV_REF(F140Option), atLeast(0))),
    one(141, realValue(NV_REF(F141Value), atLeast(0))),
    one(143, intValue(NV_REF(F143Option), atLeast(0))),
    {.letter = 'F', .number = 144,
     .fields = {intValue(NV_REF(BedAdjustMode), atLeast(0)), realValue(NV_REF(BedAdjustValue))}, .required = 2},
    {.letter = 'F', .number = 147,
     .fields = {intValue(NV_REF(ExtrapolateIterations), atLeast(0)), intValue(NV_REF(ExtrapolateMode)),
                intValue(NV_REF(ExtrapolateMode2)), realValue(NV_REF(ExtrapolateFactor), atLeast(0)),
                realValue(NV_REF(ExtrapolateFactor2), atLeast(0)), realValue(NV_REF(ExtrapolateFactor3), atLeast(0))},
     .required = 6},
    one(148, realValue(NV_REF(F148Value), atLeast(0))),
    {.letter = 'F', .number = 149,
     .fields = {realValue(NV_REF(EddyViscFactor1), atLeast(0)), realValue(NV_REF(EddyViscFactor2), atLeast(0))},
     .required = 2},
    {.letter = 'F', .number = 150,
     .fields = {intValue(NV_REF(F150Value1), atLeast(0)), intValue(NV_REF(F150Value2), atLeast(0))}, .required = 2},
    one(152, intValue(NV_REF(GridLevels), between(0, 10))),
    one(153, intValue(NV_REF(ResidualNorm), between(0, 10))),
    {.letter = 'F', .number = 154,
     .fields = {intValue(NV_REF(F154Value1), atLeast(1)), realValue(NV_REF(F154Value2))}, .required = 2},
    {.letter = 'F', .number = 156, .read = readPauseStart},
    one(157, intValue(NV_REF(F157Option), atLeast(0))),
    {.letter = 'F', .number = 159,
     .fields = {intValue(NV_REF(F159Mode), atLeast(0)), intValue(NV_REF(WetDryColumnMode), atLeast(0)),
                intValue(NV_REF(F159Value3), atLeast(0)), intValue(NV_REF(F159Value4), atLeast(0)),
                intValue(NV_REF(GridCheckMode), atLeast(0))},
     .required = 5, .message = "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n", .after = saveF159},
    one(160, intValue(NV_REF(F160Option), atLeast(0))),
    one(162, realValue(NV_REF(WettingDepth))),
    one(163, intValue(NV_REF(F163Option))),
    one(164, intValue(NV_REF(SolverVariant))),
    one(165, intValue(NV_REF(F165Option))),
    one(166, intValue(NV_REF(F166Option))),
    {.letter = 'F', .number = 168, .fields = {intValue(NV_REF(MgLevelsRequested))}, .required = 1,
     .after = saveMultigridLevels},
    {.letter = 'F', .number = 169, .fields = {intValue(NV_REF(F169Option)), realValue(NV_REF(F169Value))},
     .required = 2},
    one(170, intValue(NV_REF(FastSolver))),
    one(171, intValue(NV_REF(F171Option))),
    {.letter = 'F', .number = 172,
     .fields = {intValue(NV_REF(F172Option), atLeast(0)), realValue(NV_REF(F172Value2)), realValue(NV_REF(F172Value3))},
     .required = 3},
    {.letter = 'F', .number = 174, .read = readBoundaryOption},
    one(175, realValue(NV_REF(F175Value))),
    {.letter = 'F', .number = 176, .fields = {intValue(NV_REF(F176Value1)), realValue(NV_REF(F176Value2))},
     .required = 2},
    one(177, intValue(NV_REF(F177Option))),
    one(178, intValue(NV_REF(F178Option))),
    {.letter = 'F', .number = 179, .fields = {intValue(NV_REF(F179Value1)), intValue(NV_REF(F179Value2))},
     .required = 2},
    one(180, intValue(NV_REF(F180Option))),
    one(181, intValue(NV_REF(F181Option))),
    one(182, intValue(NV_REF(F182Value1))),
    one(183, intValue(NV_REF(PressureDebugMode))),
    one(184, intValue(NV_REF(F184Option))),
    {.letter = 'F', .number = 185, .fields = {intValue(NV_REF(F185Value1)), realValue(NV_REF(F185Value2))},
     .required = 2},
    one(186, intValue(NV_REF(F186Option))),
    one(187, intValue(NV_REF(F187Option))),
    one(188, intValue(NV_REF(F188Option))),
    one(191, realValue(NV_REF(EdgeMatchTolerance))),
    one(192, realValue(NV_REF(DepthScale))),
    one(193, realValue(NV_REF(F193Value))),
    one(198, intValue(NV_REF(F198Option))),
    {.letter = 'F', .number = 200, .read = readInitialField},
};

}  // namespace

const DataSetTable DataSetsF101to200 = {'F', 101, 200, defaultMessage, &rows};

}  // namespace nivra
