#pragma once
// State of the time-series file "timei" kept beside the model arrays: the
// counts of the last read, the output times of its A records and the flags
// the computations take from it. The per-record tables (`TimeiTime`,
// `TimeiSedConc` ...) are model arrays of TimeiRecordsMax + 1 records; the
// output requests for "timeo" (`TimeoRequest`) are control variables, since
// the control-file reader clears them.
#include <algorithm>
#include <array>

#include "model/controls_letters.h"

namespace nivra {

// The quantities a read of "timei" can give, one bit each. A record sets the
// bits of the quantities it filled, in its own row of `TimeiGivenBits` and
// in the read's `TimeiGiven`. A consumer takes its quantity from the series
// only when the read gives it, and then interpolates over the records that
// gave it alone: a record of another kind between them changes nothing of
// it. A file of discharges alone leaves the concentrations, the wind and
// the levels of the control file in force.
enum class TimeiQuantity : unsigned {
  GroupDischarges = 1u << 0,  // D, N, Q: the discharges of groups 1..9
  SedimentInflow = 1u << 1,   // I, J with F 37 and inflow groups, C: sediment per inflow group and size
  MConcentrations = 1u << 2,  // M, N with M data sets: one concentration per M data set, in their order
  Level1 = 1u << 3,           // H, I, J: the first water level
  Level2 = 1u << 4,           // H, I, J; D and N with a reference cell: the second water level
  Wind = 1u << 5,             // I, M, N with a wind on F 52
  WqInput = 1u << 6,          // I, J, M, N when a water-quality record needs the irradiance
  CompConc = 1u << 7,         // M, N when a water-quality record needs a component's inflow
  TimeStep = 1u << 8,         // J, M, N: the time step of the sediment time loop
};

constexpr unsigned bitOf(TimeiQuantity q) { return static_cast<unsigned>(q); }

struct TimeiState {
  // ---- capacities ----
  static constexpr int PrintTimesMax = 100;  // A records kept per read
  static constexpr int SedConcEntries = 20;  // entries of one `TimeiSedConc` record at least
  static constexpr int InflowGroupsMax = 9;  // discharge groups 1..9 that may bring water in

  // Entries of a `TimeiSedConc` record with `sizes` sediment sizes and
  // `mDataSets` M data sets: the I, J and C records put size s of the g-th
  // inflow group at s + sizes g, so a record holds every size of every
  // inflow group after entry 0; the M and N records put the concentration
  // of the M data set of order k at k, one entry for each M data set.
  static constexpr int sedConcEntries(int sizes, int mDataSets) {
    return std::max({SedConcEntries, std::max(sizes, 0) * InflowGroupsMax + 1,
                     std::clamp(mDataSets, 0, ControlsLetters::MDataSetsMax)});
  }

  // ---- counts of the last read (0 at the start of every read) ----
  int NoTimei = 0;             // time records 0..NoTimei-1 (H, I, J, M, N, and D when D comes first)
  int NoTimeiPrintTimes = 0;   // output times 0..NoTimeiPrintTimes-1
  std::array<double, PrintTimesMax> TimeiPrintTime{};  // output times of the A records (s)
  unsigned TimeiGiven = 0;     // TimeiQuantity bits of the quantities the records of the last read filled

  // The last read's records gave quantity q: a consumer takes q from the
  // series only then, and its control-file value otherwise.
  bool gives(TimeiQuantity q) const { return (TimeiGiven & bitOf(q)) != 0; }
  void given(TimeiQuantity q) { TimeiGiven |= bitOf(q); }

  // ---- flags for the computations ----
  int IrradianceAbsentTold = 0;  // 1 once this water-quality run logged that it has no irradiance series
  int WeatherAbsentTold = 0;     // 1 once this water-quality run logged that it has no weather series
};

// A record made for the M data sets of a control file holds each of them,
// up to the most the control file takes.
static_assert(TimeiState::sedConcEntries(0, ControlsLetters::MDataSetsMax) == ControlsLetters::MDataSetsMax);

// Result codes of the reader beyond those of the file's own records.
namespace timei_code {
inline constexpr int SedConcTooMany = 104;   // sizes x inflow groups do not fit a concentration record
inline constexpr int TablesMissing = 105;    // a record met a time-series table that was never allocated
inline constexpr int MConcTooMany = 106;     // the M data sets do not fit a concentration record
}  // namespace timei_code

}  // namespace nivra
