// The bed-layer stack along the middle grid line of a block, for ParaView:
// a legacy VTK polygon file in which every layer of every column on the
// line is a rectangle in the vertical plane of the line (distance along
// the line, level), coloured by the fractions of the grain sizes, the
// median grain size and the dominant grain size of the layer. The stack of
// a column stands on its non-erodible level, the lowest layer first.
//
// With F 404 = 5 the same call appends a bed continuity record of every
// column of the block to "bedtest": the bed change against the thickness
// the layers lost or gained since the start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "results/exports/export_fields.h"
#include "results/exports/exports.h"
#include "results/restart/restart.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// Block k, or none when there is no such block.
const Block* blockNumbered(const Model& m, int k) {
  const GridState& g = m.grid;
  return k >= 1 && k <= std::min(g.NoBlocks, BlockTable::MaxBlockNumber) ? &g.blocks[k] : nullptr;
}

// The index of the top layer of column b, within the rows of the stack.
int topLayer(const Model& m, int b) {
  const int rows = m.BSedDistrib.null() ? 1 : static_cast<int>(m.BSedDistrib.extent(0));
  return std::clamp(valueAt(m.Bnolayers, b), 0, rows - 1);
}

double layerThickness(const Model& m, int l, int b) { return valueAt(m.BSedDistrib, l, 0, b); }

// The total thickness of the layers of column b.
double stackThickness(const Model& m, int b) {
  double sum = 0.0;
  for (int l = 0; l <= topLayer(m, b); ++l) sum += layerThickness(m, l, b);
  return sum;
}

// The mean of a plane of BedIJ over the four corner points of column (i, j).
double cornerMean(const Model& m, int plane, int i, int j) {
  return 0.25 * (valueAt(m.BedIJ, plane, i - 1, j - 1) + valueAt(m.BedIJ, plane, i, j - 1) +
                 valueAt(m.BedIJ, plane, i, j) + valueAt(m.BedIJ, plane, i - 1, j));
}

// The grain diameter of size s (0 outside the sizes of the table).
double diameter(const Model& m, int s) {
  return s >= 0 && static_cast<size_t>(s) < m.ctl.SedDiameter.size() ? m.ctl.SedDiameter[static_cast<size_t>(s)]
                                                                      : 0.0;
}

// A column on the profile line: its column number, where it begins and
// ends along the line, and the level its stack stands on.
struct ProfileColumn {
  int b = 0;
  double from = 0.0, to = 0.0;
  double base = 0.0;
};

// The columns (i, jm) of the block's middle line jm, i = istart..iend; the
// distance along the line grows by the plan length of each column's side
// on grid line jm.
std::vector<ProfileColumn> bedProfile(const Model& m, const Block* B) {
  std::vector<ProfileColumn> profile;
  if (!B) return profile;
  const int jm = (B->jstart + B->jend) / 2;
  double along = 0.0;
  for (int i = B->istart; i <= B->iend; ++i) {
    ProfileColumn p;
    p.b = valueAt(m.BcellIJ, i, jm);
    p.from = along;
    along += std::hypot(valueAt(m.Xgrid, i, jm) - valueAt(m.Xgrid, i - 1, jm),
                        valueAt(m.Ygrid, i, jm) - valueAt(m.Ygrid, i - 1, jm));
    p.to = along;
    p.base = cornerMean(m, 3, i, jm);
    profile.push_back(p);
  }
  return profile;
}

// One rectangle per layer: its corners lower left, lower right, upper
// right, upper left, then the polygons.
void writeRectangles(const Model& m, const std::vector<ProfileColumn>& profile, int rectangles, FILE* f) {
  std::fprintf(f, "POINTS %d float\n", 4 * rectangles);
  for (const ProfileColumn& p : profile) {
    double z = p.base;
    for (int l = 0; l <= topLayer(m, p.b); ++l) {
      const double top = z + layerThickness(m, l, p.b);
      std::fprintf(f, "%lf %lf %lf  ", p.from, 0.0, z);
      std::fprintf(f, "%lf %lf %lf  ", p.to, 0.0, z);
      std::fprintf(f, "%lf %lf %lf  ", p.to, 0.0, top);
      std::fprintf(f, "%lf %lf %lf\n", p.from, 0.0, top);
      z = top;
    }
  }
  std::fprintf(f, "\nPOLYGONS %d %d\n", rectangles, 5 * rectangles);
  for (int r = 0; r < rectangles; ++r) std::fprintf(f, "4 %d %d %d %d\n", 4 * r, 4 * r + 1, 4 * r + 2, 4 * r + 3);
}

// A fraction or diameter; magnitudes below 1e-14 are written 0.0.
void writeSmall(double value, FILE* f) {
  if (std::fabs(value) < 1e-14)
    std::fprintf(f, " 0.0");
  else
    std::fprintf(f, " %lg", value);
}

