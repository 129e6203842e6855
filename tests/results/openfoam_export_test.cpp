// The OpenFOAM case of a generated channel: OpenFOAM's own blockMesh builds
// the mesh from the dictionary and checkMesh finds it sound, with the cells,
// patches and volume of our grid; the field files parse with
// foamDictionary; the inlet velocity is the discharge over the inlet area.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <vector>
#include <array>
#include <string>

#include "external_tool.h"
#include "model/fatal.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::BoxChannel;
using test::BoxChannelShape;

using test::slopingChannel;

constexpr const char* FoamHeader = "FoamFile\n{\n    version 2.0;\n    format ascii;\n    class dictionary;\n";

// The case folder OpenFOAM's tools run in: the mesh dictionary in system/
// beside a minimal controlDict, fvSchemes and fvSolution, the fields in 0/.
fs::path makeFoamCase(const Model& m) {
  const fs::path foam = m.dir / "foam";
  fs::create_directories(foam / "system");
  fs::create_directories(foam / "constant");
  fs::create_directories(foam / "0");
  fs::copy_file(m.path("blockMeshDict"), foam / "system" / "blockMeshDict");
  for (const char* field : {"alpha.water", "U", "k", "epsilon", "nut", "p_rgh"})
    fs::copy_file(m.path(field), foam / "0" / field);
  auto write = [&](const char* name, const std::string& body) {
    FILE* f = std::fopen((foam / "system" / name).c_str(), "w");
    std::fprintf(f, "%s    object %s;\n}\n%s", FoamHeader, name, body.c_str());
    std::fclose(f);
  };
  write("controlDict",
        "application interFoam;\nstartFrom startTime;\nstartTime 0;\nstopAt endTime;\nendTime 1;\ndeltaT 1;\n"
        "writeControl timeStep;\nwriteInterval 1;\n");
  write("fvSchemes",
        "ddtSchemes { default Euler; }\ngradSchemes { default Gauss linear; }\ndivSchemes { default none; }\n"
        "laplacianSchemes { default Gauss linear corrected; }\ninterpolationSchemes { default linear; }\n"
        "snGradSchemes { default corrected; }\n");
  write("fvSolution", "solvers {}\n");
  return foam;
}

// Cells of the grid lacking a neighbour on side d.
int cellsLacking(const Model& m, int d) {
  int n = 0;
  for (int c = 1; c <= m.grid.NoCells; ++c) n += m.mesh.nbr[d][c] == 0;
  return n;
}

// The face count of a patch in checkMesh's patch table.
int patchFaces(const std::string& out, const std::string& patch) {
  std::smatch hit;
  const std::regex row("\\n\\s+" + patch + "\\s+(\\d+)\\s+\\d+");
  return std::regex_search(out, hit, row) ? std::stoi(hit[1]) : -1;
}

