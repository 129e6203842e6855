/*
 * Builds a shell line for each tool, runs it through popen and returns the printed text with the
 * exit code, from which numberAfter picks single figures.
 */
#include "external_tool.h"

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nivra::test {

namespace {

// The data folder of Debian's OpenFOAM package, as its own bashrc names it
// (WM_PROJECT_DIR: the folder above etc/bashrc).
const char* const FoamDir = "/usr/share/openfoam";

// An inner quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

bool toolPresent(const std::string& program) {
  return std::system(("command -v " + quoted(program) + " >/dev/null 2>&1").c_str()) == 0;
}

ToolRun runTool(const std::filesystem::path& dir, const std::string& commandLine) {
  const std::string env = std::string("WM_PROJECT_DIR=") + FoamDir + " WM_PROJECT=OpenFOAM FOAM_SIGFPE=false ";
  // With && nothing runs in the wrong folder when cd fails; input from /dev/null gives a tool that
  // prompts an end of file instead of a wait.
  const std::string cmd = "cd " + quoted(dir.string()) + " && " + env + commandLine + " 2>&1 </dev/null";
  ToolRun run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.output.append(buf.data(), n);
  const int st = pclose(p);
  run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return run;
}

double numberAfter(const std::string& output, const std::string& key, size_t from) {
  const size_t at = output.find(key, from);
  if (at == std::string::npos) return std::nan("");
  const char* start = output.c_str() + at + key.size();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  // strtod leaves end at start when no number follows, which tells a missing number from a real 0.
  return end == start ? std::nan("") : v;
}

BoxChannelShape slopingChannel() {
  BoxChannelShape s;
  s.columnsX = 4, s.columnsY = 5, s.cellsPerColumn = 2;
  s.dx = 2.0, s.dy = 1.0;
  s.bedLevel = 0.0, s.bedSlope = 0.05, s.waterLevel = 2.0;
  return s;
}

}  // namespace nivra::test
