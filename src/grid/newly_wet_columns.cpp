// Newly wet columns: columns that hold cells in the new grid but held none
// in the old one get their flow field from their wet neighbours after the
// column-by-column transfer; a report in "boogie" (run letter D) names the
// ones left without a pressure and steep pressure jumps next to them.
//
// A filled bottom cell takes the mean pressure, 1/Ap, k and epsilon of its
// counted neighbours (k and epsilon times F 147 values 5 and 6) and F 147
// value 4 times the summed neighbour velocities; the cells above it take
// the bottom cell's values, and the column carries no sediment.
//
// Every cell and column number read here is checked against its arrays:
// a neighbour outside them does not count.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "grid/columns.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra {

namespace {

using enum MeshView::Direction;

// Order of the summed fields: P, k, epsilon, 1/Ap, U, V, W.
constexpr int NoFilledFields = 7;
using FieldSums = std::array<double, NoFilledFields>;

struct WetColumns {
  Model& m;
  const MeshView& v;        // the lateral neighbours of the cells
  std::array<double*, NoFilledFields> now{};
  std::array<double*, NoFilledFields> old{};
  long long cellEnd = 0;    // one past the last cell number the cell arrays hold
  int columns = 0;          // columns 1..columns are walked
  int sizes = 0;            // concentration rows 0..sizes are cleared

  explicit WetColumns(Model& model) : m(model), v(model.mesh) {
    now = {m.Pres.data(), m.Ckinen.data(), m.Cepsilon.data(), m.CinvAp.data(),
           m.Cxvel.data(), m.Cyvel.data(), m.Czvel.data()};
    old = {m.Pres_old.data(), m.Ckinen_old.data(), m.Cepsilon_old.data(), m.Cwork3e4.data(),
           m.Cxvel_old.data(), m.Cyvel_old.data(), m.Czvel_old.data()};
    size_t end = m.Pres.size();
    for (const Array<double>* a : {&m.Ckinen, &m.Cepsilon, &m.CinvAp, &m.Cxvel, &m.Cyvel, &m.Czvel})
      end = std::min(end, a->size());
    cellEnd = std::min(static_cast<long long>(end), static_cast<long long>(v.cellSlots));
    const size_t columnEnd = std::min({m.Bcellt.size(), m.Bcellt_old.size(), m.Bnocells.size(),
                                       m.Bnocells_old.size(), m.Bkooi.size(), m.Bkooj.size()});
    columns = static_cast<int>(
        std::max<long long>(0, std::min<long long>(m.grid.NoColumns, static_cast<long long>(columnEnd) - 1)));
    if (!m.Cconc.null()) {
      cellEnd = std::min<long long>(cellEnd, static_cast<long long>(m.Cconc.cols()));
      sizes = static_cast<int>(std::clamp<long long>(m.ctl.NoSizes, 0, static_cast<long long>(m.Cconc.rows()) - 1));
    }
  }

  bool cellInside(long long c) const { return c >= 1 && c < cellEnd; }
  bool cellsInside(long long first, long long count) const {
    return count >= 1 && first >= 1 && first + count - 1 < cellEnd;
  }
  bool hasOld() const {
    for (double* p : old)
      if (!p) return false;
    return true;
  }
  // Old cells are numbered in the old grid, within the same arrays.
  bool oldCellInside(long long o) const {
    return hasOld() && o >= 1 && o < static_cast<long long>(m.Pres_old.size()) &&
           o < static_cast<long long>(m.Cwork3e4.size()) && o < static_cast<long long>(m.Cxvel_old.size());
  }

  bool newlyWet(int b) const { return m.Bnocells_old[b] == 0 && m.Bnocells[b] > 0; }
  // The column's new cells, when they all lie inside the arrays.
  bool cellsOf(int b, int& c, int& n) const {
    c = m.Bcellt[b];
    n = m.Bnocells[b];
    return cellsInside(c, n);
  }

  // Column number at structured position (i, j), 0 outside the table.
  int columnAt(int i, int j) const {
    const auto& t = m.BcellIJ;
    if (t.null() || i < 0 || j < 0 || static_cast<size_t>(i) >= t.rows() || static_cast<size_t>(j) >= t.cols())
      return 0;
    const int b = t(i, j);
    return b >= 1 && b <= columns ? b : 0;
  }

