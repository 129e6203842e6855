// Control data sets F 201 to F 300.
#include <cstdio>

#include "model/model.h"
#include "model/physics.h"
#include "model/run_file.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

// Failure texts: no line end for F 201 to F 204, F 206, F 209, F 210,
// F 218 to F 233 and F 270; one line end for the others.
std::string defaultMessage(int number) {
  // The longest text takes 28 bytes with line end and terminator, so the buffer is never filled by
  // a data set number.
  char buf[48];
  // The ranges include both ends: 217 gets a line end, 218 and 233 get none, 234 gets one again.
  // Rows with a message of their own, such as F 205, have the line ends written into that message.
  bool bare = (number >= 201 && number <= 204) || number == 206 || number == 209 || number == 210 ||
              (number >= 218 && number <= 233) || number == 270;
  // The line end matters beyond looks for F 242, whose reader puts a second line straight after
  // this text.
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, bare ? "" : "\n");
  return buf;
}

// The group number of F 237 and F 263: discharge groups 1 to 9.
bool validGroup(int group) { return group >= 1 && group <= ControlVars::NoDischargeGroups; }

// F 206: the thread count takes effect at once.
void applyThreads(ControlReader& r) { setupThreadsFromF206(r.m); }

// F 218: the cell of the diagnostic dumps is read by itself; none read means 0.
void readBugtrapCell(ControlReader& r) {
  // A missing cell is no failure, unlike the iteration before it, which the row requires. The
  // explicit 0 also clears a cell left by an earlier F 218.
  if (r.in.scan("%d", &r.c.BugtrapCell) != 1) r.c.BugtrapCell = 0;
}

// F 235: only a few variants work together with parallel loops.
void warnSpecialTreatment(ControlReader& r) {
  int v = r.c.SpecialTreatment;
  // Variants 1, 5, 10 and 21 pass silently; every other value is reported, 0 included. The thread
  // count is not looked at, so the warning also appears when F 206 is not used.
  if (v != 1 && v != 5 && v != 10 && v != 21)
    r.m.log.write("Warning: The F 235 %d data set will only work when\n"
                  "not used in combination with the F 206 data set\n\n",
                  v);
}

// F 237: a discharge (m3/s) for one discharge group. The group is checked
// before anything is stored, so a bad group never writes outside the table.
void readGroupDischarge(ControlReader& r) {
  // Starting from 0, which is no valid group, means that a group that was never filled in could
  // not pass the check either.
  int group = 0;
  // The read is tested before the range, and both before the discharge is read. The store at the
  // end relies on this line, and on fail not returning, for a valid index.
  if (!r.number(group) || !validGroup(group)) r.fail();
  double q = 0.0;
  // A missing and a negative discharge end in the same failure; only a discharge that is too small
  // gets its own text below.
  if (!r.number(q) || q < 0.0) r.fail();
  // A discharge that is not negative but lies below Tiny is refused here, with the group named in
  // the text, since a control file may hold one F 237 for each group. The exit code is that of the
  // current row, as for the other failures that pass it on.
  if (q < Tiny) r.failf(r.current->exitCode, "Error for F 237, group %d: discharge is too low\n", group);
  // The group number itself is the index, without subtracting 1, so the table needs at least
  // NoDischargeGroups + 1 entries. A second F 237 for the same group replaces the first value.
  r.c.GroupDischargeGiven[group] = q;
}

// F 242: tells apart a missing value and a value out of range.
void readF242(ControlReader& r) {
  // The usual first line is built here by hand because both failures below add a second line to
  // it. For 242 it ends with a line end, so the addition starts on a new line.
  std::string head = defaultMessage(242);
  int v = 0;
  if (r.in.scan("%d", &v) != 1) r.fail(head + "Have not read any integer\n", r.current->exitCode);
  // The value is stored before it is judged, so F242Option already holds a refused number when the
  // failure is raised.
  r.c.F242Option = v;
  // The smallest accepted value is 1. F 242 0 gives the usual line followed by "Invalid number on
  // data set: 0", whereas a word in place of the number ends in the text above.
  if (v < 1) r.failf(r.current->exitCode, "%sInvalid number on data set: %d\n", head.c_str(), v);
}

