// Writing the result file (the flow field of the unstructured grid, for a
// later run to start from) and the bed-result file (the bed of every grid
// point and column, for a sediment computation to go on from). Both are
// written under a temporary name and put in place only when complete.
//
// Text result file: a header of five lines (title and time, iteration,
// residuals, roughness, the grid sizes in a U record), a column header, one
// C record per cell with u, v, w, k, epsilon and p, one F record per face
// with its mass flux. Binary form (F 48 = 15): the six cell fields and the
// face fluxes as blocks of doubles, each block from the unused entry 0.
#include <algorithm>
#include <cstdio>
#include <string>

#include "grid/columns.h"
#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

void writeTextResult(const Model& m, FILE* f) {
  const ControlVars& c = m.ctl;
  const GridState& g = m.grid;
  const auto r = m.eq.residuals();
  CLocaleScope cLocale;
  std::fprintf(f, "%s %lf seconds\n", titleText(c).c_str(), m.flow.stime);
  std::fprintf(f, "Results, iter = %d\n", m.flow.Iter);
  std::fprintf(f, "Residuals: %lf %lf %lf %lf %lf %lf\n", r[1], r[2], r[3], r[4], r[5], r[6]);
  std::fprintf(f, "Roughness : %lf\n", c.Roughness);
  std::fprintf(f, "U %d %d %d %d %d %d\n", g.NoPoints, g.NoCellsBase, g.SavedNoSurfaces, g.SavedNoBlocks,
               g.SavedNoConnections, g.SavedNoExtraSurfaces);
  std::fprintf(f, " i     u     v     w     k    e     p\n");
  for (int cell = 1; cell <= g.NoCellsBase; ++cell) {
    std::fprintf(f, "C %d %14.8e %14.8e %14.8e", cell, valueAt(m.Cxvel, cell), valueAt(m.Cyvel, cell),
                 valueAt(m.Czvel, cell));
    std::fprintf(f, " %14.8e %14.8e %14.8e\n", valueAt(m.Ckinen, cell), valueAt(m.Cepsilon, cell),
                 valueAt(m.Pres, cell));
  }
  for (int s = 1; s <= g.SavedNoSurfaces; ++s) std::fprintf(f, "F %d %14.8e\n", s, valueAt(m.Fflux, s));
}

// Entries 0..count-1 of an array, zeros where the array ends.
void writeBlock(FILE* f, const Array<double>& a, long long count) {
  const long long stored = std::clamp<long long>(static_cast<long long>(a.size()), 0, count);
  if (stored > 0) std::fwrite(a.data(), sizeof(double), static_cast<size_t>(stored), f);
  const double zero = 0.0;
  for (long long i = stored; i < count; ++i) std::fwrite(&zero, sizeof zero, 1, f);
}

void writeBinaryResult(const Model& m, FILE* f) {
  const long long cells = m.grid.NoCells + 1LL, faces = m.grid.NoSurfaces + 1LL;
  for (const Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Ckinen, &m.Cepsilon, &m.Pres})
    writeBlock(f, *a, cells);
  writeBlock(f, m.Fflux, faces);
}

// ---- bed-result file ----

void writeGridPointLines(const Model& m, FILE* f) {
  const GridState& g = m.grid;
  const int K = m.ctl.MaxK;
  const bool zInside = static_cast<size_t>(K) < m.Zgrid.extent(2);
  auto z = [&](int i, int j, int k) {
    const bool inside = zInside && i >= 0 && j >= 0 && static_cast<size_t>(i) < m.Zgrid.extent(0) &&
                        static_cast<size_t>(j) < m.Zgrid.extent(1);
    return inside ? m.Zgrid(i, j, k) : 0.0;
  };
  auto bed = [&](int plane, int i, int j) {
    const bool inside = m.BedIJ.extent(0) > 3 && i >= 0 && j >= 0 && static_cast<size_t>(i) < m.BedIJ.extent(1) &&
                        static_cast<size_t>(j) < m.BedIJ.extent(2);
    return inside ? m.BedIJ(plane, i, j) : 0.0;
  };
  for (int b : ordinaryBlocks(g)) {
    const Block& B = g.blocks[b];
    for (int i = B.istart - 1; i <= B.iend; ++i)
      for (int j = B.jstart - 1; j <= B.jend; ++j)
        std::fprintf(f, "%d %d %6.1lf %20.14lf %20.14lf %lf %lf\n", i, j, z(i, j, 0), z(i, j, 1), z(i, j, K),
                     bed(3, i, j), bed(1, i, j));
  }
}

