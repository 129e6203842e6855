#pragma once
// Running the mesh tools of other programs (OpenFOAM's blockMesh,
// checkMesh and foamDictionary, admesh) on the files the exports wrote, so
// that the tests see what those readers make of them. A test skips when
// its tool is not installed.
#include <filesystem>
#include <string>

#include "support/box_channel.h"

namespace nivra::test {

// Whether a program of that name is on the search path.
bool toolPresent(const std::string& program);

struct ToolRun {
  int status = -1;     // exit code, -1 when it did not exit normally
  std::string output;  // standard output and error together
};
// Runs a shell command line in `dir` with the OpenFOAM environment of the
// installed package (WM_PROJECT_DIR and its companions), collecting what it
// prints.
ToolRun runTool(const std::filesystem::path& dir, const std::string& commandLine);

// The number that follows `key` in a tool's output (the first occurrence
// at or after `from`); NaN when there is none.
double numberAfter(const std::string& output, const std::string& key, size_t from = 0);

// The channel the exports are read back on: 8 m long and 5 m wide in 4 x 5
// columns of 2 cells, the bed falling 0.05 m per metre from 0 to -0.4 m
// under a water level of 2 m. The inlet section is 5 m x 2 m = 10 m2 and
// the water 40 m2 x 2.2 m = 88 m3.
BoxChannelShape slopingChannel();

}  // namespace nivra::test
