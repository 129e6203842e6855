// Control data sets F 1 to F 100.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <variant>

#include "model/c_locale.h"
#include "model/grid_algorithms.h"
#include "model/model.h"
#include "model/physics.h"
#include "runcontrol/control_reader.h"
#include "runcontrol/dataset_table.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

bool printable(int ch) { return ch >= ' ' && ch <= '~'; }

bool lineEnd(int ch) { return ch == '\n' || ch == '\r'; }

// The byte of F 2 at `pos` as a message names it.
std::string shownByte(int ch) { return printable(ch) ? cformat("'%c'", ch) : cformat("byte 0x%02X", ch); }

// The letters the initial run performs, "A, B, ..., Y".
std::string runLetterList() {
  std::string list;
  for (char ch = 'A'; ch <= 'Z'; ++ch)
    if (isRunLetter(ch)) list += list.empty() ? std::string(1, ch) : std::string(", ") + ch;
  return list;
}

// A byte of F 2 that no run letter stands for, or a letter beyond the
// positions a pass performs, ends the read: the letter meant would not be
// performed, and the run would end 0 with the results of an earlier run in
// the folder taken for this one's.
[[noreturn]] void refuseRunChoiceByte(ControlReader& r, int ch, size_t pos) {
  if (pos < static_cast<size_t>(LettersPerPass))
    r.failf(1,
            "Error for F 2 in control: %s at position %zu (0 is the blank after the number) is no run letter; the "
            "run letters are %s\n",
            shownByte(ch).c_str(), pos, runLetterList().c_str());
  r.failf(1,
          "Error for F 2 in control: %s at position %zu (0 is the blank after the number) lies beyond the %d "
          "positions 0 to %d whose letters a pass performs\n",
          shownByte(ch).c_str(), pos, LettersPerPass, LettersPerPass - 1);
}

bool lowerCase(int ch) { return ch >= 'a' && ch <= 'z'; }

// What a byte of the F 2 line is, as the bytes before it on the line left
// the reading.
enum class RunByte {
  Letter,  // a run letter at a performed position
  Blank,   // a blank: the letters and notes around it stand apart
  Note,    // part of a note: neither performed nor refused
  Refused  // a byte that would be taken for no letter, or for a letter not performed
};

// The stored bytes of the F 2 line one by one. Blanks part its words. At
// the performed positions every run letter is performed, and a word of
// lower-case letters after a blank is a note ("F 2 YHUW water"). After them
// the letters have ended: a note, or a word after a blank, makes the rest of
// the stored bytes a note, but a run letter that starts a word at a stored
// position would be a letter no pass performs. A byte glued to the letters
// that is no run letter, and one glued to them after the performed
// positions, are refused.
struct RunChoiceReading {
  bool afterBlank = false;  // the byte before was a blank (position 0 follows the number)
  bool inNote = false;      // the word so far is a note
  bool restIsNote = false;  // the letters have ended: the rest of the stored bytes is a note

  RunByte take(int ch, size_t pos) {
    if (restIsNote) return RunByte::Note;
    const bool startsWord = afterBlank;
    afterBlank = ch == ' ';
    if (ch == ' ') {
      inNote = false;
      return RunByte::Blank;
    }
    const bool note = lowerCase(ch) && (startsWord || inNote);
    inNote = note;
    if (pos < static_cast<size_t>(LettersPerPass)) {
      if (note) return RunByte::Note;
      return isRunLetter(static_cast<char>(ch)) ? RunByte::Letter : RunByte::Refused;
    }
    const bool unperformedLetter = startsWord && isRunLetter(static_cast<char>(ch));
    if (!(note || startsWord) || unperformedLetter) return RunByte::Refused;
    restIsNote = true;
    return RunByte::Note;
  }
};

// F 2: the run-choice string. Blank-filled, then up to 20 characters from the
// one right after the number, ending after the line end (stored too); a tab
// is stored as a blank. Every stored byte is a run letter, a blank or a note
// (RunChoiceReading), else the read ends (exit 1). The bytes of a longer
// line after the 20 stay in the file and are read as any other text: a
// data set there is performed ("F 2 YHUWX" + blanks + "K 1 50 5").
void readRunChoice(ControlReader& r) {
  r.c.RunChoice.fill(' ');
  RunChoiceReading reading;
  for (size_t pos = 0; pos < r.c.RunChoice.size(); ++pos) {
    const int ch = asBlank(r.in.get());
    if (ch == EOF) break;
    r.c.RunChoice[pos] = static_cast<char>(ch);
    if (lineEnd(ch)) break;
    if (reading.take(ch, pos) == RunByte::Refused) refuseRunChoiceByte(r, ch, pos);
  }
}

