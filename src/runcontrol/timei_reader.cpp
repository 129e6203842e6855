// The time-series file "timei" of a transient run: discharges of the
// discharge groups, reference water levels, inflow concentrations of
// sediment and water-quality components, wind, irradiance, variable time
// steps, output times and the output requests for "timeo".
//
// The file is a stream of records, each an upper-case letter followed by its
// numbers. Every other byte is skipped, so a capital letter inside any text
// starts a record. Each read starts the tables again at record 0; entries
// beyond those the present file fills keep what an earlier read left there.
// Each record notes in its row which quantities it gave (`TimeiGivenBits`),
// and the read which any record gave (`TimeiState::gives`): a consumer takes
// from the series only those, interpolated over the records that gave them.
//
// Every record is checked against the table it fills before a value is
// stored: the time records against the allocated records, the concentrations
// of all inflow groups and those of every M data set against the entries of
// a concentration record, the output requests against their 20 records and
// the output times against their 100 places.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/run_file.h"
#include "model/text_file.h"
#include "model/transient.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

constexpr const char* TimeiFile = "timei";
constexpr const char* EchoFile = "timei.out";

// Two times are the same when they differ by at most this (s).
constexpr double SameTime = 0.0001;
// Scanner steps allowed per record of the capacity: bounds the work on a
// file without records.
constexpr long long StepsPerRecord = 3000;

// Water-quality record types whose computation takes an irradiance (or a
// like forcing value) from the time series, and the type that takes an
// inflow concentration of a component.
constexpr std::initializer_list<int> IrradianceTypes = {42, 51, 132, 151, 152, 161, 162, 272, 281, 282, 6100};
constexpr std::initializer_list<int> ComponentConcTypes = {1060};

// Variable letters of an output request that take no further number.
constexpr const char* PlainOutputLetters = "pvuwfakedtmQ";

// Discharge groups 1..9 that carry inflow and have boundary surfaces.
int countInflowGroups(const Model& m) {
  int n = 0;
  for (int g = 1; g <= 9; ++g)
    if (m.flow.groups[g].inflow == 1 && m.flow.groups[g].surfaces > 0) ++n;
  return n;
}

bool someQRecordOfType(const ControlVars& c, std::initializer_list<int> types) {
  const int n = std::clamp(c.NoQRecords, 0, static_cast<int>(c.QRecord.size()));
  for (int q = 0; q < n; ++q)
    for (int t : types)
      if (c.QRecord[q].type == t) return true;
  return false;
}

// Records the time-series tables can hold: TimeiRecordsMax + 1 once they
// are allocated with their widths, 0 while any of them is missing.
long long recordCapacity(const Model& m) {
  const long long wanted = std::max(0LL, m.ctl.TimeiRecordsMax + 1LL);
  if (m.TimeiSedConc.cols() < static_cast<size_t>(TimeiState::SedConcEntries) || m.TimeiWind.cols() < 3 ||
      m.TimeiDischarge.cols() < 10)
    return 0;
  const size_t rows = std::min({m.TimeiTime.size(), m.TimeiTimeStep.size(), m.TimeiLevel1.size(),
                                m.TimeiLevel2.size(), m.TimeiSedConc.rows(), m.TimeiWind.rows(),
                                m.TimeiWqInput.size(), m.TimeiCompConc.size(), m.TimeiDischarge.rows(),
                                m.TimeiGivenBits.size()});
  return std::min(wanted, static_cast<long long>(rows));
}

// One read of the file: the derived settings fixed at its start and the
// record indices of the D/Q and C records.
class TimeiReader {
 public:
  TimeiReader(Model& model, TextFile& input)
      : m(model), c(model.ctl), t(model.timei), in(input) {
    isTransient = nivra::isTransient(c);
    windGiven = isTransient && c.WindParams[0] > 1e-10;
    refCellDefined = c.RefCellGroup > 0 || c.RefCell2 > 0;
    irradiance = someQRecordOfType(c, IrradianceTypes);
    componentConc = someQRecordOfType(c, ComponentConcTypes);
    inflowGroups = countInflowGroups(m);
    sizes = std::max(0, c.NoSizes);
    mConcs = std::max(c.NoMDataSets, 0);
    capacity = recordCapacity(m);
  }

