// Every fatal end of the program leaves its own reason, the line a terminal
// or the window's message dialog is told ("nivra2-batch: stopped with code
// N: ..."), never the last status line of whatever ran before it. A fatal
// end notes its reason when it goes through fatal, fatalText, fatalLogged,
// endComputation or the log's own unopened (model/log.h,
// model/region_failure.h). This test walks every other site that throws
// FatalExit in the program's sources and names each one that ends the run
// without noting a reason. Two kinds stand alone and are allowed:
// - letter X, the normal end (code 0, nothing to tell);
// - a log that cannot be created at all, where the site sets the message
//   line to "cannot open file 'boogie' " just before it: with no log the
//   message line is the reason (model/stop_reason.h). Any other file that
//   cannot be opened is told in the log like every other end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The files that note the reason for everyone else.
bool notingHelper(const fs::path& p) {
  const std::string s = p.generic_string();
  return s.ends_with("src/model/log.cpp") || s.ends_with("src/model/region_failure.cpp");
}

std::vector<std::string> linesOf(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the raw throw on line n (0-based) is one of the two allowed kinds.
bool allowedRawEnd(const std::vector<std::string>& lines, size_t n) {
  if (lines[n].find("throw FatalExit{0}") != std::string::npos) return true;
  for (size_t k = n; k-- > 0;) {
    if (lines[k].find_first_not_of(" \t") == std::string::npos) continue;
    return lines[k].find("WarningText.set(\"cannot open file 'boogie' \")") != std::string::npos;
  }
  return false;
}

std::vector<std::string> unnotedEnds(const fs::path& root) {
  std::vector<std::string> found;
  for (const char* top : {"src", "app"})
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || notingHelper(e.path())) continue;
      const std::vector<std::string> lines = linesOf(e.path());
      for (size_t n = 0; n < lines.size(); ++n)
        if (lines[n].find("throw FatalExit{") != std::string::npos && !allowedRawEnd(lines, n))
          found.push_back(fs::relative(e.path(), root).generic_string() + ":" + std::to_string(n + 1) + ": " +
                          lines[n]);
    }
  return found;
}

TEST(FatalEnds, EverySiteThatEndsTheRunNotesItsOwnReason) {
  const std::vector<std::string> found = unnotedEnds(NIVRA_SOURCE_DIR);
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "fatal ends without a reason of their own (use fatal, fatalText or fatalLogged):"
                             << list;
}

// The walk sees a planted end: a throw without a reason is named (a file
// other than the log that cannot be opened too: the log can take its
// reason), letter X and a log that cannot be created are not.
TEST(FatalEnds, TheWalkNamesAnEndWithoutAReason) {
  const std::vector<std::string> planted = {
      "  if (broken) {",
      "    m.WarningText.set(\" Have written unstruc file \");",
      "    throw FatalExit{-1};",
      "  }",
      "    case 'X': throw FatalExit{0};",
      "    m.WarningText.set(\"cannot open file 'boogie' \");",
      "",
      "    throw FatalExit{-3};",
      "    m.WarningText.set(\"cannot open file 'control' \");",
      "    throw FatalExit{-3};",
  };
  EXPECT_FALSE(allowedRawEnd(planted, 2));
  EXPECT_TRUE(allowedRawEnd(planted, 4));
  EXPECT_TRUE(allowedRawEnd(planted, 7));
  EXPECT_FALSE(allowedRawEnd(planted, 9));
}

}  // namespace
