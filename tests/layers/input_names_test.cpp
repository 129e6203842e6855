// Every file a reader opens from the case folder is on the inventory of the
// case's input files (model/input_files.h), which the walk over the input
// files (tests/cases/input_files_walk_test.cpp) reads row by row: a reader
// of a file off the list would escape that walk. This test walks the
// program's sources for every TextFile::open: a name written in the call
// ("m.path(\"cohesion\")") must be on the list; a call that takes its name
// from a variable must stand in a file of `NamedByVariable`, which says the
// listed files it opens so. And every file of the list is opened somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/input_files.h"

namespace {

namespace fs = std::filesystem;

// The files that open an input file by a name held in a variable (a
// partition name, a constant, a choice of forms), with the names they open.
const std::map<std::string, std::vector<std::string>> NamedByVariable = {
    {"src/runcontrol/timei_reader.cpp", {"timei"}},
    {"src/results/grid_files/block_import.cpp", {"koosurf", "koosurf.nes", "koosurf.ne2", "koordina.mpi#.m"}},
    {"src/results/grid_files/koosurf_reader.cpp", {"koosurf"}},
    {"src/results/grid_files/unstruc_store.cpp", {"unstruc"}},
    {"src/results/grid_files/companion_inputs.cpp", {"koordina", "koomink", "koomin"}},
    {"src/results/exports/alpha1_reader.cpp", {"alpha1"}},
    {"src/results/restart/bed_result_reader.cpp", {"bedres"}},
    {"src/results/restart/result_reader.cpp", {"result"}},
    {"src/results/restart/state_file_reader.cpp", {"compres", "con2res", "fracres"}},
    {"src/grid/geodata.cpp", {"geodata"}},
    {"src/grid/bed_roughness.cpp", {"bedrough"}},
};

// Files opened otherwise than by TextFile::open: "resultb" (binary, read
// whole by its reader in result_reader.cpp).
const std::set<std::string> OpenedWhole = {"resultb"};

bool onTheList(const std::string& name) {
  return std::any_of(std::begin(nivra::InputFiles), std::end(nivra::InputFiles),
                     [&](const nivra::InputFile& f) { return f.name == name; });
}

TEST(InputNames, EveryFileAReaderOpensIsOnTheInventory) {
  const fs::path root = NIVRA_SOURCE_DIR;
  static const std::regex open(R"(TextFile::open\()");
  static const std::regex literal(R"re(TextFile::open\(m\.path\("([^"]+)"\))re");
  std::set<std::string> opened = OpenedWhole;
  std::string faults;
  for (const char* top : {"src", "app"})
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string relative = fs::relative(e.path(), root).generic_string();
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || relative.starts_with("src/model/text_file"))
        continue;
      std::ifstream in(e.path());
      int n = 0;
      for (std::string line; std::getline(in, line);) {
        ++n;
        const std::string code = line.substr(0, line.find("//"));
        if (!std::regex_search(code, open)) continue;
        std::smatch name;
        if (std::regex_search(code, name, literal)) {
          opened.insert(name[1]);
          if (!onTheList(name[1])) faults += "\n  " + relative + ":" + std::to_string(n) + ": " + name[1].str();
        } else if (const auto it = NamedByVariable.find(relative); it != NamedByVariable.end()) {
          opened.insert(it->second.begin(), it->second.end());
        } else {
          faults += "\n  " + relative + ":" + std::to_string(n) + ": a name from a variable: " + line;
        }
      }
    }
  EXPECT_TRUE(faults.empty()) << "input files opened off the inventory (model/input_files.h):" << faults;
  for (const nivra::InputFile& f : nivra::InputFiles)
    EXPECT_TRUE(opened.count(std::string(f.name))) << f.name << " is on the inventory but no reader opens it";
}

}  // namespace
