// Every fatal end of the program leaves its own reason, the line a terminal
// or the window's message dialog is told ("nivra2-batch: stopped with code
// N: ..."), never the last status line of whatever ran before it. A fatal
// end notes its reason when it goes through fatal, fatalText, fatalLogged,
// endComputation or the log's own unopened (model/log.h,
// model/region_failure.h). This test walks every other site that throws
// FatalExit, or a kind of it (any struct derived from it), in
// the program's sources and names each one that ends the run without
// noting a reason. Two kinds stand alone and are allowed:
// - letter X, the normal end (code 0, nothing to tell);
// - a log that cannot be created at all, where the site sets the message
//   line to "cannot open file 'boogie' " just before it: with no log the
//   message line is the reason (model/stop_reason.h). Any other file that
//   cannot be opened is told in the log like every other end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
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

// The program's source files.
std::vector<fs::path> sourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const char* top : {"src", "app"})
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
    }
  return files;
}

// Every line of the program's sources.
std::vector<std::string> programLines(const fs::path& root) {
  std::vector<std::string> all;
  for (const fs::path& p : sourceFiles(root))
    for (std::string& line : linesOf(p)) all.push_back(std::move(line));
  return all;
}

bool listed(const std::vector<std::string>& kinds, const std::string& name) {
  return std::find(kinds.begin(), kinds.end(), name) != kinds.end();
}

// The kinds of fatal end: FatalExit and every struct or class with one of
// them among its bases in `lines` ("struct DiskFull : FatalExit {};").
std::vector<std::string> fatalKinds(const std::vector<std::string>& lines) {
  static const std::regex derived(R"(\b(?:struct|class)\s+(\w+)\s*(?:final\s*)?:([^{;]*))");
  static const std::regex word(R"(\w+)");
  std::vector<std::string> declarations;  // the lines that may derive a type
  for (const std::string& line : lines)
    if ((line.find("struct") != std::string::npos || line.find("class") != std::string::npos) &&
        line.find(':') != std::string::npos)
      declarations.push_back(line);
  std::vector<std::string> kinds = {"FatalExit"};
  for (bool grew = true; grew;) {
    grew = false;
    for (const std::string& line : declarations) {
      std::smatch m;
      if (!std::regex_search(line, m, derived) || listed(kinds, m[1].str())) continue;
      const std::string bases = m[2].str();
      for (auto it = std::sregex_iterator(bases.begin(), bases.end(), word); it != std::sregex_iterator(); ++it)
        if (listed(kinds, it->str())) {
          kinds.push_back(m[1].str());
          grew = true;
          break;
        }
    }
  }
  return kinds;
}

// Whether a line throws a fatal end of one of `kinds`.
bool throwsAFatalEnd(const std::string& line, const std::vector<std::string>& kinds) {
  static const std::regex thrown(R"(\bthrow\s+(?:nivra::)?(\w+)\s*[{(])");
  if (line.find("throw") == std::string::npos) return false;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), thrown); it != std::sregex_iterator(); ++it)
    if (listed(kinds, (*it)[1].str())) return true;
  return false;
}

std::vector<std::string> unnotedEnds(const fs::path& root) {
  const std::vector<std::string> kinds = fatalKinds(programLines(root));
  std::vector<std::string> found;
  for (const fs::path& p : sourceFiles(root)) {
    if (notingHelper(p)) continue;
    const std::vector<std::string> lines = linesOf(p);
    for (size_t n = 0; n < lines.size(); ++n)
      if (throwsAFatalEnd(lines[n], kinds) && !allowedRawEnd(lines, n))
        found.push_back(fs::relative(p, root).generic_string() + ":" + std::to_string(n + 1) + ": " + lines[n]);
  }
  return found;
}

// Whether the fatal call on line n (0-based) gives the empty message, which
// makes the last group "boogie" got the reason: allowed only where the
// line, or the comment line before it, says whose message is the reason.
bool unnamedEmptyMessage(const std::vector<std::string>& lines, size_t n) {
  static const std::regex emptyCall(R"(\bfatal\w*\s*\([^;]*,\s*""\s*\))");
  if (!std::regex_search(lines[n], emptyCall)) return false;
  if (lines[n].find("is the reason") != std::string::npos) return false;
  return !(n > 0 && lines[n - 1].find("//") != std::string::npos &&
           lines[n - 1].find("is the reason") != std::string::npos);
}

std::vector<std::string> emptyMessages(const fs::path& root) {
  std::vector<std::string> found;
  for (const fs::path& p : sourceFiles(root)) {
    if (notingHelper(p)) continue;
    const std::vector<std::string> lines = linesOf(p);
    for (size_t n = 0; n < lines.size(); ++n)
      if (unnamedEmptyMessage(lines, n))
        found.push_back(fs::relative(p, root).generic_string() + ":" + std::to_string(n + 1) + ": " + lines[n]);
  }
  return found;
}

// No fatal end states the last line of whatever ran before it as its
// reason by accident: an empty message names where its reason is.
TEST(FatalEnds, NoFatalEndHasAnEmptyMessageUnlessItNamesItsReason) {
  const std::vector<std::string> found = emptyMessages(NIVRA_SOURCE_DIR);
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "fatal ends with an empty message (give the reason, naming the file):" << list;
  const std::vector<std::string> planted = {
      "  if (!in) fatalText(m.log, -4, \"\");",
      "  if (bad) fatal(m_.log, -4, \"\");",
      "    fatalText(m.log, -1, \"\");  // the capacity stop's message is the reason",
      "  // the reader's message is the reason",
      "  if (r != 0) fatalText(m.log, 1, \"\");",
      "  fatalText(m.log, -4, \"Error: cannot open the vegdata file\\n\");",
  };
  for (size_t n = 0; n < planted.size(); ++n) EXPECT_EQ(unnamedEmptyMessage(planted, n), n < 2) << planted[n];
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

// Every kind of fatal end is walked, not FatalExit alone: a raw throw of a
// kind derived from it, or from such a kind, is an end like any other.
TEST(FatalEnds, TheWalkSeesEveryKindOfFatalEnd) {
  std::vector<std::string> program = programLines(NIVRA_SOURCE_DIR);
  program.push_back("struct WriteRefused : nivra::FatalExit {};");
  program.push_back("struct DiskFull : public WriteRefused {};");
  const std::vector<std::string> kinds = fatalKinds(program);
  for (const char* kind : {"FatalExit", "WriteRefused", "DiskFull"}) EXPECT_TRUE(listed(kinds, kind)) << kind;
  EXPECT_FALSE(listed(kinds, "Model"));
  const std::vector<std::string> planted = {
      "    m.WarningText.set(\"cannot write file 'result' \");",
      "    throw WriteRefused{{-3}};",
      "  throw nivra::FatalExit{-1};",
      "  if (full) throw DiskFull{{{-3}}};",
      "  throw FatalExit(-2);",
  };
  for (size_t n = 0; n < planted.size(); ++n) {
    SCOPED_TRACE(planted[n]);
    EXPECT_EQ(throwsAFatalEnd(planted[n], kinds), n > 0);
    if (n > 0) {
      EXPECT_FALSE(allowedRawEnd(planted, n));
    }
  }
  // What is not an end: a rethrow, another exception, a word in a comment.
  for (const char* line : {"    throw;", "  throw std::runtime_error(\"x\");", "  // FatalExit{-1} is thrown here"})
    EXPECT_FALSE(throwsAFatalEnd(line, kinds)) << line;
}

}  // namespace