  void add(FieldSums& sum, double* const* from, int c) const {
    for (int k = 0; k < NoFilledFields; ++k) sum[k] += from[k][c];
  }
  // Bottom cell c from the sums over q counted neighbours.
  void setBottom(int c, const FieldSums& sum, int q) {
    const auto& ctl = m.ctl;
    m.Pres[c] = sum[0] / q;
    m.Ckinen[c] = ctl.ExtrapolateFactor2 * sum[1] / q;
    m.Cepsilon[c] = ctl.ExtrapolateFactor3 * sum[2] / q;
    m.CinvAp[c] = sum[3] / q;
    m.Cxvel[c] = ctl.ExtrapolateFactor * sum[4];
    m.Cyvel[c] = ctl.ExtrapolateFactor * sum[5];
    m.Czvel[c] = ctl.ExtrapolateFactor * sum[6];
  }
  void clearSediment(int c) {
    for (int s = 0; s <= sizes && !m.Cconc.null(); ++s) m.Cconc(s, c) = 0.0;
  }
  // The cells above bottom cell c take its flow values and no sediment.
  void spreadUp(int c, int n) {
    for (int x = c + 1; x < c + n; ++x) {
      for (int k = 0; k < NoFilledFields; ++k) now[k][x] = now[k][c];
      clearSediment(x);
    }
  }
};

// A position beside column (i, j): its structured offset and the side
// (direction code) of the bottom cell that must have a neighbour.
struct Side {
  int di, dj;
  int side;
};

}  // namespace

void extrapolateInactiveColumns(Model& m) {
  WetColumns w(m);
  if (w.columns == 0 || w.cellEnd <= 1) return;

  // Every column dry in the old grid starts from rest.
  for (int b = 1; b <= w.columns; ++b) {
    int c, n;
    if (m.Bnocells_old[b] != 0 || !w.cellsOf(b, c, n)) continue;
    for (int x = c; x < c + n; ++x)
      for (double* f : w.now) f[x] = 0.0;
  }

  // Fill passes from the new values of the neighbours of the bottom cell,
  // until a pass fills nothing.
  // The neighbours in the order their values are summed.
  static constexpr int sides[] = {East, West, South, North};
  for (int pass = 1; pass <= m.ctl.ExtrapolateIterations; ++pass) {
    int filled = 0;
    for (int b = 1; b <= w.columns; ++b) {
      int c, n;
      if (!w.newlyWet(b) || !w.cellsOf(b, c, n)) continue;
      FieldSums sum{};
      int q = 0;
      for (const int side : sides) {
        const int nb = w.v.nbr[side][c];
        if (!w.cellInside(nb) || !(std::fabs(m.Pres[nb]) > 1e-8)) continue;
        w.add(sum, w.now.data(), nb);
        ++q;
      }
      if (q == 0) continue;
      // Only the bottom cell here; the cells above follow after the passes.
      w.setBottom(c, sum, q);
      ++filled;
    }
    if (filled == 0) break;
  }

  // The cells above the bottom cell take its values; no sediment yet.
  for (int b = 1; b <= w.columns; ++b) {
    int c, n;
    if (!w.newlyWet(b) || !w.cellsOf(b, c, n)) continue;
    w.clearSediment(c);
    w.spreadUp(c, n);
  }
}

void extrapolateInactiveColumnsTransient(Model& m) {
  WetColumns w(m);
  if (w.columns == 0 || w.cellEnd <= 1) return;

  // Every column dry in the old grid starts without pressure.
  for (int b = 1; b <= w.columns; ++b) {
    int c, n;
    if (m.Bnocells_old[b] != 0 || !w.cellsOf(b, c, n)) continue;
    for (int x = c; x < c + n; ++x) m.Pres[x] = 0.0;
  }

  // East, west, north, south, each with the side link of the bottom cell.
  static constexpr Side sides[] = {{1, 0, East}, {-1, 0, West}, {0, 1, North}, {0, -1, South}};
  const bool useNewValues = m.ctl.ExtrapolateMode2 == 1;
  for (int pass = 1; pass <= m.ctl.ExtrapolateIterations; ++pass) {
    for (int b = 1; b <= w.columns; ++b) {
      int c, n;
      if (!w.newlyWet(b) || !w.cellsOf(b, c, n)) continue;
      const int i = m.Bkooi[b], j = m.Bkooj[b];
      FieldSums sum{};
      int q = 0;
      for (const Side& side : sides) {
        if (w.v.nbr[side.side][c] < 1) continue;
        const int nb = w.columnAt(i + side.di, j + side.dj);
        if (nb == 0) continue;
        if (m.Bcellt[nb] > 0 && m.Bnocells_old[nb] >= 1) {
          // The neighbour was wet before: its old bottom cell counts.
          const int o = m.Bcellt_old[nb];
          if (!w.oldCellInside(o)) continue;
          w.add(sum, w.old.data(), o);
          ++q;
        } else if (useNewValues && pass >= 2) {
          // A neighbour filled in an earlier pass counts with its new values.
          const int nc = m.Bcellt[nb];
          if (!w.cellInside(nc) || !(std::fabs(m.Pres[nc]) > 1e-8)) continue;
          w.add(sum, w.now.data(), nc);
          ++q;
        }
      }
      if (q == 0) continue;  // no counted neighbour: the column keeps its values
      w.setBottom(c, sum, q);
      w.clearSediment(c);
      w.spreadUp(c, n);
    }
  }
}

