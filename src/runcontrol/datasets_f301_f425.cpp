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
  char buf[48];
  bool bare = number == 375 || (number >= 387 && number <= 409);
  std::snprintf(buf, sizeof buf, "Error for F %d in control%s", number, bare ? "" : "\n");
  return buf;
}

// A row whose values are all required ("count").
DataSet counted(int number, std::vector<Field> fields, const char* countMessage = nullptr) {
  int n = static_cast<int>(fields.size());
  return {.letter = 'F', .number = number, .fields = std::move(fields), .required = n, .countMessage = countMessage};
}

// A row without a count test: a value that is not read keeps its value.
DataSet uncounted(int number, std::vector<Field> fields) {
  return {.letter = 'F', .number = number, .fields = std::move(fields)};
}

// The most common row: one integer option, required, not negative.
DataSet option(int number, ValueRef ref) { return counted(number, {intValue(ref, atLeast(0))}); }

// At least the value of another control variable (read earlier in the row).
Range atLeastVar(double (*f)(const ControlVars&)) { return {liveBound(f), {}}; }

// ---- Hand-written reads and side effects ----------------------------------

// F 317, F 318: one entry n (1..98) of an integer list gets the value v (> 0).
template <std::array<int, 99> ControlsF301to425::*List>
void readListEntry(ControlReader& r) {
  int n = 0, v = 0;
  if (r.in.scan("%d %d", &n, &v) != 2) r.fail();
  if (n < 1 || n > 98 || v <= 0) r.fail();
  (r.c.*List)[n] = v;
}

// F 329: up to 20 writer switches, 0..99 each. The first value that cannot be
// read or lies outside ends the list and is not stored; the entries after the
// last one stored keep their values. Never fails.
void readWriterSwitches(ControlReader& r) {
  int stored = 0;
  while (stored < static_cast<int>(r.c.F329List.size())) {
    int v = 0;
    if (r.in.scan("%d", &v) != 1) break;
    if (v < 0 || v >= 100) break;
    r.c.F329List[stored++] = v;
  }
  r.m.log.write("Have read %d integers from the F 329 data set\n", stored);
}

// F 337: discharge of one discharge group in one MPI block. Both indexes are
// tested before the table is touched: the group picks one of the 100 rows,
// the block one of the columns 1..9.
void readGroupBlockDischarge(ControlReader& r) {
  if (r.c.MpiBlocks == 0)
    r.fail("Error in control file. The F 337 data set can only be used\n"
           "when preceded by an F 308 (MPI) data set\n\n",
           -1);
  int group = 0, block = 0;
  double q = 0.0;
  if (r.in.scan("%d %d %lf", &group, &block, &q) != 3)
    r.fail("Error for F 337 in control: have not read three numbers\n", 1);
  if (block < 1 || block > 9) r.fail("Error for F 337 in control: 2nd integer not between 1 and 9\n", 1);
  if (group < 0 || group >= ControlsF301to425::F337Groups) r.fail();
  if (!(q >= 0.0)) r.failf(1, "Error for F 337, group %d, block %d: discharge is too low\n", group, block);
  r.c.f337Discharge(group, block) = q;
}

// F 350: the row's format ends in a line end, which swallows the white space
// after the fourth value.
void adaptiveTimeStep(ControlReader& r) {
  r.in.scan(" ");
  r.c.AdaptiveTimeStep = 1;
}

void geodataWriteInterval(ControlReader& r) { r.c.GeodataWriteInterval = r.c.GeodataInterval; }
void f363Given(ControlReader& r) { r.c.F363Given = 1; }
void f364Given(ControlReader& r) { r.c.F364Given = 1; }
void braidingGiven(ControlReader& r) { r.c.BraidingGiven = 1; }
void f381Given(ControlReader& r) { r.c.F381Given = 1; }
// F 375 gives the grid-file reader its water level, as F 41 does.
void waterLevelFromF375(ControlReader& r) { r.c.WaterLevelSource = 375; }
// F 376 switches the sediment time loop to the option 3 of F 285.
void sedimentLoopOption3(ControlReader& r) { r.c.F285Option = 3; }

// F 410: shear modulus and Lame's first parameter of the elastic bed from
// Young's modulus E and the Poisson ratio nu. The range of nu stops short of
// 0.5, where the soil would be incompressible and lambda infinite.
void elasticConstants(ControlReader& r) {
  double e = r.c.YoungsModulus, nu = r.c.PoissonRatio;
  r.c.ShearModulus = e / (2.0 * (1.0 + nu));
  r.c.LameLambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
}

