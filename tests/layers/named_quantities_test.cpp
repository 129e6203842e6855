// A law of water the whole program shares has one name, in model/physics.h:
// the water density and the bed shear from the turbulent kinetic energy
// (300 k). This test names every private definition of the density and of
// the shear factor under src/ outside physics.h, and every bare 300 that
// multiplies (the shear law written as a number).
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

// Every place under `src` (physics.h left out) that defines the water
// density or the shear factor itself, or multiplies by a bare 300, as
// "src/<file>:<line>: <line>".
std::vector<std::string> privateQuantities(const fs::path& src) {
  static const std::regex own(
      R"((constexpr|const)\s+double\s+(WaterDensity|ShearPerKin\w*)\s*[={]|(^|[^\w.])300(\.0*)?\s*\*|\*\s*300(\.0*)?([^\w.]|$))");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    const std::string rel = fs::relative(p, src).generic_string();
    if (rel == "model/physics.h") continue;
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string code = line.substr(0, line.find("//"));
      if (std::regex_search(code, own)) found.push_back("src/" + rel + ":" + std::to_string(n) + ": " + line);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(NamedQuantities, FindsPrivateDensitiesAndBareShearFactors) {
  nivra::test::CaseDir src;
  for (const char* d : {"model", "sediment/bed", "results"}) fs::create_directories(src / d);
  src.write("model/physics.h", "inline constexpr double WaterDensity = 1000.0;\n");
  src.write("sediment/bed/a.cpp",
            "constexpr double WaterDensity = 1000.0;\n"
            "double tau = 300.0 * k;  // the bed shear\n"
            "double t2 = k * 300;\n"
            "double fine = 1300.0 * k + 300.5 * k + x.300 * 2;\n"
            "// 300 k is the bed shear: 300.0 * k in a comment\n");
  src.write("results/b.cpp", "const double ShearPerKinen = 300.0;\nint n = 300 * m;\n");
  EXPECT_EQ(privateQuantities(src.path()), (std::vector<std::string>{
                                                "src/results/b.cpp:1: const double ShearPerKinen = 300.0;",
                                                "src/results/b.cpp:2: int n = 300 * m;",
                                                "src/sediment/bed/a.cpp:1: constexpr double WaterDensity = 1000.0;",
                                                "src/sediment/bed/a.cpp:2: double tau = 300.0 * k;  // the bed shear",
                                                "src/sediment/bed/a.cpp:3: double t2 = k * 300;",
                                            }));
}

TEST(NamedQuantities, WaterDensityAndBedShearHaveOneNameUnderSrc) {
  const std::vector<std::string> found = privateQuantities(fs::path(NIVRA_SOURCE_DIR) / "src");
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " private definition(s) or bare factor(s):\n" << list;
}

}  // namespace
