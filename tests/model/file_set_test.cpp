// The files of one writing are put in place together or not at all: while
// a FileSet is open, a committed file waits beside its target; the set's
// commit checks every file, then renames every file, and a failure at any
// of them leaves every target as it was, with no temporary or kept copy
// left in the folder.
#include "model/file_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "model/model.h"
#include "model/replacing_file.h"
#include "model/write_failure.h"
#include "support/fatal_exit.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

namespace fs = std::filesystem;

// Every file of the folder with its text (a folder as "<folder>").
std::map<std::string, std::string> folderOf(const test::CaseDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path()))
    files[e.path().filename().string()] = e.is_directory() ? "<folder>" : dir.read(e.path().filename().string());
  return files;
}

struct Folder {
  test::CaseDir dir;
  std::unique_ptr<Model> model = std::make_unique<Model>(dir.path());
  Model& m = *model;
  Folder() {
    dir.write("result", "old result\n");
    dir.write("bedres.t", "old bed\n");
    dir.write("con2res.new", "old concentrations\n");
  }
  // Writes `text` as `name` and commits it.
  void write(const char* name, const std::string& text) {
    ReplacingFile f(m, OwnName::made(std::string(name)));
    ASSERT_TRUE(f);
    std::fputs(text.c_str(), f.get());
    ASSERT_TRUE(f.commit().whole());  // held by the set, or in place alone
  }
};

// Both files of a writing wait beside their targets until its commit; a
// set dropped without its commit (the run ended on the way) replaces
// nothing.
TEST(FileSet, TheFilesOfAWritingWaitForItsCommit) {
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "dropped");
    Folder f;
    auto after = folderOf(f.dir);
    {
      FileSet set(f.m);
      f.write("result", "new result\n");
      f.write("bedres.t", "new bed\n");
      EXPECT_EQ(f.dir.read("result"), "old result\n");
      EXPECT_EQ(f.dir.read("bedres.t"), "old bed\n");
      if (committed) {
        EXPECT_TRUE(set.commit().whole());
      }
    }
    if (committed) {
      after["result"] = "new result\n";
      after["bedres.t"] = "new bed\n";
    }
    EXPECT_EQ(folderOf(f.dir), after);  // no temporary, no kept copy
  }
}

// A value that is not a number in the last file of the writing keeps every
// file of it out, and the set names the file.
TEST(FileSet, AValueThatIsNotANumberInOneFileKeepsThemAllOut) {
  Folder f;
  const auto before = folderOf(f.dir);
  FileSet set(f.m);
  f.write("result", "C 1 0.5\n");
  f.write("con2res.new", "C 1 0.5\n");
  f.write("bedres.t", "1 1 nan\n");
  const Placing p = set.commit();
  EXPECT_EQ(p.failed, "bedres.t");
  ASSERT_TRUE(p.notANumber);
  EXPECT_EQ(p.notANumber->value, "nan");
  EXPECT_EQ(folderOf(f.dir), before);
}

// A rename that fails part way (a folder in the way of the second file)
// puts back the file the first one replaced and leaves the third unwritten;
// placeOrEnd ends the run naming the second.
TEST(FileSet, ARenameThatFailsPartWayPutsBackWhatWasReplaced) {
  Folder f;
  fs::remove(f.dir / "bedres.t");
  fs::create_directory(f.dir / "bedres.t");
  f.dir.write("bedres.t/inside", "a folder in the way");
  const auto before = folderOf(f.dir);
  const int code = test::exitCodeOf([&] {
    FileSet set(f.m);
    f.write("result", "new result\n");
    f.write("koomin.bed", "a file that was not there\n");
    f.write("bedres.t", "new bed\n");
    f.write("con2res.new", "new concentrations\n");
    placeOrEnd(f.m, set);
  });
  EXPECT_EQ(code, CannotWriteCode);
  EXPECT_EQ(f.m.log.lastFatal().message, "cannot write file 'bedres.t' \n");
  auto after = folderOf(f.dir);
  after.erase("boogie");
  EXPECT_EQ(after, before);
}

// A set opened inside another joins it: the outer one puts the files in
// place. A file written apart is put in place at once.
TEST(FileSet, AnInnerWritingJoinsTheOuterOneAndAFileApartIsPlacedAtOnce) {
  Folder f;
  FileSet outer(f.m);
  {
    FileSet inner(f.m);
    f.write("result", "new result\n");
    EXPECT_TRUE(inner.commit().whole());
  }
  EXPECT_EQ(f.dir.read("result"), "old result\n");
  {
    const WritingApart apart(f.m);
    f.write("bedres.t", "new bed\n");
  }
  EXPECT_EQ(f.dir.read("bedres.t"), "new bed\n");
  f.write("con2res.new", "new concentrations\n");
  EXPECT_TRUE(outer.commit().whole());
  EXPECT_EQ(f.dir.read("result"), "new result\n");
  EXPECT_EQ(f.dir.read("con2res.new"), "new concentrations\n");
  EXPECT_EQ(f.m.OpenWriting.load(), &outer);
}

// A file of a numbered series takes the next free name when the set puts
// it in place, and gives it back when a later file of the set fails.
TEST(FileSet, ANumberedFileGivesItsNameBackWhenTheWritingFails) {
  Folder f;
  const NextName firstFree = [&f] {
    int n = 0;
    while (f.dir.exists("alldata." + std::to_string(n))) ++n;
    return OwnName::made("alldata." + std::to_string(n));
  };
  f.dir.write("alldata.0", "theirs\n");
  fs::remove(f.dir / "result");
  fs::create_directory(f.dir / "result");
  const auto before = folderOf(f.dir);
  FileSet set(f.m);
  {
    ReplacingFile numbered(f.m, "alldata.0", firstFree);
    std::fputs("mine\n", numbered.get());
    ASSERT_TRUE(numbered.commit().whole());
  }
  f.write("result", "new result\n");
  EXPECT_EQ(set.commit().failed, "result");
  EXPECT_EQ(folderOf(f.dir), before);  // no alldata.1
}

}  // namespace
}  // namespace nivra
