// The water-flow parameter dialog and the sediment data dialog.
#include "gui/dialogs/parameter_dialogs.h"

#include <algorithm>
#include <climits>
#include <string>

#include "model/model.h"
#include "model/transient.h"

namespace nivra::gui {

namespace {

using K = ControlKind;

// ---- Cwaterpar: the controls of each flow equation 1..6 ----
constexpr int RelaxEdit[7] = {0, 1014, 1015, 1016, 1018, 1019, 1020};
// Entry 0 of each table is a filler, so an equation number 1..6 is used as the index directly.
constexpr int SweepsEdit[7] = {0, 1021, 1022, 1023, 1024, 1025, 1026};
// These ids must stay consecutive from 1027: the exchange turns a box id back into its equation
// number by subtracting 1026, so 1031 gives 5, the turbulent kinetic energy.
constexpr int BlockBox[7] = {0, 1027, 1028, 1029, 1030, 1031, 1032};
constexpr int SecondOrderBox[7] = {0, 1033, 1034, 1035, 0, 1037, 1038};  // no box for the pressure
// 1036 is the number a pressure box would have had in the run 1033 to 1038. It belongs to the time
// step, so second-order box ids have to come from the table and not from a sum such as 1032 + e.
constexpr int TimeStepEdit = 1036, InnerEdit = 1039, TotalEdit = 1040, RoughnessEdit = 1041, RhieChowEdit = 1043;
constexpr int OutflowBox = 1042, WallLawBox = 1044, Block2Box = 1045;

// Counts stored in int control variables: larger ones are refused.
constexpr unsigned CountMax = INT_MAX;

// A stored 2 or -1 shows as an unticked box, and an OK then writes 0 in its place.
int flag(int value) { return value == 1 ? 1 : 0; }
// Without the clamp a stored -1 would turn into 4294967295 in the cast. A total of 0 or less loads
// as 0, which the exchange refuses on OK until the user enters at least 1.
unsigned count(int value) { return static_cast<unsigned>(std::max(value, 0)); }

DialogLayout waterparLayout() {
  DialogLayout d{"Waterflow Calculation Parameters", 354, 198, {}};
  auto& c = d.controls;
  c.push_back({-1, K::Label,
               "Equation:                x-velocity        y-velocity      z-velocity       pressure    turb. kin. "
               "energy   epsilon",
               5, 7, 306, 8});
  // Only the first entry spells out std::pair; it fixes the element type that the braced entries
  // after it take.
  for (auto [text, y] : {std::pair{"Relaxation:", 23}, {"Iterations", 39}, {"Block-correction", 57}, {"SOU", 73}})
    c.push_back({-1, K::Label, text, 5, y, 50, 8});
  // Left edges per equation, indexed like the id tables. The small boxes start about 12 to 15
  // units right of the edit fields so that they sit near the middle of each column.
  const int relaxX[7] = {0, 64, 107, 150, 192, 235, 280};
  const int sweepsX[7] = {0, 64, 107, 150, 193, 235, 280};
  const int blockX[7] = {0, 76, 121, 164, 208, 250, 295};
  const int secondX[7] = {0, 75, 121, 164, 0, 250, 295};
  for (int e = 1; e <= 6; ++e) {
    c.push_back({RelaxEdit[e], K::Edit, "", relaxX[e], 19, 40, 14});
    c.push_back({SweepsEdit[e], K::Edit, "", sweepsX[e], 37, 40, 14});
    c.push_back({BlockBox[e], K::CheckBox, "", blockX[e], 57, 16, 8});
    // A zero in the id table means no control. Without the test the pressure column would get a
    // stray box with id 0 at x = 0.
    if (SecondOrderBox[e] != 0) c.push_back({SecondOrderBox[e], K::CheckBox, "", secondX[e], 74, 16, 8});
  }
  c.push_back({-1, K::Label, std::string(168, '-'), 5, 87, 337, 8});
  c.push_back({-1, K::Label, "Timestep (sec.)", 5, 107, 52, 8});
  c.push_back({TimeStepEdit, K::Edit, "", 59, 103, 40, 14});
  c.push_back({-1, K::Label, "Inner Iterations:", 107, 107, 58, 8});
  c.push_back({InnerEdit, K::Edit, "", 167, 102, 40, 14});
  c.push_back({-1, K::Label, "Total iterations", 5, 127, 52, 8});
  c.push_back({TotalEdit, K::Edit, "", 58, 124, 40, 14});
  c.push_back({-1, K::Label, "Roughness (F 16)", 5, 149, 60, 8});
  c.push_back({RoughnessEdit, K::Edit, "", 66, 146, 90, 14});  // room for a roughness of many digits
  c.push_back({-1, K::Label, "Rhie/Chow relaxation", 7, 173, 72, 8});
  c.push_back({RhieChowEdit, K::Edit, "", 80, 169, 40, 14});
  c.push_back({WallLawBox, K::CheckBox, "Wall laws on sides", 170, 136, 74, 10});
  c.push_back({OutflowBox, K::CheckBox, "All outflow cell corr.", 170, 152, 77, 10});
  c.push_back({Block2Box, K::CheckBox, "Block-correction method 2", 170, 168, 99, 10});
  c.push_back({2, K::Button, "Cancel", 287, 140, 50, 14});
  c.push_back({1, K::Button, "OK", 288, 161, 50, 14});
  return d;
}

// ---- CSedidata: the controls of each row 1..7 ----
constexpr int SizeEdit[8] = {0, 1000, 1003, 1009, 1012, 1015, 1018, 1021};
// A row's size, fall velocity and inflow ids follow one another, as in 1000, 1001, 1002. Row 3
// starts at 1009 and not 1006, so the ids are looked up, not computed. Some equal ids of
// Cwaterpar, such as 1014, which does no harm because each dialog is exchanged through its own
// DataExchange.
constexpr int FallEdit[8] = {0, 1001, 1004, 1010, 1013, 1016, 1019, 1022};
constexpr int InflowEdit[8] = {0, 1002, 1005, 1011, 1014, 1017, 1020, 1023};

DialogLayout sedidataLayout() {
  DialogLayout d{"Sediment data", 192, 194, {}};
  auto& c = d.controls;
  c.push_back({-1, K::Label, "Number        Size                 Fall velocity         Inflow", 7, 16, 168, 12});
  const int rowY[8] = {0, 32, 52, 71, 89, 108, 127, 146};
  for (int k = 1; k <= 7; ++k) {
    const int shift = k == 2 ? -1 : 0;  // row 2 sits one unit to the left
    c.push_back({-1, K::Label, std::to_string(k), 10, rowY[k] + 3, 8, 8});
    c.push_back({SizeEdit[k], K::Edit, "", 44 + shift, rowY[k], 40, 14});
    c.push_back({FallEdit[k], K::Edit, "", 96 + shift, rowY[k], 40, 14});
    c.push_back({InflowEdit[k], K::Edit, "", 146, rowY[k], 40, 14});
  }
  c.push_back({1, K::Button, "OK", 28, 173, 50, 14});
  c.push_back({2, K::Button, "Cancel", 102, 173, 50, 14});
  return d;
}

}  // namespace

// ---- Cwaterpar ----

Cwaterpar::Cwaterpar(const Model& m) {
  const ControlVars& c = m.ctl;
  for (int e = 1; e <= 6; ++e) {
    relax[e] = c.RelaxCoeff[e];
    sweeps[e] = count(c.SolverSweeps[e]);
    blockCorrection[e] = flag(c.MultigridEq[e]);
    // Entry 4 has no box, so it is held at 0 here and left out again in store; the model's own
    // value for the pressure survives an OK.
    secondOrder[e] = e == 4 ? 0 : flag(c.SecondNeighbourStencil[e]);
  }
  timeStep = c.TimeStep;
  innerIterations = count(c.InnerIterations);
  totalIterations = count(c.iterGlobalMax);
  roughness = c.Roughness;
  rhieChowRelax = c.RhieChowRelax;
  allOutflowCorrection = flag(c.AllOutflowCorrection);
  wallLawsOnSides = flag(c.F70Option);
  blockCorrection2 = flag(c.F98Option);
  // A steady run makes no old-value arrays; a time step cannot turn it
  // transient once the arrays are made.
  transientArraysMissing_ =
      !isTransient(c) && m.flags.ArraysReady.load() != 0 && m.Cconc_old.null();
}

// Built on the first call and shared by all Cwaterpar objects, so the reference stays valid after
// a dialog is gone. Nothing that depends on one model may go into it.
const DialogLayout& Cwaterpar::layout() const {
  static const DialogLayout d = waterparLayout();
  return d;
}

// The order of the calls decides which refusal the user sees first: with a bad sweep count and a
// bad relaxation factor, the sweep count is reported. Each range check must directly follow the
// read of its field, because it tests the value just stored there. A refused pass leaves the
// earlier fields of this dialog changed, but not the model.
void Cwaterpar::exchange(DataExchange& dx) {
  for (int id : {1032, 1031}) dx.check(id, blockCorrection[id - 1026]);
  dx.check(Block2Box, blockCorrection2);
  for (int id : {1030, 1027, 1028, 1029}) dx.check(id, blockCorrection[id - 1026]);
  dx.check(OutflowBox, allOutflowCorrection);
  dx.positive(InnerEdit, innerIterations);
  // positive lets through values up to UINT_MAX, so 3000000000 gets past it and is stopped here,
  // before store casts to int. The bound is written 0u because a plain 0 would make the call
  // ambiguous between the int and unsigned overloads.
  dx.range(InnerEdit, innerIterations, 0u, CountMax);
  for (int e : {6, 5, 4, 1, 2, 3}) {
    dx.positive(SweepsEdit[e], sweeps[e]);
    dx.range(SweepsEdit[e], sweeps[e], 0u, CountMax);
  }
  for (int e : {5, 6, 4}) {
    dx.number(RelaxEdit[e], relax[e]);
    dx.range(RelaxEdit[e], relax[e], 0.0, 2.0);
  }
  dx.number(RhieChowEdit, rhieChowRelax);
  dx.range(RhieChowEdit, rhieChowRelax, 0.0, 1.0);
  for (int e : {1, 2, 3}) {
    dx.number(RelaxEdit[e], relax[e]);
    dx.range(RelaxEdit[e], relax[e], 0.0, 2.0);
  }
  dx.number(RoughnessEdit, roughness);
  dx.range(RoughnessEdit, roughness, -1.1, 100.0);
  for (int e : {6, 5, 1, 2, 3}) dx.check(SecondOrderBox[e], secondOrder[e]);
  dx.number(TimeStepEdit, timeStep);
  dx.range(TimeStepEdit, timeStep, 0.0, 1000000000.0);
  if (dx.saving() && transientArraysMissing_ && timeStep > TransientTimeStep)
    dx.fail(TimeStepEdit, TransientArraysMissing);
  dx.positive(TotalEdit, totalIterations);
  // The upper bound is already below INT_MAX, so the cast in store cannot overflow; the lower one
  // refuses the 0 that positive accepts.
  dx.range(TotalEdit, totalIterations, 1u, 100000000u);
  dx.check(WallLawBox, wallLawsOnSides);
}

// Call it only after an accepted OK: the casts to int rely on the ranges checked in exchange, and
// a refused pass can leave fields out of range.
void Cwaterpar::store(Model& m) const {
  ControlVars& c = m.ctl;
  for (int e = 1; e <= 6; ++e) {
    c.RelaxCoeff[e] = relax[e];
    c.SolverSweeps[e] = static_cast<int>(sweeps[e]);
    c.MultigridEq[e] = blockCorrection[e];
    // Writing entry 4 too would replace the model's pressure setting with the constant 0 from the
    // constructor.
    if (e != 4) c.SecondNeighbourStencil[e] = secondOrder[e];
  }
  c.TimeStep = timeStep;
  c.InnerIterations = static_cast<int>(innerIterations);
  c.iterGlobalMax = static_cast<int>(totalIterations);
  c.Roughness = roughness;
  c.RhieChowRelax = rhieChowRelax;
  c.AllOutflowCorrection = allOutflowCorrection;
  c.F70Option = wallLawsOnSides;
  c.F98Option = blockCorrection2;
}

// ---- CSedidata ----

CSedidata::CSedidata(const Model& m) {
  const ControlVars& c = m.ctl;
  // With NoSizes = 3, rows 1 to 3 come from the model and rows 4 to 7 keep their initial 0. With
  // 10, the limit of 7 keeps the index inside the arrays of 8. Zero or less runs no loop at all.
  const int rows = std::min(c.NoSizes, 7);
  for (int k = 1; k <= rows; ++k) {
    size[k] = c.SedDiameter[k];
    fallVelocity[k] = c.SedFallVelocity[k];
    inflow[k] = c.IValues[k];
  }
}

const DialogLayout& CSedidata::layout() const {
  static const DialogLayout d = sedidataLayout();
  return d;
}

// Reads column by column, so a bad fall velocity in row 7 is reported before a bad size in row 1.
// The values are checked only for being finite numbers; there is no range, so a negative one is
// accepted.
void CSedidata::exchange(DataExchange& dx) {
  for (int k = 1; k <= 7; ++k) dx.number(FallEdit[k], fallVelocity[k]);
  for (int k = 1; k <= 7; ++k) dx.number(InflowEdit[k], inflow[k]);
  for (int k = 1; k <= 7; ++k) dx.number(SizeEdit[k], size[k]);
}

// ---- the commands ----

void addParameterDialogCommands(CommandRouter& router, Model& m, ModalRunner& modal) {
  // The dialog is built anew each time the command runs, so it shows the control variables as they
  // are at that moment. After a Cancel the edited copy is simply dropped.
  router.add(CommandTarget::Application, 32928, [&m, &modal] {
    Cwaterpar dialog(m);
    if (modal.runDialog(dialog)) dialog.store(m);
  });
  router.add(CommandTarget::View, 32929, [&m, &modal] {
    CSedidata dialog(m);
    modal.runDialog(dialog);  // shown and checked; nothing is stored
  });
}

}  // namespace nivra::gui
