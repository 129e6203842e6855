// The "control.new" writer: the present control variables written back as a
// control file, so that a user can copy it to "control" and go on with the
// same settings (the grid editor's fixed points among them). A fixed
// selection of data sets is written, most with a few lower-case comment words
// that the reader skips; several are left out while their values lie in the
// band around their usual value.
//
// The file is assembled in memory, written under a temporary name in the
// case folder and renamed over "control.new" only when complete, so a failed
// write never leaves a half-written "control.new" in place of a good one.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/write_failure.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {


// The text of the file, built line by line.
class ControlText {
 public:
  void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n > 0) {
      size_t at = text_.size();
      text_.resize(at + static_cast<size_t>(n) + 1);
      std::vsnprintf(text_.data() + at, static_cast<size_t>(n) + 1, format, again);
      text_.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
  }
  // Bytes as stored, line ends included; a zero byte (nothing stored
  // there) as a blank, so the file stays text the reader takes back.
  void bytes(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) text_.push_back(p[i] == '\0' ? ' ' : p[i]);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The closed band [lo, hi] in which a data set stays near its usual value.
bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A record count as a loop bound inside the table that holds the records.
int bounded(int count, int capacity) { return std::clamp(count, 0, capacity); }

// The title as the T data set stored it: the bytes after the letter, then
// the blank the reader put after them. Written without that blank and with
// no comment words (the reader takes every byte up to the line end into the
// title), so the line reads back as the same title. No T line without a title.
void writeTitle(const ControlVars& c, ControlText& out) {
  // The text starts at position 1; the buffer bounds it even when no zero
  // ends the text.
  const char* title = c.Title.data() + 1;
  size_t length = strnlen(title, c.Title.size() - 1);
  if (length == 0) return;
  if (title[length - 1] == ' ') --length;
  out.put("T%.*s\n", static_cast<int>(length), title);
}

void writeFDataSets(const ControlVars& c, ControlText& out) {
  writeTitle(c, out);

  if (c.RunLetter == 'C' || c.RunLetter == 'D') out.put("F 1 %c\n", c.RunLetter);

  // The run-choice bytes as stored, from position 0 (the byte right after
  // the number, normally a blank): the stored line end and the blanks
  // behind it, or 20 blanks without F 2. Read back, every letter keeps its
  // position. The note stands on a line of its own: the line of F 2 holds
  // nothing but its letters and blanks.
  out.put("F 2");
  out.bytes(c.RunChoice.data(), c.RunChoice.size());
  if (std::find(c.RunChoice.begin(), c.RunChoice.end(), '\n') == c.RunChoice.end()) out.put("\n");
  out.put("        run choice\n");

  if (!(within(c.F4Value1, 0.499, 0.501) && c.ConcIterations == 500 && within(c.F4Value3, 0.0099, 0.0101)))
    out.put("F 4 %lf %d %lf    morphology data\n", c.F4Value1, c.ConcIterations, c.F4Value3);
  if (!(within(c.RijnConcCoeff[0], 0.0149, 0.0151) && within(c.RijnConcCoeff[1], 1.49, 1.51) &&
        within(c.RijnConcCoeff[2], 0.29, 0.31)))
    out.put("F 6 %lf %lf %lf\n", c.RijnConcCoeff[0], c.RijnConcCoeff[1], c.RijnConcCoeff[2]);

  // Option letters in positions 1 to 8, as stored (blanks without F 7).
  out.put("F 7");
  out.bytes(c.F7Letters.data() + 1, c.F7Letters.size() - 1);
  out.put("   run options\n");

  if (!within(c.F8Value, 0.09, 0.11)) out.put("F 8 %lf\n", c.F8Value);
  if (!within(c.F9Value, 0.99, 1.01)) out.put("F 9 %lf\n", c.F9Value);
  if (c.SedimentFormula != 'R') out.put("F 10 %c   sediment formula\n", c.SedimentFormula);
  if (!(within(c.SedDensity, 2.64, 2.66) && within(c.F11Value2, 0.046, 0.048)))
    out.put("F 11 %lf %lf\n", c.SedDensity, c.F11Value2);
  if (!within(c.F12Factor, 0.99, 1.01)) out.put("F 12 %lf\n", c.F12Factor);
  out.put("F 16 %lf   roughness in meters\n", c.Roughness);
  if (c.TimeStep > 1e-10) out.put("F 17 %lf time step in seconds\n", c.TimeStep);
  if (!within(c.RhieChowRelax, 0.99, 1.01)) out.put("F 21 %lf rhiechow relaxation\n", c.RhieChowRelax);
  if (c.F23Value1 > 0.0) out.put("F 23 %lf %lf accellerated deposition\n", c.F23Value1, c.F23Value2);
  if (c.F7PlotGrid == 1)
    out.put("F 25 %lf %lf %lf %lf %d\n", c.F22Value1, c.F22Value2, c.F25Value3, c.F25Value4, c.F25Value5);
  if (!within(c.F26Value, 0.499, 0.501)) out.put("F 26 %lf\n", c.F26Value);
  if (c.F27Option == 1) out.put("F 27 1\n");
  const auto& flag = c.BedConcFlag;
  if (std::all_of(flag.begin(), flag.end(), [](int f) { return f != 0; }))
    out.put("F 30 %d %d %d %d %d %d\n", flag[0], flag[1], flag[2], flag[3], flag[4], flag[5]);
  if (c.TimeStep > 1e-20) out.put("F 33 %lf %d\n", c.TimeStep, c.InnerIterations);
  if (c.FreeSurfaceAlgorithm != 0) out.put("F 36 %d free surface option\n", c.FreeSurfaceAlgorithm);
  if (c.TransientSediment != 0) out.put("F 37 %d transient sediment computation\n", c.TransientSediment);
}

