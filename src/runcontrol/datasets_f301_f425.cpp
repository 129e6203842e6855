// Control data sets F 301 to F 425.
#include <cmath>
#include <cstdio>

#include "model/model.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

// Failure texts: no line end for F 375 and F 387 to F 409, one for the
// others (F 301 to F 368, F 381, F 410 to F 425; the rows of F 369 to F 386
// other than F 375 and F 381 carry their own texts, except the range text of
// F 370, which has the line end too).
std::string defaultMessage(int number) {
  // The longest text for a three-digit number is 26 characters plus the line end and the closing
  // zero, 28 in all, so 48 leaves room. Longer wording has to be weighed against this size,
  // because snprintf cuts off what does not fit without any error.
  char buf[48];
  // Both ends of the second range count: 387 and 409 give the bare text, 386 and 410 the one with
  // the line end. A number moved across these limits changes its output text.
  bool bare = number == 375 || (number >= 387 && number <= 409);
  // The line end comes in through the second %s, so both forms share one wording. For 375 the
  // result is "Error for F 375 in control" and nothing after it; for 301 the same sentence is
  // followed by a line end.
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, bare ? "" : "\n");
  // The return type makes a std::string from the buffer here, so the caller holds its own copy and
  // not a pointer into this stack frame.
  return buf;
}

// ---- Hand-written reads and side effects ----------------------------------

// F 317, F 318: one entry n (1..98) of an integer list gets the value v (> 0).
template <std::array<int, 99> ControlsF301to425::*List>
void readListEntry(ControlReader& r) {
  // The list is a template argument, a pointer to a member of the controls, so F 317 and F 318
  // share this code and differ only in the array they write. The code after each fail call counts
  // on fail not returning.
  int n = 0, v = 0;
  // Both numbers must be there: a line with only the index gives a count of 1 and fails before
  // anything is stored.
  if (r.in.scan("%d %d", &n, &v) != 2) r.fail();
  // This test guards the array write that follows. The array has 99 entries, 0 to 98, and entry 0
  // is never set from here. For example "98 5" puts 5 in the last entry, "99 5" fails on the index
  // and "4 0" fails on the value.
  if (n < 1 || n > 98 || v <= 0) r.fail();
  (r.c.*List)[n] = v;
}

// F 329: up to 20 writer switches, 0..99 each. The first value that cannot be
// read or lies outside ends the list and is not stored; the entries after the
// last one stored keep their values. Never fails.
void readWriterSwitches(ControlReader& r) {
  // Serves both as the next free index and as the number of values taken, so it must only move
  // when a value has really been stored.
  int stored = 0;
  // The size is tested before the read, so a full list stops the loop without taking another
  // number from the input. The limit follows the array's size and needs no change here if the
  // array grows.
  while (stored < static_cast<int>(r.c.F329List.size())) {
    int v = 0;
    // Anything but 1 covers two cases, text that is not a number and the end of the input. Both
    // just end the list, which is how the data set can be shorter than the array.
    if (r.in.scan("%d", &v) != 1) break;
    // A value refused here has already been read, so it is used up though not stored. With the
    // input "1 0 100 5" the entries 0 and 1 become 1 and 0, the 100 is dropped, the 5 is left
    // unread and the log reports 2.
    if (v < 0 || v >= 100) break;
    // The index moves on after the store, so the values lie without gaps from entry 0 in the order
    // they were read.
    r.c.F329List[stored++] = v;
  }
  // As a short list is no error, this count is the only sign from this function that reading ended
  // early. It is 0 when the first value was already refused.
  r.m.log.write("Have read %d integers from the F 329 data set\n", stored);
}

