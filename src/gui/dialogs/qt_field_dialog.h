#pragma once
// A field dialog on Qt: the controls of its layout placed at their
// dialog-unit positions (a quarter of the mean character width across, an
// eighth of the line height down), loaded by its exchange; OK reads the
// controls back and, while the exchange refuses, shows the refusal in a
// message box and puts the focus on that control.
#include "gui/dialogs/dialog_exchange.h"

namespace nivra::gui {

// Modal; true when the dialog ended with an OK the exchange accepted.
bool runQtFieldDialog(Dialog& dialog);

}  // namespace nivra::gui
