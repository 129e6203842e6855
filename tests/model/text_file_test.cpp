#include "model/text_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "model/fatal.h"
#include "model/log.h"
#include "model/message_line.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

// A log in a folder of its own, for the files opened in it.
struct FolderLog {
  test::CaseDir dir;
  MessageLine line;
  Log log{dir / "boogie", line};
};

TEST(TextFile, WindowsLineEndsReadLikeUnixOnes) {
  FolderLog l;
  l.dir.write("a", "F 2 WX\r\nG 1 10 20\r\n\rlone\r");
  auto f = TextFile::open(l.dir / "a", l.log);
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
  FolderLog l;
  EXPECT_FALSE(TextFile::open(l.dir / "none", l.log));
  std::filesystem::create_directory(l.dir / "sub");
  EXPECT_FALSE(TextFile::open(l.dir / "sub", l.log));
  l.dir.write("empty", "");
  auto f = TextFile::open(l.dir / "empty", l.log);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->get(), EOF);
}

// Each row: a text, the format read, the values stored and the warning
// the log holds afterwards (empty: none). A number that runs into text is
// taken as far as it reads and named; a separator the format itself asks
// for (the ',' of "%lf,%lf"), white space and the end of the file are no
// text after a number.
TEST(TextFile, ANumberThatRunsIntoTextIsTakenAsFarAsItReadsAndNamed) {
  struct Row {
    const char* text;
    const char* format;
    int stored;
    double first, second;
    const char* warning;
  };
  const Row rows[] = {
      {"0.001 2\n", "%lf %lf", 2, 0.001, 2, ""},
      {"0,001 2\n", "%lf %lf", 1, 0, 0, "Warning: cannot read '0,001' as a number for line 1 in pts; 0 is used\n"},
      {"\n\n  -0,0005", "%lf", 1, -0.0, 0, "Warning: cannot read '-0,0005' as a number for line 3 in pts; -0 is used\n"},
      {"1.5,2.5,\n", "%lf,%lf,\n", 2, 1.5, 2.5, ""},
      {"1.5;2.5\n", "%lf,%lf", 1, 1.5, 0, "Warning: cannot read '1.5;2.5' as a number for line 1 in pts; 1.5 is used\n"},
      {"7", "%lf", 1, 7, 0, ""},
      {"12m 3", "%lf %lf", 1, 12, 0, "Warning: cannot read '12m' as a number for line 1 in pts; 12 is used\n"},
      {"x 3", "%lf", 0, 0, 0, ""},
      {"", "%lf", EOF, 0, 0, ""},
      // The runtime's rules read an exponent letter (and its sign) that no
      // digit follows: the number is the text before it.
      {"180e 5", "%lf %lf", 2, 180, 5, "Warning: cannot read '180e' as a number for line 1 in pts; 180 is used\n"},
      {"1e+ 5", "%lf %lf", 2, 1, 5, "Warning: cannot read '1e+' as a number for line 1 in pts; 1 is used\n"},
      {"1.5e-3 0x1p3", "%lf %lf", 2, 0.0015, 8, ""},
      {"0x 1", "%lf", 0, 0, 0, ""},
      // A sign leads a number, as files written with "%+f" have it.
      {"+30.000000 +180", "%lf %lf", 2, 30, 180, ""},
      // A sign is an exponent's only right after its letter: "-9.970e+00"
      // here is the next value, run together with the one before as
      // fixed-width columns write a negative value.
      {"1.200e+01-9.970e+00 11.97", "%lf %lf", 2, 12, -9.97,
       "Warning: cannot read '1.200e+01-9.970e+00' as a number for line 1 in pts; 1.200e+01 is used\n"},
      // A control byte of the file is shown, never sent to the terminal.
      {"7\x1b[31m", "%lf", 1, 7, 0, "Warning: cannot read '7\\x1B[31m' as a number for line 1 in pts; 7 is used\n"},
  };
  for (const Row& row : rows) {
    FolderLog l;
    ASSERT_TRUE(l.log.create());
    l.dir.write("pts", row.text);
    auto f = TextFile::open(l.dir / "pts", l.log);
    double v[2] = {0, 0};
    const int n = std::string(row.format).find(',') != std::string::npos ? f->scan(row.format, &v[0], &v[1])
                  : std::string(row.format).find(' ') != std::string::npos ? f->scan(row.format, &v[0], &v[1])
                                                                            : f->scan(row.format, &v[0]);
    SCOPED_TRACE(row.text);
    EXPECT_EQ(n, row.stored);
    EXPECT_DOUBLE_EQ(v[0], row.first);
    EXPECT_DOUBLE_EQ(v[1], row.second);
    EXPECT_EQ(l.log.contents(), row.warning);
  }
}

// A record named by the reader stands for the line, and its line follows
// the outcome: two faulty lines of one data set warn each; a text without
// a log warns nobody.
TEST(TextFile, TheWarningNamesTheRecordAndItsLine) {
  FolderLog l;
  ASSERT_TRUE(l.log.create());
  l.dir.write("control", "M 1 1 10,5\nM 1 1 10,5\n");
  auto f = TextFile::open(l.dir / "control", l.log);
  f->setRecord("M");
  int g = 0, e = 0;
  double v = 0;
  char letter = 0;
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(f->scan(" %c %d %d %lf", &letter, &g, &e, &v), 4);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(f->get(), ',');
    EXPECT_EQ(f->scan("%lf", &v), 1);  // the text after it is read on
    EXPECT_EQ(v, 5);
  }
  EXPECT_EQ(l.log.contents(),
            "Warning: cannot read '10,5' as a number for M in control; 10 is used (line 1)\n"
            "Warning: cannot read '10,5' as a number for M in control; 10 is used (line 2)\n");
  auto silent = TextFile::fromText("3,5");
  EXPECT_EQ(silent->scan("%lf", &v), 1);
}

