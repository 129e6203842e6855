// Transfer of the flow field to a regenerated grid.
//
// When the bed or the water surface has moved and the grid was generated
// anew, the new cells take the velocities, pressure, k, epsilon, 1/Ap and
// the suspended-sediment concentrations of the old cells, column by column.
// The column numbering is the same in both grids and the cells of a column
// are consecutive numbers from its bottom cell upwards, so a column's old
// cells are Bcellt_old .. Bcellt_old + Bnocells_old - 1 and its new cells
// Bcellt .. Bcellt + Bnocells - 1. The old field was saved by the caller
// before the generation; the old levels (Cwork3e8) and half heights
// (Cwork404) were copied by the previous column-table rebuild.
//
// Every cell range is checked against the cell arrays before it is read or
// written: a column whose old or new range leaves them is left alone.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "grid/columns.h"
#include "model/model.h"
#include "model/pause_point.h"
#include "model/physics.h"

namespace nivra {

namespace {

// The seven flow fields moved with every cell: U, V, W, P, k, epsilon and
// 1/Ap, the last one taken from its old-grid copy Cwork3e4.
constexpr int NoFlowFields = 7;

struct Transfer {
  Model& m;
  std::array<double*, NoFlowFields> now{};
  std::array<double*, NoFlowFields> old{};
  int sizes = 0;         // concentration rows 1..sizes that are moved
  long long cellEnd = 0; // one past the last cell number every cell array holds

  explicit Transfer(Model& model) : m(model) {
    now = {m.Cxvel.data(), m.Cyvel.data(), m.Czvel.data(), m.Pres.data(),
           m.Ckinen.data(), m.Cepsilon.data(), m.CinvAp.data()};
    old = {m.Cxvel_old.data(), m.Cyvel_old.data(), m.Czvel_old.data(), m.Pres_old.data(),
           m.Ckinen_old.data(), m.Cepsilon_old.data(), m.Cwork3e4.data()};
    size_t end = m.Cvol.size();
    for (const Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres, &m.Ckinen, &m.Cepsilon, &m.CinvAp,
                                   &m.Cxvel_old, &m.Cyvel_old, &m.Czvel_old, &m.Pres_old, &m.Ckinen_old,
                                   &m.Cepsilon_old, &m.Cwork3e4, &m.Czcenter, &m.Ckdist})
      end = std::min(end, a->size());
    end = std::min({end, m.Ccellt.size(), m.Ccellb.size()});
    // Concentrations take part only where both tables hold the size.
    if (!m.Cconc.null() && !m.Cconc_old.null()) {
      end = std::min({end, m.Cconc.cols(), m.Cconc_old.cols()});
      const long long rows = static_cast<long long>(std::min(m.Cconc.rows(), m.Cconc_old.rows()));
      sizes = static_cast<int>(std::clamp<long long>(m.ctl.NoSizes, 0, rows - 1));
    }
    cellEnd = static_cast<long long>(end);
  }

  // Whether the arrays this transfer reads and writes exist.
  bool ready() const {
    for (int k = 0; k < NoFlowFields; ++k)
      if (!now[k] || !old[k]) return false;
    return cellEnd > 1;
  }

  // Cells first .. first + count - 1 lie inside the cell arrays.
  bool cellsInside(long long first, long long count) const {
    return count >= 1 && first >= 1 && first + count - 1 < cellEnd;
  }
  bool cellInside(long long c) const { return c >= 1 && c < cellEnd; }

  double& conc(int s, int c) { return m.Cconc(s, c); }
  double concOld(int s, int c) const { return m.Cconc_old(s, c); }

