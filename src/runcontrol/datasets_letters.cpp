// Control data sets of a single letter: point lists (H), inflow values (I),
// contour values (L), inflow concentrations (M), the grain-size distribution
// (N), water-quality records (Q), sediment sizes (S) and the title (T).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/c_locale.h"
#include "model/model.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"

namespace nivra {

namespace {

using L = ControlsLetters;

std::string defaultMessage(int) { return "Error in control"; }

// A byte of a title: no control character; bytes above 127 (the letters of
// UTF-8 or Latin-1, "Fluß") stay.
bool titleByte(int ch) { return ch >= ' ' && ch != 0x7F; }

// H: point list n with up to 20 points of one real and two integers. List
// numbers 15 and above are no list: the values stay in the text.
void readH(ControlReader& r) {
  int n = 0;
  if (r.in.scan(" %d ", &n) != 1 || n >= L::HListCount) return;
  if (n < 0) r.failf(1, "Input error for H %d in control\n", n);
  HPointList& h = r.c.HRecord[n];
  r.in.scan("%d", &h.count);
  if (h.count > L::HPointsMax) r.failf(1, "Input error for H %d in control\nData points must not exceed 20\n", n);
  const std::string message = cformat("Input error for H %d in control\n", n);
  for (int p = 0; p < h.count; ++p) {
    if (r.number(h.value[p], message)) r.in.scan("%d %d", &h.int1[p], &h.int2[p]);
  }
}

// I: a value per size, kept for the dialogs and "control.new" only.
void readI(ControlReader& r) {
  ControlVars& c = r.c;
  int s = -1;
  if (r.in.scan(" %d", &s) != 1 || s < 0 || s > c.NoSizes) r.fail("Input error for I in control", 1);
  r.m.log.write("Warning, the values on the I data set in the control file are not used in NIVRA 2\n"
                "Use the timei file or the M data set instead\n\n");
  r.number(c.IValues[s], "Input error for I in control");
  r.in.scan(" ");
}

// L: the contour values of the map views.
void readL(ControlReader& r) {
  ControlVars& c = r.c;
  r.in.scan("%d", &c.ContourCount);
  if (c.ContourCount > L::ContourMax) r.fail("Input error for L in control", 1);
  for (int n = 0; n < c.ContourCount; ++n) r.number(c.ContourValues[n], "Input error for L in control");
}

// M: the inflow concentration of discharge group g for water-quality
// component or sediment size e.
void readM(ControlReader& r) {
  ControlVars& c = r.c;
  int g = 0, e = -1;
  r.in.scan(" %d", &g);
  if (g < 1 || g > 9) r.failf(1, "Error for M %d data set\nFirst integer must be between 1 and 9\n", g);
  r.in.scan(" %d", &e);
  if (e < 0 || e >= L::MEntries || !(e < c.NoComponents || e <= c.NoSizes))
    r.failf(1,
            "Error for M %d %d data set\n"
            "Second integer less than zero, or larger than what is given on F 50 data set\n",
            g, e);
  const std::string message = cformat("Error for M %d %d data set\n", g, e);
  if (!r.number(c.mInflowConc(g, e), message)) r.fail(message, 1);
  // Each M data set has its column in the M and N records of "timei".
  if (c.NoMDataSets >= L::MDataSetsMax)
    r.failf(1, "Error for M %d %d data set\nMore than %d M data sets\n", g, e, L::MDataSetsMax);
  c.mGiven(g, e) = c.NoMDataSets++;
}

// N: the fraction of size s in grain-size distribution d. Only distribution
// 0 is used; a spatially varying distribution comes from "fracres".
void readN(ControlReader& r) {
  ControlVars& c = r.c;
  int d = 0, s = 0;
  double f = 0.0;
  r.in.scan(" %d %d", &d, &s);
  const bool fractionRead = r.in.scan(" %lf", &f) == 1;
  if (d > 0)
    r.m.log.write("Input error for N data set in control file: in NIVRA 2 there is only\n"
                  "one grain size distribution for the N data sets, and it has number 0.\n"
                  "If you want a spatially varying grain size distribution, use the fracres file\n\n");
  const bool indexesOk = d >= 0 && d < L::NDistributions && s >= 1 && s <= MaxSizes;
  // A fraction that could not be read leaves the stored one in place, and
  // says so as every data set does.
  if (indexesOk && !fractionRead) {
    r.noteUnreadable();
    f = c.fraction(d, s);
  }
  if (!indexesOk || !(f >= 0.0 && f <= 1.0))  // a "nan" fraction fails too
    r.failf(1, "Input error for N data set in control file, size %d, fraction %lf\n", s, f);
  c.fraction(d, s) = f;
  ++c.NoNDataSets;
}

// S: diameter and fall velocity of sediment size s, coarsest size first.
void readS(ControlReader& r) {
  ControlVars& c = r.c;
  int s = 0;
  if (r.in.scan(" %d", &s) != 1 || s < 1 || s > c.NoSizes + 1)
    r.fail("Input error for S in control: incorrect first integer\n", 1);
  double& diameter = c.SedDiameter[s];
  double& fall = c.SedFallVelocity[s];
  // A diameter or fall velocity that is no number is refused as one out of range.
  const std::string message = cformat("Input error for S in control in second or third float for i=%d\n", s);
  if (!r.number(diameter, message) || !r.number(fall, message) || diameter < 0.0 || diameter > 1e6 || fall < -1e6 ||
      fall > 1e6)
    r.fail(message, 1);
  if (s > 1 && diameter > c.SedDiameter[s - 1] && c.F260Option == 0)
    r.failf(1, "Input error for S %d in control file: The coarsest sediment sizes have to be given first\n", s);
}

// T: the title, the bytes after the letter up to the first control
// character (the line end), at most 68 of them; a tab is kept as a blank.
// A title is one line: whatever stands on its line after the 68th character
// or after a control character is dropped with the line end, never read as
// data sets. A blank follows the text, and a zero keeps the title
// terminated when a shorter title replaces a longer one.
void readT(ControlReader& r) {
  auto& title = r.c.Title;
  int pos = 1;
  int ch = EOF;
  while (pos <= L::TitleLength) {
    ch = asBlank(r.in.get());
    if (ch == EOF || !titleByte(ch)) break;
    title[pos++] = static_cast<char>(ch);
  }
  if (ch != EOF && ch != '\n') r.in.skipLine();
  title[pos] = ' ';
  title[pos + 1] = '\0';
}

// ---- Q: water-quality records ----

struct QType {
  int type;
  int ints;           // component numbers
  int reals;
  bool upToCount;     // the component number may equal NoComponents
};

// The record types the water-quality computation knows, with their values.
constexpr QType QTypes[] = {
    {1, 0, 1, false},    {5, 0, 1, false},    {11, 0, 1, false},   {1001, 0, 1, false}, {2001, 0, 1, false},
    {1102, 0, 2, false}, {2030, 0, 3, false}, {42, 0, 4, false},   {51, 0, 5, false},   {1060, 0, 6, false},
    {81, 0, 8, false},
    {2, 1, 1, true},     {113, 1, 1, true},   {1002, 1, 1, true},  {1012, 1, 1, true},  {2002, 1, 1, true},
    {120, 1, 2, false},  {121, 1, 2, false},  {122, 1, 2, false},  {123, 1, 2, false},
    {131, 1, 3, false},  {132, 1, 3, false},  {133, 1, 3, false},
    {151, 1, 5, false},  {152, 1, 5, false},  {161, 1, 6, false},  {162, 1, 6, false},  {17, 1, 7, false},
    {3, 2, 1, false},    {1003, 2, 1, false}, {2003, 2, 1, false},
    {4, 2, 2, false},    {221, 2, 2, false},  {1004, 2, 2, false}, {2004, 2, 2, false},
    {230, 2, 3, false},  {251, 2, 5, false},  {252, 2, 5, false},  {261, 2, 6, false},  {272, 2, 7, false},
    {281, 2, 8, false},  {282, 2, 8, false},  {291, 2, 9, false},
    {340, 3, 4, false},  {361, 3, 6, false},  {371, 3, 7, false},  {2149, 4, 9, false}, {6100, 6, 10, false},
};

// The half-saturation constants k of the Monod terms x / (k + x) of each
// type, as the positions 1..10 of its real values.
struct MonodConstants {
  int type;
  int reals[3];  // 0: none
};
const MonodConstants QMonodConstants[] = {
    {120, {2}},    {123, {2}},    {230, {2, 3}}, {340, {2, 3, 4}}, {252, {4}},    {261, {4}},
    {272, {5}},    {281, {6, 7}}, {291, {6, 7}}, {361, {4, 5}},    {371, {4, 5}},
};

// The real value n (1..10) of a record.
double realValue(const WaterQualityRecord& rec, int n) { return rec.reals[static_cast<size_t>(n - 1)]; }

// The light field of 6100 has five shading components and pairs; the
// Stokes velocity of 81, 221 and 131 divides by the form factor; the bed
// model of 2149 divides by p4 and p8 and keeps its state in rows i2, i3
// and i4 of the bed table (F 79 value 1 rows).
bool fitsItsArrays(const WaterQualityRecord& rec, int bedRows) {
  switch (rec.type) {
    case 6100: return rec.ints[0] <= 5;
    case 81: return realValue(rec, 8) != 0.0;
    case 221:
    case 131: return realValue(rec, 2) != 0.0;
    case 2149:
      return rec.ints[1] < bedRows && rec.ints[2] < bedRows && rec.ints[3] < bedRows && realValue(rec, 4) != 0.0 &&
             realValue(rec, 8) != 0.0;
    default: return true;
  }
}

// Whether the formulas of the record's type can take its values: the decay
// factor (1 - |p1|)^(N dt - 1) of types 1 and 2 needs |p1| < 1, and a
// Monod term a half-saturation constant that is not negative.
bool computable(const WaterQualityRecord& rec) {
  if ((rec.type == 1 || rec.type == 2) && !(std::fabs(rec.reals[0]) < 1.0)) return false;
  for (const MonodConstants& k : QMonodConstants)
    if (k.type == rec.type)
      for (int n : k.reals)
        if (n > 0 && !(rec.reals[static_cast<size_t>(n - 1)] >= 0.0)) return false;
  return true;
}

// An optional real value after the values of a data set, on the same line.
// A "nan" or "inf" there is read, and refused as every real is.
bool scanOptionalReal(ControlReader& r, double* v, const std::string& refusal) {
  int ch = r.in.get();
  while (ch == ' ' || ch == '\t') ch = r.in.get();
  if (ch != EOF) r.in.unget(ch);
  const bool number = (ch >= '0' && ch <= '9') || std::strchr("-+.nNiI", ch) != nullptr;
  return ch != EOF && number && r.number(*v, refusal);
}

const QType* findQType(int t) {
  for (const QType& q : QTypes)
    if (q.type == t) return &q;
  return nullptr;
}

// Q: type t for component c. Type 0 names the component; the known types
// add a record; other types read nothing more.
void readQ(ControlReader& r) {
  ControlVars& c = r.c;
  int t = -1, comp = -1;
  r.in.scan("%d %d", &t, &comp);
  // Component names hold 40 entries.
  if (t < 0 || t > 10000 || comp < 0 || comp >= c.NoComponents || comp >= 40)
    r.failf(1, "Input error for Q %d in control\n", t);
  const std::string recordMessage = cformat("Input error for Q %d %d in control\n", t, comp);
  auto failRecord = [&]() { r.fail(recordMessage, 1); };

  if (t == 0) {
    // A name fills at most 39 characters and its terminating zero.
    char name[41] = {};
    if (r.in.scan("%40s", name) != 1 || std::strlen(name) >= 40) failRecord();
    std::memset(c.componentName(comp), 0, 40);
    std::memcpy(c.componentName(comp), name, std::strlen(name));
    return;
  }
  const QType* q = findQType(t);
  if (!q) return;

  WaterQualityRecord rec;
  const int intMax = q->upToCount ? c.NoComponents : c.NoComponents - 1;
  for (int n = 0; n < q->ints; ++n)
    if (r.in.scan("%d", &rec.ints[n]) != 1) failRecord();
  for (int n = 0; n < q->reals; ++n)
    if (!r.number(rec.reals[n], recordMessage)) failRecord();
  // 1002 may give the saturation value it exchanges towards (0 without).
  if (t == 1002) scanOptionalReal(r, &rec.reals[1], recordMessage);
  for (int n = 0; n < q->ints; ++n)
    if (rec.ints[n] < 0 || rec.ints[n] > intMax) failRecord();
  rec.type = t;
  if (!computable(rec) || !fitsItsArrays(rec, c.F79Value1)) failRecord();
  if (c.NoQRecords >= L::QRecordsMax) failRecord();
  rec.component = comp;
  rec.type = t;
  c.QRecord[c.NoQRecords++] = rec;
}

const std::vector<DataSet> rows = {
    {.letter = 'H', .read = readH},
    {.letter = 'I', .read = readI},
    {.letter = 'L', .read = readL},
    {.letter = 'M', .read = readM},
    {.letter = 'N', .read = readN},
    {.letter = 'Q', .read = readQ},
    {.letter = 'S', .read = readS},
    {.letter = 'T', .read = readT},
};

}  // namespace

const DataSetTable DataSetsLetters{'\0', 0, 0, defaultMessage, rows};

}  // namespace nivra