std::string fileText(const fs::path& p) {
  std::string s;
  if (FILE* f = std::fopen(p.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

TEST(OpenFoamExport, BlockMeshBuildsTheGridAndCheckMeshFindsItSound) {
  if (!test::toolPresent("blockMesh") || !test::toolPresent("checkMesh"))
    GTEST_SKIP() << "OpenFOAM (blockMesh, checkMesh) is not installed";
  BoxChannel ch(slopingChannel());
  Model& m = ch.m;
  ASSERT_EQ(writeOpenFoamCase(m), 0) << ch.log();
  const fs::path foam = makeFoamCase(m);

  const test::ToolRun block = test::runTool(foam, "blockMesh");
  ASSERT_EQ(block.status, 0) << block.output;
  const test::ToolRun check = test::runTool(foam, "checkMesh");
  ASSERT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("Mesh OK."), std::string::npos) << check.output;
  EXPECT_EQ(test::numberAfter(check.output, "cells:"), m.grid.NoCells) << check.output;

  const std::map<std::string, int> sides = {{"atmosphere", MeshView::Top},  {"inletWater", MeshView::West},
                                            {"outlet", MeshView::East},     {"bottomWall", MeshView::Bottom},
                                            {"back", MeshView::South},      {"front", MeshView::North}};
  for (const auto& [patch, side] : sides) {
    SCOPED_TRACE(patch);
    EXPECT_GT(cellsLacking(m, side), 0);
    EXPECT_EQ(patchFaces(check.output, patch), cellsLacking(m, side)) << check.output;
  }
  double cellVolume = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) cellVolume += m.Cvol[c];
  EXPECT_NEAR(cellVolume, 88.0, 1e-9);
  const double foamVolume = test::numberAfter(check.output, "Total volume =");
  EXPECT_NEAR(foamVolume, cellVolume, 1e-6 * cellVolume) << check.output;
}

TEST(OpenFoamExport, FieldFilesParseAndCarryTheInletVelocity) {
  if (!test::toolPresent("foamDictionary")) GTEST_SKIP() << "OpenFOAM (foamDictionary) is not installed";
  BoxChannel ch(slopingChannel());
  Model& m = ch.m;
  m.flow.groups[1].discharge = 1000.0;  // l/s through 10 m2
  ASSERT_EQ(writeOpenFoamCase(m), 0) << ch.log();
  const fs::path foam = makeFoamCase(m);

  const std::string U = fileText(m.path("U"));
  EXPECT_NE(U.find("/* Inlet area_x:      10.000000000000 m2"), std::string::npos) << U;
  EXPECT_NE(U.find("    inlet\n    {\n        type            fixedValue;\n"
                   "        value           uniform (0.100000 0 0);\n"),
            std::string::npos)
      << U;
  // The outlet section is 5 m x 2.4 m deep.
  EXPECT_NE(U.find("uniform (" + std::to_string(1.0 / 12.0).substr(0, 8) + " 0 0)"), std::string::npos) << U;

  const std::map<std::string, std::string> patches = {
      {"alpha.water", "bottomWall atmosphere inletWater outlet front back defaultFaces"},
      {"U", "freeSurface fixedBedSides inlet outlet1 defaultFaces"},
      {"k", "fixedBedSides freeSurface inlet outlet1 defaultFaces"},
      {"epsilon", "fixedBedSides freeSurface inlet outlet1 defaultFaces"},
      {"nut", "fixedBedSides freeSurface inlet outlet1 defaultFaces"},
      {"p_rgh", "fixedBedSides freeSurface inlet outlet1 defaultFaces"}};
  for (const auto& [field, names] : patches) {
    SCOPED_TRACE(field);
    const test::ToolRun run = test::runTool(foam, "foamDictionary 0/" + field + " -entry boundaryField -keywords");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string listed;
    for (size_t at = 0, end; at < run.output.size(); at = end + 1) {
      end = run.output.find('\n', at);
      if (end == std::string::npos) end = run.output.size();
      const std::string line = run.output.substr(at, end - at);
      if (!line.empty() && line.find_first_of(" :") == std::string::npos) listed += (listed.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(listed, names) << run.output;  // no outlet2 with the default split level
  }
  const test::ToolRun inlet = test::runTool(foam, "foamDictionary 0/U -entry boundaryField/inlet/value -value");
  EXPECT_EQ(inlet.status, 0) << inlet.output;
  EXPECT_NE(inlet.output.find("uniform ( 0.1 0 0 )"), std::string::npos) << inlet.output;
}

// With a split level the fields get a second outlet; F 298 value 1 = 1
// makes the side patches empty.
TEST(OpenFoamExport, SplitLevelAndEmptySides) {
  BoxChannel ch(slopingChannel());
  Model& m = ch.m;
  m.ctl.F298Value1 = 1;
  m.ctl.F298Value3 = 0.5;  // the lower cells of the outlet below it, the upper ones above
  m.flow.groups[1].discharge = 1000.0;
  ASSERT_EQ(writeOpenFoamCase(m), 0) << ch.log();
  const std::string dict = fileText(m.path("blockMeshDict"));
  EXPECT_NE(dict.find("   back\n   {\n      type empty;\n"), std::string::npos);
  EXPECT_NE(dict.find("   front\n   {\n      type empty;\n"), std::string::npos);
  EXPECT_NE(dict.find("   bottomWall\n   {\n      type wall;\n"), std::string::npos);
  for (const char* field : {"U", "k", "epsilon", "nut", "p_rgh"})
    EXPECT_NE(fileText(m.path(field)).find("    outlet2\n"), std::string::npos) << field;
  // The first corners of the outlet cells lie on the grid line before the
  // last, at -0.3 m and 0.85 m: the lower cells (below 0.5 m) make 5 m x
  // 1.2 m of the 2.4 m deep outlet section, the upper ones as much.
  const std::string U = fileText(m.path("U"));
  EXPECT_NEAR(test::numberAfter(U, "Outlet area1_x:"), 6.0, 1e-8) << U;
  EXPECT_NEAR(test::numberAfter(U, "Outlet area2_x:"), 6.0, 1e-8) << U;
}

// A grid of one cell, a 1 m cube: eight vertices, one hex whose vertices
// run counter-clockwise round the bed, then round the top (the order
// blockMesh needs for a right-handed block), and one face in each patch.
TEST(OpenFoamExport, OneCellGivesOneHexAndOneFacePerPatch) {
  BoxChannelShape s;
  s.columnsX = 1, s.columnsY = 1, s.cellsPerColumn = 1;
  BoxChannel ch(s);
  ASSERT_EQ(ch.m.grid.NoCells, 1);
  ASSERT_EQ(ch.m.grid.NoPoints, 8);
  ASSERT_EQ(writeOpenFoamCase(ch.m), 0) << ch.log();
  const std::string dict = fileText(ch.m.path("blockMeshDict"));

  std::vector<std::array<double, 3>> vertices;
  const std::regex vertex("\\n     \\(([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\\)");
  for (auto it = std::sregex_iterator(dict.begin(), dict.end(), vertex); it != std::sregex_iterator(); ++it)
    vertices.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  ASSERT_EQ(vertices.size(), 8u) << dict;
  std::smatch hex;
  ASSERT_TRUE(std::regex_search(dict, hex, std::regex("\\n     hex \\(([0-7 ]+)\\)  \\(1 1 1\\) simpleGrading \\(1 1 1\\)\\n")))
      << dict;
  std::istringstream numbers(hex[1]);
  const double cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int k = 0; k < 8; ++k) {
    int v = -1;
    numbers >> v;
    ASSERT_TRUE(v >= 0 && v < 8) << hex[1];
    for (int d = 0; d < 3; ++d) EXPECT_EQ(vertices[static_cast<size_t>(v)][static_cast<size_t>(d)], cube[k][d]) << k;
  }
  const std::regex face("\\n         \\(\\d \\d \\d \\d\\)\\n");
  int faces = 0;
  for (auto it = std::sregex_iterator(dict.begin(), dict.end(), face); it != std::sregex_iterator(); ++it) ++faces;
  EXPECT_EQ(faces, 6);
  const std::string levels = fileText(ch.m.path("levels"));
  EXPECT_EQ(levels, "Cell no.     levels[m]\n1    0.500000\n");
}

// A field file that cannot be written ends the run with -3, the files
// before it complete and none left half-written.
TEST(OpenFoamExport, FileThatCannotBeWrittenEndsTheRun) {
  BoxChannel ch(slopingChannel());
  fs::create_directories(ch.m.path("k") / "in-the-way");
  int code = 0;
  try {
    writeOpenFoamCase(ch.m);
  } catch (const FatalExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, -3);
  EXPECT_EQ(ch.m.WarningText.get(), "cannot write file 'k' ");
  EXPECT_NE(fileText(ch.m.path("U")).find("defaultFaces"), std::string::npos);
  EXPECT_FALSE(fs::exists(ch.m.path("epsilon")));
  for (const auto& e : fs::directory_iterator(ch.m.dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// No inflow area: the velocity is 0 and a warning says why.
TEST(OpenFoamExport, InletAboveTheWaterGivesVelocityZeroAndAWarning) {
  BoxChannel ch(slopingChannel());
  ch.m.ctl.F298Value2 = -5.0;  // every cell starts above the inlet level
  ch.m.flow.groups[1].discharge = 1000.0;
  ASSERT_EQ(writeOpenFoamCase(ch.m), 0);
  const std::string U = fileText(ch.m.path("U"));
  const std::regex velocity("uniform \\(([^ ]+) 0 0\\)");
  for (auto it = std::sregex_iterator(U.begin(), U.end(), velocity); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(std::isfinite(std::stod((*it)[1]))) << (*it)[0];
  EXPECT_NE(U.find("uniform (0.000000 0 0)"), std::string::npos) << U;
  EXPECT_NE(ch.log().find("Warning: the inlet area of block 1 is 0 m2"), std::string::npos) << ch.log();
}

// The menu command reads "alpha1" when F 354 names a column, and writes the
// case otherwise.
TEST(OpenFoamExport, MenuCommandReadsAlpha1WhenF354NamesAColumn) {
  BoxChannel ch(slopingChannel());
  ch.m.ctl.OpenFoamLevels = 3;
  ch.m.ctl.F354Value2 = 4;
  int code = 0;
  try {
    writeOpenFoamFiles(ch.m);
  } catch (const FatalExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, -88);  // there is no "alpha1"
  EXPECT_FALSE(fs::exists(ch.m.path("blockMeshDict")));
  ch.m.ctl.OpenFoamLevels = 0;
  EXPECT_EQ(writeOpenFoamFiles(ch.m), 0);
  EXPECT_TRUE(fs::exists(ch.m.path("blockMeshDict")));
}

}  // namespace
}  // namespace nivra
