#pragma once
// Scale > Contour line values: automatic contour levels, or seven given
// values typed one by one or spread evenly between the first and the
// seventh. The answer replaces the values of the control file's L data
// set; the map and contour-profile pictures draw with them from the next
// paint on.
#include <array>

#include "gui/commands/display_commands.h"
#include "gui/platform/dialog_exchange.h"
#include "gui/platform/command_router.h"
#include "gui/platform/modal_runner.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// The step between spread contour values is (value 7 - value 1) times
// this constant, a sixth as the program always rounded it.
inline constexpr double ContourSpreadStep = 0.16666666667;

class Ccont_val : public Dialog {
 public:
  // The fields from the model: "Automatic" while the count is negative,
  // the rows 1..7 from contour values 0..6.
  explicit Ccont_val(const Model& m);
  const DialogLayout& layout() const override;
  void exchange(DataExchange& dx) override;
  // The answer of an OK: count -1 for automatic levels, else the seven
  // values (spread evenly with "Interpol1-7") and count 7.
  void store(Model& m) const;

  int automatic = 0;
  int interpolate = 0;
  std::array<double, 8> value{};  // value[n] for the row labelled n = 1..7
};

// Command 32951 of the view: the dialog, the answer stored after OK, and
// the view repainted at once after OK and Cancel alike. `m`, `repaint` and
// `modal` must live as long as `router`.
void addContourValuesCommand(CommandRouter& router, Model& m, const Repaint& repaint, ModalRunner& modal);

}  // namespace nivra::gui
