#pragma once
// What the discharge and roughness editors' pictures share: the blocks a
// page draws, the bounds check of an array index and the pens of the five
// level classes of the geodata points.
#include <algorithm>

#include "gui/platform/canvas.h"
#include "model/model.h"

namespace nivra::gui::flow_editor_plan {

template <class A>
bool inside(const A& a, long long k) {
  return !a.null() && k >= 0 && static_cast<size_t>(k) < a.size();
}

// The selected block, or every block in order up to the first skipped one.
template <class Each>
void eachShownBlock(const Model& m, Each&& each) {
  const BlockTable& t = m.grid;
  if (t.NoBlocks < 1) return;
  const int sel = m.view.SelectedBlock;
  const int first = sel == 0 ? 1 : sel;
  const int last = std::min(sel == 0 ? t.NoBlocks : sel, BlockTable::MaxBlockNumber);
  for (int k = std::max(first, 1); k <= last; ++k) {
    if (t.blocks[k].skip > 0) return;
    each(t.blocks[k]);
  }
}

// The pen of a geodata level z: five classes between GeodataZMin and
// GeodataZMax, red, light red, green, cyan and blue from below.
inline Pen geodataClassPen(const WindowViewState& v, double z, int width) {
  const double step = (v.GeodataZMax - v.GeodataZMin) / 5;
  if (z < v.GeodataZMin + step) return {colours::Red, width};
  if (z < v.GeodataZMin + 2 * step) return {colours::LightRed, width};
  if (z < v.GeodataZMin + 3 * step) return {colours::Green, width};
  if (z < v.GeodataZMin + 4 * step) return {colours::Cyan, width};
  return {colours::Blue, width};
}

}  // namespace nivra::gui::flow_editor_plan