  // What record() gives for a byte that begins no record.
  static constexpr int NoRecord = -1;

  // Scans the file; the first record that fails ends it with its code.
  int scan() {
    if (capacity > 0) {
      // Entries 0..NoSizes of record 0 start at 0 (the total and each size).
      const int last = std::min<long long>(sizes, static_cast<long long>(m.TimeiSedConc.cols()) - 1);
      for (int s = 0; s <= last; ++s) m.TimeiSedConc(0, s) = 0.0;
      // No record of this read has given anything yet.
      for (long long r = 0; r < capacity; ++r) m.TimeiGivenBits[r] = 0;
    }
    const long long limit = static_cast<long long>(c.TimeiRecordsMax) * StepsPerRecord;
    for (long long step = 0; step < limit; ++step) {
      const int ch = in.get();
      if (ch == EOF) break;
      const int code = record(ch);
      if (code > 0) return code;
      if (code == 0) ++records;
    }
    return 0;
  }

  int inflowGroups = 0;
  int sizes = 0;
  long long records = 0;  // the records read, of every letter

 private:
  int record(int letter) {
    switch (letter) {
      case 'A': return recordA();
      case 'C': return recordC();
      case 'D': return recordD();
      case 'H': return recordH();
      case 'I': return recordI();
      case 'J': return recordJ();
      case 'M': return recordM();
      case 'N': return recordN();
      case 'O': return recordO();
      case 'Q': return recordQ();
      default: in.skipped(); return NoRecord;
    }
  }

  // ---- checks shared by the records ----

  // Record `r` of the time-series tables may be written.
  bool fits(long long r) const { return r >= 0 && r < capacity; }
  // The code of a record that finds no room: too many records, or no tables.
  int noRoom() const { return capacity == 0 ? timei_code::TablesMissing : 11; }

  // The concentrations of every size and inflow group fit the record after
  // entry 0 (the tables are made for every size of nine groups).
  bool inflowConcFits() const {
    return static_cast<long long>(sizes) * inflowGroups < static_cast<long long>(m.TimeiSedConc.cols());
  }

  // A negative or non-finite time and a time before the previous record's;
  // the order test is made also after a negative time, and its code then
  // wins.
  int timeTests(int n, double time, int negativeCode) const {
    int code = 0;
    if (!(time >= 0.0) || !std::isfinite(time)) code = negativeCode;
    if (n > 0 && m.TimeiTime[n - 1] > time) code = 9;
    return code;
  }

  // A time step of a J, M or N record: a step of 0 s would never move the
  // run on in time (the bed would be divided by it), as a negative one would
  // run it back.
  static bool timeStepUsable(double step) { return step > 0.0; }

  // The time record `r` filled by this read holds the same time.
  bool sameTimeAs(int r, double time) const {
    return r >= 0 && r < t.NoTimei && std::fabs(m.TimeiTime[r] - time) <= SameTime;
  }

  // Counts the time record n; more than TimeiRecordsMax gives 11.
  int countRecord(int n) {
    t.NoTimei = n + 1;
    return t.NoTimei > c.TimeiRecordsMax ? 11 : 0;
  }

  // Reads `count` values; false when one is missing or not finite.
  bool readValues(double* first, int count) {
    for (int i = 0; i < count; ++i)
      if (in.scan(" %lf", first + i) != 1 || !std::isfinite(first[i])) return false;
    return true;
  }
  // Reads one value that must be finite.
  bool readValue(double* v) { return in.scan(" %lf", v) == 1 && std::isfinite(*v); }
  // Reads the three wind values of record n.
  bool readWind(int n) { return readValue(&m.TimeiWind(n, 0)) && readValue(&m.TimeiWind(n, 1)) && readValue(&m.TimeiWind(n, 2)); }
  // The start of an I or J record: time, two discharges, two levels and,
  // for J, the time step; false when one is missing or not finite.
  bool readIJHead(int n, bool timeStep) {
    double* const values[] = {&m.TimeiTime[n], &m.TimeiDischarge(n, 0), &m.TimeiDischarge(n, 1), &m.TimeiLevel1[n],
                              &m.TimeiLevel2[n], &m.TimeiTimeStep[n]};
    const int count = timeStep ? 6 : 5;
    for (int i = 0; i < count; ++i)
      if (!readValue(values[i])) return false;
    return true;
  }

