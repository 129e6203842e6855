// The small point files of the window's commands: the cell points
// "VorkePkt.dat", the roughness of the roughness editor "bedrough.t", the
// bed points "geodata.new", and the measured profiles of "verify" that the
// map view draws.
#include <algorithm>
#include <cstdio>
#include <string>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "model/text_file.h"
#include "model/write_failure.h"
#include "results/dispatch/dispatch.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// A menu command's file that cannot be written: the message line names it
// and the run ends with -4.
constexpr int MenuCannotWriteCode = -4;

}  // namespace

void writeVorkePkt(Model& m) {
  ReplacingFile f(m, "VorkePkt.dat");
  if (!f) cannotWrite(m, "VorkePkt.dat", WriteFailure::Open, MenuCannotWriteCode);
  writeCellPointLines(m, f.get());
  commitOrEnd(m, f, "VorkePkt.dat", MenuCannotWriteCode);
}

void writeBedroughT(Model& m) {
  if (m.Broughness.null()) return;
  ReplacingFile f(m, "bedrough.t");
  if (!f) cannotWrite(m, "bedrough.t", WriteFailure::Open, MenuCannotWriteCode);
  {
    CLocaleScope cLocale;
    for (int b = 1; b <= std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber); ++b) {
      const Block& B = m.grid.blocks[b];
      if (B.skip > 0) break;
      for (int i = B.istart; i <= B.iend; ++i)
        for (int j = B.jstart; j <= B.jend; ++j) {
          const double r = valueAt(m.Broughness, valueAt(m.Cbedcell, bottomCell(m, i, j)));
          if (r > 1e-10) std::fprintf(f.get(), "B %d %d %lf\n", i, j, r);
        }
    }
  }
  commitOrEnd(m, f, "bedrough.t", MenuCannotWriteCode);
}

void writeGeodataNew(Model& m) {
  const GeodataState& g = m.geo;
  if (g.ShowGeodata != 1) {
    m.WarningText.set("Have not read 'geodata' file");
    return;
  }
  // Its own message when it cannot be written, as the file of no other writing.
  const WritingApart alone(m);
  ReplacingFile f(m, "geodata.new");
  if (!f) {
    m.WarningText.set("Could not open 'geodata.new' file");
    return;
  }
  {
    CLocaleScope cLocale;
    const ControlVars& c = m.ctl;
    if (g.GeodataSFlag == 1)
      std::fprintf(f.get(), "S %lf %lf %lf %lf\n", g.GeodataS[0], g.GeodataS[1], g.GeodataS[2], g.GeodataS[3]);
    const int n = static_cast<int>(std::min<long long>(g.NoGeodataPoints, g.capacity()));
    const int step = c.F363Given ? 1 : std::max(1, c.GeodataWriteInterval);
    for (int p = 0; p < n; p += step) {
      if (c.F363Given)
        std::fprintf(f.get(), "E %lf %lf %lf\n", g.GeodataX[p] * c.F363Value1, g.GeodataY[p] * c.F363Value2, g.GeodataZ[p]);
      else if (valueAt(g.GeodataFlag, p) == 0)
        std::fprintf(f.get(), "E %lf %lf %lf\n", g.GeodataX[p], g.GeodataY[p], g.GeodataZ[p]);
    }
    std::fprintf(f.get(), "Z 0.0 0.0 0.0 \n");
  }
  if (!committedOrRefused(m, f)) m.WarningText.set("Could not open 'geodata.new' file");
}

// ---- "verify" ----

namespace {

// One P record after its letter; false when it is faulty (the reading ends).
bool readProfile(TextFile& file, VerifyTable::Record& r) {
  if (file.scan("%lf %lf %d", &r.x, &r.y, &r.lines) != 3) return false;
  if (r.lines < 1 || r.lines > VerifyTable::MaxProfileLines) return false;
  for (int k = 0; k < r.lines; ++k) {
    double v[3];
    if (file.scan("%lf %lf %lf", &v[0], &v[1], &v[2]) != 3) return false;
    for (int e = 0; e < 3; ++e)
      if (2 * k + e < VerifyTable::MaxValues) r.VerifyProfile[static_cast<size_t>(2 * k + e)] = v[e];
  }
  return true;
}

}  // namespace

void readVerifyFile(Model& m) {
  auto file = TextFile::open(m.path("verify"), m.log);
  if (!file) {
    m.pointFiles.verify.records.clear();
    m.pointFiles.verify.VerifyLoaded = 0;
    return;
  }
  readVerifyText(m, *file);
}

void readVerifyText(Model& m, TextFile& file) {
  VerifyTable& t = m.pointFiles.verify;
  t.records.clear();
  for (int step = 0; step < VerifyTable::MaxSteps && t.NoVerify() < VerifyTable::MaxRecords; ++step) {
    const int ch = file.get();
    if (ch == EOF) break;
    t.VerifyLoaded = 1;
    if (ch != 'P' && ch != 'Q') continue;
    VerifyTable::Record r;
    const bool whole = ch == 'P' ? readProfile(file, r)
                                 : file.scan("%lf %lf %lf %lf", &r.x, &r.y, &r.VerifyProfile[0], &r.VerifyProfile[1]) == 4;
    if (!whole) break;
    t.records.push_back(r);
  }
}

}  // namespace nivra
