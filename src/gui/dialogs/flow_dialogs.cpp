/*
 * Lays out the three flow dialogs and moves their fields to and from the controls. A constructor
 * sets the starting values in the units shown, the exchange then fills the controls and on OK
 * reads and checks them, and the opening command takes the result. The model is not changed by the
 * exchange: CDischarg writes to a record only in its store, which converts back to litres, while
 * the fields of the other two are read by the command, which turns centimetres into metres itself.
 * Control ids tie a layout to its exchange and must agree in both.
 */
#include "gui/dialogs/flow_dialogs.h"

#include <algorithm>
#include <cstdint>

#include "model/model.h"
#include "model/physics.h"

namespace nivra::gui {

namespace {

using K = ControlKind;

Control label(const std::string& text, int x, int y, int w, int h) { return {-1, K::Label, text, x, y, w, h}; }
Control edit(int id, int x, int y, int w, int h) { return {id, K::Edit, "", x, y, w, h}; }
Control ok(int x, int y) { return {1, K::Button, "OK", x, y, 50, 14}; }
Control cancel(int x, int y) { return {2, K::Button, "Cancel", x, y, 50, 14}; }

// A plain cast would show -1 as 4294967295.
unsigned shownLevel(int level) { return level < 0 ? 0u : static_cast<unsigned>(level); }

}  // namespace

// ---- CDischarg ----

CDischarg::CDischarg(const DischargeGroup& record, int g)
    : inflow(record.inflow),
      zeroGradient(record.zeroGradient),
      discharge(record.discharge * LitresToCubicMetres),
      group(shownLevel(g)),
      levelFrom(shownLevel(record.levelFrom)),
      levelTo(shownLevel(record.levelTo)) {
  layout_ = {"Discharge specification",
             200,
             130,
             {{1006, K::CheckBox, "Inflow", 14, 10, 60, 12},
              {1007, K::CheckBox, "Zero gradient", 14, 26, 70, 12},
              edit(1011, 14, 44, 60, 14),
              label("Discharge (m3/s)", 80, 46, 70, 8),
              edit(1008, 14, 62, 30, 14),
              label("Group number", 50, 64, 60, 8),
              edit(1009, 14, 80, 30, 14),
              label("Vertical level from", 50, 82, 70, 8),
              edit(1010, 130, 80, 30, 14),
              label("to", 120, 82, 8, 8),
              ok(14, 106),
              cancel(80, 106)}};
}

void CDischarg::exchange(DataExchange& dx) {
  dx.check(1006, inflow);
  dx.check(1007, zeroGradient);
  dx.number(1011, discharge);
  // The range check follows the read so that it tests the new value. A group with no discharge
  // loads as 0, which lies below the lower bound, so OK is refused until one is entered.
  dx.range(1011, discharge, Tiny, 1e7);
  dx.positive(1008, group);
  dx.positive(1009, levelFrom);
  dx.positive(1010, levelTo);
}

void CDischarg::store(DischargeGroup& record) const {
  record.discharge = discharge * CubicMetresToLitres;
  // Entries above 2147483647 are cut to it, so 3000000000 does not turn into a negative level.
  record.levelFrom = static_cast<int>(std::min<unsigned>(levelFrom, INT32_MAX));
  record.levelTo = static_cast<int>(std::min<unsigned>(levelTo, INT32_MAX));
  record.inflow = inflow == 1 ? 1 : 0;
  record.zeroGradient = zeroGradient == 1 ? 1 : 0;
}

// ---- CSurfDis ----

CSurfDis::CSurfDis() {
  layout_ = {"Surface source specification",
             200,
             80,
             {label("Component number:", 14, 12, 70, 8),
              edit(1013, 100, 10, 40, 14),
              label("Inflow discharge (kg/s)", 14, 32, 80, 8),
              edit(1012, 100, 30, 60, 14),
              ok(14, 56),
              cancel(80, 56)}};
}

void CSurfDis::exchange(DataExchange& dx) {
  dx.positive(1013, component);
  dx.number(1012, discharge);
  // Unlike a side discharge, a source of 0 is accepted here.
  dx.range(1012, discharge, 0.0, 1e10);
}

// ---- CRough ----

CRough::CRough(double brushMetres) : centimetres(brushMetres * 100) {
  layout_ = {"Give roughness in cm", 160, 60, {edit(1046, 14, 12, 60, 14), ok(14, 36), cancel(80, 36)}};
}

void CRough::exchange(DataExchange& dx) {
  dx.number(1046, centimetres);
  dx.range(1046, centimetres, 0.0, 100000.0);
}

}  // namespace nivra::gui
