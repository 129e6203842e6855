#pragma once
// The OpenMP team size of the parallel regions, decided in one place from
// F 206. The runtime keeps the team size per thread, so every thread that
// forks teams applies it once, before its first parallel loop: the initial
// run when it has read F 206, each compute worker as it starts. The
// parallel kernels themselves never set it; they run with the team of the
// thread that calls them.
namespace nivra {

struct Model;

// The team size F 206 asks for: 1 when F 206 is 0 or below. The count of
// the pieces of every parallel loop (model/pieces.h).
int teamSize(const Model& m);
// F 206 above 0: the run asked for a team, and the places that have a
// serial and a parallel form (the solver method, the G 50 switches, the
// parent-cell search of nested grids, ...) take the parallel one. With 0
// they take the serial form, whatever the team.
bool threadsRequested(const Model& m);
// Sets the calling thread's OpenMP team size from F 206, dynamic teams off.
void applyTeamSize(const Model& m);
// The largest team the runtime offers.
int maxTeamSize();

}  // namespace nivra
