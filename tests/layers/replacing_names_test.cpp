// Every file the program writes through a temporary must be known to the
// cleaner of stale temporaries (isOwnOutputName, model/replacing_file.cpp):
// a run killed while it wrote a file of a name the cleaner does not know
// leaves "<name>.<pid>-<serial>.tmp" in the case folder for ever. This
// test walks the program's sources for the names written as literals into
// the replacing writers (ReplacingFile, replaceFile, replaceOrEnd, and the
// shown name of requireCreated and commitOrEnd) and names each one the
// cleaner does not know. Names made at run time (the numbered series of
// outputFileName) are checked where they are made (output_names_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/replacing_file.h"

namespace {

namespace fs = std::filesystem;

// A writer and the place of the file name among its arguments.
struct Writer {
  const char* call;  // the text just before the opening parenthesis
  size_t argument;   // 0-based
};
constexpr Writer Writers[] = {
    {"ReplacingFile ", 0},  // a declared object: "ReplacingFile f(m.path("name"))"
    {"replaceFile", 0},
    {"replaceOrEnd", 1},
    {"requireCreated", 2},
    {"commitOrEnd", 2},
};

// The arguments of the call whose '(' is at `open`, split at the commas
// outside parentheses and quotes; empty when the call is not closed.
std::vector<std::string> argumentsAt(const std::string& s, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  bool quoted = false;
  for (size_t n = open + 1; n < s.size(); ++n) {
    const char ch = s[n];
    if (quoted) {
      if (ch == '\\' && n + 1 < s.size()) args.back() += s[n++];
      else if (ch == '"') quoted = false;
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')' && depth-- == 0) {
      return args;
    } else if (ch == ',' && depth == 0) {
      args.emplace_back();
      continue;
    }
    args.back() += ch;
  }
  return {};
}

// The file name an argument gives as a literal: "name" itself, or inside
// a path made of it (m.path("name"), dir / "name"); "" when it is not a
// lone literal.
std::string literalName(const std::string& arg) {
  const size_t first = arg.find('"');
  if (first == std::string::npos) return "";
  const size_t last = arg.find('"', first + 1);
  if (last == std::string::npos || arg.find('"', last + 1) != std::string::npos) return "";
  return arg.substr(first + 1, last - first - 1);
}

// The literal names given to the writers in a source text, each with the
// writer it was given to.
std::vector<std::string> namesWritten(const std::string& source) {
  std::vector<std::string> names;
  for (const Writer& w : Writers) {
    const std::string call = w.call;
    for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
      size_t open = at + call.size();
      if (call.back() == ' ') {  // a declaration: the object's name comes first
        while (open < source.size() && (std::isalnum(static_cast<unsigned char>(source[open])) || source[open] == '_'))
          ++open;
      }
      if (open >= source.size() || source[open] != '(') continue;
      const std::vector<std::string> args = argumentsAt(source, open);
      if (args.size() <= w.argument) continue;
      const std::string name = literalName(args[w.argument]);
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

std::string textOf(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "file: name" for every literal name of the sources that the cleaner does
// not know; `all` collects every literal name seen.
std::vector<std::string> unknownNames(const fs::path& root, std::vector<std::string>& all) {
  std::vector<std::string> found;
  for (const char* top : {"src", "app"})
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      for (const std::string& name : namesWritten(textOf(e.path()))) {
        all.push_back(name);
        if (!nivra::isOwnOutputName(name)) found.push_back(fs::relative(e.path(), root).generic_string() + ": " + name);
      }
    }
  return found;
}

TEST(ReplacingNames, EveryLiteralNameOfTheReplacingWritersIsKnownToTheCleaner) {
  std::vector<std::string> all;
  const std::vector<std::string> found = unknownNames(NIVRA_SOURCE_DIR, all);
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "names written through a temporary that the cleaner of stale temporaries does "
                                "not know (add them to OwnOutputNames in src/model/replacing_file.cpp):"
                             << list;
  // The walk sees the writers of every shape.
  for (const char* name : {"control.new", "koosurf.1", "cellvol", "VorkePkt.dat", "bedtest", "bedrough.new", "compres"})
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name << " was not seen by the walk";
}

// The walk finds a planted name in each writer's place and nothing else.
TEST(ReplacingNames, TheWalkFindsTheNameInEachWritersPlace) {
  const std::string planted =
      "  ReplacingFile f(m.path(\"one\"), nextOutputName(m, OutputFamily::Alldata));\n"
      "  if (!replaceFile(m.path(\"two\"), header)) return false;\n"
      "  replaceOrEnd(m, \"three\", titleText(m.ctl) + \"\\n\" + block);\n"
      "  replaceOrEnd(m, name, titleText(m.ctl) + \"\\n\" + block);\n"
      "  requireCreated(m, f, \"four\");\n"
      "  commitOrEnd(m, out,\n              \"five\");\n"
      "  ReplacingFile out(m.path(name));\n"
      "void replaceOrEnd(Model& m, const std::string& name, const std::string& text, NextName next = {});\n";
  EXPECT_EQ(namesWritten(planted), (std::vector<std::string>{"one", "two", "three", "four", "five"}));
}

}  // namespace
