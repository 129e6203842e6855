// The geometry of the grid as ASCII STL surfaces for CAD and meshing tools:
// the bed as a closed slab standing on a flat base 1 m below the lowest
// point ("nivrabed.stl"), the water surface ("nivrasrf.stl"), the side
// walls ("nivrawal.stl") and the closed water body ("nivravol.stl"). A weir
// description "weir.txt" (a ring of lower and upper corner points) is
// exported instead, as the closed solid "weir.stl".
//
// The faces of the grid are told apart by their direction codes (Ftype1,
// Ftype2); each quadrilateral is written as two triangles. Every file is
// written under a temporary name and put in place when complete; one that
// cannot be written says so in the message line and ends the export.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "model/text_file.h"
#include "results/exports/exports.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

struct Vertex {
  double x, y, z;
};

void facet(FILE* f, const char* normalLine, const Vertex& a, const Vertex& b, const Vertex& c) {
  std::fprintf(f, "%s  outer loop\n", normalLine);
  for (const Vertex* v : {&a, &b, &c}) std::fprintf(f, "   vertex %lf %lf %lf\n", v->x, v->y, v->z);
  std::fprintf(f, "  endloop\n endfacet\n");
}

// A facet with a computed normal.
void facetN(FILE* f, double nx, double ny, double nz, const Vertex& a, const Vertex& b, const Vertex& c) {
  facet(f, cformat(" facet normal %lf %lf %lf\n", nx, ny, nz).c_str(), a, b, c);
}

constexpr const char* NoNormal = " facet normal 0 0 0\n";
constexpr const char* Down = " facet normal 0.0 0.0 -1.0\n";

// Writes one STL file "solid name ... endsolid name" through `body`; false
// (the message line says so) when it could not be written.
template <class Body>
bool writeSolid(Model& m, const OwnName& file, const char* solid, Body body) {
  ReplacingFile f(m, file);
  if (f) {
    CLocaleScope cLocale;
    std::fprintf(f.get(), "solid %s\n", solid);
    body(f.get());
    std::fprintf(f.get(), "endsolid %s", solid);
  }
  const bool opened = static_cast<bool>(f);
  if (opened && committedOrRefused(m, f)) return true;
  m.WarningText.set(cannotWriteText(file.str(), opened ? WriteFailure::Write : WriteFailure::Open));
  return false;
}

// ---- the grid files ----

struct Faces {
  const Model& m;
  Vertex point(int p) const { return {valueAt(m.Px, p), valueAt(m.Py, p), valueAt(m.Pz, p)}; }
  // Corner k = 1..4 of surface s.
  Vertex corner(int s, int k) const { return point(m.mesh.fpoint[k][s]); }
  int type1(int s) const { return m.Ftype1[s]; }
  int type2(int s) const { return m.Ftype2[s]; }
  Vertex normal(int s) const { return {m.Fvec_x[s], m.Fvec_y[s], m.Fvec_z[s]}; }
};

Vertex atLevel(Vertex v, double z) { return {v.x, v.y, z}; }

// The vertical wall from edge a-b of a bed face down to the base zb.
void slabWall(FILE* f, const Vertex& a, const Vertex& b, double zb) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double L = std::sqrt(dx * dx + 1e-20 + dy * dy);
  facet(f, cformat(" facet normal %lf %lf 0.0\n", -dy / L, dx / L).c_str(), a, b, atLevel(b, zb));
  facet(f, NoNormal, a, atLevel(b, zb), atLevel(a, zb));
}

void writeBed(FILE* f, const Model& m, const Faces& F, double zb) {
  const MeshView& v = m.mesh;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    if (F.type1(s) != 0 || F.type2(s) != MeshView::Bottom) continue;
    const Vertex P1 = F.corner(s, 1), P2 = F.corner(s, 2), P3 = F.corner(s, 3), P4 = F.corner(s, 4), N = F.normal(s);
    facetN(f, N.x, N.y, N.z, P1, P2, P3);
    facetN(f, N.x, N.y, N.z, P3, P4, P1);
    facet(f, Down, atLevel(P3, zb), atLevel(P2, zb), atLevel(P1, zb));
    facet(f, Down, atLevel(P1, zb), atLevel(P4, zb), atLevel(P3, zb));
    const int c = m.Fcell2[s];
    if (!v.isCell(c)) continue;
    if (v.nbr[MeshView::West][c] == 0) slabWall(f, P1, P4, zb);
    if (v.nbr[MeshView::East][c] == 0) slabWall(f, P3, P2, zb);
    if (v.nbr[MeshView::South][c] == 0) slabWall(f, P2, P1, zb);
    if (v.nbr[MeshView::North][c] == 0) slabWall(f, P4, P3, zb);
  }
}

// Two facets of face s: P1 P2 P3 and P3 P4 P1 (`turned`: P3 P2 P1 and P1 P4 P3).
void quad(FILE* f, const Faces& F, int s, bool turned, const char* normalLine = NoNormal) {
  const Vertex P1 = F.corner(s, 1), P2 = F.corner(s, 2), P3 = F.corner(s, 3), P4 = F.corner(s, 4);
  if (turned) {
    facet(f, normalLine, P3, P2, P1);
    facet(f, normalLine, P1, P4, P3);
  } else {
    facet(f, normalLine, P1, P2, P3);
    facet(f, normalLine, P3, P4, P1);
  }
}

