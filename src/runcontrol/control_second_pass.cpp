// The second pass over the control file for the block data sets B, and the
// companion files of the control file: the vertical boundary profile
// "cyclic", the inflow table "inflow" and the inflow concentrations per
// sediment size "inspace".
#include "runcontrol/control_second_pass.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "model/log.h"
#include "model/model.h"
#include "model/text_file.h"
#include "runcontrol/control_reader.h"

namespace nivra {

namespace {

using L = ControlsLetters;

constexpr int SecondPassCycleLimit = 10000;
constexpr long InflowEntryLimit = 600000;
constexpr int InspaceCycleLimit = 60000;
constexpr int InspacePointsUsed = 10;

void dropCharacters(TextFile& in, int n) {
  for (int k = 0; k < n; ++k)
    if (in.get() == EOF) return;
}

// Whether a B remains in the text not yet read (a block data set the pass
// would lose).
bool blockLetterAhead(TextFile& in) {
  for (int ch = in.get(); ch != EOF; ch = in.get())
    if (ch == 'B') return true;
  return false;
}

// B: a block (0 = the whole grid) and an i and a j range.
void readBlockDataSet(ControlReader& r) {
  ControlVars& c = r.c;
  BlockDataSetRecord b;
  // A B that is not followed by a number is ordinary text (a word in a
  // note between the data sets).
  if (r.in.scan(" %d %d %d %d %d", &b.block, &b.istart, &b.iend, &b.jstart, &b.jend) < 1) return;
  if (b.block == 0) {
    b.istart = 2;
    b.iend = c.MaxI;
    b.jstart = 2;
    b.jend = c.MaxJ;
  }
  const bool ok = b.block >= 0 && b.block <= 19 && b.istart <= c.MaxI && b.iend >= 2 && b.jstart <= c.MaxJ &&
                  b.jend >= 2 && b.jstart <= b.jend && b.istart <= b.iend;
  // The table holds 20 records.
  if (!ok || c.BDataSetLast + 1 >= L::BDataSetsMax) r.fail("Input error for B in control", 1);
  c.BDataSet[++c.BDataSetLast] = b;
}

// ---- "cyclic" ----

// A level of the profile whose values are no numbers would carry NaN into
// every inflow face: the run stops on the line, before anything computes.
void refuseNotANumber(Model& m, long line, std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v))
      fatal(m.log, 1, "Error in reading cyclic file: line %ld holds a value that is not a number\n", line);
}

void readCyclic(Model& m) {
  ControlVars& c = m.ctl;
  auto in = TextFile::open(m.path("cyclic"), m.log);
  if (!in) {
    m.log.write("Have not used cyclic file\n");
    return;
  }
  int n = 0;
  long long levels = 0;
  for (int k = 1; k <= c.MaxK; ++k) {
    if (k < L::ProfileLevels) {
      in->scan(" ");  // to the level's line, for a refusal that names it
      const long line = in->line();
      int got = in->scan("%d %lf %lf %lf\n", &n, &c.BoundaryWork[k], &c.BoundaryWork2[k], &c.BoundaryWork3[k]);
      if (got == 4 && n != k) in->recordRefused();  // a line of another level ends the profile
      if (got != 4 || n != k) break;
      refuseNotANumber(m, line, {c.BoundaryWork[k], c.BoundaryWork2[k], c.BoundaryWork3[k]});
      ++levels;
      continue;
    }
    // Level 500 and above have no room in the profile: refuse a file that
    // gives values for them.
    double v[3];
    int level = 0;
    const int got = in->scan("%d %lf %lf %lf\n", &level, &v[0], &v[1], &v[2]);
    if (got >= 1) n = level;
    if (got >= 2)
      fatal(m.log, -2, "Error in reading cyclic file: the profile holds at most %d levels, G 1 gives %d\n",
            L::ProfileLevels - 1, c.MaxK);
    break;
  }
  // The profile gives every level of the grid that it has room for.
  in->recordsRead(levels, std::min(c.MaxK, L::ProfileLevels - 1));
  m.log.write("Have read %d points from cyclic file\n", n);
  if (n > 1) c.CyclicProfileRead = 1;
}

// ---- "inflow" ----