// A file read record by record: read to its end it says nothing more;
// stopped before its end it says where, as a warning; stopped before its
// first record it ends the run with 1, the stop its reason.
TEST(TextFile, ARecordReaderSaysWhereItStoppedAndStopsTheRunWhenNothingReads) {
  struct Row {
    const char* text;
    int records;  // "B i j value" records that read whole
    const char* logged;
    int code;  // -100: no fatal end
  };
  const Row rows[] = {
      {"B 2 2 0.05\nB 2 3 0.05\n\n", 2, "", -100},
      {"B 2 2 0.05\nB 2 3 0,05\nB 2 4 0.05\n", 2,
       "Warning: cannot read '0,05' as a number for line 2 in rough; 0 is used\n"
       "Warning: rough after 2 records, reading stopped at line 2, at ',05'\n",
       -100},
      {"\n  x 2 2 0.05\n", 0, "Error: no record can be read from rough; reading stopped at line 2, at 'x 2 2 0.05'\n", 1},
      {"", 0, "", -100},
      // The record cut short is named from its start, not where its scan gave up.
      {"B 2 2 0.05\nB 2 3\nB 2 4 0.05\n", 1, "Warning: rough after 1 records, reading stopped at line 2, at 'B 2 3'\n",
       -100},
      // A record the reader refuses is named, not the good one after it.
      {"B 2 2 0.05\nB 2 3 nan\nB 2 4 0.05\n", 1,
       "Warning: rough after 1 records, reading stopped at line 2, at 'B 2 3 nan'\n", -100},
      {"B 2 2 nan\nB 2 3 0.05\n", 0, "Error: no record can be read from rough; reading stopped at line 1, at 'B 2 2 nan'\n",
       1},
      // The bytes of a terminal's escape sequence are shown, not sent to it.
      {"B 2 2 0.05\n\x1b]0;title\x07" "B 2 3 0.05\n", 1,
       "Warning: rough after 1 records, reading stopped at line 2, at '\\x1B]0;title\\x07B 2 3 0.05'\n", -100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    FolderLog l;
    ASSERT_TRUE(l.log.create());
    l.dir.write("rough", row.text);
    auto f = TextFile::open(l.dir / "rough", l.log);
    int records = 0, i, j, code = -100;
    double v;
    for (; f->scan("B %d %d %lf\n", &i, &j, &v) == 3; ++records)
      if (!std::isfinite(v)) {
        f->recordRefused();
        break;
      }
    try {
      f->recordsRead(records);
    } catch (const FatalExit& e) {
      code = e.code;
    }
    EXPECT_EQ(records, row.records);
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(l.log.contents(), row.logged);
  }
}

// Suppressed conversions, %n and characters behave as the C runtime's.
TEST(TextFile, SuppressedConversionsAndCountsFollowTheCRuntime) {
  auto f = TextFile::fromText("B 3 4 0.05\nB 5");
  char letter = 0;
  int i = 0, used = -1;
  double v = 0;
  EXPECT_EQ(f->scan("%c %*d %d %lf%n", &letter, &i, &v, &used), 3);
  EXPECT_EQ(letter, 'B');
  EXPECT_EQ(i, 4);
  EXPECT_DOUBLE_EQ(v, 0.05);
  EXPECT_EQ(used, 10);
  EXPECT_EQ(f->scan("\nB %d %d", &i, &i), 1);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(f->scan("B"), EOF);
}

// Integers as the C runtime reads them: a sign, then digits; a value
// beyond the range saturates as strtol does and a %d keeps its low 32
// bits; a sign without a digit is read and no number. A %s takes at most
// its width.
TEST(TextFile, IntegersAndWordsFollowTheCRuntime) {
  struct Row {
    const char* text;
    const char* format;
    int stored;
    long long value;
    int next;  // the byte read after the scan
  };
  const Row rows[] = {
      {"+7 ", "%lld", 1, 7, ' '},
      {"-12x", "%lld", 1, -12, 'x'},
      {"99999999999999999999 ", "%lld", 1, LLONG_MAX, ' '},
      {"-9223372036854775809 ", "%lld", 1, LLONG_MIN, ' '},
      {"99999999999 ", "%d", 1, 1215752191, ' '},
      {"0x10 ", "%lld", 1, 0, 'x'},
      {"-x", "%lld", 0, 0, 'x'},
      {"  \n", "%lld", EOF, 0, EOF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto f = TextFile::fromText(row.text);
    long long big = 0;
    int small = 0;
    const bool isInt = std::string(row.format) == "%d";
    EXPECT_EQ(isInt ? f->scan("%d", &small) : f->scan("%lld", &big), row.stored);
    EXPECT_EQ(isInt ? small : big, row.value);
    EXPECT_EQ(f->get(), row.next);
  }
  auto f = TextFile::fromText(" abcdefgh ij");
  char word[5] = {};
  EXPECT_EQ(f->scan("%4s", word), 1);
  EXPECT_STREQ(word, "abcd");
  EXPECT_EQ(f->scan("%4s", word), 1);
  EXPECT_STREQ(word, "efgh");
  EXPECT_FALSE(f->atEnd());
  EXPECT_EQ(f->scan("%4s", word), 1);
  EXPECT_STREQ(word, "ij");
  EXPECT_TRUE(f->atEnd());
}

}  // namespace
}  // namespace nivra
