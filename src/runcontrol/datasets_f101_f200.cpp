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
  // The longest text, with its line end, has 27 characters plus the terminator, so 48 bytes are
  // ample, and even an eleven-character int would still fit. snprintf would cut a longer text
  // short instead of writing past the buffer.
  char buf[48];
  // Both ends belong to the range: 130 gets no line end, 131 and 198 get one, 200 gets none. The
  // texts that a reader passes itself, such as those of F 131, do not come from here and carry
  // their own line end.
  bool lineEnd = number >= 131 && number <= 198;
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, lineEnd ? "\n" : "");
  return buf;
}

// F 101: the write limit is the smallest positive value, at most 1,000,000.
void setWriteLimit(ControlReader& r) {
  // This is also the result when none of the four values is positive, so four zeros act like a
  // limit of 1,000,000.
  constexpr int NoLimit = 1000000;
  int limit = NoLimit;
  // Zero and negative values are passed over, because min would otherwise pick them. With 0, 50,
  // -3 and 200 the limit drops from 1,000,000 to 50 and stays there; if 2,000,000 is the only
  // positive value, the limit remains 1,000,000. The loop works on copies, so the four fields keep
  // what was read.
  for (int v : {r.c.F101Option, r.c.F101Value2, r.c.F101Value3, r.c.F101Value4})
    if (v > 0) limit = std::min(limit, v);
  r.c.F101Limit = limit;
}

// F 110: its van Rijn parameters only mean something with F 60 value 1 = 1,
// which must therefore stand before it.
void requireRijnOption(ControlReader& r) {
  // Every value except 1 is refused, not just 0. The check comes as the after step of the row,
  // when the two F 110 values are already in their fields.
  if (r.c.F60Value1 != 1) r.fail();
}

// F 111: the value is checked, then the option is always switched off.
void clearF111(ControlReader& r) { r.c.F111Option = 0; }

// F 113: the drivers switch the option during a run and restore it from here.
void saveF113(ControlReader& r) { r.c.F113Saved = r.c.F113Option; }

// F 114 4 was made for slides; it warns when sediment runs transiently.
void warnSlideGradient(ControlReader& r) {
  // Both options are looked at as they stand when F 114 is handled, so transient sediment that is
  // switched on further down in the file brings no warning. The read goes on either way.
  if (r.c.PressureGradientMode == 4 && r.c.TransientSediment > 0)
    r.m.log.write("Warning: F 114 4 is based on a special algorithm for slides, and may give instabilities\n\n");
}

// F 120: its own wall-law variant.
void setWallLaw1000(ControlReader& r) { r.c.WallLawMode = 1000; }

// F 131: cohesion of one sediment size. The index is checked before anything
// is stored, so a bad index never writes outside the table.
void readCohesion(ControlReader& r) {
  // The bound comes from the type of the table, so it follows when the table is resized. A table
  // of 11 entries would give 10: sizes run from 1 to 10 and entry 0 is not reachable from the
  // file.
  constexpr int LastSize = static_cast<int>(std::tuple_size_v<decltype(ControlVars::CohesionPerSize)>) - 1;
  // Two texts let the user see which of the two values was refused; a value that cannot be read
  // shares the text for a negative one.
  const char* indexMessage = "Error for F 131 in control - index\n";
  const char* valueMessage = "Error for F 131 in control - negative cohesion\n";
  int n = 0;
  // The scan result is tested first, so n is only judged once something was read. The line relies
  // on fail not returning, since n is used as an index below.
  if (r.in.scan("%d", &n) != 1 || n < 1 || n > LastSize) r.fail(indexMessage, 1);
  double v = 0.0;
  if (!r.number(v)) r.fail(valueMessage, 1);
  // The value goes into the table before its sign is tested, so a negative cohesion is already
  // stored when the next line refuses it. Zero is accepted.
  r.c.CohesionPerSize[n] = v;
  if (v < 0.0) r.fail(valueMessage, 1);
}

