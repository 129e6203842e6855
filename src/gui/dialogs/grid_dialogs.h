#pragma once
// The grid editor's dialogs: attraction of grid lines (CAttract), the
// coordinates of the picked grid point (CCoordinate), the grid lines of a
// block (Cgridline), the level of new points (CLevel) and the radius of a
// circle sector (CDialogSector). Each constructor loads its fields from the
// model; the exchange shows them and, on OK, reads them back with the
// checks below; the opening command stores them in the model afterwards.
#include <string>

#include "gui/platform/dialog_exchange.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

// Attraction of the elliptic generator's grid lines to a point or a line;
// i and j are checked against the grid size, as the control reader does.
class CAttract : public Dialog {
 public:
  explicit CAttract(const Model& m);
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  int i = 0, j = 0;         // cross-section and longitudinal line numbers
  double coefficient1 = 1.0, coefficient2 = 1.0;
  std::string numberLabel;  // "No. %2d": the record being edited
  std::string label1014, label1015;

 private:
  int maxI_, maxJ_;
  DialogLayout layout_;
};

// The last attraction record k of `type` that matches (i, j) by the rule of
// that type (points: i and j; cross-section: i; long. profile: j); 0 none.
int findAttraction(const Model& m, int type, int i, int j);

class CCoordinate : public Dialog {
 public:
  explicit CCoordinate(const Model& m);
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  double x = 0.0, y = 0.0, z = 0.0;  // position (m) and bed level (m)
  std::string pointLabel;            // "point (%d,%d)", at most 25 characters

 private:
  DialogLayout layout_;
};

class Cgridline : public Dialog {
 public:
  explicit Cgridline(const Model& m);
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  std::string blockLabel;  // the block being sized
  unsigned linesI = 6, linesJ = 4;

 private:
  int maxI_, maxJ_;
  DialogLayout layout_;
};

class CLevel : public Dialog {
 public:
  explicit CLevel(const Model& m);
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  double level = 0.0;  // m, within plus or minus 1,000,000

 private:
  DialogLayout layout_;
};

class CDialogSector : public Dialog {
 public:
  CDialogSector();
  const DialogLayout& layout() const override { return layout_; }
  void exchange(DataExchange& dx) override;

  double radius = 0.0;  // m; negative: the centre on the other side of the chord
  int fixedPoints = 0;  // 1: the arc points become fixed points

 private:
  DialogLayout layout_;
};

}  // namespace nivra::gui
