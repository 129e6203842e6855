// Opening the run's own files for writing: a plain name is emptied or
// appended to as asked; a symbolic link in its place is never followed, so
// the file it points to (outside the case folder, or not yet there) stays
// as it was.
#include "model/run_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;

bool writeThrough(const fs::path& path, const char* mode, const std::string& text) {
  FILE* f = openRunFile(path, mode);
  if (!f) return false;
  const bool written = std::fputs(text.c_str(), f) >= 0;
  return std::fclose(f) == 0 && written;
}

TEST(RunFile, EmptiesOrAppendsAPlainFileAndCreatesAMissingOne) {
  test::CaseDir dir;
  ASSERT_TRUE(writeThrough(dir / "reslog", "w", "first\n"));
  ASSERT_TRUE(writeThrough(dir / "reslog", "a", "second\n"));
  EXPECT_EQ(dir.read("reslog"), "first\nsecond\n");
  ASSERT_TRUE(writeThrough(dir / "reslog", "wb", "again\n"));
  EXPECT_EQ(dir.read("reslog"), "again\n");
  EXPECT_EQ(openRunFile(dir / "reslog", "r"), nullptr);  // for writing only
}

TEST(RunFile, ALinkInThePlaceOfTheFileIsNeverFollowed) {
  test::CaseDir outside;
  outside.write("victim", "the user's file\n");
  for (const char* mode : {"w", "a", "wb", "ab"}) {
    SCOPED_TRACE(mode);
    test::CaseDir dir;
    fs::create_symlink(outside / "victim", dir / "boogie");
    fs::create_symlink(outside / "not-there", dir / "control");  // a dangling link
    fs::create_symlink("boogie", dir / "reslog");                // a link within the folder
    for (const char* name : {"boogie", "control", "reslog"}) {
      SCOPED_TRACE(name);
      FILE* f = openRunFile(dir / name, mode);
      EXPECT_EQ(f, nullptr);
      if (f) std::fclose(f);
      EXPECT_TRUE(fs::is_symlink(dir / name));
    }
    EXPECT_FALSE(writeRunFile(dir / "boogie", mode, "log\n"));
    EXPECT_EQ(outside.read("victim"), "the user's file\n");
    EXPECT_FALSE(fs::exists(outside / "not-there"));
  }
}

}  // namespace
}  // namespace nivra
