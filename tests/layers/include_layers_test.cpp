// The source folders are layers: a file may include from its own folder and
// from the folders below it, never from one above. The wiring folder sits on
// top and may include everything. This test reads every #include "folder/..."
// under src/ and names each one that goes against the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/test_case_dir.h"

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up.
const std::vector<std::string> Layers = {"model", "runcontrol", "grid",        "solvers", "discretisation", "flow",
                                         "results", "sediment", "waterquality", "gui",     "wiring"};

// Position of a folder in the table, -1 for a folder the table does not know.
int layerOf(const std::string& folder) {
  auto it = std::find(Layers.begin(), Layers.end(), folder);
  return it == Layers.end() ? -1 : static_cast<int>(it - Layers.begin());
}

// Whether a file in folder `from` may include a header of folder `to`.
bool mayInclude(const std::string& from, const std::string& to) {
  const int a = layerOf(from), b = layerOf(to);
  return a >= 0 && b >= 0 && b <= a;
}

// Every include of a project header under `src` that the table forbids, as
// "src/<file>:<line>: <include line> (<why>)".
std::vector<std::string> layerViolations(const fs::path& src) {
  static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]*")");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    const fs::path rel = fs::relative(p, src);
    const std::string from = rel.begin()->string();
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1].str();
      if (mayInclude(from, to)) continue;
      std::string why = layerOf(from) < 0 ? "folder '" + from + "' is not in the layer table"
                        : layerOf(to) < 0 ? "folder '" + to + "' is not in the layer table"
                                          : from + " may not include " + to + ", which lies above it";
      found.push_back("src/" + rel.generic_string() + ":" + std::to_string(n) + ": " + line + " (" + why + ")");
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(IncludeLayers, TableAllowsDownAndSidewaysOnly) {
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
  };
  const Case cases[] = {
      {"model", "model", true},         {"model", "runcontrol", false},  {"runcontrol", "model", true},
      {"runcontrol", "grid", false},    {"grid", "runcontrol", true},    {"grid", "flow", false},
      {"grid", "discretisation", false}, {"grid", "results", false},     {"grid", "sediment", false},
      {"results", "grid", true},        {"flow", "solvers", true},       {"solvers", "flow", false},
      {"waterquality", "sediment", true}, {"sediment", "waterquality", false}, {"gui", "waterquality", true},
      {"wiring", "gui", true},          {"gui", "wiring", false},        {"model", "wiring", false},
      {"newfolder", "model", false},    {"model", "newfolder", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mayInclude(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(IncludeLayers, FindsAnIncludeThatGoesUp) {
  nivra::test::CaseDir src;
  fs::create_directories(src / "grid");
  src.write("grid/a.cpp", "#include \"grid/grid.h\"\n#include \"model/model.h\"\n\n#include \"flow/flow.h\"\n");
  EXPECT_EQ(layerViolations(src.path()),
            std::vector<std::string>{
                "src/grid/a.cpp:4: #include \"flow/flow.h\" (grid may not include flow, which lies above it)"});
}

TEST(IncludeLayers, EveryIncludeUnderSrcKeepsTheLayers) {
  const std::vector<std::string> found = layerViolations(fs::path(NIVRA_SOURCE_DIR) / "src");
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " include(s) against the layer table:\n" << list;
}

}  // namespace
