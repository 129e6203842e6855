#pragma once
// What the files letter U reads beside its grid are tied to, and whether a
// grid made again from koosurf (letter Y) still fits them.
//
// The grid file and its companions are read for one grid: koomin gives the
// non-erodible levels by the block field's points (checked against their
// plan place), the levels it leaves out and those above the bed are taken
// from the bed, and the discharge groups list the grid's surfaces by
// number. A grid Y makes after U keeps all of it. Who works on that grid
// next asks whether it fits (gridMisfit): the sediment computation finds
// the groups and the column tables anew but takes the levels, the plan
// and the window as U left them; a grid file written (H) carries the
// groups' lists; every other computation or file takes the column tables
// and the groups of the grid read as they stand.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/blocks.h"
#include "model/grid_fingerprint.h"
#include "model/grid_joins.h"

namespace nivra {

struct Model;

// ---- a grid as a grid letter left it ----

// The plan place, the bed and the water surface of the structured points
// (i, j) as a grid holds them (Xgrid, Ygrid, Zgrid at the bed and at MaxK).
struct FieldPoints {
  int rows = 0, cols = 0;
  std::vector<double> x, y, bed, surface;  // [i * cols + j]
  bool covers(int i, int j) const { return i >= 0 && j >= 0 && i < rows && j < cols; }
  size_t at(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j); }
};

struct GridKept {
  GridPart part;               // the part the grid file holds (filedGridPart)
  std::uint64_t cells = 0;     // its cells but a depth-averaged layer, and their corner points (places left)
  BlockTable blocks;           // the blocks it was made or read on
  WindowFrame frame;           // its refined window (m.joins.frame; window 0: none)
  FieldPoints points;          // its structured points
};

// The grid in hand.
GridKept keepGrid(const Model& m);

// ---- the non-erodible levels letter U took with its grid ----

// A record of the level file: the grid point it names, the plan place it
// gives and its level.
struct LevelRecord {
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, level = 0.0;
};

struct LevelsTaken {
  std::string file;                  // "koomin", "koomink" or a partition's; empty: no file, every level from the bed
  bool placesChecked = false;        // the records' plan places were checked against the grid's points
  double tolerance = 0.0;            // how far off a record's place may be (m)
  std::vector<LevelRecord> records;  // the records taken, in file order (a later one wins)
  int rule = 0;                      // the points without a record: 41 or 375 below the bed, 42 a level, else 10 m below the bed
  bool lowered = true;               // a level above the bed is lowered to it (no F 249)
};

// ---- who works on the grid ----
enum class GridUse {
  Sediment,  // S: finds the groups and column tables anew, erodes to the levels U took
  GridFile,  // H: writes the grid with the groups' lists
  Other,     // every other computation or file: the grid read's column tables and groups as they stand
};
inline constexpr int GridUses = 3;

struct GridTies {
  LevelsTaken levels;             // kept by the reader of the level file
  std::optional<GridKept> read;   // the grid the grid file gave, with which the files were read
  // For the grid in hand, made after that read: why it does not fit the
  // files read for each use (GridFile: with nothing read after the file is
  // written); empty where it fits.
  std::array<std::string, GridUses> misfit;
  // 1 once the start run stopped at a Y whose grid the files do not fit,
  // its words in the log's fatal note: the window tells it.
  std::atomic<int> stopToTell{0};
};

// Why the grid `made` does not fit the files read with the grid `read`
// (m.gridTies.levels, the discharge groups in hand) for `use`; empty where
// it does. `groupsLaidAgain`: a grid file written is read back at once,
// and F 314 lays groups 1 and 2 anew there.
std::string gridMisfit(const Model& m, const GridKept& read, const GridKept& made, GridUse use,
                       bool groupsLaidAgain = false);

// Keeps the grid just read (letter U, a grid file opened in the window):
// the files read with it fit it.
void keepGridRead(Model& m);
// Weighs the grid just made against the grid read before it, for every
// use (m.gridTies.misfit; nothing to weigh without a read), and gives it
// as kept.
GridKept weighGridMade(Model& m);

}  // namespace nivra