void writeGDataSets(const ControlVars& c, ControlText& out) {
  out.put("G 1 %d %d %d %d    grid and array sizes\n", c.MaxI, c.MaxJ, c.MaxK, c.NoSizes);

  // The levels as the grid was made with them. Without a G 3 of the user's
  // the defaults fall after level 11 (nothing stored above it); such a
  // line would be refused when read back, and leaving it out gives the
  // same defaults again.
  if (c.levelsReadable()) {
    out.put("G 3");
    for (int k = 1; k <= c.MaxK; ++k) out.put(" %lf", c.zdistrib[k]);
    out.put("  vertical grid distribution\n");
  }

  if (c.RefCellGroup > 0 || c.RefCell2 > 0)
    out.put("G 6 %d %d %d %lf %lf free surface parameters\n", c.RefCellGroup, c.RefCell1, c.RefCell2, c.RefLevel,
            c.RefRelax);

  for (int n = 1; n <= bounded(c.NoG7Records, ControlsG::MaxG7Records); ++n) {
    const G7Rec& g = c.G7Record[n];
    out.put("G 7 %d %d %d %d %d %d %d %d %lf %lf %lf %lf\n", g.int1, g.int2, g.int3, g.int4, g.int5, g.int6, g.int7,
            g.int8, g.real1, g.real2, g.real3, g.real4);
  }
  for (int n = 1; n <= bounded(c.NoG18Records, ControlsG::MaxG18Records); ++n) {
    const G18Rec& g = c.G18Record[n];
    out.put("G 18 %lf %lf %lf %lf %lf %lf\n", g.value1, g.value2, g.value3, g.value4, g.value5, g.value6);
  }
  const int fractions = bounded(c.NoSizes, ControlsG::MaxG12Sizes);
  for (int n = 1; n <= bounded(c.NoG12Records, ControlsG::MaxG12Records); ++n) {
    const G12Rec& g = c.G12Record[n];
    out.put("G 12 %d", g.group);
    for (int s = 1; s <= fractions; ++s) out.put(" %lf", g.fraction[s]);
    out.put("\n");
  }
  for (int n = 1; n <= bounded(c.NoOutblocked, ControlsG::MaxOutblocked); ++n) {
    const OutblockedRec& b = c.Outblocked[n];
    out.put("G 13 %d %d %d %d %d %d %d\n", b.type, b.istart, b.iend, b.jstart, b.jend, b.kstart, b.kend);
  }
}