void readInflow(Model& m) {
  ControlVars& c = m.ctl;
  auto in = TextFile::open(m.path("inflow"), m.log);
  if (in && in->holdsNothing()) in.reset();  // no data set asks for it: an empty one is none
  if (!in) {
    m.log.write("Have not used inflow file\n");
    return;
  }
  long entries = 0;
  while (entries < InflowEntryLimit) {
    char letter = 0;
    int row = 0, col = 0;
    int got = in->scan("%c %d %d", &letter, &row, &col);
    if (got < 1) break;  // the end of the file
    if (letter != 'D') fatal(m.log, -8, "Error in reading inflow file, the D data set has to be used\n");
    if (got < 3) break;
    if (row < 0 || row >= L::InflowRows || col < 0 || col > L::InflowColumnMax)
      fatal(m.log, -2, "Error in reading inflow file, too large indexes in inflow file: %d %d\n", row, col);
    const int at = L::inflowIndex(row, col);
    double* const values[] = {&c.InflowD1[at], &c.InflowD2[at], &c.InflowD3[at], &c.InflowD4[at], &c.InflowD5[at]};
    if (in->scan("%lf %lf %lf %lf %lf\n", values[0], values[1], values[2], values[3], values[4]) != 5)
      fatal(m.log, -3,
            "Error in reading inflow file for line: %d %d\n"
            "Note that five floating point numbers must be given\n",
            row, col);
    for (int v = 0; v < 5; ++v)
      if (!std::isfinite(*values[v]))
        fatal(m.log, -3, "Error in reading inflow file for line: %d %d\nValue %d is not a number\n", row, col, v + 1);
    ++c.InflowRowRecords[row];
    c.InflowDim1 = std::max(c.InflowDim1, row);
    c.InflowDim2 = std::max(c.InflowDim2, col);
    ++entries;
  }
  in->recordsRead(entries);
  m.log.write("Have read %ld points in a %d x %d array from inflow file\n", entries, c.InflowDim1, c.InflowDim2);
  if (entries > 1) c.InflowFileRead = 1;
}

// ---- "inspace" ----

// The reading state of "inspace". Its time steps land in the model arrays
// InspaceTimes and InspaceIndex, which the structured allocation makes when
// F 294 is above 0; while they are absent the records are read and tested
// but not kept. The times read are also kept here for the order test.
struct InspaceRead {
  Model& m;
  TextFile& in;
  std::vector<double> times;

  ControlVars& c() { return m.ctl; }
  double latestTime() const { return times.empty() ? 0.0 : times.back(); }
  bool sizeOk(int s) { return s >= 1 && s <= c().NoSizes && s < L::InspaceSizes; }

  // B: constant concentrations of one size at the ten points.
  void constant() {
    if (c().F294Option != 0)
      fatal(m.log, -12,
            "Error in inspace file or F 294 data set: The B data set in the inspace\n"
            "file can not be used with the F 294 data set in the control file\n");
    int s = 0;
    if (in.scan("%d", &s) != 1 || !sizeOk(s))
      fatal(m.log, -8, "Error in reading the inspace file, not correct first integer on the B data set\n");
    for (int p = 1; p <= InspacePointsUsed; ++p)
      if (in.scan("%lf ", &c().inspaceSizeValue(s, p)) != 1)
        fatal(m.log, -8, "Error in reading the inspace file, not enough data on the B data set\n");
  }

  // T: a new time step, later than the one before, within the F 294 room.
  void timeStep() {
    if (c().F294Option <= 0)
      fatal(m.log, -9,
            "Error in reading inspace file, the T data set has to be used together with the F 294 data set\n");
    double t = 0.0;
    in.scan("%lf", &t);
    const int index = c().NoInspaceTimes;
    if (index > 0 && times.back() > t)
      fatal(m.log, -11, "Error in reading inspace file, time steps has to increase for time step %d\n", index);
    // The table holds F 294 + 2 time steps: test before the time is kept.
    if (index + 1 > c().F294Option + 2) fatal(m.log, -10, "Error in reading inspace file, increase F 294 integer\n");
    times.push_back(t);
    if (static_cast<size_t>(index) < m.InspaceTimes.size()) m.InspaceTimes[index] = t;
    ++c().NoInspaceTimes;
  }

  // C: concentrations of one size at the ten points, at the latest time step.
  void concentrations() {
    if (c().F294Option <= 0)
      fatal(m.log, -9,
            "Error in reading inspace file, the C data set has to be used together with the F 294 data set\n");
    int s = 0;
    // A C before the first T has no time step to belong to.
    const bool haveStep = c().NoInspaceTimes > 0;
    if (!haveStep || in.scan("%d", &s) != 1 || !sizeOk(s))
      fatal(m.log, -8,
            "Error in reading the inspace file, not correct first integer on the C data set\n"
            "for time step %lf\n\n",
            latestTime());
    const int step = c().NoInspaceTimes - 1;
    const bool keep = !m.InspaceIndex.null() && static_cast<size_t>(step) < m.InspaceIndex.extent(0);
    for (int p = 1; p <= InspacePointsUsed; ++p) {
      double v;
      if (in.scan("%lf ", &v) != 1)
        fatal(m.log, -8,
              "Error in reading the inspace file, not enough data on the C data set\n"
              "for time step %lf, size no: %d, point no: %d\n\n",
              latestTime(), s, p);
      if (keep) m.InspaceIndex(step, s, p) = v;
    }
  }
};