// F 5: an angle in degrees, kept as its sine. Only a value actually read is
// turned into a sine; the default 1.0 stays as it is.
void readAngle(ControlReader& r) {
  double degrees;
  if (r.number(degrees)) r.c.F5Value = std::sin(degrees * PiFourteenDigits / 180.0);
}

// F 7: option letters. Positions 1 to 8 are blank-filled, then up to eight
// characters from the one right after the number go into them in turn; a
// non-printable character (the line end) is stored and ends the letters.
void readOptionLetters(ControlReader& r) {
  ControlVars& c = r.c;
  std::fill(c.F7Letters.begin() + 1, c.F7Letters.end(), ' ');
  for (size_t pos = 1; pos < c.F7Letters.size(); ++pos) {
    const int ch = asBlank(r.in.get());
    if (ch == EOF) break;
    c.F7Letters[pos] = static_cast<char>(ch);
    switch (ch) {
      case 'E': c.AllOutflowCorrection = 1; break;
      case 'B': c.F182Value1 = 1; break;
      case 'N': c.F7FlagN = 1; break;
      case 'V': c.F7FlagV = 1; break;
      case 'I': c.F7FlagI = 1; break;
      case 'A': c.F7FlagA = 0; break;
      case 'Z': c.F7FlagZ = 1; break;
      case 'X': c.F7FlagX = 1; break;
      case 'C': c.F7FlagC = 0; break;
      case 'P': c.F7PlotGrid = 1; break;
      case 'G': c.F7PlotGrid = 2; break;
      case 'F':
      case 'S': r.fail();  // the next data set's letter: too few blanks after the letters
      default: break;
    }
    if (!printable(ch)) break;
  }
}

// F 10: the letter of the sediment transport formula.
void checkSedimentFormula(ControlReader& r) {
  char f = r.c.SedimentFormula;
  if (f == '\0' || !std::strchr("AEIMRSY", f)) r.fail();
}

void roughnessToWalls(ControlReader& r) { r.c.WallRoughness = r.c.Roughness; }

void logSecondOrderSediment(ControlReader& r) { r.m.log.write("Using SOU scheme for sediment calculations\n"); }

// F 30: one flag per size, each read with "%d " and tested as it is read.
void readBedConcFlags(ControlReader& r) {
  const Range flag = between(0, 6);
  for (int& f : r.c.BedConcFlag) {
    int v;
    if (r.in.scan("%d ", &v) != 1) break;
    f = v;
    if (!flag.contains(v, r.c)) r.fail();
  }
}

// F 36: some free-surface algorithms need a hydrostatic start and their own
// velocity correction.
void freeSurfaceSettings(ControlReader& r) {
  ControlVars& c = r.c;
  int a = c.FreeSurfaceAlgorithm;
  if (a == 1 || (a >= 11 && a <= 18)) c.F181Option = 1;
  if (a == 11) c.F157Option = 30;
}

void waterLevelFromF41(ControlReader& r) { r.c.WaterLevelSource = 41; }
void waterLevelFromF42(ControlReader& r) { r.c.WaterLevelSource = 42; }
void momentumSourceGiven(ControlReader& r) { r.c.MomentumSourceGiven = 1; }

// F 52: the two horizontal wind factors together stay within 2.
void checkWindFactors(ControlReader& r) {
  if (std::fabs(r.c.WindParams[1]) + std::fabs(r.c.WindParams[2]) > 2.0) r.fail();
}

// F 56: slide mode 204 belongs to the transient sediment variant 3 read before it.
void checkSlideMode(ControlReader& r) {
  if (r.c.SandSlideMode == 204 && r.c.TransientSediment != 3)
    r.fail("Error for F 56/F 37 data sets: F 56 204 should only be used with F 37 3\n\n", 1);
}

// F 63 1 also switches on the second-neighbour stencil of equations 8 and 9.
void secondNeighbours(ControlReader& r) {
  if (r.c.F63Option == 1) r.c.SecondNeighbourStencil[8] = r.c.SecondNeighbourStencil[9] = 1;
}

