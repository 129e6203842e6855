#pragma once
// The display letters: one scalar quantity of the model per letter, shared
// by the output-variable records of G 24 (the Tecplot and ParaView exports)
// and the window (the map, the contour-profile sections and the text page).
// One row per letter says where its value lives, how it is read at a cell,
// a column or a structured grid point, how the window titles it and how
// each export names its field; every reader takes the value, the title and
// the name from here.
//
// Values are checked reads: an array that was not made, an index outside
// an array (a layer, size or component beyond those of the run) or a letter
// without a value there give no value (nullopt). What a reader does with no
// value is its own rule, and differs on purpose:
//   - the exports write 0;
//   - the map keeps the value of the cell before (0 at the start of a
//     drawing);
//   - the sections count 0.
// The letters also take their layer, size, component and special field from
// different places (LetterChoice): an export from its G 24 record, the
// window from its display state.
//
// Angles are in degrees with DegreesPerRadian (model/physics.h), as the
// program has always shown them. Column quantities walk the cell's water
// column through the mesh view; the depth of a stack of cells is the sum of
// 2 Ckdist.
#include <optional>
#include <span>
#include <string>

namespace nivra {

struct Model;
struct OutputVarRec;

// ---- the choices a letter takes ----
struct LetterChoice {
  int layer = 0;       // bed layer of L, N, a, f, j (0 the lowest)
  int size = 0;        // size row of O, c, f (0 the total or the thickness)
  int component = 0;   // water-quality component of q
  int special = 0;     // field of Z: 100 slide movement, 101 BedIJ row 7, 102 a size's share
  double sieve = 0.5;  // fraction of the grain-size curve of a
};
// An export's choice for its record: layer OutputVarIndex1, size
// OutputVarIndex2 (as selectOutputVariable set them), component and field
// from the record's second and third integers, the sieve fraction the
// export took at its start.
LetterChoice exportChoice(const Model& m, const OutputVarRec& var, double sieveFraction);
// The window's choice: PlotBedLayer, PlotSize, WqComponent, PlotOption100
// and the drawing's SieveFraction.
LetterChoice windowChoice(const Model& m);

// ---- the table ----
// Where the value of a letter lives.
enum class LetterPlace {
  Cell,       // a cell (some read the cell's column too: h, r, Z, and the walks)
  Column,     // the bed cell (column) b = Cbedcell[c] alone
  GridPoint,  // a structured grid position (i, j) alone
};

// The values a title format takes before min and max.
enum class TitleValues {
  None,              // min, max
  Level,             // PlotLevel
  Layer,             // PlotBedLayer + 1
  Size,              // PlotSize
  LevelSize,         // PlotLevel, PlotSize
  Sieve,             // trunc(ResultSieveFraction x 100)
  SieveLayer,        // the same, PlotBedLayer + 1
  LayerSizePercent,  // PlotBedLayer + 1, PlotSize; min and max each followed by the character %
  Name,              // the name of component WqComponent
  NameLevel,         // the same, PlotLevel
};

// A title line: the printf format, what it takes, and the unit scale of min
// and max (1000: metres shown in millimetres, 100: a fraction in per cent).
struct LetterTitle {
  const char* format = nullptr;  // null: no title
  TitleValues values = TitleValues::None;
  double scale = 1.0;
  const char* omega = nullptr;   // the format under the k-omega models (F 24 = 15 or 16), if other
  bool asMap = false;            // the text page shows the map's title
};

// ---- the names of the exports' fields ----
// The files of G 24 that name a field after its letter (the cross-sections
// take the 3-D ParaView names).
enum class ExportFile { ParaView3D, ParaViewPlan, TecplotFE, TecplotPlan };

// The values a field name's format takes: the G 24 record's integers and
// the export's choice (exportChoice: the layer and size of the record
// selected, OutputVarIndex1 and OutputVarIndex2).
enum class NameValues {
  None,          // the name as it stands
  Record1,       // the record's first integer
  Record2,       // its second integer
  Record12,      // the first, the second
  Record21,      // the second, the first
  Layer,         // the choice's layer + 1
  Size,          // the choice's size
  SieveLayer,    // trunc(100 x the choice's sieve fraction), its layer + 1
  SieveRecord1,  // the same, the record's first integer
  Field,         // Z: the name of the choice's special field
};

// A field name in one file: a printf format and what it takes.
struct ExportName {
  const char* format = nullptr;  // null: the file names the field "Error" (but Field)
  NameValues values = NameValues::None;
  constexpr ExportName(const char* f = nullptr, NameValues v = NameValues::None) : format(f), values(v) {}
};

// The names of a letter's field in each file, as the files hold them: the
// ParaView names without a blank inside them (both ParaView files put an
// underscore for one that a value makes, see vtkFieldName), the Tecplot
// names as their users have always seen them, blanks and commas included.
struct ExportNames {
  ExportName paraView;      // the 3-D file and its cross-sections
  ExportName paraViewPlan;  // the depth-averaged plan
  ExportName tecplot;       // the finite-element file
  ExportName tecplotPlan;   // the plan
};

struct LetterSite;  // the cell, column and grid position being read
using LetterRead = std::optional<double> (*)(const Model&, const LetterSite&);

struct DisplayLetter {
  char letter;
  LetterPlace place;
  LetterRead read;      // the value at the letter's place
  LetterRead gridRead;  // a further value at a grid point for the exports' grid-point letters (X); null if none
  bool window;          // false: the window shows no scalar for it (U and V are its vector plots)
  LetterTitle map;      // below the map
  LetterTitle page;     // the range line of the text page
  LetterTitle section;  // below the contour-profile section
  ExportNames names;    // the field's name in the exports
};

// Every row, in letter order.
std::span<const DisplayLetter> displayLetters();
// The row of a letter; null for a letter without one.
const DisplayLetter* displayLetter(char letter);

// ---- values ----
// The value of `letter` in cell c: a column letter at c's column (no value
// without the column table); a grid-point letter has none in a cell.
std::optional<double> letterCellValue(const Model& m, char letter, int c, const LetterChoice& choice);
// The value of a column letter at bed cell b; other letters have none.
std::optional<double> letterColumnValue(const Model& m, char letter, int b, const LetterChoice& choice);
// The value of a grid-point letter, or X, at structured grid position (i, j).
std::optional<double> letterGridValue(const Model& m, char letter, int i, int j);

// The horizontal speed sqrt(Cxvel^2 + Cyvel^2) of cell c.
std::optional<double> horizontalSpeed(const Model& m, int c);
// Bed grain diameter (m) at the cumulative fraction p of the size curve of
// bed layer `layer` of column b (size 1 the coarsest): the curve is summed
// from the finest size up, and the diameter interpolated linearly between
// the centres of the fraction steps on either side of p.
std::optional<double> grainDiameterAt(const Model& m, int layer, int b, double p);
// The size whose fraction in bed layer `layer` of column b is largest (the
// first of equal ones); 0 when no fraction is above 0.
std::optional<double> dominantSizeAt(const Model& m, int layer, int b);

// ---- export field names ----
// The name of the field of G 24 record `var` in `file`, as the row of its
// letter says, with the layer, size, field and sieve fraction of `choice`
// (exportChoice); "Error" for a letter without a row or a name there.
std::string letterExportName(const OutputVarRec& var, const LetterChoice& choice, ExportFile file);

// ---- titles ----
enum class TitlePlace { Map, Page, Section };
// The title of the display letter (PlotVariable) in one of the window's
// pictures with min = ContourValues[0] and max = ContourValues[ContourLevels
// - 1], scaled as the row says, cut to the 199 characters of the title
// buffer; empty for a letter without a title there.
std::string letterTitle(const Model& m, TitlePlace where);
// The same with the given min and max.
std::string letterTitle(const Model& m, TitlePlace where, double lo, double hi);

}  // namespace nivra