// F 245: its first value is the F 235 option; value 3 = 1 switches on the
// dry-point cleaning of F 383.
void afterF245(ControlReader& r) {
  // This only switches on: any other third value leaves F383Option as it was and does not clear
  // it. The first value goes into the same field as F 235, so the later of the two data sets wins,
  // but the parallel-loop warning of F 235 is not given from here.
  if (r.c.F245Value3 == 1) r.c.F383Option = 1;
}

// F 247: the elastic moduli of the stress computation. A Poisson ratio of
// 0.5 makes the material incompressible and Lame's first parameter infinite,
// so the range excludes it.
void deriveElasticModuli(ControlReader& r) {
  // Both inputs have passed the row's ranges by now: a modulus from 1e5 to 5e10 and a ratio from 0
  // up to, but not including, 0.5. The derived values are computed only here, so code that changes
  // either input later must compute them again.
  double e = r.c.YoungsModulus, nu = r.c.PoissonRatio;
  // With a modulus of 2.6e6 and a ratio of 0.3 this gives 2.6e6 / 2.6 = 1e6. The divisor lies
  // between 2 and 3 for the accepted ratios.
  r.c.ShearModulus = e / (2.0 * (1.0 + nu));
  // The same input gives 7.8e5 / (1.3 * 0.4) = 1.5e6. A ratio of 0 gives 0. The factor 1 - 2 nu
  // stays above zero only because the upper bound of the row is strict; loosening it to include
  // 0.5 would divide by zero.
  r.c.LameLambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
}

// F 260: works only with the sediment variants 2 and 3 of F 37; the read
// goes on.
void warnF260(ControlReader& r) {
  // F 260 0 stays silent. The sediment variant is taken as it stands now, so when F 37 comes later
  // in the file the message is based on the value held before it.
  if (r.c.F260Option > 0 && (r.c.TransientSediment == 0 || r.c.TransientSediment == 1))
    r.m.log.write("Error in control file. The F 260 data set will only work\n"
                  "when the F 37 data set is set to 2 or 3\n\n");
}

// F 261: block couplings 16 and 18 sum their residuals wrongly in parallel.
void warnF261(ControlReader& r) {
  // This needs a thread count already in place: with F 261 ahead of F 206 in the file, the test
  // sees the earlier NoThreads. A count of 0 counts as serial and gives no warning.
  if (r.c.NoThreads > 0 && (r.c.BlockCouplingMode == 16 || r.c.BlockCouplingMode == 18))
    r.m.log.write("Warning: The combination of F 206 and F 261 data sets in the control file will\n"
                  "give incorrect residuals\n");
}

// F 263: a zero-gradient flag for one discharge group, stored only when the
// group and the value are both sound.
void readGroupZeroGradient(ControlReader& r) {
  int group = 0, v = 0;
  // The same group check as for F 237, done before the flag is read, so the index used below is
  // between 1 and 9.
  if (r.in.scan("%d", &group) != 1 || !validGroup(group)) r.fail();
  // Zero is a valid flag and is stored like any other; numbers above 1 are accepted as well.
  if (r.in.scan("%d", &v) != 1 || v < 0) r.fail();
  r.c.GroupZeroGradientGiven[group] = v;
}

// F 273: the factor is read by itself and has its own message.
void readF273Factor(ControlReader& r) {
  // The text is kept in one place because it is handed to both the read and the failure.
  const char* message = "Error for 2nd parameter on F 273 data set in control file\n";
  // The row has already read and checked the integer in front of it, so the factor is the next
  // value in the file. It is required whatever that integer is, and no range is tested.
  if (!r.number(r.c.F273Value2, message)) r.fail(message, r.current->exitCode);
}

// F 287: option 6 brings two more values, the first at most the second.
void readF287Values(ControlReader& r) {
  // Any other option reads nothing more and leaves the two values as they were.
  if (r.c.F287Option != 6) return;
  const char* message = "Error for F 287 6 in control\n";
  // The second value is read before the third, as they stand in the file; if the second fails, the
  // third is not tried.
  if (!r.number(r.c.F287Value2, message) || !r.number(r.c.F287Value3, message)) r.fail(message, r.current->exitCode);
  // Together the two tests demand 0 <= value 2 <= value 3, so the third cannot be negative either.
  // The pairs 2 5 and 3 3 pass, 5 2 is refused.
  if (r.c.F287Value2 < 0.0 || r.c.F287Value2 > r.c.F287Value3) r.fail(message, r.current->exitCode);
}