// F 64: algorithms that keep the bottom cell as the reference of a column.
void surfaceLevelFlag(ControlReader& r) { r.c.SurfaceLevelFlag = bottomReferenceCells(r.c.GridAlgorithm) ? 0 : 1; }

// F 65: the array capacities. Low capacities are refused before the count of
// values is, and only the values read are tested. Each is read wide: a
// capacity beyond the range of an int is refused, never wrapped into another.
void readCapacities(ControlReader& r) {
  ControlVars& c = r.c;
  static const Field fields[] = {intValue(NV_REF(MaxCeller), atLeast(1)), intValue(NV_REF(MaxFlater), atLeast(6)),
                                 intValue(NV_REF(MaxPoints), atLeast(6)), intValue(NV_REF(MaxNestedElements)),
                                 intValue(NV_REF(MaxExtraSurfaces))};
  double values[5];
  int count = 0;
  for (const Field& f : fields) {
    long long v = 0;
    if (!r.number(v)) break;
    if (v < INT_MIN || v > INT_MAX)
      r.failf(1, "Error for F 65 in control: the capacity %lld is beyond the range of an int (%d to %d)", v, INT_MIN,
              INT_MAX);
    std::get<VarRef<int>>(f.ref)(c) = static_cast<int>(v);
    values[count++] = static_cast<double>(v);
  }
  for (int i = 0; i < count; ++i)
    if (!fields[i].range.contains(values[i], c)) r.fail("Error for F 65 in control: too low numbers", 1);
  if (count < 5) r.failf(1, "Error for F 65 in control: Have only read %d numbers.", count);
  c.MaxNestedElements = std::max(c.MaxNestedElements, 2);
  c.MaxExtraSurfaces = std::max(c.MaxExtraSurfaces, 2);
}

// F 67 1: water temperature becomes water-quality component 0.
void temperatureComponent(ControlReader& r) {
  ControlVars& c = r.c;
  if (c.TemperatureComponent != 1) return;
  std::snprintf(c.componentName(0), 40, "%s", "Temperature        ");
  c.NoComponents = std::max(c.NoComponents, 1);
}

void f75Given(ControlReader& r) { r.c.F75Given = 1; }
void f93Given(ControlReader& r) { r.c.F93Given = 1; }

// F 86 and F 94 set the same wet and dry depths; the one read last wins.
void depthsFromF86(ControlReader& r) {
  r.c.MinDepth = 0.25 * r.c.F86Value;
  r.c.MinDepth2 = r.c.F86Value;
}
void smallLengthFromF94(ControlReader& r) { r.c.F86Value = r.c.MinDepth2; }

void wallLawForF95(ControlReader& r) {
  if (r.c.F92Option == 0) r.c.F92Option = 2;
}

// Failure texts of F 1 to F 100 carry no line end.
std::string defaultMessage(int number) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Error for F %d in control", number);
  return buf;
}

Range zeroOrOne() { return between(0, 1); }
Range aboveZeroAtMost(double b) { return {strict(bound(0)), bound(b)}; }

