// The STL export read back by admesh: the water body and the bed slab are
// closed solids facing out whose volumes are the water of the grid and the
// bed above the base; the facet counts of a one-cell grid; the vertex order
// of the open surfaces, which are the water body's faces turned; the weir prism;
// a file that cannot be written stops the export without a partial file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "external_tool.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/results.h"
#include "support/box_channel.h"
#include "support/fatal_exit.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;
using test::BoxChannel;
using test::BoxChannelShape;

// On the sloping channel (88 m3 of water) the slab base lies 1 m below the
// lowest point, at -1.4 m, under a bed of mean level -0.2 m, so the slab
// holds 40 m2 x 1.2 m = 48 m3.
using test::slopingChannel;

// What admesh says of a file (the figures of the file as read, before any
// repair of its own).
struct AdmeshReport {
  std::string output;
  double facets, disconnected, parts, backwards, reversed, edgesFixed, added, volume;
};

AdmeshReport admesh(const fs::path& dir, const std::string& file) {
  const test::ToolRun run = test::runTool(dir, "admesh " + file);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string& o = run.output;
  return {o,
          test::numberAfter(o, "Number of facets                 :"),
          test::numberAfter(o, "Total disconnected facets        :"),
          test::numberAfter(o, "Number of parts       :"),
          test::numberAfter(o, "Backwards edges       :"),
          test::numberAfter(o, "Facets reversed       :"),
          test::numberAfter(o, "Edges fixed           :"),
          test::numberAfter(o, "Facets added          :"),
          test::numberAfter(o, "Volume   :")};
}

// A closed surface of consistently ordered facets: one part, nothing to mend.
void expectClosed(const AdmeshReport& r) {
  EXPECT_EQ(r.disconnected, 0) << r.output;
  EXPECT_EQ(r.parts, 1) << r.output;
  EXPECT_EQ(r.backwards, 0) << r.output;
  EXPECT_EQ(r.reversed, 0) << r.output;
  EXPECT_EQ(r.edgesFixed, 0) << r.output;
  EXPECT_EQ(r.added, 0) << r.output;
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

int facetCount(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("endfacet"); at != std::string::npos; at = text.find("endfacet", at + 1)) ++n;
  return n;
}

TEST(StlExport, WaterBodyAndBedSlabAreClosedSolidsOfTheGridsVolumes) {
  if (!test::toolPresent("admesh")) GTEST_SKIP() << "admesh is not installed";
  BoxChannel ch(slopingChannel());
  Model& m = ch.m;
  ASSERT_EQ(writeStlFiles(m), 0) << m.WarningText.get();

  double cellVolume = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) cellVolume += m.Cvol[c];
  ASSERT_NEAR(cellVolume, 88.0, 1e-9);
  const AdmeshReport vol = admesh(m.dir, "nivravol.stl");
  expectClosed(vol);
  EXPECT_NEAR(vol.volume, cellVolume, 1e-6 * cellVolume) << vol.output;

  // The slab: the sum over the bed faces of plan area times bed above base.
  double lowest = 1e30;
  for (int p = 1; p <= m.grid.NoPoints; ++p) lowest = std::min(lowest, m.Pz[p]);
  const double base = lowest - 1.0;
  double slab = 0.0;
  for (int b = 1; b <= m.grid.NoColumns; ++b) {
    const int i = m.Bkooi[b], j = m.Bkooj[b];
    const double bed = 0.25 * (m.Zgrid(i - 1, j - 1, 1) + m.Zgrid(i, j - 1, 1) + m.Zgrid(i, j, 1) + m.Zgrid(i - 1, j, 1));
    slab += m.Barea[b] * (bed - base);
  }
  EXPECT_NEAR(slab, 48.0, 1e-9);
  const AdmeshReport bed = admesh(m.dir, "nivrabed.stl");
  expectClosed(bed);
  EXPECT_NEAR(bed.volume, slab, 1e-6 * slab) << bed.output;

  // The open surfaces read too: one facet pair per face of the surface and
  // of the side walls.
  const AdmeshReport srf = admesh(m.dir, "nivrasrf.stl"), wal = admesh(m.dir, "nivrawal.stl");
  EXPECT_EQ(srf.facets, 2 * 4 * 5) << srf.output;
  EXPECT_EQ(wal.facets, 2 * 2 * (2 * 4 + 2 * 5)) << wal.output;
}

