// Bed roughness per cell column: the global roughness of F 16 (or the one
// that the Strickler coefficient of W 1 gives) everywhere, then the values
// of the "bedrough" file ("bedrough.mpi%d" in a partitioned run) where it
// has them.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "grid/bed.h"
#include "grid/columns.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/text_file.h"

namespace nivra {

namespace {

// The smallest roughness the grid hands out (m).
constexpr double MinRoughness = 1e-5;

// A roughness height the flow can take from a file: finite and above 0.
bool isRoughnessHeight(double ks) { return std::isfinite(ks) && ks > 0.0; }

std::string roughnessFileName(const Model& m) {
  if (m.ctl.MpiBlocks > 0 && m.flags.MpiPartitionRun == 0) {
    char name[64];
    std::snprintf(name, sizeof name, "bedrough.mpi%d", m.ctl.MpiBlocks);
    return name;
  }
  return "bedrough";
}

}  // namespace

// A negative F 16 roughness asks for the roughness of the Strickler
// coefficient M: ks = (26 / M)^6. A coefficient that gives no finite
// roughness (M = 0) leaves the roughness as it is.
double controlRoughness(double roughness, double strickler, bool* kept) {
  bool unresolved = false;
  if (roughness < 0.0) {
    const double ks = strickler != 0.0 ? std::pow(26.0 / strickler, 6.0) : HUGE_VAL;
    if (std::isfinite(ks))
      roughness = ks;
    else
      unresolved = true;
  }
  if (kept) *kept = unresolved;
  return roughness >= MinRoughness ? roughness : MinRoughness;
}

// Sets the global roughness to the one F 16 stands for; the log says so
// when the Strickler coefficient gives no finite roughness.
void setGlobalRoughness(Model& m) {
  ControlVars& c = m.ctl;
  bool kept = false;
  c.Roughness = controlRoughness(c.Roughness, c.StricklerCoefficient, &kept);
  if (kept)
    m.log.write("Strickler coefficient %lf gives no roughness: roughness kept at %le m\n", c.StricklerCoefficient,
                c.Roughness);
}

void readBedrough(Model& m) {
  ControlVars& c = m.ctl;
  setGlobalRoughness(m);

  // Columns i = 2..MaxI, j = 2..MaxJ, as far as the array reaches.
  const bool haveArray = !m.RoughnessIJ.null();
  const long long rows = haveArray ? static_cast<long long>(m.RoughnessIJ.rows()) : 0;
  const long long cols = haveArray ? static_cast<long long>(m.RoughnessIJ.cols()) : 0;
  for (long long i = 2; i <= c.MaxI && i < rows; ++i)
    for (long long j = 2; j <= c.MaxJ && j < cols; ++j) m.RoughnessIJ(i, j) = c.Roughness;

  const std::string name = roughnessFileName(m);
  std::unique_ptr<TextFile> in = TextFile::open(m.path(name), m.log);
  if (!in) {
    m.WarningText.set("have not used " + name + " file ");
    if (c.BedroughMode == 1) fatal(m.log, -5, "Error: bedrough file not found when using F 90 1\n\n");
    return;
  }

  // Records "B i j roughness" up to the first that does not give three
  // values, or whose roughness is no finite positive height (nan, -9999):
  // no such value reaches the grid. Only a column of the grid (hasColumn:
  // a block holds it) that the array holds takes a value; the others, in
  // the arrays or beyond them, are skipped, not counted, and told by the
  // record count.
  const long long maxRecords = static_cast<long long>(c.MaxI) * 5 * static_cast<long long>(c.MaxJ);
  int count = 0;
  long long record = 0;
  int got = EOF;
  double value = 0.0;
  for (; record < maxRecords; ++record) {
    int i = 0, j = 0;
    got = in->scan("B %d %d %lf\n", &i, &j, &value);
    if (got != 3 || !isRoughnessHeight(value)) break;
    const bool column = i > 0 && j > 0 && i < rows && j < cols && hasColumn(m, i, j);
    if (haveArray) in->onTheGrid(column, "column");  // without the arrays there is no grid to name
    if (!column) continue;
    m.RoughnessIJ(i, j) = value;
    ++count;
  }
  const bool used = c.BedroughMode == 1;
  if (got == 3 && !isRoughnessHeight(value)) {
    const std::string said =
        cformat("record %lld holds the roughness %g, which is no finite positive height", record + 1, value);
    if (record == 0 && used) fatal(m.log, 1, "Error: no record can be read from %s; %s\n", name.c_str(), said.c_str());
    m.log.warning(cformat("Warning: %s after %lld records, reading stopped: %s\n", name.c_str(), record, said.c_str()));
  } else if (record == 0 && !used) {
    // Read but not used without F 90 1: a file of no record (a header line)
    // is told, and the run goes on.
    if (got != EOF)
      m.log.warning(cformat("Warning: no record 'B i j ks' can be read from %s (line %ld); without F 90 1 it is "
                            "not used\n",
                            name.c_str(), in->line()));
  } else {
    in->recordsRead(record);
  }
  in.reset();
  m.log.write("Have read %d roughness points from bedrough file\n", count);
}

}  // namespace nivra