// F 337: discharge of one discharge group in one MPI block. Both indexes are
// tested before the table is touched: the group picks one of the 100 rows,
// the block one of the columns 1..9.
void readGroupBlockDischarge(ControlReader& r) {
  // The order of data sets matters: MpiBlocks is filled by the F 308 row, so F 308 must have been
  // read before F 337. An F 308 with the value 0 passes its own range test but still ends here.
  // This test comes first, before any of the three numbers is read.
  if (r.c.MpiBlocks == 0)
    r.fail("Error in control file. The F 337 data set can only be used\n"
           "when preceded by an F 308 (MPI) data set\n\n",
           -1);
  // The numbers go into locals first, so that a failed read or test leaves the discharge table as
  // it was.
  int group = 0, block = 0;
  double q = 0.0;
  // The order of the calls is the order of the numbers in the file: group, block, discharge. The
  // || stops at the first read that fails, so the later ones are not tried, and one text serves
  // for all three.
  if (!r.number(group) || !r.number(block) || !r.number(q))
    r.fail("Error for F 337 in control: have not read three numbers\n", 1);
  // Blocks count from 1, so 0 is refused here although it is a valid group number. The limit is
  // the fixed 9 of the table's columns and not the number given in F 308.
  if (block < 1 || block > 9) r.fail("Error for F 337 in control: 2nd integer not between 1 and 9\n", 1);
  // Groups count from 0, so the upper limit itself is outside: with 100 rows the last valid group
  // is 99.
  if (group < 0 || group >= ControlsF301to425::F337Groups) r.fail();
  // Written as a negated comparison so that NaN fails too; q < 0.0 would be false for NaN and let
  // it through. A discharge of exactly 0 is accepted. The indexes have been tested by now, so the
  // message names a valid pair.
  if (!(q >= 0.0)) r.failf(1, "Error for F 337, group %d, block %d: discharge is too low\n", group, block);
  // Each F 337 sets one pair of group and block. Another F 337 for the same pair replaces the
  // earlier value, and pairs that are not named keep theirs.
  r.c.f337Discharge(group, block) = q;
}

// F 350: the row's format ends in a line end, which swallows the white space
// after the fourth value.
void adaptiveTimeStep(ControlReader& r) {
  // The format holds no conversion, so there is no count to test. A blank in a scan format matches
  // any run of white space, none included, and that run may go over several line ends.
  r.in.scan(" ");
  // Giving F 350 is what turns the option on, whatever the four values are; even four zeros, which
  // the row's ranges allow, set it. No data set in this table turns it off again.
  r.c.AdaptiveTimeStep = 1;
}

// Must run after the row's field has been stored, otherwise it would copy the previous interval. F
// 356 with 50 gives both members 50, and 0 is copied just the same. It is a one-time copy: a later
// change of GeodataInterval does not carry over.
void geodataWriteInterval(ControlReader& r) { r.c.GeodataWriteInterval = r.c.GeodataInterval; }
// The two values of F 363 have no range, so no number could stand for "not given"; this flag tells
// the two cases apart.
void f363Given(ControlReader& r) { r.c.F363Given = 1; }
// Kept apart from the flag of F 363, so either data set can be given without the other.
void f364Given(ControlReader& r) { r.c.F364Given = 1; }
// Belongs to F 368, whose six values are stored without a range test. The flag depends on the data
// set being there and not on any of its values.
void braidingGiven(ControlReader& r) { r.c.BraidingGiven = 1; }
// F 381 may hold two equal values, even two zeros, since its row only asks that the second is not
// below the first. The values alone therefore do not show that the data set was given.
void f381Given(ControlReader& r) { r.c.F381Given = 1; }
// F 375 gives the grid-file reader its water level, as F 41 does.
void waterLevelFromF375(ControlReader& r) { r.c.WaterLevelSource = 375; }
// F 376 switches the sediment time loop to the option 3 of F 285.
void sedimentLoopOption3(ControlReader& r) { r.c.F285Option = 3; }

// F 410: shear modulus and Lame's first parameter of the elastic bed from
// Young's modulus E and the Poisson ratio nu. The range of nu stops short of
// 0.5, where the soil would be incompressible and lambda infinite.
void elasticConstants(ControlReader& r) {
  // Runs as the row's after step, because both moduli need E and nu from the same data set. The
  // row holds E within 1e5 to 5e10 and nu from 0 up to but not including 0.5.
  double e = r.c.YoungsModulus, nu = r.c.PoissonRatio;
  // With E = 1e7 and nu = 0.3 this is 1e7 / 2.6, about 3.85e6. As nu is at least 0, the divisor is
  // never below 2.
  r.c.ShearModulus = e / (2.0 * (1.0 + nu));
  // With the same E = 1e7 and nu = 0.3 this is 3e6 / (1.3 * 0.4), about 5.77e6. The factor 1 - 2
  // nu makes it grow fast near the limit: nu = 0.49 already gives about 1.64e8. At nu = 0 the
  // result is 0.
  r.c.LameLambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
}

