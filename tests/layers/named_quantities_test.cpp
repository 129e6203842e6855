// A law of water the whole program shares has one name, in model/physics.h:
// the water density and the bed shear from the turbulent kinetic energy
// (300 k), pi and the angle units, 2 g, 2.5 g, g / nu^2 and the weight of
// dry soil. This test names every private definition of the density and of
// the shear factor under src/ outside physics.h, every bare 300 that
// multiplies (the shear law written as a number), and every bare pi (in any
// rounding, halved or doubled), degree factor, 13600, 19.62, 24.525 or
// 9.81e12.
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
// density or the shear factor itself, multiplies by a bare 300 or writes one
// of the named constants as a number, as "src/<file>:<line>: <line>".
std::vector<std::string> privateQuantities(const fs::path& src) {
  static const std::regex own(
      R"((constexpr|const)\s+double\s+(WaterDensity|ShearPerKin\w*)\s*[={]|(^|[^\w.])300(\.0*)?\s*\*|\*\s*300(\.0*)?([^\w.]|$))"
      R"(|(^|[^\w.])(3\.14|6\.283|1\.5707|57\.29|0\.01745)\d*([eE]|[^\w.]|$))"
      R"(|(^|[^\w.])(13600(\.0*)?|19\.620*|24\.5250*|9\.810*e12)([^\w.]|$))");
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

TEST(NamedQuantities, FindsPrivateDensitiesBareShearFactorsAndBareConstants) {
  nivra::test::CaseDir src;
  for (const char* d : {"model", "sediment/bed", "results", "grid"}) fs::create_directories(src / d);
  src.write("model/physics.h",
            "inline constexpr double WaterDensity = 1000.0;\n"
            "inline constexpr double PiTenDigits = 3.141592654;\n");
  src.write("sediment/bed/a.cpp",
            "constexpr double WaterDensity = 1000.0;\n"
            "double tau = 300.0 * k;  // the bed shear\n"
            "double t2 = k * 300;\n"
            "double fine = 1300.0 * k + 300.5 * k + x.300 * 2;\n"
            "// 300 k is the bed shear: 300.0 * k in a comment\n"
            "constexpr double SoilWeight = 13600.0;\n"
            "double fr = u / std::sqrt(19.62 * h);\n"
            "double c = n / (s * 24.525);\n"
            "double D = std::pow(delta * 9.81e12, 0.3333);\n"
            "double alike = 136000.0 + 13600.5 + 119.62 + 24.5251 + 9.81e121;\n");
  src.write("results/b.cpp", "const double ShearPerKinen = 300.0;\nint n = 300 * m;\n");
  src.write("grid/c.cpp",
            "t += 3.141592654;\n"
            "double r = d * 3.1415926535897 / 180.0;\n"
            "double h = 1.570796326 - a;\n"
            "double deg = x * 57.29746936176985;\n"
            "double rad = x * 0.01745277777777778;\n"
            "t += 6.283185308;\n"
            "// pi is 3.14159 in a comment\n"
            "double not_pi = 13.1415 + 23.14 + 3.2 + v.3;\n");
  EXPECT_EQ(privateQuantities(src.path()),
            (std::vector<std::string>{
                "src/grid/c.cpp:1: t += 3.141592654;",
                "src/grid/c.cpp:2: double r = d * 3.1415926535897 / 180.0;",
                "src/grid/c.cpp:3: double h = 1.570796326 - a;",
                "src/grid/c.cpp:4: double deg = x * 57.29746936176985;",
                "src/grid/c.cpp:5: double rad = x * 0.01745277777777778;",
                "src/grid/c.cpp:6: t += 6.283185308;",
                "src/results/b.cpp:1: const double ShearPerKinen = 300.0;",
                "src/results/b.cpp:2: int n = 300 * m;",
                "src/sediment/bed/a.cpp:1: constexpr double WaterDensity = 1000.0;",
                "src/sediment/bed/a.cpp:2: double tau = 300.0 * k;  // the bed shear",
                "src/sediment/bed/a.cpp:3: double t2 = k * 300;",
                "src/sediment/bed/a.cpp:6: constexpr double SoilWeight = 13600.0;",
                "src/sediment/bed/a.cpp:7: double fr = u / std::sqrt(19.62 * h);",
                "src/sediment/bed/a.cpp:8: double c = n / (s * 24.525);",
                "src/sediment/bed/a.cpp:9: double D = std::pow(delta * 9.81e12, 0.3333);",
            }));
}

TEST(NamedQuantities, SharedConstantsHaveOneNameUnderSrc) {
  const std::vector<std::string> found = privateQuantities(fs::path(NIVRA_SOURCE_DIR) / "src");
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " private definition(s) or bare factor(s):\n" << list;
}

}  // namespace
