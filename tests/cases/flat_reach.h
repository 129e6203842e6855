#pragma once
// The surface grid of a flat reach for the case tests: 4 x 5 grid points,
// 10 m by 5 m apart, the bed at 8 m and the water at 10 m.
#include <cstdio>
#include <string>

namespace nivra::test {

inline std::string flatKoosurf() {
  std::string text;
  char line[100];
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) {
      std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, 10.0 * i, 5.0 * j, 8.0, 10.0);
      text += line;
    }
  return text;
}

}  // namespace nivra::test
