// The window and the exports value a display letter alike: a small channel
// written as a grid file and read back through the program's own readers
// together with its "bedangle" file, then every letter at one cell, the
// value the map and the section show against the value the exports write.
// And the title and export-name formats of the table take exactly the
// values their rows give them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "grid/grid.h"
#include "gui/views/map_values.h"
#include "gui/views/section_values.h"
#include "model/model.h"
#include "results/exports/display_letters.h"
#include "results/results.h"
#include "runcontrol/runcontrol.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"
#include "support/test_case_dir.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

// Two by two columns of ten cells (twelve levels, so that letter x has its
// weights), two sizes, three bed layers, three water-quality components
// and every optional table the letters read.
test::BoxChannelShape channelShape() {
  test::BoxChannelShape s =
      test::boxShape(2, 2, 10, 2.0, 1.0, 11.0, [](ControlVars& c) { test::everyLetterTable(c); });
  s.bedLevel = 10.0;
  return s;
}

// Numbers in 0.1 .. 0.9, different from entry to entry.
struct Numbers {
  unsigned state = 12345;
  double next() {
    state = state * 1103515245u + 12345u;
    return 0.1 + 0.8 * ((state >> 8) % 10007) / 10007.0;
  }
  void fill(Array<double>& a) {
    for (size_t k = 0; k < a.size(); ++k) a[k] = next();
  }
  void fill(Array2<double>& a) {
    for (size_t i = 0; i < a.extent(0); ++i)
      for (size_t k = 0; k < a.extent(1); ++k) a(i, k) = next();
  }
  void fill(Array3<double>& a) {
    for (size_t i = 0; i < a.extent(0); ++i)
      for (size_t j = 0; j < a.extent(1); ++j)
        for (size_t k = 0; k < a.extent(2); ++k) a(i, j, k) = next();
  }
};

// The channel's grid file and bedangle file read by a fresh model as run
// letter U reads them; the flow, sediment and water-quality fields then
// hold numbers that differ from entry to entry.
struct ReadChannel {
  test::BoxChannel box{channelShape()};
  test::CaseDir dir;
  std::unique_ptr<Model> model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  int cell = 0, column = 0;

  ReadChannel() {
    EXPECT_EQ(writeUnstruc(box.m), 0);
    wireServices(m);
    m.ctl = box.m.ctl;
    m.log.create();
    EXPECT_EQ(allocateStructuredArrays(m), 0);
    dir.write("unstruc", box.dir.read("unstruc"));
    // angles of 45, 30 and 20 degrees and a limiter of 0.5 for column (2, 2)
    dir.write("bedangle", "2 2 45 30 0.5 20\n");
    int read = -1;
    EXPECT_EQ(test::exitCodeOf([&] { read = ReadUnstructure(m); }), 0) << m.log.contents();
    EXPECT_EQ(read, 0) << m.log.contents();
    EXPECT_EQ(m.ctl.BedAngleMode, 2) << m.log.contents();
    Numbers n;
    for (Array<double>* a : {&m.Cxvel, &m.Cyvel, &m.Czvel, &m.Pres, &m.Ckinen, &m.Cepsilon, &m.Cgamma, &m.Cgammaz,
                             &m.Cporosity, &m.Croughness, &m.Cxvel_res, &m.Cyvel_res, &m.Czvel_res, &m.Cpres_res,
                             &m.Ckinen_res, &m.Cepsilon_res, &m.Bgroundwater, &m.Bdefect, &m.Bdebug, &m.Bformheight,
                             &m.Broughness, &m.Bedmove})
      n.fill(*a);
    for (Array2<double>* a : {&m.Cconc, &m.Cquality, &m.Cstress, &m.Bsolidfraction, &m.Bcohesion, &m.Bconc})
      n.fill(*a);
    n.fill(m.BSedDistrib);
    n.fill(m.BedIJ);
    m.ctl.SedDiameter[1] = 0.004, m.ctl.SedDiameter[2] = 0.001;
    m.view.StressComponent = 2;
    // the third cell of column (2, 2) from the bed
    cell = m.Ccellt[m.Ccellt[bottomCell(m, 2, 2)]];
    column = m.Cbedcell[cell];
  }
};

