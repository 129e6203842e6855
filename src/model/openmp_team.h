#pragma once
// The OpenMP team size of the parallel regions, decided in one place from
// F 206. The runtime keeps the team size per thread, so every thread that
// forks teams (workers, the initial run, bedinter) applies it itself.
namespace nivra {

struct Model;

// The team size F 206 asks for: 1 when F 206 is 0 or below.
int teamSize(const Model& m);
// Sets the calling thread's OpenMP team size from F 206, dynamic teams off.
void applyTeamSize(const Model& m);
// The largest team the runtime offers.
int maxTeamSize();

}  // namespace nivra
