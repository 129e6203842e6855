// The bed layers every column starts a sediment run with. A fresh start
// lays the sediment between the grid's bed and its non-erodible level into
// the stack: a top layer of at most the unit thickness over the rest, all
// of the grading of the N data sets. A stack read from "fracres" or
// "alldata" is checked against that thickness and, as F 310 asks, ends the
// run, is fitted to the grid, or moves the non-erodible level to fit it.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_columns.h"

namespace nivra {

namespace {

// A layer thinner than this holds nothing.
constexpr double EmptyLayer = 1e-20;
// Read stack and grid thickness may differ by this share before F 310 acts.
constexpr double ThicknessMismatch = 0.1;
constexpr int CohesionOverLowestBed = 5;
constexpr int ComputedSolidFraction = -1;
double& thickness(Model& m, int l, int b) { return m.BSedDistrib(l, 0, b); }

// Mean of a level over the four corner points of the column (i, j).
template <class Level>
double cornerMean(int i, int j, Level level) {
  return (level(i, j) + level(i - 1, j) + level(i, j - 1) + level(i - 1, j - 1)) * 0.25;
}

void setGradingOfDataSets(Model& m, int l, int b) {
  for (int s = 1; s <= m.ctl.NoSizes; ++s) m.BSedDistrib(l, s, b) = m.ctl.fraction(0, s);
}

// Fresh stack from the sediment thickness T: the top layer at most u.
void freshTwoLayers(Model& m, int b, double T, double u) {
  thickness(m, 1, b) = std::min(std::max(T, 0.0), u);
  thickness(m, 0, b) = std::max(T - thickness(m, 1, b), 0.0);
  setGradingOfDataSets(m, 0, b);
  setGradingOfDataSets(m, 1, b);
}

// Three or more layers: the part under the top shared evenly by the lower ones.
void freshManyLayers(Model& m, int b) {
  const int n = m.ctl.NoLayers;
  const double lower = thickness(m, 0, b) / (n - 1);
  const double top = thickness(m, 1, b);
  for (int l = 0; l <= n - 2; ++l) thickness(m, l, b) = lower;
  thickness(m, n - 1, b) = top;
  for (int l = 0; l < n; ++l) setGradingOfDataSets(m, l, b);
  for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Bsizework4(s, b) = 0.0;
}

void setSolidFractions(Model& m, int b) {
  for (int l = 0; l < m.ctl.NoLayers; ++l) m.Bsolidfraction(l, b) = m.ctl.F26Value;
  if (m.ctl.F264Option != ComputedSolidFraction) return;
  for (int l = 0; l <= m.Bnolayers[b]; ++l) m.Bsolidfraction(l, b) = packingOfGrading(m, l, b);
}

double stackThickness(Model& m, int b) {
  double S = 0.0;
  for (int l = 0; l < m.ctl.NoLayers; ++l) S += thickness(m, l, b);
  return S;
}

// F 310 = 1: the read stack made to fit the grid thickness T.
void fitStackToGrid(Model& m, int b, double T, double S) {
  if (T > S) {
    thickness(m, 0, b) += T - S;
    return;
  }
  double excess = S - T;
  for (int l = 0; l < m.ctl.NoLayers && excess > 0.0; ++l) {
    double& t = thickness(m, l, b);
    if (t < excess) {
      excess -= t;
      t = 0.0;
    } else {
      t -= excess;
      excess = 0.0;
    }
  }
}

void checkReadStack(Model& m, int b, int i, int j, double T) {
  const double S = stackThickness(m, b);
  if (std::fabs(T - S) / (T + 0.01 + S) <= ThicknessMismatch) return;
  switch (m.ctl.F310Option) {
    case 0:
      fatal(m.log, -8,
            "\nError for cell no. %d, i = %d, j = %d: The sediment thickness computed\n"
            "from the difference between the grid bed level and the koordina file\n"
            "is %lf meters. The sum of the thickness of the bed sediment layers is %lf meters\n"
            "The reason for the error is lack of correspondence between the information\n"
            "in the files: fracres, bedres, koomin and the unstruc/koordina.\n"
            "The problem can be solved by using F 310 1 or 2 in the control file\n\n",
            b, i, j, T, S);
    case 1: fitStackToGrid(m, b, T, S); break;
    default: break;  // F 310 = 2 moves the non-erodible level after all columns
  }
}

// The two-layer bed of F 37 1 and 2 moves its layers 0 and 1 alone: its
// sand lies in them whatever F 134, and layer 1 is its top. A stack of
// F 134 layers laid under it would hold sand the water never reaches, above
// the non-erodible level the grid shows, and the bed would stop eroding
// with that sand still in place.
bool twoLayerBed(const Model& m) { return m.ctl.TransientSediment != 3; }

void startColumn(Model& m, int i, int j, int b, double u, bool stackRead) {
  const int n = m.ctl.NoLayers;
  m.Bedmove[b] = 0.0;
  if (!m.Bdefect.null()) m.Bdefect[b] = 0.0;
  m.Bnolayers[b] = twoLayerBed(m) ? 1 : n - 1;

  const double T = (m.Zgrid(i, j, 1) + m.Zgrid(i - 1, j, 1) + m.Zgrid(i, j - 1, 1) + m.Zgrid(i - 1, j - 1, 1) -
                    m.BedIJ(3, i, j) - m.BedIJ(3, i - 1, j) - m.BedIJ(3, i, j - 1) - m.BedIJ(3, i - 1, j - 1)) *
                   0.25;

  if (m.ctl.CohesionMode == CohesionOverLowestBed && !m.BlowestBedLevel.null()) {
    const int plane = m.Bcellt[b] > 0 ? 3 : 0;
    m.BlowestBedLevel[b] = cornerMean(i, j, [&m, plane](int x, int y) { return m.BedIJ(plane, x, y); });
  }
  if (!stackRead) freshTwoLayers(m, b, T, u);
  if (!stackRead && n >= 3 && !twoLayerBed(m)) freshManyLayers(m, b);
  // Every layer has its grading now, so a packing from the grading is that
  // of the sand the layer holds and the first update finds nothing to settle.
  if (m.ctl.TransientSediment == 3) setSolidFractions(m, b);
  if (m.ctl.TransientSediment == 3 && m.flow.AlldataRead)
    for (int l = n - 1; l >= 1 && thickness(m, l, b) < EmptyLayer; --l) {
      thickness(m, l, b) = 0.0;
      m.Bnolayers[b] = l;
    }
  if (m.sed.FracresRead && thickness(m, m.Bnolayers[b], b) > u)
    fatal(m.log, -45, "Error in reading fracres file. Top layer larger then coarsest\ngrain size at i,j=%d %d\n", i, j);
  if (thickness(m, 1, b) < 0.0) fatal(m.log, -44, "Error, startup, negative bed layer at i,j=%d %d\n", i, j);
  if (stackRead) checkReadStack(m, b, i, j, T);
}

// F 310 = 2: the non-erodible level at every grid point of the blocks lies
// the mean stack thickness of its columns below the bed.
void fitNonErodibleLevel(Model& m) {
  const int lastI = static_cast<int>(m.BcellIJ.rows()) - 1;
  const int lastJ = static_cast<int>(m.BcellIJ.cols()) - 1;
  for (int k : ordinaryBlocks(m.grid)) {
    const Block& blk = m.grid.blocks[k];
    for (int i = std::max(blk.istart - 1, 0); i <= std::min(blk.iend, lastI); ++i)
      for (int j = std::max(blk.jstart - 1, 0); j <= std::min(blk.jend, lastJ); ++j) {
        double sum = 0.0, count = 0.0;
        for (int di = 0; di <= 1; ++di)
          for (int dj = 0; dj <= 1; ++dj) {
            if (i + di > lastI || j + dj > lastJ) continue;
            const int b = m.BcellIJ(i + di, j + dj);
            if (b <= 0) continue;
            sum += stackThickness(m, b);
            count += 1.0;
          }
        m.BedIJ(3, i, j) = m.Zgrid(i, j, 1) - sum / (count + 1e-10);
      }
  }
}

}  // namespace

void initialBedLayers(Model& m, double u) {
  const bool stackRead = m.sed.FracresRead || m.flow.AlldataRead || m.ctl.F306Option != 0;
  forEachBedColumn(m, [&](int i, int j, int b) { startColumn(m, i, j, b, u, stackRead); });
  if (m.ctl.F310Option == 2 && stackRead) fitNonErodibleLevel(m);
}

void emptyBedLayerOne(Model& m) {
  if (m.ctl.BedConcFlag[0] != 2) return;
  for (int b = m.grid.FirstBedCell; b <= m.grid.LastBedCell; ++b)
    for (int s = 0; s <= m.ctl.NoSizes; ++s) m.BSedDistrib(1, s, b) = 0.0;
}

}  // namespace nivra