bool inspaceRecordLetter(int ch) { return ch == 'A' || ch == 'B' || ch == 'T' || ch == 'C'; }

// Whether a number follows on the line, after blanks; the read position
// stays where it was.
bool numberFollows(TextFile& in) {
  const long start = in.offset();
  int ch = in.get();
  while (ch == ' ' || ch == '\t') ch = in.get();
  const bool number = ch != EOF && (std::isdigit(ch) || ch == '-' || ch == '+' || ch == '.');
  while (in.offset() > start) in.unget(0);
  return number;
}

// Steps over a byte-order mark and the text before the first record (a
// header line), which is told as skipped text; the first record's letter
// is left to read. Before it, a B, T or C that begins a word ("The file of
// the reach") is header text: such a record letter is followed by its
// number. An A always begins the A record, which says what it lacks.
void skipToFirstRecord(TextFile& in) {
  in.skipByteOrderMark();
  for (int ch = in.get(); ch != EOF; ch = in.get()) {
    if (ch == 'A' || (inspaceRecordLetter(ch) && numberFollows(in))) {
      in.unget(ch);
      return;
    }
    if (!std::isspace(ch)) in.skipped();
  }
}

// The A data set comes before every other record: its mode says how the
// concentrations are used. Records without it are read and not used, so
// the file is said to act as none.
void readInspaceMode(Model& m, TextFile& in, long long& records) {
  const int letter = in.get();
  if (letter != 'A') {
    in.unget(letter);
    return;
  }
  if (in.scan("%d", &m.ctl.InspaceMode) != 1 || m.ctl.InspaceMode <= 0)
    fatal(m.log, -8, "Error in reading the inspace file, the A data set has to be used with an integer\n");
  ++records;
}

void readInspace(Model& m) {
  ControlVars& c = m.ctl;
  auto in = TextFile::open(m.path("inspace"), m.log);
  if (!in || in->holdsNothing()) return;  // no data set asks for it: an empty one is none
  long long records = 0;
  skipToFirstRecord(*in);
  readInspaceMode(m, *in, records);
  InspaceRead read{m, *in, {}};
  for (int cycle = 0; cycle < InspaceCycleLimit; ++cycle) {
    int ch = in->get();
    if (ch == EOF) break;
    if (ch == 'B')
      read.constant();
    else if (ch == 'T')
      read.timeStep();
    else if (ch == 'C')
      read.concentrations();
    else {
      in->skipped();
      continue;
    }
    ++records;
  }
  in->recordsRead(records);
  if (records > 0 && c.InspaceMode == 0)
    m.log.warning("Warning: inspace gives no A record before its first record; its concentrations are not used\n");
  m.log.write("Inspace file read: \n");
}

}  // namespace

void readBlockDataSets(ControlReader& r) {
  for (int cycles = 0;; ++cycles) {
    if (cycles == SecondPassCycleLimit) {
      if (blockLetterAhead(r.in))
        fatal(r.m.log, 1,
              "Error: stopped looking for B data sets in the control file after %d cycles; "
              "the B data sets after this point are not read\n",
              SecondPassCycleLimit);
      return;
    }
    int ch = r.in.get();
    if (ch == EOF) return;
    if (ch == 'F') {
      // The run letters of F 2 and the option letters of F 7 are no B.
      int number = 0;
      if (r.in.scan("%d", &number) == 1 && (number == 2 || number == 7)) dropCharacters(r.in, 10);
    } else if (ch == 'T') {
      // Nor is a B in the title, which runs to its line end.
      r.in.skipLine();
    } else if (ch == 'B') {
      r.in.setRecord("B");
      readBlockDataSet(r);
      r.in.setRecord({});
    }
  }
}

void readCompanionFiles(Model& m) {
  ControlVars& c = m.ctl;
  if (c.F174Option > 0 && c.CyclicProfileRead == 0) readCyclic(m);
  readInflow(m);
  c.NoTimeoRequests = 0;
  c.TimeoRequest.fill(TimeoOutputRequest{});
  readInspace(m);
}

}  // namespace nivra