  // New cell c takes every field of old cell o, the concentrations times f.
  void copy(int c, int o, double f) {
    for (int k = 0; k < NoFlowFields; ++k) now[k][c] = old[k][o];
    for (int s = 1; s <= sizes; ++s) conc(s, c) = f * concOld(s, o);
  }
  // New cell c takes wa x old(a) + wb x old(b) of every field and concentration.
  void blend(int c, int a, double wa, int b, double wb) {
    for (int k = 0; k < NoFlowFields; ++k) now[k][c] = wa * old[k][a] + wb * old[k][b];
    for (int s = 1; s <= sizes; ++s) conc(s, c) = wa * concOld(s, a) + wb * concOld(s, b);
  }
  // New cell c takes the mean of old cells o .. o + n0 - 1, the
  // concentrations times f.
  void mean(int c, int o, int n0, double f) {
    for (int k = 0; k < NoFlowFields; ++k) {
      double sum = 0.0;
      for (int t = 0; t < n0; ++t) sum += old[k][o + t];
      now[k][c] = sum / n0;
    }
    for (int s = 1; s <= sizes; ++s) {
      double sum = 0.0;
      for (int t = 0; t < n0; ++t) sum += concOld(s, o + t);
      conc(s, c) = f * sum / n0;
    }
  }