// F 291: these variants are meant for serial runs.
void warnF291(ControlReader& r) {
  // No condition is tested, so the warning comes with each accepted F 291, even with three zeros
  // or in a run that is already serial.
  r.m.log.write("Warning: The F 291 data set parameters will mostly only work\n"
                "with F 206 0\n\n");
}

// F 293: every accepted F 293 starts the residual log afresh with its
// header; the water-flow iteration check appends to it when F 293 is 1.
void createResidualLog(ControlReader& r) {
  // Mode "w" empties an existing file, so the residuals of an earlier run are lost at this point.
  // That also happens for F 293 0, since the option is not tested here.
  FILE* f = openRunFile(r.m.path("reslog"), "w");
  // The handle must be tested before the header is written, as fputs needs an open file. This
  // failure has the fixed exit code -4 instead of the one of the row, because the control file
  // itself is not at fault.
  if (!f) r.fail("Error, cannot open file 'reslog'\n", -4);
  // The header fixes the column order, so whatever appends to the log has to write its values in
  // this sequence.
  std::fputs("Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n", f);
  // Closing at once puts the header on file before anything is appended and leaves no handle open
  // for the rest of the read.
  std::fclose(f);
}

// This stands in for the whole default text of F 205, so it repeats the usual first line. The
// adjacent literals form one string with three lines.
const char* const F205Message =
    "Error for F 205 in control\n"
    "Two parameters are needed, one integer and one float\n"
    "The float should be larger than 1.0\n";
// The double line end leaves an empty line after the text.
const char* const F238Message =
    "Error for F 238 in control\n"
    "You have to give in two numbers: an integer and a float\n\n";
// It also shows the default values, so that the user can correct the line from the message alone.
const char* const F269Message =
    "Error for F 269 in control\n"
    "The data set needs two integers. Default F 269 1 1\n";

