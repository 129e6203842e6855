// The program is described in its own terms: a comment, a test, a guide or a
// file name says what the code does to the river, the grid and the
// equations, never how it stands beside another program ("as the original
// does", "the same numbers as the old code", "ported from"). Such a sentence
// cannot be checked by a reader of this tree, and it ages as soon as either
// side changes. This test reads every file of the tree and every file name,
// with the words of a CamelCase or snake_case name taken apart, and names
// each line that measures the program against another one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_case_dir.h"

namespace {

namespace fs = std::filesystem;

// The folders of the top folder that the tree is made of, beside its own
// files (README.md, the scripts, CMakeLists.txt).
const char* const TreeFolders[] = {"src", "app", "tests", "bench", "fuzz", "docs", "examples", ".ci"};
// This file, which spells the sentences out to test itself.
const char* const ThisFile = "tests/layers/own_terms_test.cpp";

// The words of `text` in lower case, one blank between them: "MatchesTheOld"
// and "matches_the_old" both read "matches the old".
std::string plainWords(const std::string& text) {
  std::string out;
  char before = ' ';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isupper(u) && (std::islower(static_cast<unsigned char>(before)) || std::isdigit(static_cast<unsigned char>(before))))
      out += ' ';
    if (c == '_' || c == '-' || std::isspace(u)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(u));
    }
    before = c;
  }
  return out;
}

// A sentence that measures the program against another one.
bool measuresAgainstAnother(const std::string& words) {
  static const char* const Keys[] = {"original", "reference", "old ", "other ", "ported", "translated",
                                     "transcribed", "implementation"};
  if (std::none_of(std::begin(Keys), std::end(Keys),
                   [&](const char* k) { return words.find(k) != std::string::npos; }))
    return false;
  static const std::regex against(
      R"(\b(original|reference|old) (program|implementation|code|binary|executable|software|application|solver|version)\b)"
      R"(|\b(other|another) (program|implementation|binary|executable)\b(?!s))"
      R"(|\b(as|like|unlike|than|from|with|to|against) the original\b)"
      R"(|\bthe original('s| (does|did|gives|gave|writes|wrote|computes|computed|reads|prints|printed|has|had|is|was|keeps|kept)\b))"
      R"(|\b(ported|translated|transcribed) (from|to)\b|\bre ?implementation of\b)");
  return std::regex_search(words, against);
}

std::vector<std::string> filesOf(const fs::path& root) {
  std::vector<std::string> files;
  for (const char* top : TreeFolders) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / top))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).generic_string());
  }
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_regular_file()) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every file name and line of the tree under `root` that measures the
// program against another, as "file: name" or "file:line: text".
std::vector<std::string> comparisons(const fs::path& root) {
  std::vector<std::string> found;
  for (const std::string& rel : filesOf(root)) {
    if (rel == ThisFile) continue;
    if (measuresAgainstAnother(plainWords(rel))) found.push_back(rel + ": its name");
    std::ifstream in(root / rel, std::ios::binary);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (measuresAgainstAnother(plainWords(line))) found.push_back(rel + ":" + std::to_string(n) + ": " + line);
  }
  return found;
}

TEST(OwnTerms, FindsASentenceOrNameThatMeasuresTheProgramAgainstAnother) {
  nivra::test::CaseDir root;
  for (const char* d : {"src/flow", "tests/flow", "docs"}) fs::create_directories(root / d);
  root.write("src/flow/a.cpp",
             "// The level spreads upstream from the reference column.\n"
             "// Gives the same bed levels as the original does.\n"
             "// The exports for other programs, in legacy VTK.\n"
             "// Ported from the old solver, line by line.\n"
             "// Any other code sweeps nothing; the original bed stays.\n");
  root.write("tests/flow/b_test.cpp",
             "TEST(Levels, AgreeWithTheReferenceImplementation) {}\n"
             "TEST(Levels, HoldTheReferenceLevel) {}\n");
  root.write("tests/flow/matches_other_program_test.cpp", "\n");
  root.write("docs/guide.md", "It is faster than another program.\n");
  EXPECT_EQ(comparisons(root.path()),
            (std::vector<std::string>{
                "docs/guide.md:1: It is faster than another program.",
                "src/flow/a.cpp:2: // Gives the same bed levels as the original does.",
                "src/flow/a.cpp:4: // Ported from the old solver, line by line.",
                "tests/flow/b_test.cpp:1: TEST(Levels, AgreeWithTheReferenceImplementation) {}",
                "tests/flow/matches_other_program_test.cpp: its name",
            }));
}

TEST(OwnTerms, NoCommentTestOrFileNameMeasuresTheProgramAgainstAnother) {
  const std::vector<std::string> found = comparisons(fs::path(NIVRA_SOURCE_DIR));
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " line(s) or name(s):\n" << list;
}

}  // namespace
