#pragma once
// The dialogs of the discharge and roughness editors: the values of a
// side-discharge group (CDischarg; the discharge is shown in m3/s and kept
// in l/s), of a surface source (CSurfDis) and the roughness of the brush
// (CRough; shown in cm, kept in m). Each constructor loads its fields; the
// opening command stores them on OK.
#include "gui/platform/dialog_exchange.h"

namespace nivra {
struct Model;
struct DischargeGroup;
}  // namespace nivra

namespace nivra::gui {

class CDischarg : public Dialog {
 public:
  // The record of `group` (0..9) with `group` as the group number.
  CDischarg(const DischargeGroup& record, int group);
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  int inflow = 0, zeroGradient = 0;  // check boxes: 1 ticked
  double discharge = 0.0;            // m3/s, 1e-20 to 1e7
  unsigned group = 0, levelFrom = 0, levelTo = 0;

  // The entered values into `record`: discharge in l/s, levels, the two flags.
  void store(DischargeGroup& record) const;

 private:
  DialogLayout layout_;
};

class CSurfDis : public Dialog {
 public:
  CSurfDis();
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  unsigned component = 0;
  double discharge = 0.0;  // kg/s, 0 to 1e10

 private:
  DialogLayout layout_;
};

class CRough : public Dialog {
 public:
  explicit CRough(double brushMetres);
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  double centimetres = 0.0;  // 0 to 100000

 private:
  DialogLayout layout_;
};

}  // namespace nivra::gui
