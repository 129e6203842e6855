#pragma once
// The parameter dialogs of the View menu:
// - Cwaterpar ("Waterflow parameters"): the solver settings of the six
//   flow equations (relaxation, sweeps, block correction, second-order
//   upwinding) and a few global options; on OK they go straight back into
//   the control variables, where every later reading finds them;
// - CSedidata ("Sediment parameters"): size, fall velocity and inflow value
//   of the first seven sediment fractions, shown and checked, never stored.
#include <array>

#include "gui/platform/dialog_exchange.h"
#include "gui/platform/command_router.h"
#include "gui/platform/modal_runner.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// The refusal of a time step that would make a steady run transient when
// the arrays of a transient run were not made at start-up.
inline constexpr const char* TransientArraysMissing =
    "This run was set up steady: a time step needs the arrays of a transient run. Give the time step in the "
    "control file and start again.";

class Cwaterpar : public Dialog {
 public:
  // The fields from the control variables: a flag is 1 exactly when its
  // value is 1.
  explicit Cwaterpar(const Model& m);
  const DialogLayout& layout() const override;
  void exchange(DataExchange& dx) override;
  // The answer of an OK: every flag 1 or 0, every number as read.
  void store(Model& m) const;

  // Per flow equation 1..6 (entry 0 unused).
  std::array<double, 7> relax{};
  std::array<unsigned, 7> sweeps{};
  std::array<int, 7> blockCorrection{};
  std::array<int, 7> secondOrder{};  // entry 4, the pressure, has no box
  double timeStep = 0.0, roughness = 0.0, rhieChowRelax = 0.0;
  unsigned innerIterations = 0, totalIterations = 0;
  int allOutflowCorrection = 0, wallLawsOnSides = 0, blockCorrection2 = 0;

 private:
  bool transientArraysMissing_ = false;  // a steady run set up without them
};

class CSedidata : public Dialog {
 public:
  // Rows 1..min(NoSizes, 7) from fractions 1..7; the other rows 0.
  explicit CSedidata(const Model& m);
  const DialogLayout& layout() const override;
  void exchange(DataExchange& dx) override;

  // Per row 1..7 (entry 0 unused).
  std::array<double, 8> size{}, fallVelocity{}, inflow{};
};

// Commands 32928 (application) and 32929 (view). `m` and `modal` must
// live as long as `router`.
void addParameterDialogCommands(CommandRouter& router, Model& m, ModalRunner& modal);

}  // namespace nivra::gui
