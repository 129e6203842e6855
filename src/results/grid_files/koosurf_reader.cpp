// Reading a surface grid from "koosurf" as a new block (run letter Y).
//
// A koosurf file holds one record per grid point, "i j x y bed surface":
// the structured grid indices, the plan coordinates and the bed and water-
// surface levels (m), as the koosurf writer leaves them. The block it makes
// has its cells at i = 2..largest i and j = 2..largest j, so its grid points
// run from 1 to the largest i and j read, and every one of them must be in
// the file.
//
// The whole file is checked before anything changes: a record that does not
// hold six numbers ends the data, and a grid point outside the block, a
// value that is no finite number, a grid larger than G 1 allows or a grid
// point missing from the block end the run with exit code -4 and the reason
// in "boogie". Only then is the block appended and are the points stored,
// so the structured arrays are never written outside the block.

#include <cstdio>
#include <memory>

#include "grid/structured_grid.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/text_file.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/koosurf_records.h"

namespace nivra {

// Reads "koosurf" into block NoBlocks + 1, which becomes the selected block;
// returns its number. Every failure ends the run (FatalExit) before the
// block table or the structured arrays change.
int readKoosurf(Model& m) {
  const KoosurfSource src{"koosurf", -4};
  std::unique_ptr<TextFile> f = TextFile::open(m.path(src.name), m.log);
  if (!f) fatal(m.log, src.exitCode, "Error, can not open koosurf file\n");
  if (!koosurfArraysFitG1(m)) fatal(m.log, src.exitCode, "Error, no grid arrays to read the koosurf file into\n");

  const KoosurfPoints s = readKoosurfPoints(m, *f, src);
  requireKoosurfFitsG1(m, src, s.largestI, s.largestJ, "Error, increase the G 1 values in control file and try again\n");
  requireKoosurfCells(m, src, s);
  requireCompleteKoosurf(m, src, s);

  const int b = appendBlock(m, 2, static_cast<int>(s.largestI), 2, static_cast<int>(s.largestJ), 0);
  if (b < 0) fatal(m.log, src.exitCode, "Error, no room for a new block for the koosurf file\n");
  m.view.SelectedBlock = b;
  storeKoosurfPoints(m, s, 0);
  return b;
}

}  // namespace nivra