  // Sediment concentrations of each inflow group in turn, sizes 1..NoSizes,
  // into entry s + NoSizes * g of record r.
  bool readInflowConc(int r) {
    for (int g = 0; g < inflowGroups; ++g)
      for (int s = 1; s <= sizes; ++s)
        if (!readValue(&m.TimeiSedConc(r, s + sizes * g))) return false;
    return true;
  }

  bool sedimentInflow() const { return c.TransientSediment > 0 && inflowGroups > 0; }

  // What record r filled: in its row, and for the read.
  void given(int r, TimeiQuantity q) {
    m.TimeiGivenBits[r] |= bitOf(q);
    t.given(q);
  }
  void givenIf(int r, bool filled, TimeiQuantity q) {
    if (filled) given(r, q);
  }
  void givenLevels(int r) {
    given(r, TimeiQuantity::Level1);
    given(r, TimeiQuantity::Level2);
  }

  // ---- the records ----

  // A: an output time. The times are written in the order they come, so
  // one that is no number or goes back would pass by every later one:
  // refused as the time of any other record is.
  int recordA() {
    double time = 0.0;
    if (in.scan("%lf\n", &time) != 1) return 44;
    if (t.NoTimeiPrintTimes >= TimeiState::PrintTimesMax) return 44;
    if (!std::isfinite(time) || (t.NoTimeiPrintTimes > 0 && t.TimeiPrintTime[t.NoTimeiPrintTimes - 1] > time))
      return 44;
    t.TimeiPrintTime[t.NoTimeiPrintTimes++] = time;
    return 0;
  }

  // H: time and two water levels.
  int recordH() {
    const int n = t.NoTimei;
    if (!fits(n)) return noRoom();
    if (in.scan("%lf", &m.TimeiTime[n]) != 1 || !readValue(&m.TimeiLevel1[n]) || !readValue(&m.TimeiLevel2[n]))
      return 65;
    if (int code = timeTests(n, m.TimeiTime[n], 65)) return code;
    if (int code = countRecord(n)) return code;
    givenLevels(n);
    return 0;
  }

  // I: time, two discharges and two levels; sediment inflow, wind and
  // irradiance as the run needs them.
  int recordI() {
    const int n = t.NoTimei;
    if (!fits(n)) return noRoom();
    if (sedimentInflow() && !inflowConcFits()) return timei_code::SedConcTooMany;
    if (!readIJHead(n, false)) return 8;
    if (int code = timeTests(n, m.TimeiTime[n], 8)) return code;
    if (sedimentInflow() && !readInflowConc(n)) return 101;
    if (windGiven && !readWind(n)) return 12;
    if (irradiance && !readValue(&m.TimeiWqInput[n])) return 13;
    if (int code = countRecord(n)) return code;
    givenLevels(n);
    givenIf(n, sedimentInflow(), TimeiQuantity::SedimentInflow);
    givenIf(n, windGiven, TimeiQuantity::Wind);
    givenIf(n, irradiance, TimeiQuantity::WqInput);
    return 0;
  }

  // J: as I without wind, with a time step of its own.
  int recordJ() {
    const int n = t.NoTimei;
    if (!fits(n)) return noRoom();
    if (sedimentInflow() && !inflowConcFits()) return timei_code::SedConcTooMany;
    if (!readIJHead(n, true)) return 8;
    if (int code = timeTests(n, m.TimeiTime[n], 8)) return code;
    if (sedimentInflow() && !readInflowConc(n)) return 103;
    if (!timeStepUsable(m.TimeiTimeStep[n])) return 12;
    if (irradiance && !readValue(&m.TimeiWqInput[n])) return 13;
    if (int code = countRecord(n)) return code;
    givenLevels(n);
    given(n, TimeiQuantity::TimeStep);
    givenIf(n, sedimentInflow(), TimeiQuantity::SedimentInflow);
    givenIf(n, irradiance, TimeiQuantity::WqInput);
    return 0;
  }

