// The source folders are layers: a file may include from its own folder and
// from the folders below it, never from one above. The wiring folder sits on
// top and may include everything. Inside a subsystem that has sub-folders
// the sub-folders are layers too, and the subsystem's own folder (the header
// that includes them all) lies above them: a sub-folder includes from itself
// and the sub-folders below it, never its subsystem's own header. This test
// reads every #include "folder/..." under src/ and names each one that goes
// against the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/test_case_dir.h"

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up.
const std::vector<std::string> Layers = {"model", "runcontrol", "grid",        "solvers", "discretisation", "flow",
                                         "results", "sediment", "waterquality", "gui",     "wiring"};

// The sub-folders of a subsystem from the bottom up; the subsystem's own
// folder lies above them all. A subsystem not listed has no sub-folders.
const std::map<std::string, std::vector<std::string>> SubLayers = {
    {"discretisation", {"equation", "convection", "walls", "turbulence", "momentum", "pressure", "slide", "coupled"}},
    {"flow", {"field", "boundaries", "free_surface", "steps", "drivers"}},
    {"results", {"restart", "exports", "grid_files", "points", "dispatch"}},
    {"sediment", {"bed", "transport", "fractions", "slides", "bedchange", "loop"}},
    {"gui", {"platform", "views", "commands", "dialogs", "app", "qt"}},
};

// Position of a folder ("flow" or "flow/steps") in the table: the layer of
// its subsystem and its rank inside it (the subsystem's own folder above its
// sub-folders); {-1, -1} for a folder the table does not know.
std::pair<int, int> layerOf(const std::string& folder) {
  const size_t slash = folder.find('/');
  const std::string top = folder.substr(0, slash);
  auto it = std::find(Layers.begin(), Layers.end(), top);
  if (it == Layers.end()) return {-1, -1};
  const int layer = static_cast<int>(it - Layers.begin());
  const auto subs = SubLayers.find(top);
  const int count = subs == SubLayers.end() ? 0 : static_cast<int>(subs->second.size());
  if (slash == std::string::npos) return {layer, count};
  if (subs == SubLayers.end()) return {-1, -1};
  const std::string sub = folder.substr(slash + 1);
  auto s = std::find(subs->second.begin(), subs->second.end(), sub);
  if (s == subs->second.end()) return {-1, -1};
  return {layer, static_cast<int>(s - subs->second.begin())};
}

// Whether a file in folder `from` may include a header of folder `to`.
bool mayInclude(const std::string& from, const std::string& to) {
  const auto a = layerOf(from), b = layerOf(to);
  if (a.first < 0 || b.first < 0) return false;
  if (a.first != b.first) return b.first < a.first;
  return b.second <= a.second;
}

