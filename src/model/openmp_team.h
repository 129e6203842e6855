#pragma once
// The OpenMP team size of the parallel regions, decided in one place from
// F 206. The runtime keeps the team size per thread, so every thread that
// forks teams applies it once, before its first parallel loop: the initial
// run when it has read F 206, each compute worker as it starts. The
// parallel kernels themselves never set it; they run with the team of the
// thread that calls them.
namespace nivra {

struct Model;

// The team size F 206 asks for: 1 when F 206 is 0 or below.
int teamSize(const Model& m);
// Sets the calling thread's OpenMP team size from F 206, dynamic teams off.
void applyTeamSize(const Model& m);
// The largest team the runtime offers.
int maxTeamSize();

}  // namespace nivra