TEST(StlExport, OneCellGridFacetCounts) {
  BoxChannelShape s;
  s.columnsX = 1, s.columnsY = 1, s.cellsPerColumn = 1;
  BoxChannel ch(s);
  ASSERT_EQ(ch.m.grid.NoCells, 1);
  ASSERT_EQ(writeStlFiles(ch.m), 0);
  const struct {
    const char* file;
    const char* solid;
    int facets;
  } files[] = {{"nivrabed.stl", "nivrabed", 12}, {"nivrawal.stl", "nivrawall", 8},
               {"nivrasrf.stl", "nivrasurf", 2}, {"nivravol.stl", "nivravol", 12}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string text = fileText(ch.m.path(f.file));
    EXPECT_EQ(facetCount(text), f.facets);
    EXPECT_EQ(text.rfind(std::string("solid ") + f.solid + "\n facet normal ", 0), 0u) << text.substr(0, 60);
    const std::string end = std::string(" endfacet\nendsolid ") + f.solid;
    EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0) << text.substr(text.size() - 40);
  }
  // The base of the slab lies 1 m below the lowest grid point (the bed at 0).
  const std::string bed = fileText(ch.m.path("nivrabed.stl"));
  EXPECT_NE(bed.find(" facet normal 0.0 0.0 -1.0\n  outer loop\n   vertex 1.000000 1.000000 -1.000000\n"),
            std::string::npos)
      << bed;
  EXPECT_NE(bed.find(" facet normal -1.000000 0.000000 0.0\n"), std::string::npos) << bed;  // the west wall
}

// The three vertex lines of each facet of an STL file, as written.
using Facet = std::array<std::string, 3>;

std::vector<Facet> facets(const std::string& text) {
  std::vector<Facet> out;
  std::istringstream in(text);
  std::string line;
  Facet f;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.rfind("   vertex ", 0) != 0) continue;
    f[static_cast<size_t>(n++)] = line.substr(10);
    if (n == 3) out.push_back(f), n = 0;
  }
  EXPECT_EQ(n, 0) << "a facet with fewer than three vertices";
  return out;
}

// The facets of the open surfaces by the face tables: the water surface
// (top faces) P3 P2 P1 and P1 P4 P3; the side walls P1 P2 P3 and P3 P4 P1
// on the south and west, P3 P2 P1 and P1 P4 P3 on the east and north.
std::vector<Facet> listedFacets(const Model& m, bool surface) {
  auto vertex = [&](int s, int k) {
    const int p = m.mesh.fpoint[k][s];
    return cformat("%lf %lf %lf", m.Px[p], m.Py[p], m.Pz[p]);
  };
  std::vector<Facet> out;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int t1 = m.Ftype1[s], t2 = m.Ftype2[s];
    const bool top = t1 == MeshView::Top && t2 == 0;
    const bool southWest = t1 == 0 && (t2 == MeshView::South || t2 == MeshView::West);
    const bool eastNorth = (t1 == MeshView::East || t1 == MeshView::North) && t2 == 0;
    if (surface ? !top : !(southWest || eastNorth)) continue;
    const std::string P1 = vertex(s, 1), P2 = vertex(s, 2), P3 = vertex(s, 3), P4 = vertex(s, 4);
    if (southWest) {
      out.push_back({P1, P2, P3});
      out.push_back({P3, P4, P1});
    } else {
      out.push_back({P3, P2, P1});
      out.push_back({P1, P4, P3});
    }
  }
  return out;
}