void writeColumnLines(const Model& m, FILE* f) {
  const int sizes = m.ctl.NoSizes;
  const bool many = manyBedLayers(m);
  const int layers = many ? m.ctl.NoLayers : 2;
  const Array3<double>& L = m.BSedDistrib;
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    const int bottom = valueAt(m.Bcellt, b);
    std::fprintf(f, "%d %d %lf %lf %lf ", b, bottom, valueAt(m.Broughness, b), valueAt(m.Croughness, bottom),
                 valueAt(m.Bformheight, b));
    for (int n = 0; n < layers; ++n) {
      const int layer = many ? layers - 1 - n : 1 - n;  // two-layer form: layer 1, then layer 0
      for (int s = 0; s <= sizes; ++s) {
        const bool inside = static_cast<size_t>(layer) < L.extent(0) && s >= 0 &&
                            static_cast<size_t>(s) < L.extent(1) && static_cast<size_t>(b) < L.extent(2);
        std::fprintf(f, "%lf ", inside ? L(layer, s, b) : 0.0);
      }
    }
    std::fprintf(f, "\n");
  }
}

}  // namespace

int writeResult(Model& m, int /*mode*/) {
  const ControlVars& c = m.ctl;
  const bool binary = c.ResultFormat == 15;
  std::string name, shown;
  NextName next;
  if (c.DebugFiles == 2) {
    name = "result.csh";
    shown = "result";
  } else {
    const OutputFamily family = binary ? OutputFamily::BinaryResult : OutputFamily::TextResult;
    name = outputFileName(m, family);
    shown = binary && !outputNumbered(m, family) ? "result" : name;
    next = nextOutputName(m, family);
  }
  ReplacingFile f(m, OwnName::made(name), std::move(next), binary ? FileContent::Doubles : FileContent::Text);
  if (!f) cannotWrite(m, shown);
  if (binary)
    writeBinaryResult(m, f.get());
  else
    writeTextResult(m, f.get());
  commitOrEnd(m, f, shown);
  return 0;
}

int writeBedResult(Model& m) {
  const GridState& g = m.grid;
  if (g.NoColumns <= 0 || m.Bcellt.null() || m.Broughness.null() || m.Bformheight.null() || m.BSedDistrib.null())
    return 0;
  const std::string name = outputFileName(m, OutputFamily::BedResult);
  // The columns of a block added or sized since the grid was generated have
  // no line in the tables: a file of the old columns and the new blocks
  // would not read back.
  if (const std::string other = columnsOfOtherBlocks(m); !other.empty())
    fatal(m.log, 1, "Error: '%s' is not written: %s; generate the grid first\n", name.c_str(), other.c_str());
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::BedResult));
  if (!f) cannotWrite(m, name);
  {
    CLocaleScope cLocale;
    const ControlVars& c = m.ctl;
    std::fprintf(f.get(), "Results from NIVRA 2.0, iter = %d\n", m.flow.Iter);
    std::fprintf(f.get(), "K %d %d %d %d %d %22.17lf %d\n", c.MaxI, c.MaxJ, c.MaxK, c.NoSizes, g.NoColumns,
                 g.MaxDepth, g.NoCells);
    writeGridPointLines(m, f.get());
    writeColumnLines(m, f.get());
  }
  commitOrEnd(m, f, name);
  return 0;
}

}  // namespace nivra