const std::vector<DataSet> rows = {
    {.number = 1, .fields = {charValue(NV_REF(RunLetter))}},
    {.number = 2, .read = readRunChoice},
    {.number = 3, .fields = {realValue(NV_REF(F3Value))}},
    {.number = 4,
     .fields = {realValue(NV_REF(F4Value1)), intValue(NV_REF(ConcIterations)), realValue(NV_REF(F4Value3))}},
    {.number = 5, .read = readAngle},
    {.number = 6,
     .fields = {realValue(NV_REF(RijnConcCoeff[0])), realValue(NV_REF(RijnConcCoeff[1])),
                realValue(NV_REF(RijnConcCoeff[2]))}},
    {.number = 7,
     .message = "Error for F 7 data set in control file\nUse 10 spaces after the letters on the F 7 data set\n",
     .exitCode = -1,
     .read = readOptionLetters},
    {.number = 8, .fields = {realValue(NV_REF(F8Value), between(0, 1))}},
    {.number = 9, .fields = {realValue(NV_REF(F9Value), between(0.1, 10))}},
    {.number = 10, .fields = {charValue(NV_REF(SedimentFormula))}, .after = checkSedimentFormula},
    {.number = 11, .fields = {realValue(NV_REF(SedDensity), between(1, 10)), realValue(NV_REF(F11Value2), atMost(1))}},
    {.number = 12, .fields = {realValue(NV_REF(F12Factor), aboveZeroAtMost(5))}},
    {.number = 13, .fields = {realValue(NV_REF(F13Value), between(0, 5))}},
    {.number = 14, .fields = {realValue(NV_REF(ArtViscosity), between(0, 5e10))}},
    {.number = 15, .fields = {intValue(NV_REF(WallLawMode), between(0, 20))}},
    {.number = 16, .fields = {realValue(NV_REF(Roughness), between(-3, 10))}, .after = roughnessToWalls},
    {.number = 17, .fields = {realValue(NV_REF(TimeStep), atLeast(1e-10))}},
    {.number = 18, .fields = {realValue(NV_REF(SedDensityFactor), between(0.0001, 100))}},
    {.number = 19, .fields = {realValue(NV_REF(F19Value), between(0, 10))}},
    {.number = 20, .fields = {intValue(NV_REF(RunPasses), atLeast(1))}},
    {.number = 21, .fields = {realValue(NV_REF(RhieChowRelax), between(-1, 20))}},
    {.number = 22,
     .fields = {realValue(NV_REF(F22Value1), between(0.001, 1)), realValue(NV_REF(F22Value2), between(-1, 10))}},
    {.number = 23, .fields = {realValue(NV_REF(F23Value1), between(0, 1)), realValue(NV_REF(F23Value2), atLeast(0))}},
    {.number = 24, .fields = {intValue(NV_REF(TurbulenceModel), between(0, 20))}},
    {.number = 25,
     .fields = {realValue(NV_REF(F22Value1), between(0.001, 1)), realValue(NV_REF(F22Value2), between(-1, 10)),
                realValue(NV_REF(F25Value3), between(0.001, 1)), realValue(NV_REF(F25Value4), between(0.001, 1)),
                intValue(NV_REF(F25Value5), between(0, 7))}},
    // The solid fraction of the bed is divided by: 0 is no bed.
    {.number = 26, .fields = {realValue(NV_REF(F26Value), aboveZeroAtMost(15))}},
    {.number = 27, .fields = {intValue(NV_REF(F27Option), between(0, 10))}, .after = logSecondOrderSediment},
    {.number = 28,
     .fields = {intValue(NV_REF(F28Value1), zeroOrOne()), intValue(NV_REF(F28Value2), atLeast(0)),
                intValue(NV_REF(F28Value3), atLeast(0)), realValue(NV_REF(F28Value4), between(0, 100))}},
    {.number = 30, .read = readBedConcFlags},
    {.number = 31,
     .fields = {realValue(NV_REF(F31Value1), between(0, 10)), realValue(NV_REF(F31Value2), between(0, 10))}},
    {.number = 32, .fields = {realValue(NV_REF(F32Value), between(0, 1000))}},
    {.number = 33,
     .fields = {realValue(NV_REF(TimeStep), atLeast(1e-20)), intValue(NV_REF(InnerIterations), atLeast(0))},
     .required = AllValues,
     .countMessage = "Two numbers are required on F 33 data set\n"},
    {.number = 34, .fields = {realValue(NV_REF(ArtEddyVisc), atLeast(0))}},
    {.number = 35, .fields = {realValue(NV_REF(F35Value), between(0, 1))}},
    {.number = 36, .fields = {intValue(NV_REF(FreeSurfaceAlgorithm), between(0, 200))}, .after = freeSurfaceSettings},
    {.number = 37, .fields = {intValue(NV_REF(TransientSediment), between(0, 3))}},
    {.number = 38, .fields = {realValue(NV_REF(ResidualLimit), atLeast(0))}},
    {.number = 39, .fields = {realValue(NV_REF(F39Value), atLeast(0))}},
    {.number = 40, .fields = {realValue(NV_REF(StratificationFactor), between(0, 10))}},
    {.number = 41, .fields = {realValue(NV_REF(WaterLevelF41), between(0, 10000))}, .after = waterLevelFromF41},
    {.number = 42, .fields = {realValue(NV_REF(WaterLevelF42), between(-10000, 10000))}, .after = waterLevelFromF42},
    {.number = 47, .fields = {realValue(NV_REF(F47Value1), atLeast(0)), realValue(NV_REF(F47Value2))}},
    {.number = 48, .fields = {intValue(NV_REF(ResultFormat), between(0, 100))}},
    {.number = 50, .fields = {intValue(NV_REF(NoComponents), between(0, 10))}},
    {.number = 51,
     .fields = {realValue(NV_REF(MomentumSourceCoeff), magnitude(atMost(2)))},
     .after = momentumSourceGiven},
    {.number = 52,
     .fields = {realValue(NV_REF(WindParams[0]), between(1e-7, 1000)), realValue(NV_REF(WindParams[1])),
                realValue(NV_REF(WindParams[2]))},
     .required = AllValues,
     .after = checkWindFactors},
    {.number = 53,
     .fields = {intValue(NV_REF(PrintInterval), atLeast(1)), intValue(NV_REF(F53Value2)),
                intValue(NV_REF(F53Value3), atLeast(1)), intValue(NV_REF(PrintOption), atLeast(1))},
     .required = AllValues},
    {.number = 54, .fields = {realValue(NV_REF(F54Value), atLeast(0))}},
    {.number = 56,
     .fields = {intValue(NV_REF(SandSlideMode), atLeast(0)), realValue(NV_REF(ReposeAngle), between(0.01, 50))},
     .required = AllValues,
     .after = checkSlideMode},
    {.number = 58,
     .fields = {intValue(NV_REF(F58Value1), zeroOrOne()), intValue(NV_REF(F58Value2), zeroOrOne()),
                intValue(NV_REF(F58Value3), zeroOrOne()), intValue(NV_REF(SurfaceOption50Param), zeroOrOne()),
                realValue(NV_REF(F58Value5), atLeast(0)), realValue(NV_REF(F58Value6), between(0, 5)),
                realValue(NV_REF(F58Value7), between(0, 5)), realValue(NV_REF(F58Value8), between(-0.0001, 5)),
                realValue(NV_REF(F58Value9), between(-0.0001, 5)), realValue(NV_REF(F58Value10), atLeast(0))}},
    {.number = 60,
     .fields = {intValue(NV_REF(F60Value1), between(0, 10)), intValue(NV_REF(F60Value2), between(0, 10))},
     .required = AllValues},
    {.number = 61, .fields = {realValue(NV_REF(F61Value), between(0, 1))}, .required = AllValues},
    {.number = 62, .fields = {intValue(NV_REF(F62Option), zeroOrOne())}},
    {.number = 63, .fields = {intValue(NV_REF(F63Option), between(0, 10))}, .after = secondNeighbours},
    {.number = 64,
     .fields = {intValue(NV_REF(GridAlgorithm), between(0, 500))},
     .required = AllValues,
     .after = surfaceLevelFlag},
    {.number = 65, .read = readCapacities},
    {.number = 66, .fields = {realValue(NV_REF(F66Blend), between(0, 1))}},
    {.number = 67, .fields = {intValue(NV_REF(TemperatureComponent), zeroOrOne())}, .after = temperatureComponent},
    {.number = 68, .fields = {intValue(NV_REF(Hydrostatic), between(0, 10))}, .required = AllValues},
    {.number = 69,
     .fields = {intValue(NV_REF(F69Value1)), intValue(NV_REF(F69Value2)), intValue(NV_REF(F69Value3)),
                intValue(NV_REF(F69Value4)), intValue(NV_REF(F69Value5)), intValue(NV_REF(F69Value6)),
                intValue(NV_REF(F69Value7))},
     .required = AllValues},
    {.number = 70, .fields = {intValue(NV_REF(F70Option), between(0, 100))}, .required = AllValues},
    {.number = 71, .fields = {intValue(NV_REF(TurbDensFlag), between(0, 100))}, .required = AllValues},
    {.number = 72, .fields = {realValue(NV_REF(MinGamma), between(0, 100))}, .required = AllValues},
    {.number = 73, .fields = {intValue(NV_REF(WindOption), between(0, 100))}, .required = AllValues},
    {.number = 74, .fields = {intValue(NV_REF(TransientScheme), between(0, 2))}, .required = AllValues},
    {.number = 75,
     .fields = {realValue(NV_REF(F75Value), between(-0.5, 40))},
     .required = AllValues,
     .after = f75Given},
    {.number = 76,
     .fields = {realValue(NV_REF(FaceCoeffFactor), between(0, 1000)),
                realValue(NV_REF(FaceCoeffFactor2), between(0, 1000)),
                realValue(NV_REF(StratificationExponent), between(0, 1))},
     .required = AllValues},
    {.number = 77,
     .fields = {realValue(NV_REF(Diffusivity), atLeast(0)), realValue(NV_REF(Diffusivity2), atLeast(0))},
     .required = AllValues},
    {.number = 78,
     .fields = {intValue(NV_REF(BedSlopeTransferMode), atLeast(0)), realValue(NV_REF(BedSlopeTransferCoeff))},
     .required = AllValues},
    {.number = 79,
     .fields = {intValue(NV_REF(F79Value1), between(0, 10)), intValue(NV_REF(NoSizes), between(0, MaxSizes))},
     .required = AllValues},
    {.number = 80,
     .fields = {realValue(NV_REF(MomentumSourceCoeff), magnitude(atMost(2))), realValue(NV_REF(F80Value2), atLeast(0))},
     .required = AllValues,
     .after = momentumSourceGiven},
    {.number = 81, .fields = {intValue(NV_REF(TimeiRecordsMax), atLeast(1))}, .required = AllValues},
    {.number = 82,
     .fields = {realValue(NV_REF(F82Value1), atMost(0)), realValue(NV_REF(F82Value2), atLeast(0)),
                realValue(NV_REF(F82Value3), atMost(0)), realValue(NV_REF(F82Value4), atLeast(0))},
     .required = AllValues},
    {.number = 83,
     .fields = {realValue(NV_REF(RijnBedloadCoeff[0])), realValue(NV_REF(RijnBedloadCoeff[1])),
                realValue(NV_REF(RijnBedloadCoeff[2])), realValue(NV_REF(RijnBedloadCoeff[3]))},
     .required = AllValues},
    {.number = 84, .fields = {intValue(NV_REF(F84Option), atLeast(0))}, .required = AllValues},
    {.number = 85, .fields = {intValue(NV_REF(F85Option), atLeast(0))}, .required = AllValues},
    {.number = 86,
     .fields = {realValue(NV_REF(F86Value), between(0, 10))},
     .required = AllValues,
     .after = depthsFromF86},
    {.number = 87, .fields = {realValue(NV_REF(LevelExponent), between(0, 10))}, .required = AllValues},
    {.number = 88, .fields = {realValue(NV_REF(MaxEddyViscosity), atLeast(0))}, .required = AllValues},
    {.number = 89, .fields = {realValue(NV_REF(ShorelineShiftLimit), between(0.001, 1))}, .required = AllValues},
    {.number = 90, .fields = {intValue(NV_REF(BedroughMode), between(0, 10))}, .required = AllValues},
    {.number = 91,
     // A grid column of G 1's grid (0: found from G 6).
     .fields = {intValue(NV_REF(iPres), between(bound(0), liveBound(NV_LIVE(MaxI)))),
                intValue(NV_REF(jPres), between(bound(0), liveBound(NV_LIVE(MaxJ))))},
     .required = AllValues},
    {.number = 92, .fields = {intValue(NV_REF(F92Option), atLeast(0))}, .required = AllValues},
    {.number = 93, .fields = {realValue(NV_REF(F93Value), between(0, 1000))}, .required = AllValues, .after = f93Given},
    {.number = 94,
     .fields = {realValue(NV_REF(MinDepth)), realValue(NV_REF(MinDepth2), atLeast(0))},
     .required = AllValues,
     .after = smallLengthFromF94},
    {.number = 95,
     .fields = {realValue(NV_REF(F95Value1), atLeast(0)), realValue(NV_REF(F95Value2), atLeast(0))},
     .required = AllValues,
     .after = wallLawForF95},
    {.number = 96, .fields = {intValue(NV_REF(F96Option), atLeast(0))}, .required = AllValues},
    {.number = 98, .fields = {intValue(NV_REF(F98Option), atLeast(0))}, .required = AllValues},
    {.number = 99, .fields = {intValue(NV_REF(F99Option), atLeast(1))}, .required = AllValues},
};

}  // namespace

const DataSetTable DataSetsF1to100{'F', 1, 100, defaultMessage, rows};

}  // namespace nivra
