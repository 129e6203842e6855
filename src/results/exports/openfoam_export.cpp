// The grid and starting fields of a two-phase OpenFOAM case: the mesh
// dictionary "blockMeshDict" (one hexahedral block of one cell for every
// cell, the six sides of the grid as patches), the fields "alpha.water",
// "U", "k", "epsilon", "nut" and "p_rgh", and the cell-centre levels
// "levels". The user copies them into a case and edits them; "U" carries
// the inlet and outlet areas of block 1 as comments for that.
//
// Every file is written under a temporary name and put in place when
// complete; one that cannot be written ends the run with -3, the files
// before it complete.
#include <cmath>
#include <cstdio>
#include <string>

#include "grid/structured_grid.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "results/exports/exports.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

constexpr const char* Rule = "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n\n";

// Writes one file through `body`; a file that cannot be written ends the run.
template <class Body>
void writeCaseFile(Model& m, const OwnName& name, Body body) {
  ReplacingFile f(m, name);
  if (!f) cannotWrite(m, name.str());
  {
    CLocaleScope cLocale;
    body(f.get());
  }
  commitOrEnd(m, f, name.str());
}

// The FoamFile header of a field file; `located` adds the location line.
void fieldHeader(FILE* f, const char* cls, const char* object, bool located) {
  std::fprintf(f, "FoamFile \n{\n");
  std::fprintf(f, "    version      2.0;\n");
  std::fprintf(f, "    format       ascii;\n");
  std::fprintf(f, "    class        %s;\n", cls);
  if (located) std::fprintf(f, "    location     %c0%c;\n", '"', '"');
  std::fprintf(f, "    object       %s;\n}\n\n", object);
  std::fprintf(f, "%s", Rule);
}

// ---- the mesh dictionary ----

// The cells lacking a neighbour on one side form a patch; its face is
// given by four corners of the cell, ordered so that it faces out.
struct Patch {
  const char* name;
  const char* type;
  int side;          // direction code of the missing neighbour
  int corners[4];    // corner numbers 1..8 of the face
};

void writePatch(FILE* f, const Model& m, const Patch& p) {
  const MeshView& v = m.mesh;
  std::fprintf(f, "   %s\n   %c\n", p.name, '{');
  std::fprintf(f, "      type %s%c\n", p.type, ';');
  std::fprintf(f, "      faces\n      %c\n", '(');
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    if (v.nbr[p.side][c] != 0) continue;
    std::fprintf(f, "         (%d %d %d %d)\n", v.corner[p.corners[0]][c] - 1, v.corner[p.corners[1]][c] - 1,
                 v.corner[p.corners[2]][c] - 1, v.corner[p.corners[3]][c] - 1);
  }
  std::fprintf(f, "      %c%c\n", ')', ';');
  std::fprintf(f, "   %c\n\n", '}');
}

void writeBlockMeshDict(const Model& m, FILE* f) {
  const MeshView& v = m.mesh;
  std::fprintf(f, "/* OpenFOAM grid file from NIVRA 2 %s */\n\n", titleText(m.ctl).c_str());
  std::fprintf(f, "FoamFile \n{\n    version      2.0;\n    format       ascii;\n\n");
  std::fprintf(f, "    class        dictionary;\n    object       blockMeshDict;\n}\n\n%s", Rule);
  std::fprintf(f, "convertToMeters 1;\n\n");
  std::fprintf(f, "vertices        \n%c\n", '(');
  for (int p = 1; p <= m.grid.NoPoints; ++p) std::fprintf(f, "     %c%lf %lf %lf%c\n", '(', v.px[p], v.py[p], v.pz[p], ')');
  std::fprintf(f, "%c%c\n\n", ')', ';');
  std::fprintf(f, "blocks      \n(\n");
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    std::fprintf(f, "     hex (");
    for (int k = 1; k <= 8; ++k) std::fprintf(f, k < 8 ? "%d " : "%d", v.corner[k][c] - 1);
    std::fprintf(f, ")  (1 1 1) simpleGrading (1 1 1)\n");
  }
  std::fprintf(f, "%c%c\n\n", ')', ';');
  std::fprintf(f, "edges \n%c\n%c%c\n\n", '(', ')', ';');
  const char* sides = m.ctl.F298Value1 == 1 ? "empty" : "wall";
  const Patch patches[] = {
      {"atmosphere", "patch", MeshView::Top, {5, 6, 7, 8}},   {"inletWater", "patch", MeshView::West, {1, 5, 8, 4}},
      {"outlet", "patch", MeshView::East, {2, 3, 7, 6}},      {"bottomWall", "wall", MeshView::Bottom, {4, 3, 2, 1}},
      {"back", sides, MeshView::South, {1, 2, 6, 5}},         {"front", sides, MeshView::North, {3, 4, 8, 7}},
  };
  std::fprintf(f, "boundary    \n%c\n", '(');
  for (const Patch& p : patches) writePatch(f, m, p);
  std::fprintf(f, ")\n\n");
  std::fprintf(f, "mergePatchPairs\n%c\n%c%c\n\n", '(', ')', ';');
  std::fprintf(f, "\n\n//**************************************************************//\n\n");
}

