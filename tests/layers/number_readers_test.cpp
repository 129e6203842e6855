// Every number the program reads from the control file or from an input
// file goes through one reader, TextFile::scan (model/text_file.h): a
// number that runs into other text ("0,001", "2.5m") is taken as far as it
// reads and the run says so, naming the text, the record and the file, in
// "boogie" and on nivra2-batch's stderr. A data set or a file reader that
// converts numbers by itself (sscanf, strtod, atof, std::stod, from_chars,
// a stream's >>, a stream iterator) would take such a value in silence
// again. This test walks the program's sources and names every such
// conversion outside the one reader. Allowed beside it, each for its reason:
// - src/gui/: the window's own fields, which its dialogs refuse and tell;
// - src/model/file_set.cpp: the kernel's pid_max and the process id in
//   the names of the program's own temporaries, no value a user typed.
// - src/model/grid_fingerprint.cpp: the digits of a coordinate as the
//   program itself prints it, read back to round as the grid file rounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool allowedFile(const std::string& relative) {
  return relative == "src/model/text_file.cpp" || relative.starts_with("src/gui/") ||
         relative == "src/model/file_set.cpp" || relative == "src/model/grid_fingerprint.cpp";
}

// The code of a line without its string and character literals and its
// comment (a "%lf" in a message or a word in a comment is no conversion).
// `inComment` carries a /* */ comment over lines.
std::string codeOf(const std::string& line, bool& inComment) {
  std::string code;
  for (size_t n = 0; n < line.size(); ++n) {
    if (inComment) {
      if (line.compare(n, 2, "*/") == 0) {
        inComment = false;
        ++n;
      }
      continue;
    }
    if (line.compare(n, 2, "//") == 0) break;
    if (line.compare(n, 2, "/*") == 0) {
      inComment = true;
      ++n;
      continue;
    }
    const char ch = line[n];
    if (ch == '"' || ch == '\'') {
      for (++n; n < line.size() && line[n] != ch; ++n)
        if (line[n] == '\\') ++n;
      code += ' ';
      continue;
    }
    code += ch;
  }
  return code;
}

// The conversions of text to numbers that are not the one reader's.
const std::regex& conversion() {
  static const std::regex r(
      R"(\bv?[fs]?scanf\s*\(|\bstrto(d|f|ld|l|ll|ul|ull|imax|umax)(_l)?\s*\(|\bato(f|i|l|ll)\s*\()"
      R"(|\bsto(i|l|ll|ul|ull|f|d|ld)\s*\(|\bfrom_chars\b|\b(w?istringstream|stringstream|cin)\b)"
      // a stream's numbers taken as a range, or read from a stream made on the spot
      R"(|\bistream_(iterator|view)\b|\bviews::istream\b|\bw?i?fstream\s*[({][^;]*[)}]\s*>>[^=])");
  return r;
}

// The names of the input streams a text declares ("std::ifstream in(...)",
// "std::istream& is", "auto in = std::ifstream(...)", "auto in =
// std::make_unique<std::ifstream>(...)"), whose ">>" would read a number
// by itself.
std::set<std::string> inputStreams(const std::vector<std::string>& code) {
  static const std::regex declared(R"(\b(std::)?(w?ifstream|w?fstream|w?istream|w?iostream)\s*[&*]?\s*(\w+))");
  static const std::regex assigned(R"(\b(\w+)\s*=\s*[^;]*\bw?(ifstream|fstream|istream|iostream)\b)");
  std::set<std::string> names;
  for (const std::string& line : code) {
    for (std::sregex_iterator it(line.begin(), line.end(), declared), end; it != end; ++it) names.insert((*it)[3]);
    for (std::sregex_iterator it(line.begin(), line.end(), assigned), end; it != end; ++it) names.insert((*it)[1]);
  }
  return names;
}

// Whether a line reads from the stream `name` with ">>" ("in >> v",
// "*in >> v", "in->operator>>(v)"), not a shift assignment ("bits >>= 1").
bool readsFrom(const std::string& line, const std::string& name) {
  return std::regex_search(line, std::regex("\\b" + name + "\\s*(>>[^=]|(\\.|->)\\s*operator\\s*>>)"));
}

// The lines of a source text (numbered from 1) that read a number outside
// the one reader.
std::vector<std::string> conversionsIn(const std::vector<std::string>& lines) {
  std::vector<std::string> code;
  bool inComment = false;
  for (const std::string& line : lines) code.push_back(codeOf(line, inComment));
  const std::set<std::string> streams = inputStreams(code);
  std::vector<std::string> found;
  for (size_t n = 0; n < code.size(); ++n) {
    bool hit = std::regex_search(code[n], conversion());
    for (const std::string& s : streams) hit = hit || readsFrom(code[n], s);
    if (hit) found.push_back(std::to_string(n + 1) + ": " + lines[n]);
  }
  return found;
}

std::vector<std::string> linesOf(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(NumberReaders, EveryNumberOfAFileIsReadByTheOneReader) {
  const fs::path root = NIVRA_SOURCE_DIR;
  std::string list;
  for (const char* top : {"src", "app"})
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = e.path().extension().string();
      const std::string relative = fs::relative(e.path(), root).generic_string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || allowedFile(relative)) continue;
      for (const std::string& f : conversionsIn(linesOf(e.path()))) list += "\n  " + relative + ":" + f;
    }
  EXPECT_TRUE(list.empty()) << "numbers read outside TextFile::scan (read them with scan, which warns about a "
                               "number that runs into text):"
                            << list;
}

// The walk sees the ways a reader could convert a number by itself, and
// not the words in messages, comments or other code.
TEST(NumberReaders, TheWalkNamesANumberReadByHand) {
  const std::vector<std::string> planted = {
      "  if (std::sscanf(text.c_str(), \"%lf\", &v) != 1) break;",
      "  c.MInflow = std::strtod(word.c_str(), nullptr);",
      "  const int n = atoi(p);",
      "  v = std::stod(field);",
      "  std::from_chars(a, b, v);",
      "  std::istringstream is(line);",
      "  std::ifstream file(m.path(\"bedrough\"));",
      "  file >> i >> j >> value;",
      "  v = strtod_l(p, &end, cLocale());",
      "  auto in = std::ifstream(name);",
      "  in >> v;",
      "  auto p = std::make_unique<std::ifstream>(name);",
      "  *p >> v;",
      "  p->operator>>(v);",
      "  std::vector<double> all{std::istream_iterator<double>(file), {}};",
      "  for (double x : std::views::istream<double>(file)) use(x);",
      "  if (std::ifstream(name) >> v) return v;",
  };
  // The declarations of the streams read nothing themselves.
  const std::set<std::string> declarations = {planted[6], planted[9], planted[11]};
  const std::vector<std::string> found = conversionsIn(planted);
  EXPECT_EQ(found.size(), planted.size() - declarations.size());
  for (const std::string& f : found) EXPECT_FALSE(declarations.contains(f.substr(f.find(": ") + 2))) << f;
  const std::vector<std::string> innocent = {
      "  // read with sscanf or strtod before; now scan() does it",
      "  m.log.write(\"cannot read '%s' with atoi( or from_chars\\n\", t);",
      "  std::vector<std::pair<int, int>> kPoints;",
      "  bits >>= 1;",
      "  in->scan(\"%lf %lf\", &x, &y);",
      "  /* std::stod(x) */ int restore = 0;",
      "  std::string text(std::istreambuf_iterator<char>(in), {});",
      "  auto out = std::ofstream(name);",
      "  out << v;",
  };
  EXPECT_TRUE(conversionsIn(innocent).empty());
}

}  // namespace