// One field of the layers: a text line per column, its layers bottom first.
template <class Write>
void writeLayerField(const Model& m, const std::vector<ProfileColumn>& profile, const std::string& name, FILE* f,
                     Write write) {
  std::fprintf(f, "\nSCALARS %s float 1\nLOOKUP_TABLE default\n", name.c_str());
  for (const ProfileColumn& p : profile) {
    for (int l = 0; l <= topLayer(m, p.b); ++l) write(l, p.b);
    std::fprintf(f, "\n");
  }
}

void writeLayerFields(const Model& m, const std::vector<ProfileColumn>& profile, FILE* f) {
  const int sizes = std::min(m.ctl.NoSizes, static_cast<int>(m.ctl.SedDiameter.size()) - 1);
  for (int s = 1; s <= sizes; ++s)
    writeLayerField(m, profile, cformat("Sediment_fraction_%d", s), f,
                    [&](int l, int b) { writeSmall(valueAt(m.BSedDistrib, l, s, b), f); });
  writeLayerField(m, profile, "D50", f, [&](int l, int b) { writeSmall(sieveDiameter(m, l, b, 0.5), f); });
  // the first of equal fractions wins, so a layer without any shows size 1
  writeLayerField(m, profile, "Dominant_size", f, [&](int l, int b) {
    const int s = dominantSize(m, l, b);
    std::fprintf(f, " %lf", diameter(m, s > 0 ? s : std::min(1, sizes)));
  });
}

// Appends the continuity record of every column of block B to "bedtest",
// made with its header and first record by the first call of the process
// (one file, put in place with the writing it belongs to). False when the
// file could not be written.
bool appendBedTest(Model& m, const Block* B) {
  std::string text = cformat("\nIter %d\n\n", m.flow.Iter);
  for (int i = B ? B->istart : 1; B && i <= B->iend; ++i)
    for (int j = B->jstart; j <= B->jend; ++j) {
      const int b = valueAt(m.BcellIJ, i, j);
      const double T = stackThickness(m, b);
      const double zne = cornerMean(m, 3, i, j);
      const double d0 = cornerMean(m, 0, i, j) - zne;  // the sediment thickness at the start
      const double moved = valueAt(m.BedIJ, 5, i, j);
      appendf(text, "%lf %lf %lf %lf %lf %lf", moved + (d0 - T), moved, T - d0, T, d0, zne);
      const int c = valueAt(m.Bcellt, b);
      const bool wet = m.mesh.isCell(c);
      appendf(text, " %lf %lf %lf\n", wet ? valueAt(m.Cxvel, c) : 0.0, wet ? valueAt(m.Czvel, c) : 0.0,
              wet ? valueAt(m.Ckinen, c) : 0.0);
    }
  // A record the file cannot take is lost: the caller tells it on the
  // message line and in "boogie", and the run goes on (the file checks the
  // bed's continuity; no result depends on it).
  if (m.results.BedTestStarted != 0) return appendFile(m.path("bedtest"), text);
  const std::string header =
      "Continuity test file: Bed defect, Bedmove[b],Sum BSedDistrib[0], Surf[OR]-Surf[LB], Cxvel, Cyvel, "
      "Ckinen\n\n";
  ReplacingFile f(m, "bedtest");
  if (!f || std::fwrite(header.data(), 1, header.size(), f.get()) != header.size() ||
      std::fwrite(text.data(), 1, text.size(), f.get()) != text.size() || !committedOrRefused(m, f))
    return false;
  m.results.BedTestStarted = 1;
  return true;
}

}  // namespace

int writeParaBed2D(Model& m, int block) {
  const std::string name = outputFileName(m, OutputFamily::ParaBed);
  ReplacingFile f(m, OwnName::made(name), nextOutputName(m, OutputFamily::ParaBed));
  if (!f) cannotWrite(m, "ParaBed2D.vtk");
  const Block* B = blockNumbered(m, block);
  const std::vector<ProfileColumn> profile = bedProfile(m, B);
  int rectangles = 0;
  for (const ProfileColumn& p : profile) rectangles += topLayer(m, p.b) + 1;
  {
    CLocaleScope cLocale;
    std::fprintf(f.get(), "# vtk DataFile Version 2.0\n");
    std::fprintf(f.get(), "NIVRA 3 2D bed file %s \n", titleText(m.ctl).c_str());
    std::fprintf(f.get(), "ASCII\nDATASET POLYDATA\n");
    writeRectangles(m, profile, rectangles, f.get());
    std::fprintf(f.get(), "\nCELL_DATA %d\n", rectangles);
    writeLayerFields(m, profile, f.get());
  }
  commitOrEnd(m, f, "ParaBed2D.vtk");
  m.WarningText.set("have written ParaBed file  ");
  if (m.ctl.F404Mode == 5 && !appendBedTest(m, B)) {
    const std::string text = "cannot open file 'bedtest' ";
    m.WarningText.set(text);
    m.log.text(text + "\n");
    return -1;
  }
  return 0;
}

}  // namespace nivra