// ---- the field files ----

// One boundary entry: the patch, its type and, when given, its value line
// (which closes the entry).
void entry(FILE* f, const char* patch, const char* type, const char* valueLine = nullptr) {
  std::fprintf(f, "    %s\n    {\n        type            %s;\n", patch, type);
  if (valueLine) std::fprintf(f, "%s", valueLine);
  else std::fprintf(f, "    }\n");
}

void closeField(FILE* f) {
  entry(f, "defaultFaces", "empty", "    }\n}\n");
  std::fprintf(f, "\n%s", Rule);
}

constexpr const char* Zero = "        value           uniform 0;\n    }\n";
constexpr const char* ZeroVector = "        value           uniform (0 0 0);\n    }\n";
constexpr const char* K0 = "        value           uniform 0.375;\n    }\n";
constexpr const char* Epsilon0 = "        value           uniform 14.0;\n    }\n";

// Areas of block 1 for the velocities of "U" (x and y components, m2).
struct BoundaryAreas {
  double inX = 0, inY = 0, lowX = 0, lowY = 0, upX = 0, upY = 0;
};

BoundaryAreas boundaryAreas(const Model& m) {
  BoundaryAreas a;
  if (m.grid.NoBlocks < 1) return a;
  const MeshView& v = m.mesh;
  const Block& b = m.grid.blocks[1];
  const double inletLevel = m.ctl.F298Value2, splitLevel = m.ctl.F298Value3;
  auto lowestZ = [&](int c) { return valueAt(m.Pz, v.corner[1][c]); };
  for (int j = b.jstart; j <= b.jend; ++j) {
    for (int c : cellsUp(v, bottomCell(m, b.istart, j))) {
      if (lowestZ(c) >= inletLevel) continue;
      a.inX += valueAt(m.Fareax, v.surf[MeshView::West][c]);
      a.inY += valueAt(m.Fareay, v.surf[MeshView::West][c]);
    }
    for (int c : cellsUp(v, bottomCell(m, b.iend, j))) {
      const int s = v.surf[MeshView::East][c];
      if (lowestZ(c) < splitLevel) {
        a.lowX += valueAt(m.Fareax, s);
        a.lowY += valueAt(m.Fareay, s);
      } else if (lowestZ(c) > splitLevel) {
        a.upX += valueAt(m.Fareax, s);
        a.upY += valueAt(m.Fareay, s);
      }
    }
  }
  return a;
}

// Discharge of group 1 (l/s) through an area (m2) as a velocity (m/s); an
// area of no size gives 0 and a warning.
double velocityThrough(Model& m, double area, const char* where) {
  if (std::fabs(area) >= 1e-20) return m.flow.groups[1].discharge / area * 0.001;
  m.log.write("Warning: the %s area of block 1 is %g m2; the OpenFOAM U file gets the velocity 0 there\n", where, area);
  return 0.0;
}

void writeU(FILE* f, const Model& m, const BoundaryAreas& a, double uIn, double uOut) {
  std::fprintf(f, "/* Inlet area_x: %20.12lf m2, area_y: %20.12lf m2 */\n", a.inX, a.inY);
  std::fprintf(f, "/* Outlet area1_x: %20.12lf m2, outlet area1_y: %20.12lf m2 (lower) */\n", a.lowX, a.lowY);
  std::fprintf(f, "/* Outlet area2_x: %20.12lf m2, outlet area2_y: %20.12lf m2 (upper) */\n", a.upX, a.upY);
  std::fprintf(f, "/* Use the area information when giving the velocities in the inlet and outlet */\n");
  std::fprintf(f, "/* sections below, by computing the velocity as discharge divided by area.     */\n\n");
  std::fprintf(f, "/* OpenFOAM U file from NIVRA 2 %s */\n\n", titleText(m.ctl).c_str());
  fieldHeader(f, "volVectorField", "U", false);
  std::fprintf(f, "dimensions      [0 1 -1 0 0 0 0];\n\n");
  std::fprintf(f, "internalField   uniform (0.01 0 0);\n\n");
  std::fprintf(f, "boundaryField\n{\n");
  entry(f, "freeSurface", "symmetryPlane");
  entry(f, "fixedBedSides", "fixedValue", ZeroVector);
  const std::string in = cformat("        value           uniform (%lf 0 0);\n    }\n", uIn);
  const std::string out = cformat("        value           uniform (%lf 0 0);\n    }\n", uOut);
  entry(f, "inlet", "fixedValue", in.c_str());
  entry(f, "outlet1", "fixedValue", out.c_str());
  if (m.ctl.F298Value3 < 1e10) entry(f, "outlet2", "fixedValue", ZeroVector);
  closeField(f);
}