// Every include of a project header under `src` that the table forbids, as
// "src/<file>:<line>: <include line> (<why>)".
std::vector<std::string> layerViolations(const fs::path& src) {
  static const std::regex include(R"(^\s*#\s*include\s*"((?:[A-Za-z0-9_]+/)+)[^"/]*")");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    const fs::path rel = fs::relative(p, src);
    const std::string from = rel.parent_path().generic_string();
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      std::string to = m[1].str();
      to.pop_back();  // the last '/'
      if (mayInclude(from, to)) continue;
      std::string why = layerOf(from).first < 0 ? "folder '" + from + "' is not in the layer table"
                        : layerOf(to).first < 0 ? "folder '" + to + "' is not in the layer table"
                                                : from + " may not include " + to + ", which lies above it";
      found.push_back("src/" + rel.generic_string() + ":" + std::to_string(n) + ": " + line + " (" + why + ")");
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Qt is the window's Qt layer's alone: only src/gui/qt, app and the tests of
// that layer (tests/gui/qt) may include a Qt header; the rest of the window
// builds without Qt. Every other include of one under
// `root` (src, tests, bench, fuzz), as "<file>:<line>: <include line>".
std::vector<std::string> qtIncludesOutsideTheWindow(const fs::path& root) {
  static const std::regex qt(R"(^\s*#\s*include\s*[<"](Qt[A-Za-z]*/)?Q[A-Za-z]+(\.h)?[>"])");
  const std::vector<std::string> allowed = {"src/gui/qt", "app", "tests/gui/qt"};
  std::vector<std::string> found;
  for (const char* top : {"src", "tests", "bench", "fuzz", "app"}) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
      const std::string rel = fs::relative(p, root).generic_string();
      if (std::any_of(allowed.begin(), allowed.end(),
                      [&](const std::string& a) { return rel.compare(0, a.size() + 1, a + "/") == 0; }))
        continue;
      std::ifstream in(p);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        if (std::regex_search(line, qt)) found.push_back(rel + ":" + std::to_string(n) + ": " + line);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

struct Case {
  const char* from;
  const char* to;
  bool allowed;
};

void expectTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(mayInclude(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(IncludeLayers, TableAllowsDownAndSidewaysOnly) {
  expectTable({
      {"model", "model", true},         {"model", "runcontrol", false},  {"runcontrol", "model", true},
      {"runcontrol", "grid", false},    {"grid", "runcontrol", true},    {"grid", "flow", false},
      {"grid", "discretisation", false}, {"grid", "results", false},     {"grid", "sediment", false},
      {"results", "grid", true},        {"flow", "solvers", true},       {"solvers", "flow", false},
      {"waterquality", "sediment", true}, {"sediment", "waterquality", false}, {"gui", "waterquality", true},
      {"wiring", "gui", true},          {"gui", "wiring", false},        {"model", "wiring", false},
      {"newfolder", "model", false},    {"model", "newfolder", false},
  });
}

TEST(IncludeLayers, SubFoldersAreLayersInsideTheirSubsystem) {
  expectTable({
      // inside a subsystem: down and sideways only
      {"flow/drivers", "flow/steps", true},
      {"flow/steps", "flow/free_surface", true},
      {"flow/free_surface", "flow/free_surface", true},
      {"flow/free_surface", "flow/steps", false},
      {"flow/field", "flow/drivers", false},
      {"discretisation/momentum", "discretisation/convection", true},
      {"discretisation/convection", "discretisation/momentum", false},
      {"discretisation/coupled", "discretisation/equation", true},
      {"discretisation/equation", "discretisation/coupled", false},
      {"sediment/loop", "sediment/bedchange", true},
      {"sediment/bedchange", "sediment/slides", true},
      {"sediment/slides", "sediment/bed", true},
      {"sediment/transport", "sediment/bed", true},
      {"sediment/bed", "sediment/transport", false},
      {"sediment/slides", "sediment/bedchange", false},
      {"sediment/fractions", "sediment/loop", false},
      {"results/dispatch", "results/exports", true},
      {"results/points", "results/exports", true},
      {"results/grid_files", "results/restart", true},
      {"results/restart", "results/grid_files", false},
      {"results/exports", "results/points", false},
      // the subsystem's own header lies above its sub-folders
      {"flow", "flow/drivers", true},
      {"flow/drivers", "flow", false},
      {"discretisation/equation", "discretisation", false},
      {"sediment", "sediment/loop", true},
      {"sediment/bed", "sediment", false},
      {"results/restart", "results", false},
      // between subsystems the subsystem's layer decides, whatever the sub-folder
      {"flow/field", "discretisation/coupled", true},
      {"flow/boundaries", "discretisation", true},
      {"discretisation/equation", "flow/field", false},
      {"discretisation/coupled", "flow", false},
      {"flow/free_surface", "grid", true},
      {"grid", "flow/field", false},
      {"wiring", "flow/drivers", true},
      {"results", "discretisation/slide", true},
      {"waterquality", "sediment/loop", true},
      {"sediment/bed", "results/dispatch", true},
      {"results/dispatch", "sediment/bed", false},
      // a sub-folder the table does not know is refused, from and to
      {"flow/elsewhere", "model", false},
      {"model", "flow/elsewhere", false},
      {"flow/drivers", "flow/elsewhere", false},
      {"grid/pieces", "model", false},
      {"model", "grid/pieces", false},
      {"flow/steps/deeper", "model", false},
      {"flow", "flow/steps/deeper", false},
  });
}

TEST(IncludeLayers, FindsAnIncludeThatGoesUp) {
  nivra::test::CaseDir src;
  fs::create_directories(src / "grid");
  src.write("grid/a.cpp", "#include \"grid/grid.h\"\n#include \"model/model.h\"\n\n#include \"flow/flow.h\"\n");
  EXPECT_EQ(layerViolations(src.path()),
            std::vector<std::string>{
                "src/grid/a.cpp:4: #include \"flow/flow.h\" (grid may not include flow, which lies above it)"});
}

TEST(IncludeLayers, FindsAnIncludeThatGoesUpInsideASubsystem) {
  nivra::test::CaseDir src;
  fs::create_directories(src / "flow" / "field");
  fs::create_directories(src / "flow" / "odd");
  src.write("flow/field/a.cpp",
            "#include \"flow/field/field.h\"\n#include \"discretisation/momentum/momentum.h\"\n"
            "#include \"flow/drivers/drivers.h\"\n#include \"flow/flow.h\"\n");
  src.write("flow/odd/b.cpp", "#include \"model/model.h\"\n");
  EXPECT_EQ(layerViolations(src.path()),
            (std::vector<std::string>{
                "src/flow/field/a.cpp:3: #include \"flow/drivers/drivers.h\" (flow/field may not include "
                "flow/drivers, which lies above it)",
                "src/flow/field/a.cpp:4: #include \"flow/flow.h\" (flow/field may not include flow, which lies above "
                "it)",
                "src/flow/odd/b.cpp:1: #include \"model/model.h\" (folder 'flow/odd' is not in the layer table)",
            }));
}

TEST(IncludeLayers, FindsAQtHeaderOutsideTheWindow) {
  nivra::test::CaseDir root;
  for (const char* d : {"src/gui/qt", "src/gui/views", "src/model", "app", "tests/gui/qt", "tests/model"})
    fs::create_directories(root / d);
  root.write("src/gui/qt/a.cpp", "#include <QPainter>\n");
  root.write("src/gui/views/e.cpp", "#include <QColor>\n");
  root.write("app/main.cpp", "#include <QApplication>\n");
  root.write("tests/gui/qt/t.cpp", "#include <QtTest/QTest>\n");
  root.write("tests/gui/u.cpp", "#include <QImage>\n");
  root.write("src/model/b.h", "#include <vector>\n#include <QString>\n");
  root.write("src/model/c.cpp", "// QString is not included here\n#include \"model/QueueLike.h\"\n");
  root.write("tests/model/d.cpp", "  #  include <QtCore/QObject>\n");
  EXPECT_EQ(qtIncludesOutsideTheWindow(root.path()),
            (std::vector<std::string>{"src/gui/views/e.cpp:1: #include <QColor>",
                                      "src/model/b.h:2: #include <QString>",
                                      "tests/gui/u.cpp:1: #include <QImage>",
                                      "tests/model/d.cpp:1:   #  include <QtCore/QObject>"}));
}

TEST(IncludeLayers, NoFileOutsideTheWindowIncludesQt) {
  const std::vector<std::string> found = qtIncludesOutsideTheWindow(fs::path(NIVRA_SOURCE_DIR));
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << list;
}

TEST(IncludeLayers, EveryIncludeUnderSrcKeepsTheLayers) {
  const std::vector<std::string> found = layerViolations(fs::path(NIVRA_SOURCE_DIR) / "src");
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " include(s) against the layer table:\n" << list;
}

}  // namespace