  // The tail that M and N share: wind, the M-concentrations, the time-step
  // test, irradiance and the component concentration.
  int mTail(int n) {
    if (static_cast<size_t>(mConcs) > m.TimeiSedConc.cols()) return timei_code::MConcTooMany;
    if (windGiven && !readWind(n)) return 12;
    if (!readValues(m.TimeiSedConc.row(n), mConcs)) return 10;
    if (!timeStepUsable(m.TimeiTimeStep[n])) return 12;
    if (irradiance && !readValue(&m.TimeiWqInput[n])) return 13;
    if (componentConc && !readValue(&m.TimeiCompConc[n])) return 14;
    return 0;
  }

  // What an M or N record n gave besides its discharges and level.
  void mGiven(int n) {
    given(n, TimeiQuantity::TimeStep);
    givenIf(n, windGiven, TimeiQuantity::Wind);
    givenIf(n, mConcs > 0, TimeiQuantity::MConcentrations);
    givenIf(n, irradiance, TimeiQuantity::WqInput);
    givenIf(n, componentConc, TimeiQuantity::CompConc);
  }

  // M: time and time step with the concentrations of the M data sets.
  int recordM() {
    const int n = t.NoTimei;
    if (!fits(n)) return noRoom();
    if (in.scan("%lf", &m.TimeiTime[n]) != 1 || !readValue(&m.TimeiTimeStep[n])) return 8;
    if (int code = timeTests(n, m.TimeiTime[n], 8)) return code;
    if (int code = mTail(n)) return code;
    if (int code = countRecord(n)) return code;
    mGiven(n);
    return 0;
  }

  // N: as M with the discharges of groups 1..9 and a reference level.
  int recordN() {
    const int n = t.NoTimei;
    if (!fits(n)) return noRoom();
    if (in.scan("%lf", &m.TimeiTime[n]) != 1 || !readValue(&m.TimeiTimeStep[n])) return 8;
    if (int code = timeTests(n, m.TimeiTime[n], 8)) return code;
    if (!readValues(m.TimeiDischarge.row(n) + 1, 9)) return 10;
    if (refCellDefined && !readValue(&m.TimeiLevel2[n])) return 14;
    if (int code = mTail(n)) return code;
    if (int code = countRecord(n)) return code;
    given(n, TimeiQuantity::GroupDischarges);
    givenIf(n, refCellDefined, TimeiQuantity::Level2);
    mGiven(n);
    return 0;
  }

  // Record r gave the discharges; the D/Q index moves past it, and more
  // than TimeiRecordsMax gives 11.
  int nextDischargeRecord(int r) {
    given(r, TimeiQuantity::GroupDischarges);
    d = r + 1;
    return d > c.TimeiRecordsMax ? 11 : 0;
  }

  // D: discharges of groups 1..9 at a time. When D records come first they
  // make time records themselves, each the next one as any time record
  // (records of other kinds may lie between them); otherwise each must fall
  // on the time record with its index.
  int recordD() {
    double time = 0.0;
    if (in.scan("%lf ", &time) != 1) return 8;
    if (!dMet) {
      dMet = true;
      dDefines = t.NoTimei == 0;
    }
    int r = d;
    if (dDefines) {
      r = t.NoTimei;
      if (!fits(r)) return noRoom();
      // The D records are the time records: the same tests as theirs.
      if (int code = timeTests(r, time, 8)) return code;
      m.TimeiTime[r] = time;
      ++t.NoTimei;
    } else if (!sameTimeAs(r, time)) {
      return 15;
    }
    if (!readValues(m.TimeiDischarge.row(r) + 1, 9)) return 102;
    if (refCellDefined && !readValue(&m.TimeiLevel2[r])) return 14;
    givenIf(r, refCellDefined, TimeiQuantity::Level2);
    return nextDischargeRecord(r);
  }

  // Q: discharges of groups 1..9 replacing those of the time record with
  // the same index.
  int recordQ() {
    double time = 0.0;
    if (in.scan("%lf ", &time) != 1) return 63;
    if (!sameTimeAs(d, time)) return 15;
    if (!readValues(m.TimeiDischarge.row(d) + 1, 9)) return 30;
    return nextDischargeRecord(d);
  }