// F 139: wall-law coefficients; the first one also stands for the second
// until the second is read.
void readWallLawCoeffs(ControlReader& r) {
  const char* firstMessage = "Error for F 139 in control, 1st. parameter\n";
  const char* secondMessage = "Error for F 139 in control, 2nd. parameter\n";
  double v = 0.0;
  // The text goes to number as well as to fail, and it names the first parameter; the second read
  // below passes its own text in the same way.
  if (!r.number(v, firstMessage)) r.fail(firstMessage, 1);
  r.c.WallLawCoeff1 = v;
  if (v < 0.0) r.fail(firstMessage, 1);
  // This copy holds only while the second value is being read. It is no default for a left-out
  // value: F 139 with a single number still ends in the failure below. With 0.5 and 2 the second
  // coefficient is 0.5 for a moment and then 2.
  r.c.WallLawCoeff2 = v;
  if (!r.number(v, secondMessage)) r.fail(secondMessage, 1);
  // As with the first coefficient, the store comes before the sign test, and v is reused, so the
  // first value survives only in WallLawCoeff1.
  r.c.WallLawCoeff2 = v;
  if (v < 0.0) r.fail(secondMessage, 1);
}

// F 156: start value of the shared pause flag. A negative value is refused
// before it reaches the flag the workers watch.
void readPauseStart(ControlReader& r) {
  int v = 0;
  // The value is read into a local so that the flag changes once, and only to an accepted value.
  // Zero passes.
  if (r.in.scan("%d", &v) != 1 || v < 0) r.fail();
  r.m.flags.PauseFlag = v;
}

// F 159: copies of the wet-dry and grid-check modes, restored after a run.
void saveF159(ControlReader& r) {
  // These are the second and the fifth value of the data set, so this has to run after the whole
  // row is read. F 159 1 0 0 1 0 saves 0 and 0; the other three values get no copy here.
  r.c.F159Derived1 = r.c.WetDryColumnMode;
  r.c.F159Derived2 = r.c.GridCheckMode;
}

// F 168: the multigrid level count as read, restored after a run.
void saveMultigridLevels(ControlReader& r) { r.c.SavedMultigridLevels = r.c.MgLevelsRequested; }

// F 174: the boundary option, then the sediment inflow option; option 5
// brings a concentration between 0 and 1.
void readBoundaryOption(ControlReader& r) {
  // The first value is required, but no range is tested, so a negative option is accepted too.
  if (r.in.scan("%d", &r.c.F174Option) != 1) r.fail();
  // A missing second value is no error. It is set to 0 explicitly, so that an option 5 from an
  // earlier F 174 does not stay in force, and the read ends without looking for a concentration.
  if (r.in.scan("%d", &r.c.F174Value2) != 1) {
    r.c.F174Value2 = 0;
    return;
  }
  // With any other option the third value is neither read nor changed, so F174Value3 keeps what it
  // held before.
  if (r.c.F174Value2 != 5) return;
  const char* message = "Error for F 174 x 5 in control\n";
  if (!r.number(r.c.F174Value3, message)) r.fail(message, 1);
  // Both limits are allowed: 0 and 1 pass, while 1.5 is refused, though it is already in the field
  // by then.
  if (r.c.F174Value3 < 0.0 || r.c.F174Value3 > 1.0) r.fail(message, 1);
}

// F 200: the initial flow field, read in two steps (three values, then two;
// line ends between them are white space).
void readInitialField(ControlReader& r) {
  ControlVars& c = r.c;
  // The operands run from left to right and stop at the first failure, so their order is the order
  // of the values in the file. Swapping two of them would put values into the wrong fields without
  // any error.
  if (!r.number(c.F200Value1) || !r.number(c.F200Value2) || !r.number(c.F200Value3)) r.fail();
  if (!r.number(c.F200Value4) || !r.number(c.F200Value5)) r.fail();
  // The ranges are tested only after all five values are in. The first must be at least 1 and the
  // next three at least 0; the fifth has no limit and may be negative.
  if (c.F200Value1 < 1 || c.F200Value2 < 0.0 || c.F200Value3 < 0.0 || c.F200Value4 < 0.0) r.fail();
}