struct LetterCase {
  char letter;
  int int1 = 0, int2 = 0, int3 = 0;  // the record of G 24; the window takes the same layer, size and component
  int reposeKind = 0;                // AngleOfReposeKind for letter S
};

// The letters the contour-profile section draws.
bool sectionDraws(char letter) { return std::string("abfgjmnrstvyzFUV").find(letter) == std::string::npos; }

TEST(DisplayLetters, TheWindowShowsWhatTheExportsWriteAfterABedangleFileWasRead) {
  ReadChannel r;
  Model& m = r.m;
  ASSERT_GT(r.cell, 0);
  ASSERT_GT(r.column, 0);
  // the reader's tables: 1 / tan of the first two angles, tan of the fourth
  const double c = 0.01745277777777778;
  ASSERT_DOUBLE_EQ(m.BShieldsUp[r.column], 1.0 / std::tan(45 * c));
  ASSERT_DOUBLE_EQ(m.BSandslide[r.column], 1.0 / std::tan(30 * c));
  ASSERT_DOUBLE_EQ(m.BShieldsDown[r.column], std::tan(20 * c));

  const LetterCase cases[] = {
      {'A'}, {'B'}, {'C'}, {'D'}, {'E'}, {'F'}, {'G'}, {'H'}, {'I'}, {'J'}, {'K'}, {'L', 2}, {'N', 2}, {'O', 0, 1},
      {'P'}, {'Q'}, {'R'}, {'S', 0, 0, 0, 1}, {'S', 0, 0, 0, 2}, {'S', 0, 0, 0, 3}, {'S', 0, 0, 0, 4}, {'T'}, {'W'},
      {'X'}, {'Y'}, {'Z', 0, 1, 100}, {'Z', 0, 1, 101}, {'Z', 0, 1, 102}, {'a', 2}, {'b'}, {'c', 0, 2}, {'d'}, {'e'},
      {'f', 2, 1}, {'h'}, {'i'}, {'j', 3}, {'k'}, {'l'}, {'m'}, {'o'}, {'p'}, {'q', 0, 1}, {'r'}, {'u'}, {'w'}, {'x'},
  };
  const int i = m.Bkooi[r.column], j = m.Bkooj[r.column];
  const double sieve = 0.5;
  for (const LetterCase& k : cases) {
    const OutputVarRec var{k.int1, k.int2, k.int3, k.letter};
    SCOPED_TRACE(std::string("letter ") + k.letter + " " + std::to_string(k.int1) + " " + std::to_string(k.int2) +
                 " " + std::to_string(k.int3) + " kind " + std::to_string(k.reposeKind));
    selectOutputVariable(m, var);
    m.view.AngleOfReposeKind = k.reposeKind;
    m.view.PlotBedLayer = m.view.OutputVarIndex1;
    m.ctl.PlotSize = var.int2;
    m.view.WqComponent = var.int2;
    m.view.PlotOption100 = var.int3;
    m.view.SieveFraction = sieve;
    const double written = cellOutputValue(m, var, r.cell, sieve);
    const auto shown = gui::mapValue(m, k.letter, r.cell, i, j);
    ASSERT_TRUE(shown.has_value());
    EXPECT_DOUBLE_EQ(*shown, written);
    if (sectionDraws(k.letter)) {
      EXPECT_DOUBLE_EQ(gui::sectionCellValue(m, k.letter, r.cell), written);
    }
  }
  // the grid-point letters at the column's grid position
  for (char letter : {'M', 's', 't', 'v', 'y', 'z'}) {
    SCOPED_TRACE(std::string("letter ") + letter);
    const auto shown = gui::mapValue(m, letter, r.cell, i, j);
    ASSERT_TRUE(shown.has_value());
    EXPECT_DOUBLE_EQ(*shown, gridOutputValue(m, letter, i, j));
  }
  // letter S of kinds 2 and 4 is the second and the fourth angle of the file
  m.view.AngleOfReposeKind = 2;
  EXPECT_NEAR(gui::mapValue(m, 'S', r.cell, i, j).value_or(NAN), 30.0, 1e-9);
  m.view.AngleOfReposeKind = 4;
  EXPECT_NEAR(gui::sectionCellValue(m, 'S', r.cell), 20.0, 1e-9);
}