  // C: sediment concentrations of all inflow groups for the time record
  // with the same index.
  int recordC() {
    if (!inflowConcFits()) return timei_code::SedConcTooMany;
    double time = 0.0;
    if (in.scan("%lf ", &time) != 1) return 64;
    int code = time < 0.0 ? 64 : 0;
    if (!sameTimeAs(cIndex, time)) code = 15;
    if (code) return code;
    if (!readInflowConc(cIndex)) return 20;
    given(cIndex, TimeiQuantity::SedimentInflow);
    ++cIndex;
    return cIndex > c.TimeiRecordsMax ? 11 : 0;
  }

  // O: an output request of up to 25 variables for "timeo". The request is
  // built aside and stored only when whole and when one of the 20 places is
  // free.
  int recordO() {
    const int r = c.NoTimeoRequests;
    const bool room = r >= 0 && r < static_cast<int>(c.TimeoRequest.size());
    TimeoOutputRequest q = room ? c.TimeoRequest[r] : TimeoOutputRequest{};
    if (in.scan("%lf %d\n", &q.time, &q.count) != 2) return 1;
    if (q.count > TimeoOutputRequest::MaxEntries) return 1;
    int code = q.time < 0.0 ? 2 : 0;
    if (r > 0 && c.TimeoRequest[std::min(r, static_cast<int>(c.TimeoRequest.size())) - 1].time > q.time) code = 3;
    if (code) return code;
    for (int i = 0; i < q.count; ++i) {
      if (int entryCode = readOutputEntry(q, i)) return entryCode;
      in.scan(" ");
    }
    if (!room) return 7;
    c.TimeoRequest[r] = q;
    c.NoTimeoRequests = r + 1;
    return 0;
  }

  // Entry i of an output request: a variable letter and a number, for some
  // letters a size, a second number or a component.
  int readOutputEntry(TimeoOutputRequest& q, int i) {
    char letter = 0;
    int number = 0;
    if (in.scan("%c %d", &letter, &number) != 2 || number < 0) return 4;
    int index = 0;
    int second = 0;
    const bool plain = letter != 0 && std::strchr(PlainOutputLetters, letter) != nullptr;
    if (plain) {
      // the variable needs nothing more
    } else if (letter == 'c') {
      if (in.scan("%d", &index) != 1 || index < 0 || index > c.NoSizes) return 6;
    } else if (letter == 'h' || letter == 'z') {
      if (in.scan("%d", &second) != 1) return 6;
      q.col2[i] = number;
      q.col3[i] = second;
    } else if (letter == 'q') {
      if (in.scan("%d", &index) != 1 || index < 0 || index > c.NoComponents - 1) return 17;
    } else {
      return 5;
    }
    q.letter[i] = letter;
    q.col1[i] = number;
    q.col5[i] = index;
    return 0;
  }

  Model& m;
  ControlVars& c;
  TimeiState& t;
  TextFile& in;

  bool isTransient = false;
  bool windGiven = false;       // transient and a wind speed on F 52
  bool refCellDefined = false;  // G 6 names a reference cell group or a second cell
  bool irradiance = false;      // a water-quality record needs irradiance
  bool componentConc = false;   // a water-quality record needs a component inflow
  int mConcs = 0;               // M-concentrations on M and N records: one per M data set
  long long capacity = 0;       // time records the tables hold

  int d = 0;                    // index of the D and Q records
  bool dMet = false;            // a D record was met in this read
  bool dDefines = false;        // the D records make the time records
  int cIndex = 0;               // index of the C records
};