void writeSurface(FILE* f, const Model& m, const Faces& F) {
  for (int s = 1; s <= m.grid.NoSurfaces; ++s)
    if (F.type1(s) == MeshView::Top && F.type2(s) == 0) quad(f, F, s, true);
}

void writeWalls(FILE* f, const Model& m, const Faces& F) {
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int t1 = F.type1(s), t2 = F.type2(s);
    if (t1 == 0 && (t2 == MeshView::South || t2 == MeshView::West)) quad(f, F, s, false);
    if ((t1 == MeshView::East || t1 == MeshView::North) && t2 == 0) quad(f, F, s, true);
  }
}

// The closed water body: every boundary face, facing out.
void writeVolume(FILE* f, const Model& m, const Faces& F) {
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const int t1 = F.type1(s), t2 = F.type2(s);
    const Vertex N = F.normal(s);
    if (t1 == 0 && (t2 == MeshView::Bottom || t2 == MeshView::South || t2 == MeshView::West)) {
      quad(f, F, s, true, cformat(" facet normal %lf %lf %lf\n", -N.x, -N.y, -N.z).c_str());
    } else if ((t1 == MeshView::Top || t1 == MeshView::East || t1 == MeshView::North) && t2 == 0) {
      const Vertex P1 = F.corner(s, 1), P2 = F.corner(s, 2), P3 = F.corner(s, 3), P4 = F.corner(s, 4);
      facetN(f, N.x, N.y, N.z, P1, P2, P3);
      facet(f, NoNormal, P3, P4, P1);
    }
  }
}

// Whether the face tables the grid files read exist for every surface.
bool faceTablesExist(const Model& m) {
  const size_t n = static_cast<size_t>(std::max(m.grid.NoSurfaces, 0)) + 1;
  for (const Array<int>* a : {&m.Ftype1, &m.Ftype2, &m.Fcell2})
    if (a->size() < n) return false;
  for (const Array<double>* a : {&m.Fvec_x, &m.Fvec_y, &m.Fvec_z})
    if (a->size() < n) return false;
  return m.grid.NoSurfaces <= 0 || m.mesh.fpoint[4] != nullptr;
}

// ---- the weir ----

// The ring of corner pairs of "weir.txt": lower points A, upper points B.
struct WeirRing {
  std::vector<Vertex> A, B;
};

WeirRing readWeirRing(TextFile& f) {
  WeirRing w;
  Vertex a{}, b{};
  while (w.A.size() < 499 && f.scan("%lf %lf %lf %lf %lf %lf\n", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z) == 6) {
    w.A.push_back(a);
    w.B.push_back(b);
  }
  f.recordsRead(static_cast<long long>(w.A.size()));
  return w;
}

Vertex centroid(const std::vector<Vertex>& v) {
  Vertex c{0.0, 0.0, 0.0};
  for (const Vertex& p : v) c = {c.x + p.x, c.y + p.y, c.z + p.z};
  const double n = static_cast<double>(v.size());
  return {c.x / n, c.y / n, c.z / n};
}

void writeWeir(FILE* f, const WeirRing& w) {
  const size_t n = w.A.size();
  if (n == 0) return;
  const Vertex Ac = centroid(w.A), Bc = centroid(w.B);
  auto A = [&](size_t k) { return w.A[k % n]; };  // record n repeats record 0
  auto B = [&](size_t k) { return w.B[k % n]; };
  for (size_t k = 0; k < n; ++k) {
    facet(f, NoNormal, A(k), B(k), A(k + 1));
    facet(f, NoNormal, A(k + 1), B(k), B(k + 1));
  }
  for (size_t k = 0; k < n; ++k) facet(f, NoNormal, A(k), A(k + 1), Ac);
  for (size_t k = 0; k < n; ++k) facet(f, NoNormal, B(k + 1), B(k), Bc);
}

}  // namespace

int writeWeirStl(Model& m) {
  std::unique_ptr<TextFile> in = TextFile::open(m.path("weir.txt"), m.log);
  if (!in) return 1;
  const WeirRing w = readWeirRing(*in);
  return writeSolid(m, "weir.stl", "weir_construction", [&](FILE* f) { writeWeir(f, w); }) ? 0 : -3;
}

int writeStlFiles(Model& m) {
  const int weir = writeWeirStl(m);
  if (weir != 1) return weir;
  refreshMeshView(m);
  if (!faceTablesExist(m)) {
    m.WarningText.set("There is no grid to write as STL files");
    return NoGridForStl;
  }
  double lowest = 1e30;
  for (int p = 1; p <= m.grid.NoPoints; ++p) lowest = std::min(lowest, valueAt(m.Pz, p));
  const double zb = lowest - 1.0;
  const Faces F{m};
  const bool done = writeSolid(m, "nivrabed.stl", "nivrabed", [&](FILE* f) { writeBed(f, m, F, zb); }) &&
                    writeSolid(m, "nivrasrf.stl", "nivrasurf", [&](FILE* f) { writeSurface(f, m, F); }) &&
                    writeSolid(m, "nivrawal.stl", "nivrawall", [&](FILE* f) { writeWalls(f, m, F); }) &&
                    writeSolid(m, "nivravol.stl", "nivravol", [&](FILE* f) { writeVolume(f, m, F); });
  return done ? 0 : -3;
}

}  // namespace nivra