// A message replaces the text for the data set, while a countMessage is worded for missing values;
// the one of F 289 has a %d for the number found. F 237, F 242 and F 263 have a read function
// instead of fields. An after function may read on, as for F 218, F 273 and F 287, so their extra
// values do not appear among the fields. F 235 and F 245 share the field SpecialTreatment. Numbers
// such as 207 and 300 have no row, although the table covers them.
const std::vector<DataSet> rows = {
    {.number = 201,
     .fields = {intValue(NV_REF(VegdataParam1), between(1, 5)), intValue(NV_REF(VegdataParam2), atLeast(1)),
                intValue(NV_REF(VegdataSteps), atLeast(1))},
     .required = AllValues},
    {.number = 202,
     .fields = {intValue(NV_REF(WallRoughnessMode), atLeast(0)), realValue(NV_REF(WallRoughness), atLeast(0))},
     .required = AllValues},
    {.number = 203, .fields = {intValue(NV_REF(F203Option))}, .required = AllValues},
    {.number = 204, .fields = {realValue(NV_REF(F204Value))}, .required = AllValues},
    {.number = 205,
     .fields = {intValue(NV_REF(F205Value1)), realValue(NV_REF(F205Value2), atLeast(1.0))},
     .required = AllValues,
     .message = F205Message},
    {.number = 206, .fields = {intValue(NV_REF(NoThreads))}, .required = AllValues, .after = applyThreads},
    {.number = 208, .fields = {intValue(NV_REF(SecondOldLevel))}, .required = AllValues},
    {.number = 209, .fields = {realValue(NV_REF(MaxDepthGiven))}, .required = AllValues},
    {.number = 210, .fields = {intValue(NV_REF(F210Option))}, .required = AllValues},
    {.number = 212, .fields = {intValue(NV_REF(F212Option), atLeast(0))}, .required = AllValues},
    {.number = 213,
     .fields = {intValue(NV_REF(F213Value1), atLeast(0)), realValue(NV_REF(F213Value2))},
     .required = AllValues},
    {.number = 214,
     .fields = {intValue(NV_REF(F214Value1), atLeast(0)), realValue(NV_REF(F214Value2)), realValue(NV_REF(F214Value3)),
                realValue(NV_REF(F214Value4)), realValue(NV_REF(F214Value5))},
     .required = AllValues},
    {.number = 215,
     .fields = {intValue(NV_REF(F215Value1), atLeast(0)), realValue(NV_REF(F215Value2))},
     .required = AllValues},
    {.number = 216,
     .fields = {intValue(NV_REF(F216Value1), atLeast(0)), realValue(NV_REF(F216Value2))},
     .required = AllValues},
    {.number = 217,
     .fields = {intValue(NV_REF(F217Value1), atLeast(0)), realValue(NV_REF(F217Value2)), realValue(NV_REF(F217Value3))},
     .required = AllValues},
    {.number = 218, .fields = {intValue(NV_REF(BugtrapIter))}, .required = AllValues, .after = readBugtrapCell},
    {.number = 219, .fields = {intValue(NV_REF(F219Option))}, .required = AllValues},
    {.number = 221, .fields = {intValue(NV_REF(F221Option))}, .required = AllValues},
    {.number = 222, .fields = {intValue(NV_REF(F222Option))}, .required = AllValues},
    {.number = 223, .fields = {intValue(NV_REF(F223Option))}, .required = AllValues},
    {.number = 224, .fields = {realValue(NV_REF(F224Value))}, .required = AllValues},
    {.number = 225, .fields = {realValue(NV_REF(F225Value1)), realValue(NV_REF(F225Value2))}, .required = AllValues},
    {.number = 226, .fields = {intValue(NV_REF(F226Option))}, .required = AllValues},
    {.number = 227, .fields = {intValue(NV_REF(SurfaceOption50Param))}, .required = AllValues},
    {.number = 229, .fields = {intValue(NV_REF(F229Option))}, .required = AllValues},
    {.number = 230, .fields = {intValue(NV_REF(F230Option))}, .required = AllValues},
    {.number = 231, .fields = {intValue(NV_REF(F231Option))}, .required = AllValues},
    {.number = 232,
     .fields = {intValue(NV_REF(F232Values.threshold)), intValue(NV_REF(F232Values.second)),
                realValue(NV_REF(F232Values.levelThreshold))},
     .required = AllValues},
    {.number = 233, .fields = {intValue(NV_REF(F233Option))}, .required = AllValues},
    {.number = 234, .fields = {intValue(NV_REF(F234Option))}, .required = AllValues},
    {.number = 235,
     .fields = {intValue(NV_REF(SpecialTreatment))},
     .required = AllValues,
     .after = warnSpecialTreatment},
    {.number = 236,
     .fields = {intValue(NV_REF(SlideMode)), realValue(NV_REF(SlideParam2)), realValue(NV_REF(SlideValue3)),
                realValue(NV_REF(SlideFactor))},
     .required = AllValues},
    {.number = 237, .read = readGroupDischarge},
    {.number = 238,
     .fields = {intValue(NV_REF(NestedSurfaceMode), atLeast(0)),
                realValue(NV_REF(NestedLevelValue), atLeast(-20000.0))},
     .required = AllValues,
     .message = F238Message},
    {.number = 239,
     .fields = {intValue(NV_REF(F239Value1), atLeast(0)), intValue(NV_REF(F239Value2), atLeast(0))},
     .required = AllValues},
    {.number = 241, .fields = {intValue(NV_REF(F241Option), atLeast(0))}, .required = AllValues},
    {.number = 242, .read = readF242},
    {.number = 244,
     .fields = {realValue(NV_REF(F244Value), between(0, 1)), realValue(NV_REF(F244Value2), between(0, 1))},
     .required = AllValues},
    {.number = 245,
     .fields = {intValue(NV_REF(SpecialTreatment)), intValue(NV_REF(F245Value2)), intValue(NV_REF(F245Value3))},
     .required = AllValues,
     .after = afterF245},
    {.number = 246,
     .fields = {intValue(NV_REF(F246Value1)), intValue(NV_REF(F246Value2)), intValue(NV_REF(F246Value3)),
                realValue(NV_REF(F246Value4))},
     .required = AllValues,
     .countMessage = "Error for F 246 in control, not correct number of parameters\n"},
    {.number = 247,
     .fields = {realValue(NV_REF(YoungsModulus), between(1e5, 5e10)),
                realValue(NV_REF(PoissonRatio), between(bound(0.0), strict(bound(0.5))))},
     .required = AllValues,
     .after = deriveElasticModuli},
    {.number = 248, .fields = {intValue(NV_REF(StressMode))}, .required = AllValues},
    {.number = 249, .fields = {intValue(NV_REF(F249Option))}, .required = AllValues},
    {.number = 250, .fields = {intValue(NV_REF(RefGroup2), atLeast(0))}, .required = AllValues},
    {.number = 251, .fields = {intValue(NV_REF(F251Value1), atLeast(0))}, .required = AllValues},
    {.number = 252, .fields = {realValue(NV_REF(F252Value), atLeast(0))}, .required = AllValues},
    {.number = 253, .fields = {intValue(NV_REF(F253Option), atLeast(0))}, .required = AllValues},
    {.number = 254, .fields = {realValue(NV_REF(F254Value))}, .required = AllValues},
    {.number = 255, .fields = {intValue(NV_REF(F255Option), atLeast(0))}, .required = AllValues},
    {.number = 256,
     .fields = {realValue(NV_REF(F256Value), atLeast(0))},
     .required = AllValues,
     .countMessage = "Error for F 256 in control\nHave not read any floating point number\n"},
    {.number = 257, .fields = {intValue(NV_REF(DebugFiles), atLeast(0))}, .required = AllValues},
    {.number = 258, .fields = {intValue(NV_REF(F258Option), atLeast(0))}, .required = AllValues},
    {.number = 259, .fields = {intValue(NV_REF(StressBoundaryMode), atLeast(0))}, .required = AllValues},
    {.number = 260, .fields = {intValue(NV_REF(F260Option), atLeast(0))}, .required = AllValues, .after = warnF260},
    {.number = 261,
     .fields = {intValue(NV_REF(BlockCouplingMode), atLeast(0)), realValue(NV_REF(F261Value2), atLeast(0))},
     .required = AllValues,
     .after = warnF261},
    {.number = 262,
     .fields = {intValue(NV_REF(GroundwaterMode), atLeast(0)), realValue(NV_REF(F262Value2), atLeast(0))},
     .required = AllValues},
    {.number = 263, .read = readGroupZeroGradient},
    {.number = 264, .fields = {intValue(NV_REF(F264Option))}, .required = AllValues},
    {.number = 265, .fields = {realValue(NV_REF(ResultSieveFraction), between(0.001, 0.999))}, .required = AllValues},
    {.number = 266,
     .fields = {intValue(NV_REF(F266Value1), atLeast(0)), realValue(NV_REF(F266Value2), atLeast(0)),
                realValue(NV_REF(F266Value3), atLeast(0))},
     .required = AllValues},
    {.number = 267, .fields = {intValue(NV_REF(SquaresOrContour), atLeast(0))}, .required = AllValues},
    {.number = 268, .fields = {intValue(NV_REF(NestedBlockView), atLeast(0))}, .required = AllValues},
    {.number = 269,
     .fields = {intValue(NV_REF(F269Value1), atLeast(0)), intValue(NV_REF(F269Value2), atLeast(0))},
     .required = AllValues,
     .message = F269Message},
    {.number = 270,
     .fields = {intValue(NV_REF(SandSlideMode), atLeast(0)), realValue(NV_REF(F270Value2), between(0.01, 70)),
                realValue(NV_REF(ReposeAngle), between(0.01, 70))},
     .required = AllValues},
    {.number = 271, .fields = {intValue(NV_REF(InflowZoneMode), atLeast(0))}, .required = AllValues},
    {.number = 272, .fields = {intValue(NV_REF(F272Option), atLeast(0))}, .required = AllValues},
    {.number = 273,
     .fields = {intValue(NV_REF(F273Value1), atLeast(0))},
     .required = AllValues,
     .after = readF273Factor},
    {.number = 274, .fields = {intValue(NV_REF(BedAngleMode), atLeast(0))}, .required = AllValues},
    {.number = 275,
     .fields = {realValue(NV_REF(F275Value1), atLeast(0)), realValue(NV_REF(F275Value2), atLeast(0))},
     .required = AllValues},
    {.number = 276, .fields = {intValue(NV_REF(F276Option), atLeast(0))}, .required = AllValues},
    {.number = 277, .fields = {intValue(NV_REF(F277Option), atLeast(0))}, .required = AllValues},
    {.number = 278, .fields = {intValue(NV_REF(F278Option), atLeast(0))}, .required = AllValues},
    {.number = 279, .fields = {intValue(NV_REF(F279Option), atLeast(0))}, .required = AllValues},
    {.number = 280, .fields = {intValue(NV_REF(F280Option), atLeast(0))}, .required = AllValues},
    {.number = 281,
     .fields = {intValue(NV_REF(F281Value1), atLeast(0)), realValue(NV_REF(F281Value2), atLeast(0))},
     .required = AllValues},
    {.number = 282, .fields = {intValue(NV_REF(F282Option), atLeast(0))}, .required = AllValues},
    {.number = 283, .fields = {intValue(NV_REF(F283Option), atLeast(0))}, .required = AllValues},
    {.number = 284, .fields = {intValue(NV_REF(F284Option), atLeast(0))}, .required = AllValues},
    {.number = 285,
     .fields = {intValue(NV_REF(F285Option), atLeast(0)), intValue(NV_REF(F285Value2), atLeast(0))},
     .required = AllValues},
    {.number = 287,
     .fields = {intValue(NV_REF(F287Option), atLeast(0))},
     .required = AllValues,
     .after = readF287Values},
    {.number = 289,
     .fields = {intValue(NV_REF(F289Value1), atLeast(0)), intValue(NV_REF(F289Value2), atLeast(0)),
                intValue(NV_REF(F289Value3), atLeast(0)), intValue(NV_REF(F289Value4), atLeast(0))},
     .required = AllValues,
     .countMessage = "Error for F 289 in control\nThere should be four integers on the data set. Now there is %d\n"},
    {.number = 290,
     .fields = {realValue(NV_REF(F290Value1), atLeast(0)), realValue(NV_REF(F290Value2))},
     .required = AllValues},
    {.number = 291,
     .fields = {intValue(NV_REF(F291Value1), atLeast(0)), intValue(NV_REF(F291Value2), atLeast(0)),
                intValue(NV_REF(F291Value3), atLeast(0))},
     .required = AllValues,
     .after = warnF291},
    {.number = 292,
     .fields = {intValue(NV_REF(F292Value1), atLeast(0)), realValue(NV_REF(F292Value2), atLeast(1e-20))},
     .required = AllValues},
    {.number = 293,
     .fields = {intValue(NV_REF(F293Option), atLeast(0))},
     .required = AllValues,
     .after = createResidualLog},
    {.number = 294, .fields = {intValue(NV_REF(F294Option), atLeast(0))}, .required = AllValues},
    {.number = 295, .fields = {realValue(NV_REF(F295Value), atLeast(0))}, .required = AllValues},
    {.number = 296, .fields = {intValue(NV_REF(F296Option), atLeast(0))}, .required = AllValues},
    {.number = 297, .fields = {intValue(NV_REF(F297Option), between(2, 4))}, .required = AllValues},
    {.number = 298,
     .fields = {intValue(NV_REF(F298Value1), atLeast(0)), realValue(NV_REF(F298Value2), atMost(2e20)),
                realValue(NV_REF(F298Value3), atMost(2e20))},
     .required = AllValues},
    {.number = 299, .fields = {intValue(NV_REF(MergeFlatCorners), atLeast(0))}, .required = AllValues},
};

}  // namespace

// It has to follow rows, which is filled when the program starts and in the order of this source
// file. The function defaultMessage passed here is the one above; the table for F 101 to F 200 has
// its own with other line ends, and the unnamed namespaces keep the two apart.
const DataSetTable DataSetsF201to300{'F', 201, 300, defaultMessage, rows};

}  // namespace nivra