// The explanation of a code in "boogie"; `entries` are those of a
// concentration record after entry 0.
std::string explanation(int code, int sizes, int groups, int entries, int mDataSets) {
  const std::string floats =
      cformat("The number of floats should be %d * %d (sediment sizes * number of inflow groups)\n", sizes, groups);
  switch (code) {
    case 8: return "Have not read five floats on the I data set, or the time is negative\n";
    case 9: return "The times on the data set are not in increasing order\n";
    case 10: return "Not read enough numbers on the data set\n";
    case 11:
      return "Too many time steps given in the timei file. Use F 81 in the control file or increase its "
             "existing value";
    case 12: return "Have not read three wind parameters on the I data set\n";
    case 13: return "Have not read irradiance parameter on the I data set\n";
    case 15: return "The times on the I/J and D data sets are not the same\n";
    case 20: return "Not read enough concentration numbers on the C data set\n";
    case 30: return "Not read enough discharge numbers on the Q data set\n";
    case 63: return "Have not read time step on the Q data set\n";
    case 64: return "Have not read time step on the C data set\n";
    case 65: return "Have not read three numbers on the H data set\n";
    case 101: return "Not read enough sediment concentrations on the I data set\n" + floats;
    case 102: return "Have not read 9 discharges on the D data set\n";
    case 103: return "Not read enough sediment concentrations on the J data set\n" + floats;
    case timei_code::SedConcTooMany:
      return cformat("Too many sediment concentrations for one time record: %d sediment sizes * %d inflow groups "
                    "is more than %d\n",
                    sizes, groups, entries);
    case timei_code::MConcTooMany:
      return cformat("Too many M data sets for one time record: %d M data sets, a record holds %d\n", mDataSets,
                     entries + 1);
    case timei_code::TablesMissing:
      return "The time series tables do not exist: the run is not transient or the model arrays were not "
             "allocated\n";
    default: return "";
  }
}

// The error report: code and explanation, the message line, and the time
// records read so far with their group discharges.
void report(Model& m, int code, int sizes, int groups) {
  m.log.text(cformat("Error in timei file: code %d\n", code) + explanation(code, sizes, groups, static_cast<int>(m.TimeiSedConc.cols()) - 1, m.ctl.NoMDataSets));
  if (code == 11)
    m.WarningText.set("Error in 'timei': use F 81 or increase its value");
  else
    m.WarningText.set(cformat("Error in 'timei' file: code %d ", code));
  const TimeiState& t = m.timei;
  std::string dump = cformat("Have read %d data sets from timei file: \n", t.NoTimei);
  const long long n = std::min<long long>(t.NoTimei, recordCapacity(m));
  for (long long r = 0; r < n; ++r) {
    dump += cformat("%lf ", m.TimeiTime[r]);
    for (int g = 1; g <= 9; ++g) dump += cformat(" %lf", m.TimeiDischarge(r, g));
    dump += '\n';
  }
  m.log.text(dump);
}

// "timei.out": every P 10th time record with the discharges of groups 1..3,
// the two levels and the summed sediment concentration. The echo is for the
// user's eye and never read back: one that cannot be created is said in
// "boogie" and the run goes on.
void writeEcho(Model& m) {
  CLocaleScope cLocale;
  FILE* f = openRunFile(m.path(EchoFile), "w");
  if (!f) {
    m.log.write("Error opening timei.out file\n\n");
    return;
  }
  std::fputs("Time q1 q2 q3 h1 h2 c0\n", f);
  const ControlVars& c = m.ctl;
  const long long step = c.ResultInterval >= 2 ? c.ResultInterval : 1;
  const long long n = std::min<long long>(m.timei.NoTimei, recordCapacity(m));
  const int lastSize = std::min<long long>(c.NoSizes, static_cast<long long>(m.TimeiSedConc.cols()) - 1);
  for (long long r = 0; r < n; r += step) {
    double conc = 0.0;
    for (int s = 1; s <= lastSize; ++s) conc += m.TimeiSedConc(r, s);
    std::fprintf(f, "%lf %lf %lf %lf %lf %lf %lf\n", m.TimeiTime[r], m.TimeiDischarge(r, 1), m.TimeiDischarge(r, 2),
                 m.TimeiDischarge(r, 3), m.TimeiLevel1[r], m.TimeiLevel2[r], conc);
  }
  std::fclose(f);
}

}  // namespace

int readTimei(Model& m) {
  m.timei.NoTimei = 0;
  m.ctl.NoTimeoRequests = 0;
  m.timei.NoTimeiPrintTimes = 0;
  m.timei.TimeiGiven = 0;

  int code = 0;
  if (auto input = TextFile::open(m.path(TimeiFile), m.log)) {
    TimeiReader reader(m, *input);
    code = reader.scan();
    if (code == 0) input->recordsRead(reader.records);
    input.reset();
    if (code > 0) report(m, code, reader.sizes, reader.inflowGroups);
  } else {
    m.WarningText.set("have not used 'timei' file ");
  }
  if (m.ctl.RunLetter == 'D') writeEcho(m);
  return code;
}

}  // namespace nivra
