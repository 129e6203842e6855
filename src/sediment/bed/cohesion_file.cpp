// Cohesion of the bed layers (F 385): cohesive sediment stays put while the
// bed shear stress is below the cohesion of the top layer. One value for
// every column first (mode 4: only for dry columns), then, for mode 2, the
// file "cohesion" with one line per grid column, read line by line so that
// a short line ends the reading (a blank one is stepped over):
//   i j cohesion-of-layer-1 cohesion-of-layer-0 [layers 2 .. NoLayers - 1]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/text_file.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_columns.h"

namespace nivra {

namespace {

constexpr int CohesionFromFile = 2;
constexpr int CohesionOnDryColumns = 4;

bool insideStructured(const Model& m, int i, int j) {
  return i >= 0 && j >= 0 && i < static_cast<int>(m.BcellIJ.rows()) && j < static_cast<int>(m.BcellIJ.cols());
}

// Water depth of the column (i, j): the mean over its four corner points.
double columnDepth(const Model& m, int i, int j) {
  const int top = m.ctl.MaxK;
  return 0.25 * ((m.Zgrid(i, j, top) - m.Zgrid(i, j, 1)) + (m.Zgrid(i - 1, j, top) - m.Zgrid(i - 1, j, 1)) +
                 (m.Zgrid(i, j - 1, top) - m.Zgrid(i, j - 1, 1)) + (m.Zgrid(i - 1, j - 1, top) - m.Zgrid(i - 1, j - 1, 1)));
}

void setAllLayers(Model& m, int b, double v) {
  for (int l = 0; l < m.ctl.NoLayers; ++l) m.Bcohesion(l, b) = v;
}

void fillDefault(Model& m) {
  forEachBedColumn(m, [&](int i, int j, int b) {
    const bool wet = m.ctl.CohesionMode == CohesionOnDryColumns && columnDepth(m, i, j) > m.ctl.MinDepth;
    setAllLayers(m, b, wet ? 0.0 : m.ctl.F385Value2);
  });
}

// The line's further values, the cohesion of layers 2, 3, ... in order; a
// line that gives fewer leaves the rest as they were.
void readUpperLayers(Model& m, int b, TextFile& rest) {
  for (int l = 2; l < m.ctl.NoLayers; ++l)
    if (rest.scan("%lf", &m.Bcohesion(l, b)) != 1) return;
}

// Whether every cohesion the line gives is a number (nan and inf are none);
// the line is read again from its start.
bool cohesionsAreNumbers(const Model& m, TextFile& line) {
  line.rewind();
  double v[2] = {};
  bool numbers = line.scan("%*d %*d %lf %lf", &v[0], &v[1]) == 2 && std::isfinite(v[0]) && std::isfinite(v[1]);
  for (int l = 2; numbers && l < m.ctl.NoLayers && line.scan("%lf", &v[0]) == 1; ++l) numbers = std::isfinite(v[0]);
  line.rewind();
  line.scan("%*d %*d %lf %lf", &v[0], &v[1]);  // to the upper layers again
  return numbers;
}

void readCohesionFile(Model& m, TextFile& in) {
  // At most one line per possible grid column.
  const long long maxLines = (m.ctl.MaxI + 2LL) * (m.ctl.MaxJ + 2LL);
  long long used = 0, records = 0;
  std::unique_ptr<TextFile> text;
  for (long long line = 1; records < maxLines && (text = in.nextLine()); ++line) {
    int i, j;
    double layer1, layer0;
    const int got = text->scan("%d %d %lf %lf", &i, &j, &layer1, &layer0);
    if (got == EOF) continue;  // a blank line holds no record and ends nothing
    if (got != 4 || !cohesionsAreNumbers(m, *text)) {
      if (got == 4)
        m.log.write("Cohesion file line %lld: i,j=%d %d gives a cohesion that is not a number; the reading ends there\n",
                    line, i, j);
      in.recordRefused();
      break;
    }
    ++records;
    const int b = insideStructured(m, i, j) ? m.BcellIJ(i, j) : 0;
    in.onTheGrid(b > 0, "column");
    if (b <= 0) {
      m.log.write("Cohesion file line %lld: i,j=%d %d is no grid column, skipped\n", line, i, j);
      continue;
    }
    m.Bcohesion(1, b) = layer1;
    m.Bcohesion(0, b) = layer0;
    readUpperLayers(m, b, *text);
    ++used;
  }
  in.recordsRead(records);
  m.log.write("Cohesion file: %lld lines used\n", used);
}

}  // namespace

int readCohesion(Model& m) {
  if (m.ctl.CohesionMode == 0) return 0;
  fillDefault(m);
  if (m.ctl.CohesionMode != CohesionFromFile) return 0;
  std::unique_ptr<TextFile> in = TextFile::open(m.path("cohesion"), m.log);
  if (!in) return -20;
  readCohesionFile(m, *in);
  return 0;
}

}  // namespace nivra
