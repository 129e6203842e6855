// The display commands, as tables of command number and effect.
#include "gui/commands/display_commands.h"

#include <algorithm>
#include <string_view>

#include "model/model.h"

namespace nivra::gui {

namespace {

using T = CommandTarget;

// What a command does after its condition: nothing, only the repaint, or
// the change and the repaint.
enum class Refused { Nothing, OnlyRepaint };

// The handlers outlive this helper, which is a local of addDisplayCommands. They therefore capture
// the address of the caller's Repaint and a reference to the Model, not `this`, which would dangle
// once registration is over.
struct Commands {
  CommandRouter& r;
  Model& m;
  const Repaint& repaint;

  // A change, then the repaint.
  void always(int id, std::function<void()> change) {
    r.add(T::Document, id, [rp = &repaint, change = std::move(change)] {
      change();
      rp->soon();
    });
  }
  // A change under a condition; a refused command does nothing or only repaints.
  void when(int id, std::function<bool()> condition, std::function<void()> change, Refused refused) {
    r.add(T::Document, id, [rp = &repaint, condition = std::move(condition), change = std::move(change), refused] {
      // The condition is asked when the command arrives, not when it is registered, so it follows
      // the current state of the model. It is asked once, before the change, and the repaint below
      // relies on that same answer.
      const bool ok = condition();
      if (ok) change();
      if (ok || refused == Refused::OnlyRepaint) rp->soon();
    });
  }
  void letter(int id, char v, std::function<bool()> condition = {}, Refused refused = Refused::Nothing) {
    // No condition means unconditional. Calling an empty std::function throws, so a condition that
    // holds is put in its place.
    if (!condition) condition = [] { return true; };
    when(
        id, std::move(condition), [&m = m, v] { m.view.PlotVariable = v; }, refused);
  }
};

bool modeIs(const Model& m, std::initializer_list<int> modes) {
  return std::find(modes.begin(), modes.end(), m.view.ViewMode) != modes.end();
}

// ---- view modes ----

void addViewModes(Commands& c) {
  Model& m = c.m;
  // A ReadingFiles value of 1 closes the view modes of the table below; a refused mode command
  // leaves the view alone and asks for no repaint.
  auto open = [&m] { return m.flags.ControlFileRead.load() != 0 && m.flags.ReadingFiles.load() != 1; };
  // The change is empty, so this command amounts to a plain repaint request.
  c.always(32852, [] {});
  // Mode 3 has no condition, so unlike the modes in the table it can be chosen before the control
  // file is read.
  c.always(32851, [&m] { m.view.ViewMode = 3; });
  struct ModeCommand {
    int id, mode, direction;  // direction -1: unchanged
  };
  // Two commands can share a mode and differ in direction: 32772 and 32833 both set mode 2, with
  // ProfileDirection 0 and 1. The direction set here also decides which neighbour tables stepLevel
  // walks.
  for (ModeCommand mc : {ModeCommand{32771, 1, -1},
                         {32772, 2, 0},
                         {32833, 2, 1},
                         {32937, 7, 0},
                         {32938, 7, 1},
                         {32773, 4, -1},
                         {32834, 5, -1},
                         {32948, 9, -1}})
    c.when(
        mc.id, open,
        [&m, mc] {
          m.view.ViewMode = mc.mode;
          if (mc.direction >= 0) m.ctl.ProfileDirection = mc.direction;
        },
        Refused::Nothing);
}

// ---- display variables of the Variable menu ----

void addVariables(Commands& c) {
  Model& m = c.m;
  struct Letter {
    int id;
    char v;
  };
  // These letters are taken in whatever view mode is current. Case matters: 'V' and 'v' are
  // different variables.
  for (Letter l : {Letter{32803, 'V'},
                   {32804, 'u'},
                   {32805, 'w'},
                   {32806, 'p'},
                   {32807, 'd'},
                   {32979, 'I'},
                   {32808, 'k'},
                   {32809, 'e'},
                   {32810, 'g'},
                   {32811, 'n'},
                   {32812, 'm'},
                   {32813, 'r'},
                   {32814, 'y'},
                   {32816, 'z'},
                   {32815, 'v'},
                   {32977, 'A'}})
    c.letter(l.id, l.v);
  auto map = [&m] { return modeIs(m, {1}); };
  auto mapOrText = [&m] { return modeIs(m, {1, 3}); };
  c.letter(32935, 'U', map);
  c.letter(32945, 'i', mapOrText);
  c.letter(32946, 'h', mapOrText);
  c.letter(32952, 'F', map);
  c.letter(32953, 'D', map);
  c.letter(32954, 'P', [&m] { return modeIs(m, {1}) && m.ctl.VegetationMode > 0; });
  // The component counts from 0, so 32857 picks component 0 and 32860 picks component 3. `k` is
  // captured by value because the handler runs long after the loop.
  for (int k = 0; k < 10; ++k)
    c.always(32857 + k, [&m, k] {
      m.view.PlotVariable = 'q';
      m.view.WqComponent = k;
    });
  auto residuals = [&m] { return m.ctl.ResidualNorm == 1; };
  for (Letter l : {Letter{32960, 'H'}, {32963, 'W'}, {32965, 'R'}, {32967, 'K'}, {32968, 'E'}})
    c.letter(l.id, l.v, residuals);
}

// ---- display variables of the Sediment variables menu ----

void addSedimentVariables(Commands& c) {
  Model& m = c.m;
  struct Letter {
    int id;
    char v;
  };
  for (Letter l : {Letter{32817, 'c'},
                   {32818, 's'},
                   {32819, 'b'},
                   {32822, 'f'},
                   {33030, 'O'},
                   {33029, 'C'},
                   {33028, 'B'},
                   {32820, 't'}})
    c.letter(l.id, l.v);
  struct Sieve {
    int id;
    double fraction;
  };
  // The fraction goes to both the view and the control values, so the two must be changed
  // together. The numbers are not in order of fraction: 33062 stands apart from the run 32867 to
  // 32873.
  for (Sieve s : {Sieve{32867, 0.9},
                  {32868, 0.85},
                  {32869, 0.75},
                  {32870, 0.65},
                  {32871, 0.5},
                  {32872, 0.25},
                  {32873, 0.15},
                  {33062, 0.1}})
    c.always(s.id, [&m, s] {
      m.view.PlotVariable = 'a';
      m.view.SieveFraction = s.fraction;
      m.ctl.ResultSieveFraction = s.fraction;
    });
  c.letter(32936, 'l', [&m] { return modeIs(m, {1}); });
  c.letter(32950, 'L', [&m] { return modeIs(m, {1, 3}); });
  c.letter(33043, 'N', [&m] { return !m.Bsolidfraction.null(); });
  c.letter(
      33115, 'j', [&m] { return m.ctl.CohesionMode > 0; }, Refused::OnlyRepaint);
  // The first array that is present wins, in the order Bdefect, Cdebug, Ctrekant. With none of
  // them the variable stays as it was, though the repaint is still asked for.
  c.always(33015, [&m] {
    if (!m.Bdefect.null())
      m.view.PlotVariable = 'Q';
    else if (!m.Cdebug.null())
      m.view.PlotVariable = 'G';
    else if (!m.Ctrekant.null())
      m.view.PlotVariable = 'X';
  });
  // Stored order Sxx 0, Syy 1, Szz 2, Txy 3, Txz 4, Tyx 5.
  struct Component {
    int id, row;
  };
  for (Component s : {Component{33036, 0}, {33039, 1}, {33040, 2}, {33037, 3}, {33038, 4}, {33041, 5}})
    c.when(
        s.id, [&m] { return m.ctl.StressMode != 0 && !m.Cstress.null(); },
        [&m, s] {
          m.view.PlotVariable = 'T';
          m.view.StressComponent = s.row;
        },
        Refused::Nothing);
  // `row` carries the angle kind here, not a stress row. Kinds 3 and 4 run against the command
  // numbers: 33076 is 3 and 33075 is 4.
  for (Component a : {Component{33073, 1}, {33074, 2}, {33076, 3}, {33075, 4}})
    c.when(
        a.id, [&m] { return m.ctl.BedAngleMode > 1; },
        [&m, a] {
          m.view.PlotVariable = 'S';
          m.view.AngleOfReposeKind = a.row;
        },
        Refused::OnlyRepaint);
  c.letter(
      33101, 'M', [&m] { return m.ctl.SlideMode > 0; }, Refused::OnlyRepaint);
  c.letter(
      33103, 'G', [&m] { return m.ctl.GroundwaterMode > 1; }, Refused::OnlyRepaint);
}

// ---- sediment size and bed layer ----

void addSizesAndLayers(Commands& c) {
  Model& m = c.m;
  // The limit is applied when the command runs, so it follows the NoSizes of that moment. With
  // NoSizes 4, command 32880 asks for size 7 and gets 4.
  auto size = [&m](int n) { m.ctl.PlotSize = std::min(n, m.ctl.NoSizes); };
  c.always(32927, [&m] { m.ctl.PlotSize = 0; });
  c.always(32874, [&m] { m.ctl.PlotSize = 1; });
  // Three separate number ranges make up the sizes: 32875 to 32883 give 2 to 10, 33077 to 33085
  // give 11 to 19, and 33088 to 33091 give 20, 30, 40 and 50.
  for (int n = 2; n <= 10; ++n) c.always(32873 + n, [size, n] { size(n); });
  for (int n = 11; n <= 19; ++n) c.always(33066 + n, [size, n] { size(n); });
  for (int k = 0; k < 4; ++k) c.always(33088 + k, [size, k] { size(20 + 10 * k); });
  c.always(33092, [&m] {
    if (m.ctl.PlotSize < 50 && m.ctl.PlotSize < m.ctl.NoSizes) ++m.ctl.PlotSize;
  });
  c.always(33093, [&m] {
    if (m.ctl.PlotSize > 0) --m.ctl.PlotSize;
  });
  // Counts down from the highest layer index and stops at 0. With NoLayers 3, commands 33045,
  // 33046 and 33047 give layers 2, 1 and 0, and 33048 gives 0 again.
  for (int k = 0; k < 4; ++k)
    c.always(33045 + k, [&m, k] { m.view.PlotBedLayer = std::max(0, m.ctl.NoLayers - 1 - k); });
  c.always(33063, [&m] { m.view.PlotBedLayer = 0; });
  c.always(33049, [&m] { m.view.PlotBedLayer = std::max(0, m.view.PlotBedLayer - 1); });
  c.always(33050, [&m] { m.view.PlotBedLayer = std::min(m.ctl.NoLayers - 1, m.view.PlotBedLayer + 1); });
}

// ---- level and profile (F12 up, F11 down) ----

int neighbour(const Array<int>& cells, int cell) {
  // An index outside the table answers 0, which stepLevel takes as no neighbour. The negative test
  // has to come first, since the cast would turn a negative index into a huge one.
  if (cell < 0 || static_cast<size_t>(cell) >= cells.size()) return 0;
  return cells[cell];
}

// One command steps different things: the bed layer or the grid level in mode 1, the profile index
// in modes 2 and 7, and nothing in other modes. A step past the end is dropped, leaving the value
// unchanged.
void stepLevel(Model& m, int step) {
  const int mode = m.view.ViewMode;
  if (mode == 1) {
    const char v = m.view.PlotVariable;
    // These letters step through bed layers, counted 0 to NoLayers - 1; the other variables step
    // through grid levels, counted 1 to MaxK.
    if (v == 'L' || v == 'N' || v == 'a') {
      const int layer = m.view.PlotBedLayer + step;
      if (layer >= 0 && layer <= m.ctl.NoLayers - 1) m.view.PlotBedLayer = layer;
    } else {
      const int level = m.ctl.PlotLevel + step;
      if (level >= 1 && level <= m.ctl.MaxK) m.ctl.PlotLevel = level;
    }
  } else if (mode == 2 || mode == 7) {
    const bool j = m.ctl.ProfileDirection != 0;
    // The profile moves sideways by following the neighbour table of its cell: Ccelle or Ccellw
    // when the direction is nonzero, else Ccelln or Ccells. At a cell without a neighbour it stays
    // where it is.
    const Array<int>& cells = j ? (step > 0 ? m.Ccelle : m.Ccellw) : (step > 0 ? m.Ccelln : m.Ccells);
    const int next = neighbour(cells, m.ctl.ProfileIndex);
    if (next > 0) m.ctl.ProfileIndex = next;
  }
}

// ---- pan and zoom ----

struct Pan {
  // A null pointer means that the view mode has no such value. `x` and `y` are set together, and
  // `zoom` is only set along with them, so testing one pointer is enough for the callers.
  double* x = nullptr;
  double* y = nullptr;
  double* zoom = nullptr;
  double enlarge = 1.2;
};

// The pointers lead into m.view, so writing through them changes the display state of the current
// mode directly. Fetch a new Pan for each command, because the mode may have changed in between.
Pan panOf(Model& m) {
  WindowViewState& v = m.view;
  switch (m.view.ViewMode) {
    case 1:
      return {&v.MapOffsetX, &v.MapOffsetY, &v.MapZoom, 1.3};
    case 2:
    case 7:
      // The profile modes can be panned but have no single zoom factor; zoom() scales their two
      // axes before it gets to the Pan.
      return {&v.ProfileOffsetX, &v.ProfileOffsetY, nullptr};
    case 4:
      return {&v.GridEditorOffsetX, &v.GridEditorOffsetY, &v.GridEditorZoom};
    case 5:
      return {&v.DischargeEditorOffsetX, &v.DischargeEditorOffsetY, &v.DischargeEditorZoom};
    case 9:
      return {&v.RoughnessEditorOffsetX, &v.RoughnessEditorOffsetY, &v.RoughnessEditorZoom};
    default:
      return {};
  }
}

void move(Model& m, double dx, double dy) {
  const Pan p = panOf(m);
  if (!p.x) return;
  *p.x += dx;
  *p.y += dy;
}

// A zoom by f about the middle of the window; the profile views scale
// their two axes instead.
void zoom(Model& m, double f) {
  const int mode = m.view.ViewMode;
  if (mode == 2 || mode == 7) {
    m.view.ProfileHScale *= f;
    m.view.ProfileVScale *= f;
    return;
  }
  const Pan p = panOf(m);
  // Offsets are fractions with 0.5 as the middle, and the distance to it grows by f. An offset of
  // 0.2 zoomed by 1.3 becomes 0.5 - 0.3 * 1.3 = 0.11, while an offset of 0.5 stays put.
  if (!p.zoom) return;
  *p.zoom *= f;
  *p.x = 0.5 - (0.5 - *p.x) * f;
  *p.y = 0.5 - (0.5 - *p.y) * f;
}

bool vectors(const Model& m) { return m.view.PlotVariable == 'U' || m.view.PlotVariable == 'V'; }

void enlargeOrShrink(Model& m, bool enlarge) {
  const int mode = m.view.ViewMode;
  if (mode == 2 || mode == 7) return zoom(m, enlarge ? 1.2 : 0.7);
  // Enlarging and shrinking are not inverses. In mode 1 one of each leaves 1.3 * 0.8 = 1.04 of the
  // former zoom.
  const double f = enlarge ? panOf(m).enlarge : 0.8;
  zoom(m, f);
  // On the map the arrows grow and shrink by the same factor as the picture.
  if (mode == 1 && vectors(m)) m.view.VectorScale *= f;
}

// Only magnification is reset here. The offsets that zooming shifted remain, and home() is what
// clears offsets.
void back(Model& m) {
  switch (m.view.ViewMode) {
    case 1:
      m.view.MapZoom = 1.0;
      break;
    case 2:
    case 7:
      m.view.ProfileHScale = 1.0;
      break;
    case 4:
      m.view.GridEditorZoom = 1.0;
      break;
    case 5:
      m.view.DischargeEditorZoom = 1.0;
      break;
    default:
      break;
  }
}

void home(Model& m) {
  const int mode = m.view.ViewMode;
  if (mode == 9 || mode == 3) return;
  if (mode == 5) {
    m.view.DischargeEditorOffsetX = 0.0;
    return;
  }
  const Pan p = panOf(m);
  if (!p.x) return;
  *p.x = 0.0;
  *p.y = 0.0;
}

// The profile curve scale of a letter: k c u d w p e, one scaled with u, q.
void scaleCurve(Model& m, double f) {
  // The position of a letter is its slot in ProfileVariableScale: k is 0, u is 2, q is 8. The '?'
  // keeps slot 7 occupied, the one scaled along with u. Inserting or reordering letters would
  // shift the scales of the others.
  static constexpr std::string_view Letters = "kcudwpe?q";
  const size_t i = Letters.find(m.view.PlotVariable);
  // A variable without a curve scale is ignored. The '?' test keeps a literal '?' from addressing
  // slot 7 by itself.
  if (i == std::string_view::npos || Letters[i] == '?') return;
  m.view.ProfileVariableScale[i] *= f;
  if (Letters[i] == 'u') m.view.ProfileVariableScale[7] *= f;
}

// At most one of the two scales changes, since 'U' and 'V' have no slot in scaleCurve. Curves are
// scaled in mode 2 but not in mode 7.
void variableScale(Model& m, bool enlarge) {
  if (vectors(m)) m.view.VectorScale *= enlarge ? 1.3 : 0.6;
  if (m.view.ViewMode == 2) scaleCurve(m, enlarge ? 2.0 : 0.6);
}

void addMoveAndScale(Commands& c) {
  Model& m = c.m;
  c.always(32922, [&m] { stepLevel(m, +1); });
  c.always(32923, [&m] { stepLevel(m, -1); });
  struct Step {
    int id;
    double dx, dy;
  };
  // The first four are coarse steps and the last four fine ones. The coarse pairs do not cancel:
  // 0.2 followed by -0.18 leaves an offset of 0.02.
  for (Step s : {Step{32781, 0, 0.2},
                 {32782, 0, -0.18},
                 {32783, -0.18, 0},
                 {32784, 0.2, 0},
                 {32957, 0, 0.02},
                 {32955, 0, -0.02},
                 {32956, -0.02, 0},
                 {32959, 0.02, 0}})
    c.always(s.id, [&m, s] { move(m, s.dx, s.dy); });
  c.always(32932, [&m] { home(m); });
  c.always(32777, [&m] { enlargeOrShrink(m, true); });
  c.always(32778, [&m] { enlargeOrShrink(m, false); });
  c.always(32964, [&m] { zoom(m, 1.05); });
  c.always(32962, [&m] { zoom(m, 0.95); });
  c.always(32802, [&m] { back(m); });
  auto profile = [&m] { return modeIs(m, {2, 7}); };
  struct Axis {
    int id;
    // Points into the model's view and is kept by the handler, so the Model must stay at its
    // address as long as the router is used.
    double* scale;
    double f;
  };
  for (Axis a : {Axis{32779, &m.view.ProfileHScale, 0.7},
                 {32780, &m.view.ProfileHScale, 1.2},
                 {32940, &m.view.ProfileVScale, 1.3},
                 {32941, &m.view.ProfileVScale, 0.7}})
    c.always(a.id, [profile, a] {
      // The test sits inside the change, so outside modes 2 and 7 the scale is untouched but the
      // repaint is still asked for.
      if (profile()) *a.scale *= a.f;
    });
  c.always(32854, [&m] { variableScale(m, true); });
  c.always(32855, [&m] { variableScale(m, false); });
  c.always(32986, [&m] { m.view.LogContours = m.view.LogContours == 0 ? 1 : 0; });
}

// ---- toggles ----

void nestedBlocks(Model& m) {
  int& view = m.ctl.NestedBlockView;
  // Cycles 0, 1, 2 and back to 0; an unexpected value also returns to 0.
  view = (view == 0 || view == 1) ? view + 1 : 0;
  for (int b = 1; b <= m.grid.NoBlocks && b < static_cast<int>(m.grid.blocks.size()); ++b) {
    Block& block = m.grid.blocks[b];
    // Skipped and coarse blocks are hidden in each of the three views. Of the rest, view 0 shows
    // all, view 1 those with a level above 0, and view 2 the others.
    if (block.skip != 0 || block.coarse != 0)
      block.visible = 0;
    else if (view == 0)
      block.visible = 1;
    else
      block.visible = (view == 1) == (block.level > 0) ? 1 : 0;
  }
}

void addToggles(Commands& c) {
  Model& m = c.m;
  c.always(32984, [&m] { nestedBlocks(m); });
  c.always(32985, [&m] { m.view.LegendMode = m.view.LegendMode >= 3 ? 0 : m.view.LegendMode + 1; });
  c.always(32994, [&m] { m.view.Show1dInflowOutflow = m.view.Show1dInflowOutflow == 1 ? 0 : 1; });
  c.always(33100, [&m] { m.view.ShowResiduals = m.view.ShowResiduals != 0 ? 0 : 1; });
  c.always(33071, [&m] { m.ctl.SquaresOrContour = m.ctl.SquaresOrContour != 0 ? 0 : 1; });
  // Black lines is the view's own: it redraws the window at once.
  c.r.add(T::View, 32934, [&m, rp = &c.repaint] {
    m.view.LineStyle = m.view.LineStyle >= 3 ? 0 : m.view.LineStyle + 1;
    rp->now();
  });
  // Seven commands give powers of ten, from 1 for 32997 to 1000000 for 33003. The handler copies
  // `interval`, because the loop goes on multiplying it.
  int interval = 1;
  for (int id = 32997; id <= 33003; ++id, interval *= 10)
    c.always(id, [&m, interval] { m.ctl.GeodataInterval = interval; });
}

}  // namespace

void addDisplayCommands(CommandRouter& router, Model& m, const Repaint& repaint) {
  Commands c{router, m, repaint};
  addViewModes(c);
  addVariables(c);
  addSedimentVariables(c);
  addSizesAndLayers(c);
  addMoveAndScale(c);
  addToggles(c);
}

}  // namespace nivra::gui