// F 416: the reference-level option; option 3 reads the reference value too.
void readReferenceLevel(ControlReader& r) {
  int option = 0;
  // A missing option is no error here, unlike the missing numbers in F 317 and F 337: the function
  // returns and F416Option and F416Value both keep what they had.
  if (r.in.scan("%d", &option) != 1) return;
  // Stored before the test on the next line, so a negative option is already in the controls when
  // the failure is raised.
  r.c.F416Option = option;
  if (option < 0) r.fail();
  // Any other option from 0 up is complete with the one number. F416Value is then left alone, and
  // a number that follows on the line is not read here.
  if (option != 3) return;
  // One text serves both for a missing reference value and for one out of range, so the output
  // does not tell the two apart.
  const char* missing = "Error for F 416 3 in control\n";
  double v = 0.0;
  // The text goes to number as well as to fail, so the wording is the same whichever of the two
  // reports the missing value.
  if (!r.number(v, missing)) r.fail(missing, 1);
  r.c.F416Value = v;
  // The negated form refuses NaN along with negative values, as for the discharge in F 337; 0 is
  // accepted. The value has been stored by this point.
  if (!(v >= 0.0)) r.fail(missing, 1);
}

// Rows run in rising number; 302, 307 and 321 have none. A row has either fields or its own read
// function. Up to F 410 the rows with fields ask for AllValues, while F 411 to F 425 leave
// required at its default. The table is built once, before any input, so a limit that depends on
// input must be a liveBound. In F 350, F 358, F 370 and F 381 it points to an earlier field of the
// same row, so their order matters: F 350 with 10 and then 12 fails, as the second value must lie
// in 0 to 10.
const std::vector<DataSet> rows = {
    {.number = 301, .fields = {realValue(NV_REF(F301Value), atLeast(0))}, .required = AllValues},
    {.number = 303, .fields = {intValue(NV_REF(F303Option), atLeast(0))}, .required = AllValues},
    {.number = 304, .fields = {intValue(NV_REF(F304Option), atLeast(0))}, .required = AllValues},
    {.number = 305, .fields = {intValue(NV_REF(F305Option), atLeast(0))}, .required = AllValues},
    {.number = 306, .fields = {intValue(NV_REF(F306Option), atLeast(0))}, .required = AllValues},
    {.number = 308, .fields = {intValue(NV_REF(MpiBlocks), atLeast(0))}, .required = AllValues},
    {.number = 309, .fields = {intValue(NV_REF(F309Option), atLeast(0))}, .required = AllValues},
    {.number = 310, .fields = {intValue(NV_REF(F310Option), atLeast(0))}, .required = AllValues},
    {.number = 311, .fields = {intValue(NV_REF(ShallowWater2D), atLeast(0))}, .required = AllValues},
    {.number = 312, .fields = {intValue(NV_REF(F312Option), atLeast(0))}, .required = AllValues},
    {.number = 313, .fields = {intValue(NV_REF(F313Option), atLeast(0))}, .required = AllValues},
    {.number = 314,
     .fields = {intValue(NV_REF(F314Value1), between(0, 1)), intValue(NV_REF(F314Value2), between(0, 1))},
     .required = AllValues},
    {.number = 315, .fields = {intValue(NV_REF(F315Option), atLeast(0))}, .required = AllValues},
    {.number = 316, .fields = {intValue(NV_REF(F316Option), atLeast(0))}, .required = AllValues},
    {.number = 317, .read = readListEntry<&ControlsF301to425::F317List>},
    {.number = 318, .read = readListEntry<&ControlsF301to425::F318List>},
    {.number = 319, .fields = {intValue(NV_REF(F319Option), atLeast(0))}, .required = AllValues},
    {.number = 320, .fields = {intValue(NV_REF(F320Option), atLeast(0))}, .required = AllValues},
    {.number = 322,
     .fields = {intValue(NV_REF(F322Value1), atLeast(0)), intValue(NV_REF(F322Value2), atLeast(0))},
     .required = AllValues},
    {.number = 323, .fields = {intValue(NV_REF(F323Option), atLeast(0))}, .required = AllValues},
    {.number = 324, .fields = {intValue(NV_REF(F324Option), atLeast(0))}, .required = AllValues},
    {.number = 325, .fields = {intValue(NV_REF(F325Mode), atLeast(0))}, .required = AllValues},
    {.number = 326,
     .fields = {realValue(NV_REF(F326Value1), atLeast(0)), intValue(NV_REF(F326Value2), atLeast(0))},
     .required = AllValues},
    {.number = 327, .fields = {intValue(NV_REF(F327Option), atLeast(0))}, .required = AllValues},
    {.number = 328, .fields = {intValue(NV_REF(UseMbFlowNew), atLeast(0))}, .required = AllValues},
    {.number = 329, .read = readWriterSwitches},
    {.number = 330,
     .fields = {realValue(NV_REF(F330Value1), between(0, 1e8)), realValue(NV_REF(F330Value2), magnitude(atMost(1e8)))},
     .required = AllValues},
    {.number = 331, .fields = {intValue(NV_REF(F331Option), atLeast(2))}, .required = AllValues},
    {.number = 332, .fields = {realValue(NV_REF(F332Value), atLeast(-0.001))}, .required = AllValues},
    {.number = 333, .fields = {intValue(NV_REF(F333Option), atLeast(0))}, .required = AllValues},
    {.number = 334,
     .fields = {realValue(NV_REF(F334Factor), atLeast(-0.001)), realValue(NV_REF(F334Value2), atLeast(0))},
     .required = AllValues},
    {.number = 335, .fields = {realValue(NV_REF(F335Limit), atLeast(-0.001))}, .required = AllValues},
    {.number = 336, .fields = {intValue(NV_REF(F336Option), atLeast(0))}, .required = AllValues},
    {.number = 337, .read = readGroupBlockDischarge},
    {.number = 338, .fields = {realValue(NV_REF(BlockSourceFactor), atLeast(0))}, .required = AllValues},
    {.number = 339, .fields = {intValue(NV_REF(SlideBlockOffset), atLeast(0))}, .required = AllValues},
    {.number = 340, .fields = {intValue(NV_REF(F340Option), between(1, 9))}, .required = AllValues},
    {.number = 341, .fields = {intValue(NV_REF(F341Option), between(0, 9))}, .required = AllValues},
    {.number = 342, .fields = {intValue(NV_REF(F342Option), atLeast(0))}, .required = AllValues},
    {.number = 343, .fields = {intValue(NV_REF(SurfaceFieldSolver), atLeast(0))}, .required = AllValues},
    {.number = 344, .fields = {intValue(NV_REF(F344Option), atLeast(0))}, .required = AllValues},
    {.number = 345, .fields = {realValue(NV_REF(F345Value), atLeast(0))}, .required = AllValues},
    {.number = 346, .fields = {intValue(NV_REF(F346Option), atLeast(0))}, .required = AllValues},
    {.number = 347, .fields = {intValue(NV_REF(F347Option), atLeast(0))}, .required = AllValues},
    {.number = 348, .fields = {intValue(NV_REF(InterfaceFluxMode), atLeast(0))}, .required = AllValues},
    {.number = 349, .fields = {intValue(NV_REF(F349Option), atLeast(0))}, .required = AllValues},
    {.number = 350,
     .fields = {realValue(NV_REF(F350Value1), atLeast(0)),
                realValue(NV_REF(F350Value2), between(bound(0), liveBound(NV_LIVE(F350Value1)))),
                realValue(NV_REF(F350Value3), atLeast(0)), realValue(NV_REF(F350Value4), atLeast(0))},
     .required = AllValues,
     .after = adaptiveTimeStep},
    {.number = 351,
     .fields = {intValue(NV_REF(SurfaceField2D), atLeast(0)), realValue(NV_REF(SurfaceField2DFactor), atLeast(0.0001))},
     .required = AllValues},
    {.number = 352, .fields = {intValue(NV_REF(F352Value1)), intValue(NV_REF(F352Value2))}, .required = AllValues},
    {.number = 353, .fields = {intValue(NV_REF(F353Option))}, .required = AllValues},
    {.number = 354, .fields = {intValue(NV_REF(OpenFoamLevels)), intValue(NV_REF(F354Value2))}, .required = AllValues},
    {.number = 355,
     .fields = {intValue(NV_REF(F355Value1), atLeast(0)), realValue(NV_REF(F355Value2))},
     .required = AllValues},
    {.number = 356,
     .fields = {intValue(NV_REF(GeodataInterval), atLeast(0))},
     .required = AllValues,
     .after = geodataWriteInterval},
    {.number = 357,
     .fields = {intValue(NV_REF(F357Value1), atLeast(-10)), realValue(NV_REF(F357Value2), atLeast(0))},
     .required = AllValues},
    {.number = 358,
     .fields = {intValue(NV_REF(StatisticsStart), above(0)),
                intValue(NV_REF(StatisticsParam2), atLeast(liveBound(NV_LIVE(StatisticsStart)))),
                intValue(NV_REF(StatisticsParam3)), intValue(NV_REF(StatisticsParam4)), realValue(NV_REF(F358Value5)),
                realValue(NV_REF(F358Value6))},
     .required = AllValues},
    {.number = 359,
     .fields = {realValue(NV_REF(F359Value1), atLeast(-10)), realValue(NV_REF(F359Value2), atLeast(0))},
     .required = AllValues},
    {.number = 360,
     .fields = {intValue(NV_REF(F360Value1), atLeast(0)), realValue(NV_REF(F360Value2), atLeast(1e-5))},
     .required = AllValues},
    {.number = 361,
     .fields = {intValue(NV_REF(F361Value1), atLeast(0)), realValue(NV_REF(F361Value2), magnitude(atMost(2)))},
     .required = AllValues},
    {.number = 362, .fields = {intValue(NV_REF(F362Option), between(0, 3))}, .required = AllValues},
    {.number = 363,
     .fields = {realValue(NV_REF(F363Value1)), realValue(NV_REF(F363Value2))},
     .required = AllValues,
     .after = f363Given},
    {.number = 364,
     .fields = {realValue(NV_REF(F364Value1)), realValue(NV_REF(F364Value2))},
     .required = AllValues,
     .after = f364Given},
    {.number = 365, .fields = {intValue(NV_REF(F365Option))}, .required = AllValues},
    {.number = 366, .fields = {intValue(NV_REF(F366Option))}, .required = AllValues},
    {.number = 367, .fields = {realValue(NV_REF(F367Value))}, .required = AllValues},
    {.number = 368,
     .fields = {intValue(NV_REF(F368Value1)), realValue(NV_REF(F368Value2)), realValue(NV_REF(F368Value3)),
                realValue(NV_REF(F368Value4)), realValue(NV_REF(F368Value5)), intValue(NV_REF(F368Value6))},
     .required = AllValues,
     .countMessage = "Error for F 368 in control: have not read 6 numbers\n",
     .after = braidingGiven},
    {.number = 369,
     .fields = {intValue(NV_REF(F369Option))},
     .required = AllValues,
     .countMessage = "Error for F 369 in control: have not read 1 number\n"},
    {.number = 370,
     .fields = {intValue(NV_REF(F370Value1)), intValue(NV_REF(F370Value2)),
                intValue(NV_REF(F370Value3), atLeast(liveBound(NV_LIVE(F370Value2)))),
                intValue(NV_REF(F370Value4), atMost(liveBound(NV_LIVE(MaxJ), -2))),
                intValue(NV_REF(F370Value5), above(0))},
     .required = AllValues,
     .countMessage = "Error for F 370 in control: have not read 5 integers\n"},
    {.number = 371,
     .fields = {intValue(NV_REF(LevelRegions)), intValue(NV_REF(F371Value2)), intValue(NV_REF(F371Value3))},
     .required = AllValues,
     .countMessage = "Error for F 371 in control: have not read 3 integers\n"},
    {.number = 372,
     .fields = {intValue(NV_REF(F372Option))},
     .required = AllValues,
     .countMessage = "Error for F 372 in control: have not read 1 number\n"},
    {.number = 373,
     .fields = {intValue(NV_REF(F373Option))},
     .required = AllValues,
     .countMessage = "Error for F 373 in control: have not read 1 number\n"},
    {.number = 374,
     .fields = {intValue(NV_REF(F374Option))},
     .required = AllValues,
     .countMessage = "Error for F 374 in control: have not read 1 number\n"},
    {.number = 375,
     .fields = {realValue(NV_REF(WaterLevelF41), between(0, 10000))},
     .required = AllValues,
     .after = waterLevelFromF375},
    {.number = 376,
     .fields = {realValue(NV_REF(F376Value1)), realValue(NV_REF(F376Value2))},
     .required = AllValues,
     .countMessage = "Error for F 376 in control: Have not read two numbers",
     .after = sedimentLoopOption3},
    {.number = 377,
     .fields = {intValue(NV_REF(F377Option))},
     .required = AllValues,
     .countMessage = "Error for F 377 in control: Have not read one number"},
    {.number = 378,
     .fields = {intValue(NV_REF(F378Option))},
     .required = AllValues,
     .countMessage = "Error for F 378 in control: Have not read one number"},
    {.number = 379,
     .fields = {intValue(NV_REF(F379Value1)), realValue(NV_REF(F379Value2)), realValue(NV_REF(F379Value3))},
     .required = AllValues,
     .countMessage = "Error for F 379 in control: Have not read three numbers"},
    {.number = 380,
     .fields = {intValue(NV_REF(F380Option))},
     .required = AllValues,
     .countMessage = "Error for F 380 in control: Have not read one number"},
    {.number = 381,
     .fields = {realValue(NV_REF(F381Value1)), realValue(NV_REF(F381Value2), atLeast(liveBound(NV_LIVE(F381Value1))))},
     .required = AllValues,
     .after = f381Given},
    {.number = 382,
     .fields = {intValue(NV_REF(F382Option))},
     .required = AllValues,
     .countMessage = "Error for F 382 in control: Have not read one number"},
    {.number = 383,
     .fields = {intValue(NV_REF(F383Option))},
     .required = AllValues,
     .countMessage = "Error for F 383 in control: Have not read one number"},
    {.number = 384,
     .fields = {realValue(NV_REF(F384Value1)), realValue(NV_REF(F384Value2))},
     .required = AllValues,
     .countMessage = "Error for F 384 in control: Have not read two numbers"},
    {.number = 385,
     .fields = {intValue(NV_REF(CohesionMode)), realValue(NV_REF(F385Value2))},
     .required = AllValues,
     .countMessage = "Error for F 385 in control: Have not read two numbers"},
    {.number = 386,
     .fields = {intValue(NV_REF(DredgingMode))},
     .required = AllValues,
     .countMessage = "Error for F 386 in control: Have not read one number"},
    {.number = 387, .fields = {realValue(NV_REF(MinColumnDepth), atLeast(0))}, .required = AllValues},
    {.number = 388, .fields = {realValue(NV_REF(F388Value), atLeast(0))}, .required = AllValues},
    {.number = 389, .fields = {intValue(NV_REF(F389Option), atLeast(0))}, .required = AllValues},
    {.number = 390, .fields = {intValue(NV_REF(SnapInflowPoints), atLeast(0))}, .required = AllValues},
    {.number = 391, .fields = {intValue(NV_REF(F391Option), atLeast(0))}, .required = AllValues},
    {.number = 392, .fields = {intValue(NV_REF(F392Option), atLeast(0))}, .required = AllValues},
    {.number = 393, .fields = {intValue(NV_REF(F393Option), atLeast(0))}, .required = AllValues},
    {.number = 394, .fields = {intValue(NV_REF(F394Option), atLeast(0))}, .required = AllValues},
    {.number = 395,
     .fields = {intValue(NV_REF(F395Option), atLeast(0)), realValue(NV_REF(F395Value2), atLeast(0)),
                realValue(NV_REF(F395Value3), atLeast(0))},
     .required = AllValues},
    {.number = 396, .fields = {intValue(NV_REF(F396Option), atLeast(0))}, .required = AllValues},
    {.number = 397,
     .fields = {intValue(NV_REF(F397Value1), atLeast(0)), intValue(NV_REF(F397Value2), atLeast(0)),
                realValue(NV_REF(F397Value3), between(1e-6, 1000)), realValue(NV_REF(F397Value4), between(1e-6, 1000))},
     .required = AllValues},
    {.number = 398, .fields = {realValue(NV_REF(F398Value), atLeast(0))}, .required = AllValues},
    {.number = 399, .fields = {intValue(NV_REF(F399Option), atLeast(0))}, .required = AllValues},
    {.number = 400, .fields = {intValue(NV_REF(F400Option), atLeast(0))}, .required = AllValues},
    {.number = 401, .fields = {intValue(NV_REF(F401Option), atLeast(0))}, .required = AllValues},
    {.number = 402, .fields = {realValue(NV_REF(F402Value), atLeast(0))}, .required = AllValues},
    {.number = 403,
     .fields = {intValue(NV_REF(F403Option)), realValue(NV_REF(F403Value), atLeast(0))},
     .required = AllValues},
    {.number = 404,
     .fields = {intValue(NV_REF(F404Mode)), realValue(NV_REF(F404Value2), atLeast(0))},
     .required = AllValues},
    {.number = 405, .fields = {intValue(NV_REF(F405Option), atLeast(0))}, .required = AllValues},
    {.number = 406, .fields = {realValue(NV_REF(F406Value), atLeast(0))}, .required = AllValues},
    {.number = 407, .fields = {intValue(NV_REF(F407Option), atLeast(0))}, .required = AllValues},
    {.number = 408, .fields = {intValue(NV_REF(F408Option), atLeast(0))}, .required = AllValues},
    {.number = 409,
     .fields = {intValue(NV_REF(F409Value1), atLeast(0)), realValue(NV_REF(F409Value2), atLeast(1e-20))},
     .required = AllValues},
    {.number = 410,
     .fields = {realValue(NV_REF(YoungsModulus), between(1e5, 5e10)),
                realValue(NV_REF(PoissonRatio), between(bound(0), strict(bound(0.5)))),
                intValue(NV_REF(F410Value3), atLeast(0))},
     .required = AllValues,
     .after = elasticConstants},
    {.number = 411, .fields = {realValue(NV_REF(F411Value), atLeast(0))}},
    {.number = 412, .fields = {intValue(NV_REF(F412Option), atLeast(0))}},
    {.number = 413, .fields = {intValue(NV_REF(F413Option), atLeast(0))}},
    {.number = 414, .fields = {intValue(NV_REF(F414Option), atLeast(0))}},
    {.number = 415, .fields = {intValue(NV_REF(F415Option), atLeast(0))}},
    {.number = 416, .read = readReferenceLevel},
    {.number = 417, .fields = {intValue(NV_REF(F417Option), atLeast(0))}},
    {.number = 418, .fields = {realValue(NV_REF(F418Value), between(0, 10))}},
    {.number = 419, .fields = {intValue(NV_REF(F419Option), atLeast(0))}},
    {.number = 420, .fields = {realValue(NV_REF(F420Value), atLeast(0))}},
    {.number = 421, .fields = {realValue(NV_REF(F421Value), atLeast(0))}},
    {.number = 422, .fields = {intValue(NV_REF(F422Option), atLeast(0))}},
    {.number = 423, .fields = {intValue(NV_REF(F423Option), atLeast(0))}},
    {.number = 424, .fields = {intValue(NV_REF(F424Option), atLeast(0))}},
    {.number = 425, .fields = {intValue(NV_REF(F425Option), atLeast(0))}},
};

}  // namespace

// The rows and the message function sit in the unnamed namespace, so other source files cannot
// name them and reach them only through this object. It has to stay below rows: objects in one
// source file are constructed in the order of their definitions, so the list is complete when it
// is handed over here.
const DataSetTable DataSetsF301to425{'F', 301, 425, defaultMessage, rows};

}  // namespace nivra
