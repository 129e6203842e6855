// The seeds and findings of the fuzz targets of the grid file, read through
// the ordinary build with the control file of their target: every input
// ends with the reader's own result or exit code, and the seeds written by
// the program itself are read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "grid_file_case.h"
#include "results/results.h"
#include "support/control_fixture.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixed grid the koomin target reads its input beside.
std::string koominTargetGrid() {
  const std::string source = fileText(fs::path(NIVRA_SOURCE_DIR) / "fuzz" / "targets" / "koomin.cpp");
  const size_t start = source.find("Grid =");
  std::string grid;
  for (size_t at = source.find('"', start); at != std::string::npos && at < source.find(";\n", start);) {
    const size_t end = source.find('"', at + 1);
    grid += source.substr(at + 1, end - at - 1);
    at = source.find('"', end + 1);
  }
  // The literal's escapes: only line ends.
  for (size_t at = grid.find("\\n"); at != std::string::npos; at = grid.find("\\n", at)) grid.replace(at, 2, "\n");
  return grid;
}

TEST(GridFileCorpus, EveryInputEndsWithTheReadersOwnOutcome) {
  struct Target {
    const char* folder;
    const char* file;  // the input: "unstruc", or "koomin" beside the koomin target's grid
    const char* control;
    std::set<std::string> whole;  // seeds the program wrote: read with result 0
  };
  const std::string grid = koominTargetGrid();
  ASSERT_NE(grid.find("\n0 7.9 10.0 10.0 5.0 \n"), std::string::npos) << grid;
  const Target targets[] = {
      {"unstruc", "unstruc", "G 1 12 12 5 1\nF 65 400 800 600 20 20\n", {"version2", "version3", "version4"}},
      {"unstruc_groups",
       "unstruc",
       "G 1 12 12 5 1\nF 65 400 800 600 20 20\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\n",
       {"version2", "version3", "version4"}},
      {"koomin", "koomin", "G 1 12 12 5 1\nF 65 400 800 600 20 20\nF 236 1 0 0 0.8\n", {"below-bed"}},
  };
  const std::set<int> results = {0, 1, -1, -54, -55, -58};  // what ReadUnstructure returns
  const std::set<int> exits = {-1, -3, -5, -44, 1};         // and the codes it ends the run with
  int inputs = 0;
  for (const Target& t : targets) {
    const fs::path folder = fs::path(NIVRA_SOURCE_DIR) / "fuzz" / "corpus" / t.folder;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      const std::string name = entry.path().filename().string();
      const std::string input = fileText(entry.path());
      const bool beside = std::string(t.file) == "koomin";
      auto r = beside ? test::readControl(t.control, {{"unstruc", grid}, {"koomin", input}})
                      : test::readControl(t.control, {{"unstruc", input}});
      ASSERT_FALSE(r.exited) << r.log;
      wireServices(*r.model);
      const test::Outcome o = test::outcomeOf([&] { return ReadUnstructure(*r.model); });
      EXPECT_TRUE(o.exited ? exits.count(o.code) : results.count(o.code)) << o.exited << " " << o.code;
      if (t.whole.count(name)) {
        EXPECT_FALSE(o.exited) << r.model->log.contents();
        EXPECT_EQ(o.code, 0) << r.model->log.contents();
        EXPECT_EQ(r.model->log.contents().find("Error"), std::string::npos) << r.model->log.contents();
      }
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 9);
}

}  // namespace
}  // namespace nivra
