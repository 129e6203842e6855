// A case title is the user's text, whatever words it holds: a title of the
// words that print like values that are not numbers ("nan", "inf", ...)
// computes and writes every file as a plain title does, while a real value
// that is not a number is still refused. The reach is run with the flow,
// sediment and water-quality letters and every writer of the dispatch
// switched on, once titled "straight reach" and once with those words:
// both end 0, each writes the same files, and every file of the second is
// the first's with the one title in place of the other.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/control_fixture.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CaseDir;

// Every writer of the dispatch (F 329 values 1 to 16; 15 = 3: the profiles
// in one file that starts with the title on its own line), with the 3-D
// ParaView file and the bed layers (F 48 10).
const std::string EveryWriter = "F 48 10\nF 329 1 1 1 1 1 1 1 1 1 1 0 1 1 0 3 1\n";

struct Base {
  const char* name;
  const char* letters;
  std::string extra;
};

const Base Bases[] = {
    {"flow", "YHUWMX", EveryWriter},
    {"sediment", "YHUSX", EveryWriter + "F 37 1\nN 0 1 1.0\nS 1 0.0002 0.02\nF 33 20 20\nF 10 R\nK 1 1 5\n"},
    {"water quality", "YHUWCEMX",
     EveryWriter + "F 50 2\nQ 0 0 produced\nQ 0 1 decaying\nQ 1 0 0.002\nQ 2 1 1 -0.0005\n"},
};

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The base run in a fresh folder with `title` on the control file's T line.
std::map<std::string, std::string> run(const Base& base, const std::string& title, const std::string& extra = "") {
  CaseDir dir;
  dir.write("koosurf", test::reachKoosurf());
  const std::string plain = test::reachControl(base.letters, 0, base.extra + extra);
  dir.write("control", replaced(plain, "T straight reach\n", "T" + title + "\n"));
  const test::Ended r = test::runBatch(dir.path());
  std::map<std::string, std::string> files = test::folderFiles(dir.path(), {"boogie", "control"});
  files["exit code"] = std::to_string(r.code);
  files["stderr"] = r.err;
  return files;
}

TEST(TitleWords, ATitleOfNumberWordsWritesEveryFileAsAPlainOne) {
  for (const Base& base : Bases) {
    SCOPED_TRACE(base.name);
    const std::map<std::string, std::string> plain = run(base, " straight reach");
    const std::map<std::string, std::string> words = run(base, test::TitleOfNumberWords);
    ASSERT_EQ(plain.at("exit code"), "0") << plain.at("stderr");
    EXPECT_EQ(words.at("exit code"), "0") << words.at("stderr");
    EXPECT_GT(plain.size(), 12u);  // the dispatch wrote its files
    for (const auto& [name, text] : plain) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(words.contains(name));
      EXPECT_EQ(words.at(name), replaced(text, " straight reach", test::TitleOfNumberWords));
    }
    EXPECT_EQ(words.size(), plain.size());
  }
}

// With the same title, an inflow of 1e308 that makes a component infinite
// still stops the run before its files, naming the value.
TEST(TitleWords, AValueThatIsNotANumberIsRefusedUnderATitleOfNumberWords) {
  const std::map<std::string, std::string> words = run(Bases[2], test::TitleOfNumberWords, "M 1 1 1e308\n");
  EXPECT_EQ(words.at("exit code"), "1");
  EXPECT_NE(words.at("stderr").find("' would hold a value that is not a number: "), std::string::npos)
      << words.at("stderr");
  EXPECT_FALSE(words.contains("compres"));
}

}  // namespace
}  // namespace nivra