void extrapolatePressure(Model& m) {
  if (m.ctl.RunLetter != 'D') return;  // the report is all this does
  WetColumns w(m);
  if (w.columns == 0 || w.cellEnd <= 1 || m.Pres_old.null()) return;
  const auto& ctl = m.ctl;
  const auto& g = m.grid;
  const bool hint = ctl.ExtrapolateMode2 < 2;
  const char* const hintText = "The problem could be due to the choise on the F 147 data set in the control file.\n";

  // Old pressure of an old cell; 0 for a number outside the arrays.
  auto presOld = [&](long long o) {
    return o >= 0 && o < static_cast<long long>(m.Pres_old.size()) ? m.Pres_old[o] : 0.0;
  };
  // The lines every report of column b at (i, j) ends with.
  auto columnLines = [&](std::string& s, int b, int i, int j) {
    appendf(s, "Iter %d, Grid no. [%d,%d]\n", m.flow.Iter, i, j);
    appendf(s, "Bcellt_old(%d) = %d, Bnocells_old = %d, Bnocells = %d\n", b, m.Bcellt_old[b], m.Bnocells_old[b],
            m.Bnocells[b]);
    const struct {
      const char* name;
      int di, dj;
    } around[] = {{"n", 0, 1}, {"s", 0, -1}, {"e", 1, 0}, {"w", -1, 0}};
    for (const auto& a : around) {
      const int nb = w.columnAt(i + a.di, j + a.dj);
      const int o = m.Bcellt_old[nb];
      appendf(s, "Bcellt_old, Pres_old, %s = %d, %lf\n", a.name, o, presOld(o));
    }
    s += "\n";
  };
  auto pointbed = [&](int i, int j) {
    const auto& t = m.BcellIJ;
    if (t.null() || i < 0 || j < 0 || static_cast<size_t>(i) >= t.rows() || static_cast<size_t>(j) >= t.cols())
      return 0;
    return t(i, j);
  };

  const bool slideRun = ctl.SlideMode > 0 && ctl.NoG7Records == 0;
  const int block2Start = g.NoBlocks >= 2 ? g.blocks[2].bedstart : 0;
  struct Neighbour {
    int direction;
    const Array<double>* half;
    const char* side;
    const char* presName;
  };
  const Neighbour neighbours[] = {{South, &m.Cjdist, "south", "Pres_s"},
                                  {North, &m.Cjdist, "north", "Pres_n"},
                                  {East, &m.Cidist, "east", "Pres_e"},
                                  {West, &m.Cidist, "west", "Pres_w"}};
  const long long halfEnd = std::min<long long>(static_cast<long long>(m.Cidist.size()),
                                                static_cast<long long>(m.Cjdist.size()));
  std::string s;
  for (int b = 1; b <= w.columns; ++b) {
    const int c = m.Bcellt[b];
    if (!w.cellInside(c)) continue;
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    const int oldBottom = m.Bcellt_old[b];

    if (oldBottom == 0 && std::fabs(m.Pres[c]) < 1e-8 && !(slideRun && b < block2Start)) {
      s.clear();
      s += "Error in extrapolation, non-interpolated pressure\n";
      if (hint) s += hintText;
      appendf(s, "BCell = %d, pointbed = %d, Cellno = %d\n", b, pointbed(i, j), c);
      appendf(s, "Pres = %lf, Pres_old = %lf\n", m.Pres[c], presOld(oldBottom));
      columnLines(s, b, i, j);
      m.log.text(s);
    }

    if (m.Bnocells_old[b] != 0) continue;
    for (const Neighbour& nbr : neighbours) {
      const int x = w.v.nbr[nbr.direction][c];
      if (!w.cellInside(x) || x >= halfEnd || c >= halfEnd) continue;
      const double grad =
          0.0001 * std::fabs(m.Pres[x] - m.Pres[c]) / ((*nbr.half)[x] + (*nbr.half)[c]);
      if (!(grad > 0.2)) continue;
      s.clear();
      appendf(s, "Warning in extrapolation, too high pressure gradients-%s\n", nbr.side);
      if (hint) s += hintText;
      appendf(s, "BCell = %d, pointbed = %d, Cellno = %d, grad = %lf\n", b, pointbed(i, j), c, grad);
      appendf(s, "Pres = %lf, Pres_old = %lf, %s = %lf\n", m.Pres[c], presOld(oldBottom), nbr.presName, m.Pres[x]);
      columnLines(s, b, i, j);
      m.log.text(s);
    }
  }
}

}  // namespace nivra
