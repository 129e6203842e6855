// The developers' guides (docs/DEVELOPING.md, docs/status.md) name the
// files and the code they describe. A name the tree no longer has sends a
// reader looking for a function, a test or a folder that is gone, so this
// test walks every path of the guides (back-quoted or in the text, and the
// targets of their links) and every name in back quotes against the tree,
// and names each one that is not there.
//
// A path is there when it is a file or folder of the tree, from the top
// folder, from src/, tests/ or app/ (a header is named as it is included),
// or, for a bare file name, anywhere in the tree; `*` stands for any part of
// a name, and a folder the top folder's scripts make (build-tsan/) is named
// in one of them. A name is there when it stands in the code of the tree:
// a C++ comment does not count, so a name that lives on only in a comment
// is gone too. A test program `test_NAME` is there when tests/NAME is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_case_dir.h"

namespace {

namespace fs = std::filesystem;

// The folders of the top folder whose files are the tree; build folders
// and the version control's are not. The words of a guide (docs/, a .md
// file) are no code: its paths are in the tree, its words are not.
const char* const TreeFolders[] = {"src", "app", "tests", "bench", "fuzz", "examples", ".ci", "docs"};

std::string textOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool isCpp(const fs::path& p) { return p.extension() == ".cpp" || p.extension() == ".h"; }

// C++ text without its comments; string and character literals stay.
std::string withoutComments(const std::string& t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t.compare(i, 2, "//") == 0) {
      i = t.find('\n', i);
      if (i == std::string::npos) break;
      out += '\n';
    } else if (t.compare(i, 2, "/*") == 0) {
      i = t.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
      out += ' ';
    } else if (t[i] == '"' || t[i] == '\'') {
      const char quote = t[i];
      out += t[i];
      for (++i; i < t.size() && t[i] != quote && t[i] != '\n'; ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) out += t[i++];
        out += t[i];
      }
      if (i < t.size()) out += t[i];
    } else {
      out += t[i];
    }
  }
  return out;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The words (C++ identifiers, and the words of prose) of `text`; a run of
// letters and digits that begins with a digit is a number, not a word.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    if (!isWordChar(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && isWordChar(text[end])) ++end;
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// What the tree under `root` holds: its files and folders (relative, with
// '/'), the words of its code and of its file names, and the text of its
// top folder's scripts.
struct Tree {
  std::set<std::string> paths;
  std::set<std::string> words;
  std::string scripts;

  explicit Tree(const fs::path& root) {
    for (const char* top : TreeFolders) {
      if (!fs::is_directory(root / top)) continue;
      for (const auto& e : fs::recursive_directory_iterator(root / top)) add(root, e.path(), e.is_regular_file());
    }
    for (const auto& e : fs::directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      add(root, e.path(), true);
      const std::string name = e.path().filename().string();
      if (e.path().extension() == ".sh" || name == "CMakeLists.txt") scripts += textOf(e.path());
    }
  }

  void add(const fs::path& root, const fs::path& p, bool file) {
    const std::string rel = fs::relative(p, root).generic_string();
    paths.insert(rel);
    for (const std::string& w : wordsOf(rel)) words.insert(w);
    if (!file || p.extension() == ".md") return;
    for (const std::string& w : wordsOf(isCpp(p) ? withoutComments(textOf(p)) : textOf(p))) words.insert(w);
  }

  bool hasPath(const std::string& path) const {
    if (path.find('*') == std::string::npos) return paths.count(path) != 0;
    const std::regex pattern(globToRegex(path));
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return std::regex_match(p, pattern); });
  }

  // `name` as a path from the top folder, from src/, tests/ or app/, as a
  // header or source without its ending, or as a file name anywhere.
  bool hasFile(std::string name, const std::string& docFolder) const {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    static const std::regex placeholder("<[^>/]*>");  // tests/<subsystem>/...
    name = std::regex_replace(name, placeholder, "*");
    const std::string fromDoc = fs::path(docFolder + "/" + name).lexically_normal().generic_string();
    for (const std::string& p : {name, "src/" + name, "tests/" + name, "app/" + name, fromDoc})
      if (hasPath(p) || hasPath(p + ".h") || hasPath(p + ".cpp")) return true;
    if (name.find('/') == std::string::npos && hasPath("*/" + name)) return true;
    return scripts.find(name) != std::string::npos && name.find('.') == std::string::npos;
  }

  static std::string globToRegex(const std::string& glob) {
    std::string r;
    for (const char c : glob) {
      if (c == '*')
        r += ".*";
      else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/')
        r += c;
      else
        r += std::string("\\") + c;
    }
    return r;
  }
};

bool looksLikePath(const std::string& span) {
  static const std::regex file(R"(^[\w.*<>/-]*(/|\.(cpp|h|md|sh|py|txt|supp|json))$|^[\w.*<>-]+/[\w.*<>/-]*$)");
  return span.find(' ') == std::string::npos && std::regex_match(span, file);
}

// A name in back quotes that the tree lacks: the first of its words of two
// letters or more that the code does not hold (test_NAME: the test program
// of tests/NAME).
std::string missingWord(const Tree& tree, const std::string& span) {
  for (const std::string& w : wordsOf(span)) {
    if (w.size() < 2 || tree.words.count(w) != 0) continue;
    if (w.rfind("test_", 0) == 0 && tree.hasPath("tests/" + w.substr(5))) continue;
    return w;
  }
  return "";
}