void writeViewAndSizeDataSets(const ControlVars& c, ControlText& out) {
  out.put("P 2 %lf %lf %lf %lf %lf\n", c.P2Value1, c.P2Value2, c.P2Value3, c.P2Value4, c.P2Value5);
  out.put("P 3 %d %d %d %d \n", c.ProfileIndex, c.ProfileDirection.load(), c.PlotLevel.load(), c.PlotSize.load());

  // Sizes with a diameter; all S lines before all I lines.
  const int sizes = bounded(c.NoSizes, ControlsLetters::NSizes - 1);
  for (int s = 1; s <= sizes; ++s)
    if (c.SedDiameter[s] > 1e-9) out.put("S %d %lf %lf\n", s, c.SedDiameter[s], c.SedFallVelocity[s]);
  for (int s = 1; s <= sizes; ++s)
    if (c.SedDiameter[s] > 1e-9) out.put("I %d %lf\n", s, c.IValues[s]);
}

void writeWDataSets(const ControlVars& c, ControlText& out) {
  out.put("W 1 %lf %lf %lf\n", c.StricklerCoefficient, c.W1Value2, c.W1Value3);

  // A count beyond the list's room is written as the entries that exist, so
  // the line reads back as it is written.
  const int listed = std::min(c.W2Count, ControlsLetters::W2ListMax);
  out.put("W 2 %d", listed);
  for (int n = 1; n <= listed; ++n) out.put(" %d", c.W2List[n]);
  out.put("\n");

  for (int n = 1; n <= bounded(c.MWallNo, ControlsLetters::MWallMax); ++n) {
    const MWallRecord& w = c.MWall[n];
    out.put("W 4 %d %d %d %d %d %d %d\n", w.dir, w.posneg, w.node, w.start1, w.end1, w.start2, w.end2);
  }
  for (int n = 1; n <= bounded(c.NoMovePoints, ControlsLetters::MovePointsMax); ++n)
    out.put("W 6 %d %d\n", c.NoMovePointI[n], c.NoMovePointJ[n]);
  for (int n = 1; n <= bounded(c.AttractionCount, ControlsLetters::AttractionMax); ++n) {
    const AttractionRecord& a = c.AttractionList[n];
    out.put("W 7 %d %d %d %lf %lf\n", a.type, a.i, a.j, a.c1, a.c2);
  }
}

void writeKDataSets(const ControlVars& c, ControlText& out) {
  out.put("K 1 %d %d\n", c.iterGlobalMax, c.InnerIterMax);
  out.put("K 2 %d %d\n", c.K2Value1, c.K2Value2);
  // One value per equation 1 to 6 (three velocities, pressure correction, k, epsilon).
  out.put("K 3 ");
  for (int e = 1; e <= 6; ++e) out.put("%lf ", c.RelaxCoeff[e]);
  out.put("\n");
  out.put("K 4 ");
  for (int e = 1; e <= 6; ++e) out.put("%d ", c.SolverSweeps[e]);
  out.put("\n");
  out.put("K 5 ");
  for (int e = 1; e <= 6; ++e) out.put("%d ", c.MultigridEq[e]);
  out.put("\n");
  out.put("K 6 ");
  for (int e = 1; e <= 6; ++e) out.put("%d ", c.SecondNeighbourStencil[e]);
  out.put("\n");
}

}  // namespace

int writeControlNew(Model& m) {
  const ControlVars& c = m.ctl;
  ControlText out;
  {
    CLocaleScope cLocale;
    writeFDataSets(c, out);
    writeGDataSets(c, out);
    writeViewAndSizeDataSets(c, out);
    writeWDataSets(c, out);
    writeKDataSets(c, out);
  }
  replaceOrEnd(m, "control.new", out.text());
  return 0;
}

}  // namespace nivra
