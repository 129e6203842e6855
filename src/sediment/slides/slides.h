#pragma once
// The slide block and the groundwater block: the extra last block of the
// grid that carries the soil of a slope or the groundwater under the banks;
// the elastic stresses of the bed material under its own weight and the
// sand slides at the angle of repose.
namespace nivra {

struct Model;
class TextFile;

// ---- services of the slide and groundwater blocks ----
int slideMovement(Model& m);
int computeGroundwater(Model& m);
int elasticStress(Model& m);
int computeSlideLocation(Model& m);
// Time step of the slide block: the first call's TimeStep, a tenth of it
// while FirstCell lies beyond block 1.
int limitTimeStepForBlock(Model& m);

// The solution aliases Cf and Cf_old, kept while a slide or groundwater
// computation uses them and put back afterwards; while none is set they
// point at the model's own solution arrays.
class SolutionAliases {
 public:
  explicit SolutionAliases(Model& m);
  ~SolutionAliases();
  SolutionAliases(const SolutionAliases&) = delete;
  SolutionAliases& operator=(const SolutionAliases&) = delete;

 private:
  Model& m_;
  double* cf_;
  double* cfOld_;
};

// The last block marked extra (Block.extra = 1), 0 when there is none.
int lastExtraBlock(const Model& m);

// ---- groundwater (groundwater.cpp) ----
// Reads the start levels "i j level" of "wlinit" into Bgroundwater of the
// column (i, j) (any block); a record outside 0 < i < MaxI, 0 < j < MaxJ
// or without a column is skipped, the first record that does not parse
// ends the reading, as does a level that is no number (nan, inf: said in
// "boogie"). At most 5 NoCells records. Returns the records used.
int readWlinitRecords(Model& m, TextFile& in);
// Darcy storage equation of the groundwater block in Cap, Cae..Cas and
// Csource at its bottom cells, with the level of a wet main-grid partner
// imposed and a dry bank capped at its ground. Ends the run with -8 when
// the grid has no extra block.
void groundwaterCoefficients(Model& m);
// The same for groundwater block k, whatever its extra mark says now.
void assembleGroundwater(Model& m, int k);

// ---- slide stability (slide_stability.cpp, slide_zones.cpp) ----
// The soil of the slide block: per column b its failure-surface level
// Bthixolevel[b] (the level the extra-block builder and the slide states
// read), the lowest level it has had Bwork5d4[b], its stability potential
// Bwork5bc[b] (0 stable, negative unstable) and its slide label
// SlideColumnMap[b] (the smallest column number of the slide, 0 none); the
// slides in force are listed in BVal with their table in m.slides.table.
// The stability sums of a column use the weight of soil, 13600 N/m3 dry
// and 8250 N/m3 (0.825 x 9810 under buoyancy) below the groundwater.

// The slide block: the last block marked extra, its columns b0..b1, and
// whether its columns hold more than one cell.
struct SlideBlockRef {
  int k = 0;
  int b0 = 0, b1 = 0;
  bool threeD = false;
};
SlideBlockRef slideBlockOf(const Model& m);
// Level of the top of the column of bottom cell c.
double columnTopLevel(const Model& m, int c);
// Column at grid position (i, j), 0 outside the tables or without one.
int columnAtIJ(const Model& m, int i, int j);

// Three forward and backward sweeps of the equation assembled at the bottom
// cells for the column values v[b1st..blast], each value at most vmax.
void boundedGaussSeidel3(Model& m, double* v, int b1st, int blast, double vmax);
// Marks and labels the unstable columns, lists the slides in BVal and
// gives each its geometry. Ends the run with -88 past 2999 slides and with
// -4 when a slide has no middle column.
void setSlideBoundaryCells(Model& m);
// Sums of slide k: its safety factor, (cohesion + friction) / |driving
// force|, also kept in the slide table with the mean terms.
double slideZoneSums(Model& m, int k);
// The column of slide k whose top is nearest to level z; 0 when none.
int nearestSlideCell(const Model& m, int k, double z);
// The chord line of slide k from its bottom column bB (top level zB) to
// its top column bT (zT); nothing when they are the same.
void slideLineCoefficients(Model& m, int k, int bT, int bB, double zT, double zB);
// Drops the slides found stable (safety factor above the threshold, or
// shorter than 0.1 mm): their columns get back their top as failure level.
void dropStableSlides(Model& m, const SlideBlockRef& s, bool threeDAfterFirst);
// The message and exit code of a slide list that would pass 2999 slides.
[[noreturn]] void tooManySlides(Model& m);

// ---- the slide block's flow (slide_block.cpp) ----
// The flow of the slide block with its own time step and inner
// iterations, its free surface, then groundwater and slide stability.
// 0, or -1 without a slide block or after an error break of the flow.
int computeSlideBlockFlow(Model& m);

// ---- elastic stresses (elastic_stress.cpp, elastic_gradients.cpp) ----
// Area-weighted difference of the per-cell field f across cell c in
// direction d (1 x, 2 y, 3 vertical): a gradient times the cell volume.
double cellGradient(const Model& m, const double* f, int d, int c);
// The same difference weighted by the unit normals of the faces (d = 1, 2)
// or unweighted (d = 3).
double cellDifference(const Model& m, const double* f, int d, int c);
// Class of a stress ratio r = |(Sxx - Szz) / (Sxx + Szz)|: 0 below 0.9,
// 2 above 1.1, else 1.
int stressRatioClass(double r);

// ---- sand slides at the angle of repose (sand_slide.cpp) ----
// The sand slides of F 270, F 56 and F 198 after a bed change. 0, or a
// negative result when the step could not be taken.
int sandSlide(Model& m);

}  // namespace nivra