  void column(int b, std::vector<double>& massOld, std::vector<double>& massNew);
  void byLevel(int c, int n, int o, int n0);
  void byIndexRatio(int c, int n, int o, int n0);
  void byRelativePosition(int c, int n, int o, int n0, bool massCorrection, std::vector<double>& massOld,
                          std::vector<double>& massNew);
};

// Middle cells by the level of their centres among the old centres (the old
// levels copied into Cwork3e8 by the last column-table rebuild).
void Transfer::byLevel(int c, int n, int o, int n0) {
  const double* zOld = m.Cwork3e8.data();
  for (int k = 1; k <= n - 2; ++k) {
    const double z = m.Czcenter[c + k];
    int j = 1;
    while (j <= n0 - 1 && !(z < zOld[o + j])) ++j;
    if (j > n0 - 1) {
      copy(c + k, o + n0 - 1, 1.0);  // above every old centre: the old top cell
      continue;
    }
    const double dz = zOld[o + j] - zOld[o + j - 1];
    const double w = dz > 0.0 ? std::clamp((zOld[o + j] - z) / dz, 0.0, 1.0) : 1.0;
    blend(c + k, o + j - 1, w, o + j, 1.0 - w);
  }
}

// Middle cells by the ratio of the cell counts.
void Transfer::byIndexRatio(int c, int n, int o, int n0) {
  for (int k = 1; k <= n - 2; ++k) {
    const double r = std::clamp(static_cast<double>(k + 1) * n0 / n, 1.0, static_cast<double>(n0 - 1));
    const int p = static_cast<int>(r);
    const double f = r - p;
    blend(c + k, o + p - 1, 1.0 - f, o + p, f);
  }
}

// Middle cells by their relative position in the column; the column's
// sediment mass (sum of half height x concentration) is then brought back to
// the old column's.
void Transfer::byRelativePosition(int c, int n, int o, int n0, bool massCorrection, std::vector<double>& massOld,
                                  std::vector<double>& massNew) {
  if (massCorrection)
    for (int s = 1; s <= sizes; ++s) {
      double sum = 0.0;
      for (int t = 0; t < n0; ++t) sum += concOld(s, o + t) * m.Cwork404[o + t];
      massOld[s] = sum;
    }
  for (int k = 2; k <= n - 1; ++k) {  // k counts the column's cells from 1 at the bottom
    const double r = (k - 0.5) * n0 / n + 0.5;
    const int p = std::clamp(static_cast<int>(r), 1, n0 - 1);
    const double w = std::clamp(r - p, 0.0, 1.0);
    blend(c + k - 1, o + p, w, o + p - 1, 1.0 - w);
  }
  if (!massCorrection) return;
  for (int s = 1; s <= sizes; ++s) {
    double sum = 0.0;
    for (int t = 0; t < n; ++t) sum += m.Ckdist[c + t] * conc(s, c + t);
    massNew[s] = sum;
  }
  for (int s = 1; s <= sizes; ++s) {
    const double f = massOld[s] / (massNew[s] + 1e-30);
    for (int t = 0; t < n; ++t) conc(s, c + t) *= f;
  }
}

void Transfer::column(int b, std::vector<double>& massOld, std::vector<double>& massNew) {
  const int n = m.Bnocells[b], c = m.Bcellt[b];
  const int n0 = m.Bnocells_old[b], o = m.Bcellt_old[b];
  if (n <= 0 || n0 <= 0) return;  // dry now, or newly wet (filled afterwards)
  if (!cellsInside(c, n) || !cellsInside(o, n0)) return;
  const double depthRatio = m.Bdepth_old[b] / (m.Bdepth[b] + Tiny);

  if (n == n0) {
    for (int t = 0; t < n; ++t) copy(c + t, o + t, depthRatio);
    return;
  }
  if (n0 == 1) {
    for (int t = 0; t < n; ++t) copy(c + t, o, depthRatio);
    return;
  }
  if (n == 1) {
    mean(c, o, n0, depthRatio);
    return;
  }
  const int mode = m.ctl.ExtrapolateMode;
  if (mode != 0 && mode != 1 && mode != 2) return;  // the new cells stay as they are
  // The bottom and the top cell take the old bottom and top cell.
  copy(c, o, 1.0);
  copy(c + n - 1, o + n0 - 1, 1.0);
  // The level and half-height tables exist only for the mode the arrays were
  // made for; without them the middle cells go by relative position.
  if (mode == 0 && !m.Cwork3e8.null() && m.Cwork3e8.size() >= static_cast<size_t>(o + n0))
    byLevel(c, n, o, n0);
  else if (mode == 1)
    byIndexRatio(c, n, o, n0);
  else
    byRelativePosition(c, n, o, n0, mode == 2 && m.Cwork404.size() >= static_cast<size_t>(o + n0), massOld,
                       massNew);
}

// Global correction: every concentration is scaled so that the water body
// holds the sediment volume the sediment loop recorded before the bed moved.
void rescaleToRecordedTotals(Model& m, const Transfer& t) {
  const std::vector<double>& total = m.sed.CconcTotal;
  if (total.empty()) return;  // no totals recorded: nothing to bring the field back to
  const int cells = static_cast<int>(std::min<long long>(m.grid.NoCells, t.cellEnd - 1));
  const int sizes = std::min<int>(t.sizes, static_cast<int>(total.size()) - 1);
  for (int s = 1; s <= sizes; ++s) {
    double sum = 1e-30;
    double* conc = m.Cconc.row(s);
    for (int c = 1; c <= cells; ++c) sum += m.Cvol[c] * conc[c];
    const double f = total[s] / sum;
    for (int c = 1; c <= cells; ++c) conc[c] *= f;
  }
}

void slideBlocks(Model& m, Transfer& t) {
  auto& g = m.grid;
  const int lastBlock = std::min(g.NoBlocks, BlockTable::MaxBlockNumber);
  const int columnEnd = static_cast<int>(
      std::min({static_cast<long long>(m.grid.NoColumns), static_cast<long long>(m.Bcellt.size()) - 1,
                static_cast<long long>(m.Bnocells.size()) - 1}));
  auto columnInside = [&](int b) { return b >= 1 && b <= columnEnd; };

  // 1. Cells of the extra blocks below the slide level are marked as held.
  const auto cellSlots = static_cast<size_t>(t.cellEnd);
  if (m.flow.Iter > 0 && !m.Bthixolevel.null() && m.Cmark.size() >= cellSlots && m.Cdebug.size() >= cellSlots) {
    for (int bl = 1; bl <= lastBlock; ++bl) {
      const Block& blk = g.blocks[bl];
      if (blk.extra <= 0) continue;
      for (int b = blk.bedstart; b <= blk.bedend; ++b) {
        if (!columnInside(b) || static_cast<size_t>(b) >= m.Bthixolevel.size()) continue;
        const int c0 = m.Bcellt[b], n = m.Bnocells[b];
        if (!t.cellsInside(c0, n)) continue;
        for (int c = c0; c < c0 + n; ++c) {
          const bool held = m.Czcenter[c] <= m.Bthixolevel[b];
          m.Cmark[c] = held ? -2 : m.ctl.InnerIterations / 2;
          m.Cdebug[c] = held ? 0.0 : 1.2;
        }
      }
    }
  }

  // 2. Hydrostatic pressure below the tops of the columns of blocks 2 .. L.
  if (lastBlock >= 2 && g.blocks[lastBlock].extra > 0) {
    const int lastStart = g.blocks[lastBlock].cellstart;
    const long long first = std::max<long long>(g.blocks[2].cellstart, 1);
    const long long last = std::min<long long>(g.blocks[lastBlock].cellend, t.cellEnd - 1);
    for (long long c = first; c <= last; ++c) {
      if (m.Ccellt[c] >= lastStart) continue;
      // From the cell down to the bed, while the cells lie in the flow arrays.
      double d = 0.0;
      for (int x : cellsDown(m.mesh, static_cast<int>(c))) {
        if (!t.cellInside(x)) break;
        d += m.Ckdist[x];
        m.Pres[x] = WaterWeight * d;
        d += m.Ckdist[x];
      }
    }
  }

  // 3. The cells above the bottom cell of the columns of block 2.
  if (m.ctl.SlideMode > 1 && m.ctl.SlideBlockOffset > 0 && lastBlock >= 2 && !m.Bwork5d8.null()) {
    const Block& blk = g.blocks[2];
    for (int b = blk.bedstart; b <= blk.bedend; ++b) {
      if (!columnInside(b) || static_cast<size_t>(b) >= m.Bwork5d8.size()) continue;
      const int n = m.Bnocells[b], bottom = m.Bcellt[b];
      if (n <= 1 || !t.cellsInside(bottom, n)) continue;
      const int c1 = m.Ccellt[bottom];
      if (c1 <= 0) continue;
      if (!t.cellsInside(c1, n - 1)) continue;
      const int o1 = m.Bwork5d8[b], n0 = m.Bnocells_old[b];
      if (n == n0) {
        if (!t.cellsInside(o1, n - 1)) continue;
        for (int k = 0; k < n - 1; ++k) {
          m.Cxvel[c1 + k] = m.Cxvel_old[o1 + k];
          m.Cyvel[c1 + k] = m.Cyvel_old[o1 + k];
          m.Czvel[c1 + k] = m.Czvel_old[o1 + k];
          m.Pres[c1 + k] = m.Pres_old[o1 + k];
        }
      } else if (o1 < 2) {
        // At rest, with the hydrostatic pressure from the column top down.
        double d = 0.0;
        for (int c = c1 + n - 2; c >= c1; --c) {
          m.Cxvel[c] = m.Cyvel[c] = m.Czvel[c] = 0.0;
          d += m.Ckdist[c];
          m.Pres[c] = WaterWeight * d;
          d += m.Ckdist[c];
        }
        m.Cxvel[bottom] = m.Cyvel[bottom] = m.Czvel[bottom] = 0.0;
        m.Pres[bottom] = WaterWeight * (d + m.Ckdist[bottom]);
      } else {
        // The mean velocity of the old cells above the old bottom cell.
        double u = 0.0, v = 0.0, w = 0.0, kdist = 0.0;
        const int count = n0 - 1;
        if (count >= 1 && t.cellsInside(o1, count)) {
          for (int o = o1; o < o1 + count; ++o) {
            u += m.Cxvel_old[o];
            v += m.Cyvel_old[o];
            w += m.Czvel_old[o];
            kdist += m.Ckdist[o];
          }
          u /= count, v /= count, w /= count;
        }
        if (std::isnan(kdist)) fatal(m.log, -8, "Error in extrapolation, AAA\n\n");
        for (int c = c1 + n - 2; c >= c1; --c) {
          m.Cxvel[c] = u;
          m.Cyvel[c] = v;
          m.Czvel[c] = w;
        }
        m.Cxvel[bottom] = m.Cyvel[bottom] = m.Czvel[bottom] = 0.0;
      }
    }
  }
}

// The new state becomes the old state of the next time step or transfer.
void keepAsOld(Model& m, const Transfer& t) {
  const int cells = static_cast<int>(std::min<long long>(m.grid.NoCells, t.cellEnd - 1));
  for (int k = 0; k < NoFlowFields - 1; ++k)  // 1/Ap keeps its own copy
    std::copy(t.now[k] + 1, t.now[k] + 1 + std::max(cells, 0), t.old[k] + 1);
  for (int s = 1; s <= t.sizes; ++s)
    std::copy(m.Cconc.row(s) + 1, m.Cconc.row(s) + 1 + std::max(cells, 0), m.Cconc_old.row(s) + 1);

  const long long columnEnd = std::min({m.Bcellt.size(), m.Bcellt_old.size(), m.Bnocells.size(),
                                        m.Bnocells_old.size(), m.Bdepth.size(), m.Bdepth_old.size()});
  const int columns = static_cast<int>(std::min<long long>(m.grid.NoColumns, columnEnd - 1));
  for (int b = 1; b <= columns; ++b) {
    m.Bcellt_old[b] = m.Bcellt[b];
    m.Bnocells_old[b] = m.Bnocells[b];
    m.Bdepth_old[b] = m.Bdepth[b];
  }
  // The second cell of every column of block 2, read by the slide-block
  // transfer of the next grid.
  auto& g = m.grid;
  if (m.ctl.SlideBlockOffset > 0 && columns > 0 && g.NoBlocks >= 2 && g.blocks[2].bedend > 1 &&
      !m.Bwork5d8.null()) {
    const int end = static_cast<int>(std::min<long long>(columns, static_cast<long long>(m.Bwork5d8.size()) - 1));
    for (int b = std::max(g.blocks[1].bedstart, 1); b <= std::min(g.blocks[1].bedend, end); ++b) m.Bwork5d8[b] = 0;
    for (int b = std::max(g.blocks[2].bedstart, 1); b <= std::min(g.blocks[2].bedend, end); ++b) {
      const int bottom = m.Bcellt[b];
      m.Bwork5d8[b] = t.cellInside(bottom) ? m.Ccellt[bottom] : 0;
    }
  }
}

}  // namespace