// F 416: the reference-level option; option 3 reads the reference value too.
void readReferenceLevel(ControlReader& r) {
  int option = 0;
  if (r.in.scan("%d", &option) != 1) return;
  r.c.F416Option = option;
  if (option < 0) r.fail();
  if (option != 3) return;
  const char* missing = "Error for F 416 3 in control\n";
  double v = 0.0;
  if (r.in.scan("%lf", &v) != 1) r.fail(missing, 1);
  r.c.F416Value = v;
  if (!(v >= 0.0)) r.fail(missing, 1);
}

const std::vector<DataSet> rows = {
    counted(301, {realValue(NV_REF(F301Value), atLeast(0))}),
    option(303, NV_REF(F303Option)),
    option(304, NV_REF(F304Option)),
    option(305, NV_REF(F305Option)),
    option(306, NV_REF(F306Option)),
    option(308, NV_REF(MpiBlocks)),
    option(309, NV_REF(F309Option)),
    option(310, NV_REF(F310Option)),
    option(311, NV_REF(ShallowWater2D)),
    option(312, NV_REF(F312Option)),
    option(313, NV_REF(F313Option)),
    counted(314, {intValue(NV_REF(F314Value1), between(0, 1)), intValue(NV_REF(F314Value2), between(0, 1))}),
    option(315, NV_REF(F315Option)),
    option(316, NV_REF(F316Option)),
    {.letter = 'F', .number = 317, .read = readListEntry<&ControlsF301to425::F317List>},
    {.letter = 'F', .number = 318, .read = readListEntry<&ControlsF301to425::F318List>},
    option(319, NV_REF(F319Option)),
    option(320, NV_REF(F320Option)),
    counted(322, {intValue(NV_REF(F322Value1), atLeast(0)), intValue(NV_REF(F322Value2), atLeast(0))}),
    option(323, NV_REF(F323Option)),
    option(324, NV_REF(F324Option)),
    option(325, NV_REF(F325Mode)),
    counted(326, {realValue(NV_REF(F326Value1), atLeast(0)), intValue(NV_REF(F326Value2), atLeast(0))}),
    option(327, NV_REF(F327Option)),
    option(328, NV_REF(UseMbFlowNew)),
    {.letter = 'F', .number = 329, .read = readWriterSwitches},
    counted(330, {realValue(NV_REF(F330Value1), between(0, 1e8)), realValue(NV_REF(F330Value2), magnitudeAtMost(1e8))}),
    counted(331, {intValue(NV_REF(F331Option), atLeast(2))}),
    counted(332, {realValue(NV_REF(F332Value), atLeast(-0.001))}),
    option(333, NV_REF(F333Option)),
    counted(334, {realValue(NV_REF(F334Factor), atLeast(-0.001)), realValue(NV_REF(F334Value2), atLeast(0))}),
    counted(335, {realValue(NV_REF(F335Limit), atLeast(-0.001))}),
    option(336, NV_REF(F336Option)),
    {.letter = 'F', .number = 337, .read = readGroupBlockDischarge},
    counted(338, {realValue(NV_REF(BlockSourceFactor), atLeast(0))}),
    option(339, NV_REF(SlideBlockOffset)),
    counted(340, {intValue(NV_REF(F340Option), between(1, 9))}),
    counted(341, {intValue(NV_REF(F341Option), between(0, 9))}),
    option(342, NV_REF(F342Option)),
    option(343, NV_REF(SurfaceFieldSolver)),
    option(344, NV_REF(F344Option)),
    counted(345, {realValue(NV_REF(F345Value), atLeast(0))}),
    option(346, NV_REF(F346Option)),
    option(347, NV_REF(F347Option)),
    option(348, NV_REF(InterfaceFluxMode)),
    option(349, NV_REF(F349Option)),
    {.letter = 'F',
     .number = 350,
     .fields = {realValue(NV_REF(F350Value1), atLeast(0)),
                realValue(NV_REF(F350Value2), between(bound(0), liveBound(NV_LIVE(F350Value1)))),
                realValue(NV_REF(F350Value3), atLeast(0)), realValue(NV_REF(F350Value4), atLeast(0))},
     .required = 4,
     .after = adaptiveTimeStep},
    counted(351, {intValue(NV_REF(SurfaceField2D), atLeast(0)), realValue(NV_REF(SurfaceField2DFactor), atLeast(0.0001))}),
    counted(352, {intValue(NV_REF(F352Value1)), intValue(NV_REF(F352Value2))}),
    counted(353, {intValue(NV_REF(F353Option))}),
    counted(354, {intValue(NV_REF(OpenFoamLevels)), intValue(NV_REF(F354Value2))}),
    counted(355, {intValue(NV_REF(F355Value1), atLeast(0)), realValue(NV_REF(F355Value2))}),
    {.letter = 'F',
     .number = 356,
     .fields = {intValue(NV_REF(GeodataInterval), atLeast(0))},
     .required = 1,
     .after = geodataWriteInterval},
    counted(357, {intValue(NV_REF(F357Value1), atLeast(-10)), realValue(NV_REF(F357Value2), atLeast(0))}),
    counted(358, {intValue(NV_REF(StatisticsStart), above(0)),
                  intValue(NV_REF(StatisticsParam2), atLeastVar(NV_LIVE(StatisticsStart))),
                  intValue(NV_REF(StatisticsParam3)), intValue(NV_REF(StatisticsParam4)),
                  realValue(NV_REF(F358Value5)), realValue(NV_REF(F358Value6))}),
    counted(359, {realValue(NV_REF(F359Value1), atLeast(-10)), realValue(NV_REF(F359Value2), atLeast(0))}),
    counted(360, {intValue(NV_REF(F360Value1), atLeast(0)), realValue(NV_REF(F360Value2), atLeast(1e-5))}),
    counted(361, {intValue(NV_REF(F361Value1), atLeast(0)), realValue(NV_REF(F361Value2), magnitudeAtMost(2))}),
    counted(362, {intValue(NV_REF(F362Option), between(0, 3))}),
    {.letter = 'F',
     .number = 363,
     .fields = {realValue(NV_REF(F363Value1)), realValue(NV_REF(F363Value2))},
     .required = 2,
     .after = f363Given},
    {.letter = 'F',
     .number = 364,
     .fields = {realValue(NV_REF(F364Value1)), realValue(NV_REF(F364Value2))},
     .required = 2,
     .after = f364Given},
    counted(365, {intValue(NV_REF(F365Option))}),
    counted(366, {intValue(NV_REF(F366Option))}),
    counted(367, {realValue(NV_REF(F367Value))}),
    {.letter = 'F',
     .number = 368,
     .fields = {intValue(NV_REF(F368Value1)), realValue(NV_REF(F368Value2)), realValue(NV_REF(F368Value3)),
                realValue(NV_REF(F368Value4)), realValue(NV_REF(F368Value5)), intValue(NV_REF(F368Value6))},
     .required = 6,
     .countMessage = "Error for F 368 in control: have not read 6 numbers\n",
     .after = braidingGiven},
    counted(369, {intValue(NV_REF(F369Option))}, "Error for F 369 in control: have not read 1 number\n"),
    counted(370,
            {intValue(NV_REF(F370Value1)), intValue(NV_REF(F370Value2)),
             intValue(NV_REF(F370Value3), atLeastVar(NV_LIVE(F370Value2))),
             intValue(NV_REF(F370Value4), between(Bound{}, liveBound(NV_LIVE(MaxJ), -2))),
             intValue(NV_REF(F370Value5), above(0))},
            "Error for F 370 in control: have not read 5 integers\n"),
    counted(371, {intValue(NV_REF(LevelRegions)), intValue(NV_REF(F371Value2)), intValue(NV_REF(F371Value3))},
            "Error for F 371 in control: have not read 3 integers\n"),
    counted(372, {intValue(NV_REF(F372Option))}, "Error for F 372 in control: have not read 1 number\n"),
    counted(373, {intValue(NV_REF(F373Option))}, "Error for F 373 in control: have not read 1 number\n"),
    counted(374, {intValue(NV_REF(F374Option))}, "Error for F 374 in control: have not read 1 number\n"),
    {.letter = 'F',
     .number = 375,
     .fields = {realValue(NV_REF(WaterLevelF41), between(0, 10000))},
     .required = 1,
     .after = waterLevelFromF375},
    {.letter = 'F',
     .number = 376,
     .fields = {realValue(NV_REF(F376Value1)), realValue(NV_REF(F376Value2))},
     .required = 2,
     .countMessage = "Error for F 376 in control: Have not read two numbers",
     .after = sedimentLoopOption3},
    counted(377, {intValue(NV_REF(F377Option))}, "Error for F 377 in control: Have not read one number"),
    counted(378, {intValue(NV_REF(F378Option))}, "Error for F 378 in control: Have not read one number"),
    counted(379, {intValue(NV_REF(F379Value1)), realValue(NV_REF(F379Value2)), realValue(NV_REF(F379Value3))},
            "Error for F 379 in control: Have not read three numbers"),
    counted(380, {intValue(NV_REF(F380Option))}, "Error for F 380 in control: Have not read one number"),
    {.letter = 'F',
     .number = 381,
     .fields = {realValue(NV_REF(F381Value1)), realValue(NV_REF(F381Value2), atLeastVar(NV_LIVE(F381Value1)))},
     .required = 2,
     .after = f381Given},
    counted(382, {intValue(NV_REF(F382Option))}, "Error for F 382 in control: Have not read one number"),
    counted(383, {intValue(NV_REF(F383Option))}, "Error for F 383 in control: Have not read one number"),
    counted(384, {realValue(NV_REF(F384Value1)), realValue(NV_REF(F384Value2))},
            "Error for F 384 in control: Have not read two numbers"),
    counted(385, {intValue(NV_REF(CohesionMode)), realValue(NV_REF(F385Value2))},
            "Error for F 385 in control: Have not read two numbers"),
    counted(386, {intValue(NV_REF(DredgingMode))}, "Error for F 386 in control: Have not read one number"),
    counted(387, {realValue(NV_REF(MinColumnDepth), atLeast(0))}),
    counted(388, {realValue(NV_REF(F388Value), atLeast(0))}),
    option(389, NV_REF(F389Option)),
    option(390, NV_REF(SnapInflowPoints)),
    option(391, NV_REF(F391Option)),
    option(392, NV_REF(F392Option)),
    option(393, NV_REF(F393Option)),
    option(394, NV_REF(F394Option)),
    counted(395, {intValue(NV_REF(F395Option), atLeast(0)), realValue(NV_REF(F395Value2), atLeast(0)),
                  realValue(NV_REF(F395Value3), atLeast(0))}),
    option(396, NV_REF(F396Option)),
    counted(397, {intValue(NV_REF(F397Value1), atLeast(0)), intValue(NV_REF(F397Value2), atLeast(0)),
                  realValue(NV_REF(F397Value3), between(1e-6, 1000)),
                  realValue(NV_REF(F397Value4), between(1e-6, 1000))}),
    counted(398, {realValue(NV_REF(F398Value), atLeast(0))}),
    option(399, NV_REF(F399Option)),
    option(400, NV_REF(F400Option)),
    option(401, NV_REF(F401Option)),
    counted(402, {realValue(NV_REF(F402Value), atLeast(0))}),
    counted(403, {intValue(NV_REF(F403Option)), realValue(NV_REF(F403Value), atLeast(0))}),
    counted(404, {intValue(NV_REF(F404Mode)), realValue(NV_REF(F404Value2), atLeast(0))}),
    option(405, NV_REF(F405Option)),
    counted(406, {realValue(NV_REF(F406Value), atLeast(0))}),
    option(407, NV_REF(F407Option)),
    option(408, NV_REF(F408Option)),
    counted(409, {intValue(NV_REF(F409Value1), atLeast(0)), realValue(NV_REF(F409Value2), atLeast(1e-20))}),
    {.letter = 'F',
     .number = 410,
     .fields = {realValue(NV_REF(YoungsModulus), between(1e5, 5e10)),
                realValue(NV_REF(PoissonRatio), between(bound(0), strict(bound(0.5)))),
                intValue(NV_REF(F410Value3), atLeast(0))},
     .required = 3,
     .after = elasticConstants},
    uncounted(411, {realValue(NV_REF(F411Value), atLeast(0))}),
    uncounted(412, {intValue(NV_REF(F412Option), atLeast(0))}),
    uncounted(413, {intValue(NV_REF(F413Option), atLeast(0))}),
    uncounted(414, {intValue(NV_REF(F414Option), atLeast(0))}),
    uncounted(415, {intValue(NV_REF(F415Option), atLeast(0))}),
    {.letter = 'F', .number = 416, .read = readReferenceLevel},
    uncounted(417, {intValue(NV_REF(F417Option), atLeast(0))}),
    uncounted(418, {realValue(NV_REF(F418Value), between(0, 10))}),
    uncounted(419, {intValue(NV_REF(F419Option), atLeast(0))}),
    uncounted(420, {realValue(NV_REF(F420Value), atLeast(0))}),
    uncounted(421, {realValue(NV_REF(F421Value), atLeast(0))}),
    uncounted(422, {intValue(NV_REF(F422Option), atLeast(0))}),
    uncounted(423, {intValue(NV_REF(F423Option), atLeast(0))}),
    uncounted(424, {intValue(NV_REF(F424Option), atLeast(0))}),
    uncounted(425, {intValue(NV_REF(F425Option), atLeast(0))}),
};

}  // namespace

const DataSetTable DataSetsF301to425 = {'F', 301, 425, defaultMessage, &rows};

}  // namespace nivra
