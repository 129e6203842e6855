// Dividing block 1 along i into the surface-grid files of a partition run
// (run letter A): "koosurf.mpi1" .. "koosurf.mpiP", P = F 308.
//
// Partition p holds the grid lines i = T[p-1] - 1 .. T[p] of block 1,
// renumbered from 1, with all its grid lines j; neighbouring partitions
// share two grid lines, the last two of p being the first two of p + 1.
// The P files are one writing (model/file_set.h): put in place together,
// or none of them.
//
// The bounds are T[0] = 2, T[P] = the last column of block 1, and between
// them the values of G 27, or without G 27 T[p] = p w + 1 with w the
// block's column count divided by P.
#include <cstdio>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/file_set.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "model/write_failure.h"
#include "results/grid_files/grid_files.h"
#include "results/grid_files/koosurf_records.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// The partition bounds T[0..P] of block 1.
std::vector<int> partitionBounds(const ControlVars& c, const Block& b) {
  const int P = c.MpiBlocks;
  std::vector<int> T(static_cast<size_t>(P) + 1);
  // G 27 stands when its first value names a grid line (the reader leaves 0 otherwise).
  const bool given = c.divisionMPI[1] > 0;
  const int w = (b.iend - b.istart) / P;
  for (int p = 1; p < P; ++p) T[static_cast<size_t>(p)] = given ? c.divisionMPI[static_cast<size_t>(p)] : p * w + 1;
  T[0] = 2;
  T[static_cast<size_t>(P)] = b.iend;
  return T;
}

// Bounds that fall back, or leave block 1, would give partitions that
// overlap wrongly or lie outside the block: the run ends with exit code 1.
void checkBounds(Model& m, const std::vector<int>& T, const Block& b) {
  const int P = static_cast<int>(T.size()) - 1;
  for (int p = 1; p <= P; ++p) {
    const int t = T[static_cast<size_t>(p)];
    const bool inside = p == P || (t >= b.istart && t <= b.iend);
    if (inside && t >= T[static_cast<size_t>(p) - 1]) continue;
    if (m.ctl.divisionMPI[1] > 0)
      fatal(m.log, 1,
            "Error in G 27 data set: partition %d ends at grid line %d; the ends must not fall and must lie "
            "within i = %d to %d of block 1\n",
            p, t, b.istart, b.iend);
    fatal(m.log, 1, "Error writing MPI koosurf files: block 1 with columns i = %d to %d cannot be divided into %d parts\n",
          b.istart, b.iend, P);
  }
}

// Writes partition p, grid lines from..to of block 1; a file that cannot be
// written ends the run.
void writePartition(Model& m, int p, int from, int to, const Block& b) {
  const std::string name = "koosurf.mpi" + std::to_string(p);
  ReplacingFile f(m, OwnName::made(name));
  requireCreated(m, f, name);
  {
    CLocaleScope cLocale;
    const int MaxK = m.ctl.MaxK;
    for (int i = from - 1; i <= to; ++i)
      for (int j = b.jstart - 1; j <= b.jend; ++j)
        std::fprintf(f.get(), "%d %d %lf %lf %lf %lf\n", i - from + 2, j, m.Xgrid(i, j), m.Ygrid(i, j),
                     m.Zgrid(i, j, 1), m.Zgrid(i, j, MaxK));
  }
  commitOrEnd(m, f, name);
}

}  // namespace

int writeKoosurfMpi(Model& m) {
  const int P = m.ctl.MpiBlocks;
  if (P <= 0) fatal(m.log, -123, "Error writing MPI koosurf files, %d MPI blocks specified\n\n", P);
  if (m.grid.NoBlocks < 1) fatal(m.log, 1, "Error writing MPI koosurf files: there is no block 1 to divide\n");
  if (!koosurfArraysFitG1(m)) fatal(m.log, 1, "Error writing MPI koosurf files: there are no grid arrays\n");
  const Block& b = m.grid.blocks[1];
  const std::vector<int> T = partitionBounds(m.ctl, b);
  checkBounds(m, T, b);
  // The partitions are one set: a file that cannot be put in place leaves
  // every earlier one of the set as it was.
  FileSet files(m);
  for (int p = 1; p <= P; ++p)
    writePartition(m, p, T[static_cast<size_t>(p) - 1], T[static_cast<size_t>(p)], b);
  placeOrEnd(m, files);
  return 0;
}

}  // namespace nivra
