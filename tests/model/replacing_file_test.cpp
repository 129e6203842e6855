#include "model/replacing_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_case_dir.h"

namespace nivra {
namespace {

// Names in the folder other than the ones given.
int otherFiles(const test::CaseDir& dir, const std::string& except) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path().filename() != except;
  return n;
}

TEST(ReplacingFile, TheTargetChangesOnlyWhenTheWholeFileIsCommitted) {
  test::CaseDir dir;
  dir.write("out", "old contents\n");
  {
    ReplacingFile f(dir / "out");
    ASSERT_TRUE(f);
    std::fputs("new contents\n", f.get());
    EXPECT_EQ(dir.read("out"), "old contents\n");  // still the old file while writing
    EXPECT_EQ(otherFiles(dir, "out"), 1);           // the temporary beside it
    EXPECT_TRUE(f.commit());
  }
  EXPECT_EQ(dir.read("out"), "new contents\n");
  EXPECT_EQ(otherFiles(dir, "out"), 0);
}

TEST(ReplacingFile, AnAbandonedWriteLeavesTheTargetAndNoTemporary) {
  test::CaseDir dir;
  dir.write("out", "old contents\n");
  {
    ReplacingFile f(dir / "out");
    std::fputs("half a fi", f.get());
  }
  EXPECT_EQ(dir.read("out"), "old contents\n");
  EXPECT_EQ(otherFiles(dir, "out"), 0);
}

TEST(ReplacingFile, ATargetThatCannotBeReplacedIsReported) {
  test::CaseDir dir;
  std::filesystem::create_directory(dir / "out");
  dir.write("out/inside", "x");
  EXPECT_FALSE(replaceFile(dir / "out", "text\n"));
  EXPECT_EQ(otherFiles(dir, "out"), 0);
  EXPECT_FALSE(replaceFile(dir / "no-such-folder" / "out", "text\n"));
  EXPECT_TRUE(replaceFile(dir / "other", "text\n"));
  EXPECT_EQ(dir.read("other"), "text\n");
}

// Appending creates a missing file and adds to the end of an existing one;
// a file that cannot be opened is reported.
TEST(AppendFile, CreatesThenAppends) {
  test::CaseDir dir;
  EXPECT_TRUE(appendFile(dir / "log", "first\n"));
  EXPECT_TRUE(appendFile(dir / "log", "second\n"));
  EXPECT_EQ(dir.read("log"), "first\nsecond\n");
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(appendFile(dir / "folder", "text\n"));
  EXPECT_FALSE(appendFile(dir / "no-such-folder" / "log", "text\n"));
}

}  // namespace
}  // namespace nivra
