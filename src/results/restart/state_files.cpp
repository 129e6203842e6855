// Writing the state of the transported quantities for the next run: the
// water-quality components of every cell ("compres"), the suspended
// sediment of every cell and size ("con2res.new") and the composition of
// the bed layers of every grid column ("fracres.new"). Each is written under
// a temporary name and put in place only when complete, so a restart never
// reads half a file.
//
//   compres   per cell: the components 0..NoComponents-1, "%e " each
//   con2res   "NoCells NoSizes", then per cell the total and the sizes
//             1..NoSizes, "%e " each
//   fracres   per block, i outer, j inner: "i j" and " %lf" per value, the
//             thickness and the fractions of each bed layer of the column
//             in the order fracresLayerOrder gives
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// The total suspended sediment of cell c, the sum over the sizes (0
// without sizes).
double totalConcentration(const Model& m, int c) {
  double total = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) total += valueAt(m.Cconc, s, c);
  return total;
}

// Keeps the totals in row 0 of the concentrations.
void keepTotals(Model& m) {
  if (m.Cconc.null()) return;
  const int cells = std::min<int>(m.grid.NoCells, static_cast<int>(m.Cconc.cols()) - 1);
  for (int c = 1; c <= cells; ++c) m.Cconc(0, c) = totalConcentration(m, c);
}

void writeFracresRecord(const Model& m, FILE* f, const std::vector<int>& layers, int i, int j) {
  const int b = valueAt(m.BcellIJ, i, j);
  std::fprintf(f, "%d %d", i, j);
  for (int l : layers)
    for (int s = 0; s <= m.ctl.NoSizes; ++s) std::fprintf(f, " %lf", valueAt(m.BSedDistrib, l, s, b));
  std::fprintf(f, "\n");
}

}  // namespace

int writeCompres(Model& m) {
  const int components = m.ctl.NoComponents;
  if (components == 0) return 0;  // nothing to write: no component is computed
  const std::string name = outputFileName(m, OutputFamily::Compres);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::Compres));
  requireCreated(m, f, "compres");
  {
    CLocaleScope cLocale;
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      for (int k = 0; k < components; ++k) std::fprintf(f.get(), "%e ", valueAt(m.Cquality, k, c));
      std::fprintf(f.get(), "\n");
    }
  }
  commitOrEnd(m, f, "compres");
  m.WarningText.set("have written 'compres' file ");
  return 0;
}

int writeCon2res(Model& m) {
  const std::string name = outputFileName(m, OutputFamily::Con2res);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::Con2res));
  requireCreated(m, f, name);
  {
    CLocaleScope cLocale;
    const int sizes = m.ctl.NoSizes;
    std::fprintf(f.get(), "%d %d\n", m.grid.NoCells, sizes);
    for (int c = 1; c <= m.grid.NoCells; ++c) {
      std::fprintf(f.get(), "%e ", totalConcentration(m, c));
      for (int s = 1; s <= sizes; ++s) std::fprintf(f.get(), "%e ", valueAt(m.Cconc, s, c));
      std::fprintf(f.get(), "\n");
    }
  }
  // The totals stay in the model only with a file that was written.
  commitOrEnd(m, f, name);
  keepTotals(m);
  m.WarningText.set("have written 'con2res' file ");
  return 0;
}

int writeFracresNew(Model& m, int /*mode*/) {
  const std::string name = outputFileName(m, OutputFamily::Fracres);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::Fracres));
  requireCreated(m, f, name);
  {
    CLocaleScope cLocale;
    const std::vector<int> layers = fracresLayerOrder(m);
    // The many-layer layout also has the grid lines along the lower block edges.
    const int edge = fracresManyLayers(m) ? 1 : 0;
    const int last = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
    for (int b = 1; b <= last; ++b) {
      const Block& B = m.grid.blocks[b];
      for (int i = B.istart - edge; i <= B.iend; ++i)
        for (int j = B.jstart - edge; j <= B.jend; ++j) writeFracresRecord(m, f.get(), layers, i, j);
    }
  }
  commitOrEnd(m, f, name);
  return 0;
}

}  // namespace nivra