// The scalar fields k, epsilon, nut and p_rgh: the wall type of the bed
// and sides, the inlet type, the outlet type (with its value line or
// none) and their values.
struct ScalarField {
  OwnName name;  // of the field and of its file
  const char* dimensions;
  const char* internal;
  const char* wallType;
  const char* wallValue;
  const char* inletType;
  const char* inletValue;
  const char* outletType;
  const char* outletValue;
};

void writeScalarField(FILE* f, const Model& m, const ScalarField& s) {
  const std::string name = s.name.str();
  std::fprintf(f, "/* OpenFOAM %s file from NIVRA 2 %s */\n\n", name.c_str(), titleText(m.ctl).c_str());
  fieldHeader(f, "volScalarField", name.c_str(), true);
  std::fprintf(f, "dimensions      %s;\n\n", s.dimensions);
  std::fprintf(f, "internalField   uniform %s;\n\n", s.internal);
  std::fprintf(f, "boundaryField\n{\n");
  entry(f, "fixedBedSides", s.wallType, s.wallValue);
  entry(f, "freeSurface", "symmetryPlane");
  entry(f, "inlet", s.inletType, s.inletValue);
  entry(f, "outlet1", s.outletType, s.outletValue);
  if (m.ctl.F298Value3 < 1e10) entry(f, "outlet2", s.outletType, s.outletValue);
  closeField(f);
}

void writeAlphaWater(FILE* f, const Model& m) {
  std::fprintf(f, "/* OpenFOAM alpha.water file from NIVRA 2 %s */\n\n", titleText(m.ctl).c_str());
  fieldHeader(f, "volScalarField", "alpha", false);
  std::fprintf(f, "dimensions      [0 0 0 0 0 0 0];\n\n");
  std::fprintf(f, "internalField   uniform 0;\n\n");
  std::fprintf(f, "boundaryField\n{\n");
  entry(f, "bottomWall", "zeroGradient");
  entry(f, "atmosphere", "inletOutlet");
  entry(f, "inletWater", "fixedValue", "        value      uniform 1;\n    }\n");
  entry(f, "outlet", "zeroGradient");
  entry(f, "front", "empty");
  entry(f, "back", "empty");
  closeField(f);
}

void writeLevels(FILE* f, const Model& m) {
  std::fprintf(f, "Cell no.     levels[m]\n");
  for (int c = 1; c <= m.grid.NoCells; ++c) std::fprintf(f, "%d    %lf\n", c, m.Czcenter[c]);
}

}  // namespace

int writeOpenFoamCase(Model& m) {
  refreshMeshView(m);
  writeCaseFile(m, "blockMeshDict", [&](FILE* f) { writeBlockMeshDict(m, f); });
  writeCaseFile(m, "alpha.water", [&](FILE* f) { writeAlphaWater(f, m); });
  const BoundaryAreas a = boundaryAreas(m);
  const double uIn = velocityThrough(m, a.inX, "inlet");
  const double uOut = velocityThrough(m, a.lowX, "lower outlet");
  writeCaseFile(m, "U", [&](FILE* f) { writeU(f, m, a, uIn, uOut); });
  const ScalarField fields[] = {
      {"k", "[0 2 -2 0 0 0 0]", "0.375", "kqRWallFunction", K0, "fixedValue", K0, "zeroGradient", nullptr},
      {"epsilon", "[0 2 -3 0 0 0 0]", "14.0", "epsilonWallFunction", K0, "fixedValue", Epsilon0, "zeroGradient",
       nullptr},
      {"nut", "[0 2 -1 0 0 0 0]", "0", "nutkWallFunction", Zero, "calculated", Zero, "calculated", Zero},
      {"p_rgh", "[1 -1 -2 0 0 0 0]", "0", "buoyantPressure", Zero, "buoyantPressure", Zero, "buoyantPressure", Zero},
  };
  for (const ScalarField& s : fields) writeCaseFile(m, s.name, [&](FILE* f) { writeScalarField(f, m, s); });
  writeCaseFile(m, "levels", [&](FILE* f) { writeLevels(f, m); });
  return 0;
}

int writeOpenFoamFiles(Model& m) { return m.ctl.OpenFoamLevels > 0 ? readAlpha1(m) : writeOpenFoamCase(m); }

}  // namespace nivra
