// The program has two checks and no third: NV_ASSERT for its own invariants
// (model/invariant.h) and require for what a user's run must hold
// (model/region_failure.h). A plain assert follows NDEBUG alone: it would
// vanish from the thread-sanitizer build (RelWithDebInfo), which checks the
// invariants, and from Release, where a user's run needs its guards. This
// test names every plain assert and every <cassert> or <assert.h> under
// src/.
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

// Every plain assertion under `src`, as "src/<file>:<line>: <line>".
std::vector<std::string> plainAssertions(const fs::path& src) {
  static const std::regex plain(R"((^|[^A-Za-z0-9_])assert\s*\(|#\s*include\s*<(cassert|assert\.h)>)");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string code = line.substr(0, line.find("//"));
      if (std::regex_search(code, plain))
        found.push_back("src/" + fs::relative(p, src).generic_string() + ":" + std::to_string(n) + ": " + line);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(AssertionRule, FindsPlainAssertionsButNotTheProgramsOwnChecks) {
  nivra::test::CaseDir src;
  fs::create_directories(src / "solvers");
  src.write("solvers/a.cpp",
            "#include <cassert>\n"
            "static_assert(sizeof(int) == 4);\n"
            "void f(int c) {\n"
            "  assert(c > 0);\n"
            "  NV_ASSERT(c > 0, \"a cell\");  // not an assert(\n"
            "}\n");
  src.write("solvers/b.h", "#include <assert.h>\n");
  EXPECT_EQ(plainAssertions(src.path()), (std::vector<std::string>{"src/solvers/a.cpp:1: #include <cassert>",
                                                                    "src/solvers/a.cpp:4:   assert(c > 0);",
                                                                    "src/solvers/b.h:1: #include <assert.h>"}));
}

TEST(AssertionRule, NoPlainAssertionUnderSrc) {
  const std::vector<std::string> found = plainAssertions(fs::path(NIVRA_SOURCE_DIR) / "src");
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << list;
}

}  // namespace
