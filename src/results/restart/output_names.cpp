// Names of the output files: one table of the file families with their
// plain, partition and numbered patterns and the switch that numbers them,
// and one rule that turns a family into the name of its next file.
//
// Patterns hold placeholders instead of printf conversions, so every
// pattern takes its values in any order and no pattern can ask for a value
// it is not given: {P} the partition (F 308), {L} the nesting level, {B}
// the block and {I} the grid line of a cross section, {n} the counter,
// {n3} {n4} {n5} the counter zero-padded to at least that many digits.
#include <cstdio>
#include <string>
#include <string_view>

#include "model/model.h"
#include "model/own_names.h"
#include "results/restart/restart.h"

namespace nivra {

namespace {

// When a family writes a numbered series.
enum class NumberedWhen {
  Never,
  ResultSeries,           // P 10 or P 15
  ResultSeriesOrMode,     // P 10, P 15 or a positive mode
  ResultSeriesOrPrints,   // P 10, P 15 or print times of "timei"
  IntervalOrMode,         // P 10 or a positive mode
  Interval,               // P 10
  ComponentSeries,        // P 9
  Always,
};

struct FamilyNames {
  OutputFamily family;
  const char* plain;              // null: always numbered
  const char* plainPartition;     // null: the plain name in a partition run too
  const char* numbered;           // null: never numbered
  const char* numberedPartition;  // null: the numbered name in a partition run too
  NumberedWhen when;
};

constexpr FamilyNames Families[] = {
    {OutputFamily::TextResult, "result", "result.mpi{P}", "result.{n4}", "result.mpi{P}.{n4}",
     NumberedWhen::ResultSeries},
    {OutputFamily::BinaryResult, "resultb", nullptr, "result.{n4}", "result.mpi{P}.{n4}", NumberedWhen::ResultSeries},
    {OutputFamily::ResultCopy, "result.csh", nullptr, nullptr, nullptr, NumberedWhen::Never},
    {OutputFamily::BedResult, "bedres.t", "bedres.mpi{P}.t", "bedres.{n4}", "bedres.mpi{P}.{n4}",
     NumberedWhen::ResultSeries},
    {OutputFamily::Profile, "boogie.spe", nullptr, "boogie.spe{n4}", nullptr, NumberedWhen::ResultSeries},
    {OutputFamily::DiagnosticSpe, "boogie.spe", nullptr, nullptr, nullptr, NumberedWhen::Never},
    {OutputFamily::Habitat, "habitat", nullptr, nullptr, nullptr, NumberedWhen::Never},
    {OutputFamily::BedPoints, "beddata.sim", nullptr, nullptr, nullptr, NumberedWhen::Never},
    {OutputFamily::Outline, "vadrum", nullptr, nullptr, nullptr, NumberedWhen::Never},
    {OutputFamily::CellPoints, "VorkePkt.dat", nullptr, "vorke_{n5}.dat", nullptr, NumberedWhen::ResultSeries},
    {OutputFamily::Interres, "interres", nullptr, "interres.{n3}", nullptr, NumberedWhen::ResultSeriesOrMode},
    {OutputFamily::Interres14, "interres14", nullptr, "interres14.{n3}", nullptr, NumberedWhen::ResultSeries},
    {OutputFamily::LineVelocities, "ParaView2c.vtk", nullptr, "pav2c_{n5}.vtk", nullptr, NumberedWhen::ResultSeries},
    {OutputFamily::LineConcentrations, "ParaView2cc.vtk", nullptr, "pav2cc_{n5}.vtk", nullptr,
     NumberedWhen::ResultSeries},
    // The partition form of the plain name carries the partition before the
    // ending, unlike every other family's name.
    {OutputFamily::CrossSection, "ParaCross_{B}_{I}.vtk", "ParaCross_{B}_{I}.mpi{P}.vtk", "parc{B}_{I}_{n5}.vtk",
     "parc.mpi{P}.{n5}.vtk", NumberedWhen::ResultSeriesOrPrints},
    {OutputFamily::TecplotFE, "tecplfe.dat", "tecplfe.mpi{P}.dat", "tec3_{n5}.dat", nullptr,
     NumberedWhen::ResultSeries},
    {OutputFamily::TecplotPlan, "tecplot2.dat", "tecplot2.mpi{P}.dat", "tec2_{n5}.dat", "tec2.mpi{P}.{n5}.dat",
     NumberedWhen::ResultSeries},
    {OutputFamily::TecplotPlanNested, "tecplot2.dat", "tecplot2.mpi{P}.dat", "tec2_n{L}_{n5}.dat", nullptr,
     NumberedWhen::ResultSeries},
    {OutputFamily::ParaView3D, "ParaView3U.vtk", "ParaView3U.mpi{P}.dat", "paru3_{n5}.vtk", "paru.mpi{P}.{n5}.vtk",
     NumberedWhen::ResultSeriesOrPrints},
    {OutputFamily::ParaView2D, "ParaView2.vtk", "ParaView2.mpi{P}.vtk", "pav2_{n5}.vtk", "pav2.mpi{P}.{n5}.vtk",
     NumberedWhen::IntervalOrMode},
    {OutputFamily::ParaView2DNested, "ParaView2_n{L}.vtk", "ParaView2_n{L}.mpi{P}.vtk", "pav2_n{L}_{n5}.vtk",
     nullptr, NumberedWhen::Interval},
    {OutputFamily::ParaBed, "ParaBed2D.vtk", nullptr, "pab2_{n5}.vtk", nullptr, NumberedWhen::Interval},
    {OutputFamily::Fracres, "fracres.new", "fracres.mpi{P}.new", "fracres_{n5}.new", "fracres.mpi{P}.{n5}.new",
     NumberedWhen::ResultSeries},
    {OutputFamily::Compres, "compres", nullptr, "compres.{n3}", nullptr, NumberedWhen::ComponentSeries},
    {OutputFamily::Con2res, "con2res.new", "con2res.mpi{P}.new", "con2res.{n3}", "con2res.mpi{P}.{n3}",
     NumberedWhen::ComponentSeries},
    {OutputFamily::Alldata, nullptr, nullptr, "alldata.{n}", nullptr, NumberedWhen::Always},
    {OutputFamily::GridSnapshot, nullptr, nullptr, "unstruc.{n}", nullptr, NumberedWhen::Always},
};

// Whether family pattern `pattern` has the form of `own`, a name of the
// cleaner's list: each placeholder where the list has '#' (a run of digits).
constexpr bool sameForm(std::string_view pattern, std::string_view own) {
  size_t j = 0;
  for (size_t i = 0; i < pattern.size(); ++i, ++j) {
    if (j >= own.size()) return false;
    if (pattern[i] != '{') {
      if (pattern[i] != own[j]) return false;
      continue;
    }
    if (own[j] != '#') return false;
    i = pattern.find('}', i);
    if (i == std::string_view::npos) return false;
  }
  return j == own.size();
}

constexpr bool onTheCleanersList(const char* pattern) {
  if (pattern == nullptr) return true;
  for (std::string_view own : OwnOutputNames)
    if (sameForm(pattern, own)) return true;
  return false;
}

// Every name a family writes is one the cleaner of temporaries knows (so
// OwnName::made never refuses it).
constexpr bool everyFamilyOnTheCleanersList() {
  for (const FamilyNames& f : Families)
    if (!onTheCleanersList(f.plain) || !onTheCleanersList(f.plainPartition) || !onTheCleanersList(f.numbered) ||
        !onTheCleanersList(f.numberedPartition))
      return false;
  return true;
}
static_assert(everyFamilyOnTheCleanersList(), "a family's name is missing from OwnOutputNames (model/own_names.h)");

const FamilyNames& namesOf(OutputFamily family) {
  for (const FamilyNames& f : Families)
    if (f.family == family) return f;
  return Families[0];  // every family is in the table (see the test of the table)
}

// The values a pattern's placeholders stand for.
struct PatternValues {
  int partition = 0;
  OutputNameParts parts;
  long counter = 0;
};

std::string expand(std::string_view pattern, const PatternValues& v) {
  std::string out;
  char number[32];
  for (size_t i = 0; i < pattern.size(); ++i) {
    const size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += pattern[i];
      continue;
    }
    const std::string_view key = pattern.substr(i + 1, close - i - 1);
    if (key == "P")
      std::snprintf(number, sizeof number, "%d", v.partition);
    else if (key == "L")
      std::snprintf(number, sizeof number, "%d", v.parts.level);
    else if (key == "B")
      std::snprintf(number, sizeof number, "%d", v.parts.block);
    else if (key == "I")
      std::snprintf(number, sizeof number, "%d", v.parts.line);
    else if (key == "n")
      std::snprintf(number, sizeof number, "%ld", v.counter);
    else  // n3, n4, n5
      std::snprintf(number, sizeof number, "%0*ld", key.back() - '0', v.counter);
    out += number;
    i = close;
  }
  return out;
}

bool readable(const Model& m, const std::string& name) {
  FILE* f = std::fopen(m.path(name).c_str(), "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Counters 0 .. LastCounter are probed; the last one is reused when all are taken.
constexpr long LastCounter = 999998;

}  // namespace

bool outputNumbered(const Model& m, OutputFamily family, int mode) {
  const ControlVars& c = m.ctl;
  const bool series = c.ResultInterval != 0 || c.DebugWriteIter != 0;
  switch (namesOf(family).when) {
    case NumberedWhen::Never: return false;
    case NumberedWhen::ResultSeries: return series;
    case NumberedWhen::ResultSeriesOrMode: return series || mode > 0;
    case NumberedWhen::ResultSeriesOrPrints: return series || m.timei.NoTimeiPrintTimes > 0;
    case NumberedWhen::IntervalOrMode: return c.ResultInterval != 0 || mode > 0;
    case NumberedWhen::Interval: return c.ResultInterval != 0;
    case NumberedWhen::ComponentSeries: return c.NumberedCon2res != 0;
    case NumberedWhen::Always: return true;
  }
  return false;
}

std::string outputFileName(const Model& m, OutputFamily family, const OutputNameParts& parts) {
  const FamilyNames& f = namesOf(family);
  const bool partition = m.ctl.MpiBlocks > 0;
  PatternValues v{m.ctl.MpiBlocks, parts, 0};
  if (!outputNumbered(m, family, parts.mode) || !f.numbered)
    return expand(partition && f.plainPartition ? f.plainPartition : (f.plain ? f.plain : ""), v);
  const char* pattern = partition && f.numberedPartition ? f.numberedPartition : f.numbered;
  std::string name;
  for (v.counter = 0; v.counter <= LastCounter; ++v.counter) {
    name = expand(pattern, v);
    if (!readable(m, name)) break;
  }
  return name;
}

NextName nextOutputName(const Model& m, OutputFamily family, const OutputNameParts& parts) {
  if (!outputNumbered(m, family, parts.mode) || !namesOf(family).numbered) return {};
  return [&m, family, parts] { return OwnName::made(outputFileName(m, family, parts)); };
}

}  // namespace nivra
