#pragma once
// State of the time-series file "timei" kept beside the model arrays: the
// counts of the last read, the output times of its A records and the flags
// the computations take from it. The per-record tables (`TimeiTime`,
// `TimeiSedConc` ...) are model arrays of TimeiRecordsMax + 1 records; the
// output requests for "timeo" (`TimeoRequest`) are control variables, since
// the control-file reader clears them.
#include <algorithm>
#include <array>

namespace nivra {

struct TimeiState {
  // ---- capacities ----
  static constexpr int PrintTimesMax = 100;  // A records kept per read
  static constexpr int SedConcEntries = 20;  // entries of one `TimeiSedConc` record at least
  static constexpr int InflowGroupsMax = 9;  // discharge groups 1..9 that may bring water in

  // Entries of a `TimeiSedConc` record with `sizes` sediment sizes: the I, J
  // and C records put size s of the g-th inflow group at s + sizes g, so a
  // record holds every size of every inflow group after entry 0.
  static constexpr int sedConcEntries(int sizes) {
    return std::max(SedConcEntries, std::max(sizes, 0) * InflowGroupsMax + 1);
  }

  // ---- counts of the last read (0 at the start of every read) ----
  int NoTimei = 0;             // time records 0..NoTimei-1 (H, I, J, M, N, and D when D comes first)
  int NoTimeiPrintTimes = 0;   // output times 0..NoTimeiPrintTimes-1
  std::array<double, PrintTimesMax> TimeiPrintTime{};  // output times of the A records (s)

  // ---- flags for the computations ----
  int TimeiVarStep = 0;        // 1: the time step comes from `TimeiTimeStep` (last of H, I = 0; J, M, N = 1)
  int TimeiUsed = 0;           // 1 once a transient D, N or Q record set it: group discharges from the series
  int IrradianceAbsentTold = 0;  // 1 once this water-quality run logged that it has no irradiance series
  int WeatherAbsentTold = 0;     // 1 once this water-quality run logged that it has no weather series
};

// Result codes of the reader beyond those of the file's own records.
namespace timei_code {
inline constexpr int SedConcTooMany = 104;   // sizes x inflow groups do not fit a concentration record
inline constexpr int TablesMissing = 105;    // a record met a time-series table that was never allocated
}  // namespace timei_code

}  // namespace nivra