// Every name of the guide `doc` (relative to `root`) that the tree does not
// hold, as "doc:line: what".
std::vector<std::string> staleNames(const fs::path& root, const Tree& tree, const std::string& doc) {
  static const std::regex quoted("`([^`]+)`");
  static const std::regex bare(R"((^|[\s(])((src|tests|app|docs|examples|bench|fuzz)/[\w.*<>/-]*[\w*>/]))");
  static const std::regex link(R"(\]\(([^)#\s]+)\))");
  static const std::regex command(R"(^(cmake|ctest|grep|git) )");
  const std::string docFolder = fs::path(doc).parent_path().generic_string();
  std::vector<std::string> stale;
  std::istringstream in(textOf(root / doc));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string at = doc + ":" + std::to_string(n) + ": ";
    auto checkFile = [&](const std::string& path) {
      if (!tree.hasFile(path, docFolder)) stale.push_back(at + path);
    };
    for (std::sregex_iterator i(line.begin(), line.end(), quoted), e; i != e; ++i) {
      const std::string quoted = (*i)[1];
      std::string span = quoted;
      if (std::regex_search(span, command)) continue;
      if (span.rfind("./", 0) == 0) span = span.substr(2, span.find(' ') - 2);  // a script of the top folder
      if (span.rfind("-D", 0) == 0) span = span.substr(2, span.find('=') - 2);  // an option of the build
      if (looksLikePath(span)) {
        if (span.find_first_not_of("./*") != std::string::npos && span.front() != '.') checkFile(span);
      } else if (const std::string w = missingWord(tree, span); !w.empty()) {
        stale.push_back(at + "`" + quoted + "`" + (w == quoted ? "" : " (" + w + ")"));
      }
    }
    const std::string prose = std::regex_replace(line, quoted, " ");
    for (std::sregex_iterator i(prose.begin(), prose.end(), bare), e; i != e; ++i) checkFile((*i)[2]);
    for (std::sregex_iterator i(line.begin(), line.end(), link), e; i != e; ++i) checkFile((*i)[1]);
  }
  return stale;
}

TEST(GuideNames, FindsPathsAndNamesThatAreGone) {
  nivra::test::CaseDir root;
  for (const char* d : {"src/model", "tests/cases", "tests/model", "docs"}) fs::create_directories(root / d);
  root.write("README.md", "# top: `mdOnly`\n");
  root.write("tsan.sh", "cmake -B build-tsan\n");
  root.write("CMakeLists.txt", "option(KEPT_OPTION \"kept\" OFF)\n");
  root.write("src/model/kept.h",
             "// goneInComment() was here\n"
             "int keptName();\n"
             "struct RunFlags { int ErrorBreak; };\n"
             "const char* s = \"http://a\"; int afterString();\n");
  root.write("tests/cases/kept_test.cpp", "TEST(Kept, AWholeName) {}\n");
  root.write("docs/guide.md",
             "`keptName` and `RunFlags::ErrorBreak` in `src/model/kept.h`, `model/kept.h`, `kept.h`, `model/kept`\n"
             "`goneInComment`, `goneName()`, `RunFlags::GoneFlag`, `afterString`, `AWholeName`, `mdOnly`\n"
             "`tests/cases/kept_test.cpp`, `tests/cases/gone_test.cpp`, `tests/*/kept_test.cpp`, `src/gone/`\n"
             "`test_cases`, `test_gone`, `build-tsan/`, `./tsan.sh [ARGUMENTS]`, `./gone.sh`, `F 2`, `.cpp`\n"
             "in src/model/kept.h and in src/model/gone.h; see [top](../README.md) and [gone](../GONE.md)\n"
             "`grep -rn goneWord src`, `-DKEPT_OPTION=ON`, `-DGONE_OPTION=ON`, `tests/<folder>/kept_test.cpp`\n");
  const Tree tree(root.path());
  EXPECT_EQ(staleNames(root.path(), tree, "docs/guide.md"),
            (std::vector<std::string>{
                "docs/guide.md:2: `goneInComment`",
                "docs/guide.md:2: `goneName()` (goneName)",
                "docs/guide.md:2: `RunFlags::GoneFlag` (GoneFlag)",
                "docs/guide.md:2: `mdOnly`",
                "docs/guide.md:3: tests/cases/gone_test.cpp",
                "docs/guide.md:3: src/gone/",
                "docs/guide.md:4: `test_gone`",
                "docs/guide.md:4: gone.sh",
                "docs/guide.md:5: src/model/gone.h",
                "docs/guide.md:5: ../GONE.md",
                "docs/guide.md:6: `-DGONE_OPTION=ON` (GONE_OPTION)",
            }));
}

TEST(GuideNames, EveryPathAndNameOfTheGuidesIsInTheTree) {
  const fs::path root(NIVRA_SOURCE_DIR);
  const Tree tree(root);
  for (const char* doc : {"docs/DEVELOPING.md", "docs/status.md"}) {
    const std::vector<std::string> stale = staleNames(root, tree, doc);
    std::string list;
    for (const std::string& s : stale) list += s + "\n";
    EXPECT_TRUE(stale.empty()) << doc << " names " << stale.size() << " thing(s) the tree does not have:\n" << list;
  }
}

}  // namespace