// The open surfaces, facet by facet: each facet is one listed for its face
// with its vertices in the listed order, and the closed water body has the
// same facet turned round (its normals face out of the water, those of the
// open surfaces into it). On the one-cell grid and on 2 x 2 columns whose
// water surface falls along x and rises along y.
TEST(StlExport, OpenSurfacesHaveTheVertexOrderOfTheirFacesAndAreTheWaterBodyTurned) {
  struct Case {
    const char* what;
    int columns, cells;
    double fallX, riseY;  // of the water surface, per metre
  };
  for (const Case& k : {Case{"one cell", 1, 1, 0.0, 0.0}, Case{"2 x 2 sloping surface", 2, 2, 0.1, 0.03}}) {
    SCOPED_TRACE(k.what);
    BoxChannelShape shape;
    shape.columnsX = shape.columnsY = k.columns, shape.cellsPerColumn = k.cells;
    BoxChannel ch(shape);
    Model& m = ch.m;
    // Tilt the water surface: move every corner of a top face.
    std::set<int> top;
    for (int s = 1; s <= m.grid.NoSurfaces; ++s)
      if (m.Ftype1[s] == MeshView::Top && m.Ftype2[s] == 0)
        for (int c = 1; c <= 4; ++c) top.insert(m.mesh.fpoint[c][s]);
    for (int p : top) m.Pz[p] += -k.fallX * m.Px[p] + k.riseY * m.Py[p];
    ASSERT_EQ(writeStlFiles(m), 0);

    const std::vector<Facet> volume = facets(fileText(m.path("nivravol.stl")));
    std::multiset<Facet> turned;
    for (const Facet& f : volume) turned.insert(Facet{f[2], f[1], f[0]});
    for (const bool surface : {true, false}) {
      const char* file = surface ? "nivrasrf.stl" : "nivrawal.stl";
      SCOPED_TRACE(file);
      const std::vector<Facet> written = facets(fileText(m.path(file)));
      std::vector<Facet> listed = listedFacets(m, surface);
      const size_t faces = surface ? static_cast<size_t>(k.columns * k.columns)
                                   : static_cast<size_t>(4 * k.columns * k.cells);
      EXPECT_EQ(listed.size(), 2 * faces);
      std::multiset<Facet> wanted(listed.begin(), listed.end());
      EXPECT_EQ(std::multiset<Facet>(written.begin(), written.end()), wanted);
      for (const Facet& f : written) {
        const auto at = turned.find(f);
        EXPECT_NE(at, turned.end()) << f[0] << " | " << f[1] << " | " << f[2] << " is not in nivravol.stl turned";
        if (at != turned.end()) turned.erase(at);
      }
    }
  }
}

// A ring of four corner pairs, clockwise seen from above, round a 2 m x 3 m
// rectangle from 0 up to 1.5 m: a closed prism of 9 m3, and no grid files.
TEST(StlExport, WeirRingGivesAClosedPrismAndNothingElse) {
  BoxChannel ch(slopingChannel());
  ch.dir.write("weir.txt",
               "0 0 0 0 0 1.5\n0 3 0 0 3 1.5\n2 3 0 2 3 1.5\n2 0 0 2 0 1.5\nend of ring\n");
  ASSERT_EQ(writeWeirStl(ch.m), 0);
  ASSERT_EQ(writeStlFiles(ch.m), 0);
  for (const char* grid : {"nivrabed.stl", "nivrasrf.stl", "nivrawal.stl", "nivravol.stl"})
    EXPECT_FALSE(ch.dir.exists(grid)) << grid;
  const std::string weir = fileText(ch.m.path("weir.stl"));
  EXPECT_EQ(facetCount(weir), 16);
  // The last side facets join record 3 back to record 0.
  EXPECT_NE(weir.find("   vertex 2.000000 0.000000 1.500000\n   vertex 0.000000 0.000000 1.500000\n"), std::string::npos);
  if (!test::toolPresent("admesh")) GTEST_SKIP() << "admesh is not installed";
  const AdmeshReport r = admesh(ch.m.dir, "weir.stl");
  EXPECT_EQ(r.facets, 16) << r.output;
  expectClosed(r);
  EXPECT_NEAR(r.volume, 9.0, 1e-6) << r.output;
}

TEST(StlExport, EmptyOrMissingWeirFile) {
  BoxChannel ch(slopingChannel());
  EXPECT_EQ(writeWeirStl(ch.m), 1);
  EXPECT_FALSE(ch.dir.exists("weir.stl"));
  // An empty one is a file of no record read: the run stops, no weir.stl.
  ch.dir.write("weir.txt", "");
  EXPECT_EQ(test::exitCodeOf([&] { writeWeirStl(ch.m); }), 1);
  EXPECT_FALSE(ch.dir.exists("weir.stl"));
}

// A file that cannot be created stops the export: the files before it are
// complete, none after it is written, and nothing half-written is left.
TEST(StlExport, FileThatCannotBeCreatedStopsTheExport) {
  BoxChannel ch(slopingChannel());
  fs::create_directories(ch.m.path("nivrasrf.stl") / "in-the-way");
  EXPECT_EQ(writeStlFiles(ch.m), -3);
  EXPECT_EQ(ch.m.WarningText.get(), "cannot write file 'nivrasrf.stl' ");
  const std::string bed = fileText(ch.m.path("nivrabed.stl"));
  EXPECT_EQ(bed.compare(bed.size() - 17, 17, "endsolid nivrabed"), 0);
  EXPECT_FALSE(ch.dir.exists("nivrawal.stl"));
  EXPECT_FALSE(ch.dir.exists("nivravol.stl"));
  for (const auto& e : fs::directory_iterator(ch.m.dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace nivra
