// The result-writer dispatcher: the one operation through which the
// computations, the initial run and the menu write the results of the
// present state. F 329 switches each writer on by its value n (the n-th
// integer of the data set); the print code F 48 is a shortcut for one or
// more of them. The writers run in a fixed order; the diagnostic files at
// the end stop the dispatch when they cannot be opened.
#include <algorithm>
#include <initializer_list>

#include "model/cells_to_write.h"
#include "model/file_set.h"
#include "model/model.h"
#include "model/not_available.h"
#include "model/write_failure.h"
#include "results/dispatch/dispatch.h"
#include "results/exports/exports.h"
#include "results/points/points.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// ResultWriting is 1 exactly while a dispatch runs, also when a writer
// ends the run on the way.
class ResultWritingScope {
 public:
  explicit ResultWritingScope(Model& m) : m_(m) { m_.flags.ResultWriting = 1; }
  ~ResultWritingScope() { m_.flags.ResultWriting = 0; }
  ResultWritingScope(const ResultWritingScope&) = delete;
  ResultWritingScope& operator=(const ResultWritingScope&) = delete;

 private:
  Model& m_;
};

bool oneOf(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (code == c) return true;
  return false;
}

// With sand slides (F 236 1 or 2) the bottom cells of the slide and
// groundwater blocks are written at rest.
void stopExtraBlockBeds(Model& m) {
  if (m.ctl.SlideMode != 1 && m.ctl.SlideMode != 2) return;
  const GridState& g = m.grid;
  const int cells = slotsOf(m.Cxvel, m.Cyvel, m.Czvel);
  for (int k = 1; k <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber); ++k) {
    const Block& B = g.blocks[k];
    if (B.extra <= 0) continue;
    for (int b = B.bedstart; b <= B.bedend; ++b) {
      const int c = valueAt(m.Bcellt, b);
      if (c <= 0 || c >= cells) continue;
      m.Cxvel[c] = 0.0;
      m.Cyvel[c] = 0.0;
      m.Czvel[c] = 0.0;
    }
  }
}

int valueOfF329(const ControlVars& c, int n) { return c.F329List[static_cast<size_t>(n - 1)]; }

// The result files in their order, each writer's result kept in `out`.
void resultFilesInOrder(Model& m, const ResultWriters& w, StepOutcome& out) {
  const ControlVars& c = m.ctl;
  const int code = c.ResultFormat;
  auto value = [&](int n) { return valueOfF329(c, n); };
  const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
  constexpr int Dispatcher = 1;  // the mode every writer gets from here

  if (value(1) == 1) out.keep(w.writeResult(m, Dispatcher));
  if (value(3) == 1 || oneOf(code, {7, 8, 87, 88})) out.keep(w.writeTecplot2D(m, Dispatcher, 0));
  if (value(4) == 1 || code == 18)
    for (int level = 1; level <= blocks; ++level) out.keep(w.writeTecplot2D(m, Dispatcher, level));
  if (value(5) == 1 || oneOf(code, {8, 9, 88, 89})) out.keep(w.writeTecplotFE(m, Dispatcher));
  if (value(6) == 1 || oneOf(code, {10, 90})) {
    out.keep(w.writeParaView3D(m, Dispatcher));
    out.keep(w.writeParaBed2D(m, 1));  // the bed of block 1
  }
  if (value(7) == 1 || oneOf(code, {11, 91})) out.keep(w.writeParaView2D(m, Dispatcher, 0));
  if (value(8) == 1 || code == 19)
    for (int level = 1; level <= blocks; ++level) out.keep(w.writeParaView2D(m, Dispatcher, level));
  if (value(16) == 1) out.keep(w.writeFracresNew(m, Dispatcher));
  if (value(9) == 1 || code == 13) out.keep(w.writeCellPoints(m));
  if (value(10) == 1 || code == 22) out.keep(w.writeBedPoints(m));
  out.keep(w.writeInterres(m, Dispatcher));
  if (value(12) == 1 || code == 17) out.keep(w.writeOutline(m));
  if (value(2) > 0) out.keep(w.writeBedResult(m));
}

// The diagnostics in their order; false when a step returned DispatchEnds,
// which ends the dispatch there.
bool diagnosticsInOrder(Model& m, const ResultWriters& w, StepOutcome& out) {
  const ControlVars& c = m.ctl;
  const int code = c.ResultFormat;
  auto value = [&](int n) { return valueOfF329(c, n); };
  const struct {
    bool on;
    const DispatchStep& step;
  } diagnostics[] = {
      {code == 5 || value(13) != 0, w.writeHabitat},
      {c.F212Option == 8 || value(14) != 0, w.writeSlopingArea},
      {c.F212Option == 9 || value(15) == 1, w.writeDischargeCheck},
      {value(15) == 2, w.writeProfiles},
      {value(15) == 3, w.appendProfiles},
  };
  for (const auto& d : diagnostics) {
    if (!d.on) continue;
    const int r = d.step(m);
    if (r == DispatchEnds) return false;
    out.keep(r);
  }
  return true;
}

}  // namespace

ResultWriters resultWriters() {
  ResultWriters w;
  w.writeResult = writeResult;
  w.writeTecplot2D = writeTecplot2D;
  w.writeTecplotFE = writeTecplotFE;
  w.writeParaView3D = writeParaView3D;
  w.writeParaBed2D = writeParaBed2D;
  w.writeParaView2D = writeParaView2D;
  w.writeFracresNew = writeFracresNew;
  w.writeCellPoints = writeCellPoints;
  w.writeBedPoints = writeBedPoints;
  w.writeInterres = writeInterres;
  w.writeOutline = writeOutline;
  w.writeBedResult = writeBedResult;
  w.writeHabitat = writeHabitat;
  w.writeSlopingArea = writeSlopingArea;
  w.writeDischargeCheck = writeDischargeCheck;
  w.writeProfiles = writeProfiles;
  w.appendProfiles = appendProfiles;
  return w;
}

int writeResultFiles(Model& m, const ResultWriters& w) {
  requireCellsToWrite(m);  // a grid of no cells replaces no file
  ResultWritingScope writing(m);
  stopExtraBlockBeds(m);
  StepOutcome out;
  {
    FileSet files(m);  // the result files put in place together, or none
    resultFilesInOrder(m, w, out);
    placeOrEnd(m, files);
  }
  // A diagnostic appends to a file it may have just written: each is put
  // in place at once.
  const WritingApart diagnostics(m);
  if (diagnosticsInOrder(m, w, out)) m.WarningText.set("have written result file  ");
  return out.result;
}

int writeResultFiles(Model& m) { return writeResultFiles(m, resultWriters()); }

int writeResultSet(Model& m) {
  FileSet files(m);
  const int r = m.services.writeResultFiles(m);
  if (m.ctl.F329List[0] != 1 && m.ctl.ResultFormat != 0) writeResult(m, 1);
  placeOrEnd(m, files);
  return r;
}

}  // namespace nivra
