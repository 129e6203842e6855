/*
 * Derives the OpenMP team size from NoThreads, giving 1 for zero or below.
 */
#include "model/openmp_team.h"

#include <omp.h>

#include "model/model.h"

namespace nivra {

int teamSize(const Model& m) { return threadsRequested(m) ? m.ctl.NoThreads : 1; }

bool threadsRequested(const Model& m) { return m.ctl.NoThreads > 0; }

void applyTeamSize(const Model& m) {
  omp_set_num_threads(teamSize(m));
  // Keeps the runtime from adjusting the team size itself.
  omp_set_dynamic(0);
}

int maxTeamSize() { return omp_get_max_threads(); }

}  // namespace nivra