// One row stands for one data set, and the order of its fields is the order of the values in the
// file. Rows with a read function, such as F 131 and F 174, name no fields and leave reading and
// checking to that function; an after function works on fields already filled. Numbers without a
// data set, such as 107 and 108, have no row. The live bounds of F 130 refer to other fields, so
// i1 is held against the i2 that follows it in the same row. Designated initialisers must keep the
// member order of DataSet.
const std::vector<DataSet> rows = {
    {.number = 101,
     .fields = {intValue(NV_REF(F101Option)), intValue(NV_REF(F101Value2)), intValue(NV_REF(F101Value3)),
                intValue(NV_REF(F101Value4))},
     .required = AllValues,
     .after = setWriteLimit},
    {.number = 102, .fields = {intValue(NV_REF(ShorelineSmoothing), atLeast(0))}, .required = AllValues},
    {.number = 103, .fields = {intValue(NV_REF(F103Option), atLeast(0))}, .required = AllValues},
    {.number = 104, .fields = {intValue(NV_REF(F104Option), atLeast(0))}, .required = AllValues},
    {.number = 105, .fields = {intValue(NV_REF(SurfaceUpdateInterval), atLeast(1))}, .required = AllValues},
    {.number = 106,
     .fields = {realValue(NV_REF(MinLayerThickness), magnitude(between(1e-10, 1e5)))},
     .required = AllValues},
    {.number = 109,
     .fields = {realValue(NV_REF(BedSlopeParams[0]), atLeast(0)), realValue(NV_REF(BedSlopeParams[1]), atLeast(0)),
                realValue(NV_REF(BedSlopeParams[2]), between(0, 1))},
     .required = AllValues},
    {.number = 110,
     .fields = {realValue(NV_REF(F110Value1), atLeast(0)), realValue(NV_REF(F110Value2), between(0, 1))},
     .required = AllValues,
     .after = requireRijnOption},
    {.number = 111, .fields = {intValue(NV_REF(F111Option), between(0, 1))}, .required = AllValues, .after = clearF111},
    {.number = 112, .fields = {intValue(NV_REF(F112Option), between(0, 100))}, .required = AllValues},
    {.number = 113,
     .fields = {intValue(NV_REF(F113Option), between(0, 100))},
     .required = AllValues,
     .after = saveF113},
    {.number = 114,
     .fields = {intValue(NV_REF(PressureGradientMode), between(0, 100))},
     .required = AllValues,
     .after = warnSlideGradient},
    {.number = 115, .fields = {intValue(NV_REF(VegetationMode), between(0, 500))}, .required = AllValues},
    {.number = 116, .fields = {intValue(NV_REF(F116Option), atLeast(0))}, .required = AllValues},
    {.number = 120,
     .fields = {intValue(NV_REF(F120Option), atLeast(0))},
     .required = AllValues,
     .after = setWallLaw1000},
    {.number = 121, .fields = {intValue(NV_REF(F121Option), atLeast(0))}, .required = AllValues},
    {.number = 125, .fields = {intValue(NV_REF(F125Option), atLeast(0))}, .required = AllValues},
    {.number = 126, .fields = {intValue(NV_REF(F126Option), atLeast(0))}, .required = AllValues},
    {.number = 128, .fields = {intValue(NV_REF(F128Option))}, .required = AllValues},
    {.number = 129, .fields = {intValue(NV_REF(F129Option), atLeast(0))}, .required = AllValues},
    // The refined window: 2 <= i1 <= i2 <= MaxI, 2 <= j1 <= j2 <= MaxJ.
    {.number = 130,
     .fields = {intValue(NV_REF(ModifyGridParams[0]), between(bound(2), liveBound(NV_LIVE(ModifyGridParams[1])))),
                intValue(NV_REF(ModifyGridParams[1]), atMost(liveBound(NV_LIVE(MaxI)))),
                intValue(NV_REF(ModifyGridParams[2]), between(bound(2), liveBound(NV_LIVE(ModifyGridParams[3])))),
                intValue(NV_REF(ModifyGridParams[3]), atMost(liveBound(NV_LIVE(MaxJ))))},
     .required = AllValues},
    {.number = 131, .read = readCohesion},
    {.number = 132,
     .fields = {realValue(NV_REF(F132Value), atLeast(0))},
     .required = AllValues,
     .message = "Error for F 132 in control - negative value\n"},
    {.number = 134, .fields = {intValue(NV_REF(NoLayers), between(2, 5000))}, .required = AllValues},
    {.number = 135, .fields = {intValue(NV_REF(GravitySourceOn), atLeast(0))}, .required = AllValues},
    {.number = 136, .fields = {realValue(NV_REF(F136Value), atLeast(0))}, .required = AllValues},
    {.number = 137, .fields = {intValue(NV_REF(NestedGrids), atLeast(0))}, .required = AllValues},
    {.number = 138, .fields = {realValue(NV_REF(MinKinEnergy), atLeast(0))}, .required = AllValues},
    {.number = 139, .read = readWallLawCoeffs},
    {.number = 140, .fields = {intValue(NV_REF(F140Option), atLeast(0))}, .required = AllValues},
    {.number = 141, .fields = {realValue(NV_REF(F141Value), atLeast(0))}, .required = AllValues},
    {.number = 143, .fields = {intValue(NV_REF(F143Option), atLeast(0))}, .required = AllValues},
    {.number = 144,
     .fields = {intValue(NV_REF(BedAdjustMode), atLeast(0)), realValue(NV_REF(BedAdjustValue))},
     .required = AllValues},
    {.number = 147,
     .fields = {intValue(NV_REF(ExtrapolateIterations), atLeast(0)), intValue(NV_REF(ExtrapolateMode)),
                intValue(NV_REF(ExtrapolateMode2)), realValue(NV_REF(ExtrapolateFactor), atLeast(0)),
                realValue(NV_REF(ExtrapolateFactor2), atLeast(0)), realValue(NV_REF(ExtrapolateFactor3), atLeast(0))},
     .required = AllValues},
    {.number = 148, .fields = {realValue(NV_REF(F148Value), atLeast(0))}, .required = AllValues},
    {.number = 149,
     .fields = {realValue(NV_REF(EddyViscFactor1), atLeast(0)), realValue(NV_REF(EddyViscFactor2), atLeast(0))},
     .required = AllValues},
    {.number = 150,
     .fields = {intValue(NV_REF(F150Value1), atLeast(0)), intValue(NV_REF(F150Value2), atLeast(0))},
     .required = AllValues},
    {.number = 152, .fields = {intValue(NV_REF(GridLevels), between(0, 10))}, .required = AllValues},
    {.number = 153, .fields = {intValue(NV_REF(ResidualNorm), between(0, 10))}, .required = AllValues},
    {.number = 154,
     .fields = {intValue(NV_REF(F154Value1), atLeast(1)), realValue(NV_REF(F154Value2))},
     .required = AllValues},
    {.number = 156, .read = readPauseStart},
    {.number = 157, .fields = {intValue(NV_REF(F157Option), atLeast(0))}, .required = AllValues},
    {.number = 159,
     .fields = {intValue(NV_REF(F159Mode), atLeast(0)), intValue(NV_REF(WetDryColumnMode), atLeast(0)),
                intValue(NV_REF(F159Value3), atLeast(0)), intValue(NV_REF(F159Value4), atLeast(0)),
                intValue(NV_REF(GridCheckMode), atLeast(0))},
     .required = AllValues,
     .message = "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n",
     .after = saveF159},
    {.number = 160, .fields = {intValue(NV_REF(F160Option), atLeast(0))}, .required = AllValues},
    {.number = 162, .fields = {realValue(NV_REF(WettingDepth))}, .required = AllValues},
    {.number = 163, .fields = {intValue(NV_REF(F163Option))}, .required = AllValues},
    {.number = 164, .fields = {intValue(NV_REF(SolverVariant))}, .required = AllValues},
    {.number = 165, .fields = {intValue(NV_REF(F165Option))}, .required = AllValues},
    {.number = 166, .fields = {intValue(NV_REF(F166Option))}, .required = AllValues},
    {.number = 168,
     .fields = {intValue(NV_REF(MgLevelsRequested))},
     .required = AllValues,
     .after = saveMultigridLevels},
    {.number = 169, .fields = {intValue(NV_REF(F169Option)), realValue(NV_REF(F169Value))}, .required = AllValues},
    {.number = 170, .fields = {intValue(NV_REF(FastSolver))}, .required = AllValues},
    {.number = 171, .fields = {intValue(NV_REF(F171Option))}, .required = AllValues},
    {.number = 172,
     .fields = {intValue(NV_REF(F172Option), atLeast(0)), realValue(NV_REF(F172Value2)), realValue(NV_REF(F172Value3))},
     .required = AllValues},
    {.number = 174, .read = readBoundaryOption},
    {.number = 175, .fields = {realValue(NV_REF(F175Value))}, .required = AllValues},
    {.number = 176, .fields = {intValue(NV_REF(F176Value1)), realValue(NV_REF(F176Value2))}, .required = AllValues},
    {.number = 177, .fields = {intValue(NV_REF(F177Option))}, .required = AllValues},
    {.number = 178, .fields = {intValue(NV_REF(F178Option))}, .required = AllValues},
    {.number = 179, .fields = {intValue(NV_REF(F179Value1)), intValue(NV_REF(F179Value2))}, .required = AllValues},
    {.number = 180, .fields = {intValue(NV_REF(F180Option))}, .required = AllValues},
    {.number = 181, .fields = {intValue(NV_REF(F181Option))}, .required = AllValues},
    {.number = 182, .fields = {intValue(NV_REF(F182Value1))}, .required = AllValues},
    {.number = 183, .fields = {intValue(NV_REF(PressureDebugMode))}, .required = AllValues},
    {.number = 184, .fields = {intValue(NV_REF(F184Option))}, .required = AllValues},
    {.number = 185, .fields = {intValue(NV_REF(F185Value1)), realValue(NV_REF(F185Value2))}, .required = AllValues},
    {.number = 186, .fields = {intValue(NV_REF(F186Option))}, .required = AllValues},
    {.number = 187, .fields = {intValue(NV_REF(F187Option))}, .required = AllValues},
    {.number = 188, .fields = {intValue(NV_REF(F188Option))}, .required = AllValues},
    {.number = 191, .fields = {realValue(NV_REF(EdgeMatchTolerance))}, .required = AllValues},
    {.number = 192, .fields = {realValue(NV_REF(DepthScale))}, .required = AllValues},
    {.number = 193, .fields = {realValue(NV_REF(F193Value))}, .required = AllValues},
    {.number = 198, .fields = {intValue(NV_REF(F198Option))}, .required = AllValues},
    {.number = 200, .read = readInitialField},
};

}  // namespace

// This must stay below rows: objects in one source file are initialised from top to bottom, so the
// rows are filled before the table receives them. The two numbers are the first and last data set
// covered, and F 200 belongs to this table, not to the next one.
const DataSetTable DataSetsF101to200{'F', 101, 200, defaultMessage, rows};

}  // namespace nivra