int extrapolateToNewGrid(Model& m) {
  auto& g = m.grid;
  if (g.GridRegenerated == 0) return 0;  // no new grid since the last transfer
  if (m.Bcellt.null() || m.Bcellt_old.null() || m.Bnocells.null() || m.Bnocells_old.null() ||
      m.Bdepth.null() || m.Bdepth_old.null())
    return 0;
  Transfer t(m);
  if (!t.ready()) return 0;

  const int cells = static_cast<int>(std::min<long long>(g.NoCells, t.cellEnd - 1));
  for (int s = 1; s <= t.sizes; ++s) std::fill(m.Cconc.row(s) + 1, m.Cconc.row(s) + 1 + std::max(cells, 0), 0.0);
  if (!m.Cdebug.null() && !m.Cmark.null()) {
    const int marks = static_cast<int>(std::min<long long>({cells, static_cast<long long>(m.Cdebug.size()) - 1,
                                                            static_cast<long long>(m.Cmark.size()) - 1}));
    for (int c = 1; c <= marks; ++c) {
      m.Cmark[c] = 0;
      m.Cdebug[c] = 0.0;
    }
  }

  // Column by column from the old cells to the new ones.
  const long long columnEnd = std::min({m.Bcellt.size(), m.Bcellt_old.size(), m.Bnocells.size(),
                                        m.Bnocells_old.size(), m.Bdepth.size(), m.Bdepth_old.size()});
  const int columns = static_cast<int>(std::min<long long>(g.NoColumns, columnEnd - 1));
  std::vector<double> massOld(t.sizes + 1), massNew(t.sizes + 1);
  for (int b = 1; b <= columns; ++b) t.column(b, massOld, massNew);

  // Columns that were dry in the old grid.
  if (m.ctl.ExtrapolateMode2 == 2)
    extrapolateInactiveColumns(m);
  else
    extrapolateInactiveColumnsTransient(m);
  if (m.flow.Iter > 1) extrapolatePressure(m);

  if (m.ctl.NoSizes > 0) rescaleToRecordedTotals(m, t);
  if (m.ctl.SlideMode > 0) slideBlocks(m, t);
  keepAsOld(m, t);

  g.GridRegenerated = 0;
  pausePoint(m, 40, "PauseFlag = 40");
  return 0;
}

}  // namespace nivra
