#include "model/text_file.h"

#include <gtest/gtest.h>

#include "support/test_case_dir.h"

namespace nivra {
namespace {

TEST(TextFile, WindowsLineEndsReadLikeUnixOnes) {
  test::CaseDir dir;
  dir.write("a", "F 2 WX\r\nG 1 10 20\r\n\rlone\r");
  auto f = TextFile::open(dir / "a");
  ASSERT_TRUE(f);
  std::string all;
  for (int ch = f->get(); ch != EOF; ch = f->get()) all.push_back(static_cast<char>(ch));
  EXPECT_EQ(all, "F 2 WX\nG 1 10 20\n\rlone\r");
}

TEST(TextFile, FormattedInputFollowsTheCRuntime) {
  auto f = TextFile::fromText("  12\n -3.5e2 x 7");
  int i = 0;
  double d = 0;
  EXPECT_EQ(f->scan("%d%lf", &i, &d), 2);
  EXPECT_EQ(i, 12);
  EXPECT_DOUBLE_EQ(d, -350.0);
  EXPECT_EQ(f->scan("%d", &i), 0);  // "x" is no number and stays in the stream
  EXPECT_EQ(f->get(), 'x');
  EXPECT_EQ(f->scan("%d", &i), 1);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(f->scan("%d", &i), EOF);
}

TEST(TextFile, MissingFileAndFolderCannotBeOpened) {
  test::CaseDir dir;
  EXPECT_FALSE(TextFile::open(dir / "none"));
  std::filesystem::create_directory(dir / "sub");
  EXPECT_FALSE(TextFile::open(dir / "sub"));
  dir.write("empty", "");
  auto f = TextFile::open(dir / "empty");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->get(), EOF);
}

}  // namespace
}  // namespace nivra