// The conversions of a printf format, as one character each: d for an
// integer, f for a double, s for a text, c for a character.
std::string conversions(const char* format) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    while (*p && std::string("-+ #0123456789.l").find(*p) != std::string::npos) ++p;
    if (*p == '%') continue;
    const char k = *p;
    const bool real = std::string("eEfgG").find(k) != std::string::npos;
    out += k == 'd' || k == 's' || k == 'c' ? k : real ? 'f' : '?';
  }
  return out;
}

std::string expectedConversions(TitleValues v) {
  switch (v) {
    case TitleValues::None: return "ff";
    case TitleValues::Level: case TitleValues::Layer: case TitleValues::Size: case TitleValues::Sieve: return "dff";
    case TitleValues::LevelSize: case TitleValues::SieveLayer: return "ddff";
    case TitleValues::LayerSizePercent: return "ddfcfc";
    case TitleValues::Name: return "sff";
    case TitleValues::NameLevel: return "sdff";
  }
  return "?";
}

TEST(DisplayLetters, EveryTitleFormatTakesTheValuesItsRowGivesIt) {
  char previous = 0;
  for (const DisplayLetter& row : displayLetters()) {
    SCOPED_TRACE(std::string("letter ") + row.letter);
    EXPECT_LT(previous, row.letter);  // in letter order, each once
    previous = row.letter;
    EXPECT_EQ(displayLetter(row.letter), &row);
    EXPECT_TRUE(row.read != nullptr);
    for (const LetterTitle* t : {&row.map, &row.page, &row.section}) {
      if (t->asMap) {
        EXPECT_TRUE(t->format == nullptr);
        continue;
      }
      if (!t->format) continue;
      EXPECT_EQ(conversions(t->format), expectedConversions(t->values)) << t->format;
      if (t->omega) {
        EXPECT_EQ(conversions(t->omega), expectedConversions(t->values)) << t->omega;
      }
    }
  }
  EXPECT_EQ(displayLetter('g'), nullptr);
  EXPECT_EQ(displayLetter('n'), nullptr);
}

std::string expectedConversions(NameValues v) {
  switch (v) {
    case NameValues::None: return "";
    case NameValues::Record1: case NameValues::Record2: case NameValues::Layer: case NameValues::Size: return "d";
    case NameValues::Record12: case NameValues::Record21: case NameValues::SieveLayer: case NameValues::SieveRecord1:
      return "dd";
    case NameValues::Field: return "";
  }
  return "?";
}

// The exports name a field from its letter's row: a name format takes the
// values the row gives it, and the name stands whole in its file (no quote
// that would end a Tecplot name, no line end that would end a ParaView
// SCALARS line).
TEST(DisplayLetters, EveryExportNameTakesTheValuesItsRowGivesIt) {
  for (const DisplayLetter& row : displayLetters()) {
    SCOPED_TRACE(std::string("letter ") + row.letter);
    const ExportNames& n = row.names;
    for (const ExportName* name : {&n.paraView, &n.paraViewPlan, &n.tecplot, &n.tecplotPlan}) {
      if (name->values == NameValues::Field) {
        EXPECT_EQ(row.letter, 'Z');  // the special fields are Z's alone
        EXPECT_TRUE(name->format == nullptr);
        continue;
      }
      if (!name->format) continue;
      EXPECT_EQ(conversions(name->format), expectedConversions(name->values)) << name->format;
      EXPECT_EQ(std::string(name->format).find_first_of("\"\n"), std::string::npos) << name->format;
    }
  }
}

}  // namespace
}  // namespace nivra
