#include "model/text_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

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

// The file "rough" of `text` read by `reader`, which gives the records it
// read; then the count of recordsRead (with `expected`): the records, the
// code of a fatal end (-100: none) and the log.
struct Counted {
  int records = 0;
  int code = -100;
  std::string logged;
};
template <class Reader>
Counted countedRead(const char* text, Reader reader, long long expected = 0) {
  FolderLog l;
  EXPECT_TRUE(l.log.create());
  l.dir.write("rough", text);
  auto f = TextFile::open(l.dir / "rough", l.log);
  Counted c;
  c.records = reader(*f);
  try {
    f->recordsRead(c.records, expected);
  } catch (const FatalExit& e) {
    c.code = e.code;
  }
  c.logged = l.log.contents();
  return c;
}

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
      // A file the case asks for that holds nothing is no record read.
      {"", 0, "Error: no record can be read from rough; the file holds no record\n", 1},
      {" \n\n", 0, "Error: no record can be read from rough; the file holds no record\n", 1},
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
    const Counted c = countedRead(row.text, [](TextFile& f) {
      int records = 0, i, j;
      double v;
      for (; f.scan("B %d %d %lf\n", &i, &j, &v) == 3; ++records)
        if (!std::isfinite(v)) {
          f.recordRefused();
          break;
        }
      return records;
    });
    EXPECT_EQ(c.records, row.records);
    EXPECT_EQ(c.code, row.code);
    EXPECT_EQ(c.logged, row.logged);
  }
}

// The same count for the other shapes of reader: one that steps from
// record letter to record letter tells the first text it skipped (a header,
// a record in lower case); one that reads line by line names the line it
// refused; one that knows how many records the case needs tells a file
// that ends before them.
TEST(TextFile, EveryShapeOfReaderTellsWhatItDidNotRead) {
  enum class Shape { Letters, Lines, Expected };
  struct Row {
    Shape shape;
    const char* text;
    int records;
    const char* logged;
    int code;  // -100: no fatal end
  };
  const Row rows[] = {
      {Shape::Letters, "E 1 2 3\nE 4 5 6\n", 2, "", -100},
      {Shape::Letters, "points of the reach\nE 1 2 3\n", 1,
       "Warning: rough after 1 records, text that is no record skipped at line 1, at 'points of the reach'\n", -100},
      {Shape::Letters, "e 1 2 3\ne 4 5 6\n", 0,
       "Error: no record can be read from rough; no record found at line 1, at 'e 1 2 3'\n", 1},
      // The rest of a number that ran into text is told once, as that.
      {Shape::Letters, "E 1 2 3\nE 4 5 6,5\n", 2, "Warning: cannot read '6,5' as a number for line 2 in rough; 6 is used\n",
       -100},
      {Shape::Letters, "E 1 2 3\nE 4 5", 1, "Warning: rough after 1 records, reading stopped at line 2, at '4 5'\n",
       -100},
      {Shape::Lines, "1 1 0.5\n2 2 0.5\n", 2, "", -100},
      {Shape::Lines, "i j value\n1 1 0.5\n", 0,
       "Error: no record can be read from rough; reading stopped at line 1, at 'i j value'\n", 1},
      {Shape::Lines, "1 1 0.5\n2 2\n3 3 0.5\n", 1,
       "Warning: rough after 1 records, reading stopped at line 2, at '2 2'\n", -100},
      {Shape::Expected, "1 1 0.5\n2 2 0.5\n3 3 0.5\n", 3, "", -100},
      {Shape::Expected, "1 1 0.5\n2 2 0.5\n", 2,
       "Warning: rough after 2 records, reading stopped at the end of the file; 3 records were expected\n", -100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto reader = [&](TextFile& f) {
      int records = 0, i, j;
      double x, y, z;
      if (row.shape == Shape::Letters) {
        for (int ch = f.get(); ch != EOF; ch = f.get()) {
          if (ch != 'E') {
            f.skipped();
            continue;
          }
          if (f.scan(" %lf %lf %lf", &x, &y, &z) != 3) break;
          ++records;
        }
      } else if (row.shape == Shape::Lines) {
        for (auto line = f.nextLine(); line; line = f.nextLine()) {
          if (line->scan("%d %d %lf", &i, &j, &x) != 3) {
            f.recordRefused();
            break;
          }
          ++records;
        }
      } else {
        for (; records < 3 && f.scan("%d %d %lf", &i, &j, &x) == 3;) ++records;
      }
      return records;
    };
    const Counted c = countedRead(row.text, reader, row.shape == Shape::Expected ? 3 : 0);
    EXPECT_EQ(c.records, row.records);
    EXPECT_EQ(c.code, row.code);
    EXPECT_EQ(c.logged, row.logged);
  }
}

// Records that name a column the grid (here i, j in 2..5) does not have:
// some are a warning with their count and the first, all of them stop the
// run with 1; by scan and by line, where the first is named from the start
// of its record. Records that name no place (the T records) count neither way.
TEST(TextFile, RecordsThatNameNoPlaceOfTheGridAreCountedAndTold) {
  struct Row {
    bool byLine;
    const char* text;
    const char* logged;
    int code;  // -100: no fatal end
  };
  const Row rows[] = {
      {false, "T 0\nB 2 2 0.05\nB 5 5 0.05\n", "", -100},
      {false, "T 0\nB 2 2 0.05\nB 1 2 0.05\nB 9 9 0.05\n",
       "Warning: 2 of 3 records of rough name no column of the grid and give it nothing; the first at line 3, at "
       "'B 1 2 0.05'\n",
       -100},
      {false, "T 0\nB 102 2 0.05\nB 103 2 0.05\n",
       "Error: no record of rough names a column of the grid (2 records read); the first at line 2, at "
       "'B 102 2 0.05'\n",
       1},
      {true, "2 2 0.05\n\n  1 1 0.05\n", "Warning: 1 of 2 records of rough name no column of the grid and give it "
                                          "nothing; the first at line 3, at '1 1 0.05'\n", -100},
      {true, "0 0 0.05\n1 1 0.05\n",
       "Error: no record of rough names a column of the grid (2 records read); the first at line 1, at '0 0 0.05'\n", 1},
      // Where reading stopped is told first; the records read before it are counted.
      {true, "7 7 0.05\n2 2\n",
       "Warning: rough after 1 records, reading stopped at line 2, at '2 2'\n"
       "Error: no record of rough names a column of the grid (1 records read); the first at line 1, at '7 7 0.05'\n",
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto onGrid = [](int i, int j) { return i >= 2 && i <= 5 && j >= 2 && j <= 5; };
    const Counted c = countedRead(row.text, [&](TextFile& f) {
      int records = 0, i, j;
      double v;
      if (row.byLine) {
        for (auto line = f.nextLine(); line; line = f.nextLine()) {
          const int got = line->scan("%d %d %lf", &i, &j, &v);
          if (got == EOF) continue;
          if (got != 3) {
            f.recordRefused();
            break;
          }
          ++records;
          f.onTheGrid(onGrid(i, j), "column");
        }
        return records;
      }
      for (int ch = f.get(); ch != EOF; ch = f.get()) {
        const long at = f.offset() - 1;
        if (ch == 'T' && f.scan(" %lf", &v) == 1) {
          ++records;
        } else if (ch == 'B' && f.scan(" %d %d %lf", &i, &j, &v) == 3) {
          ++records;
          f.onTheGrid(onGrid(i, j), "column", at);
        }
      }
      return records;
    });
    EXPECT_EQ(c.code, row.code);
    EXPECT_EQ(c.logged, row.logged);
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

// Integers as the C runtime reads them: a sign, then digits; a sign
// without a digit is read and no number. A value beyond the range of the
// field's type (int, long, long long) is no number either, never wrapped
// or cut to the range: nothing is stored and the read position stays at
// its first byte, so a reader refuses it as it refuses a word. A %s takes
// at most its width.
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
      {"9223372036854775807 ", "%lld", 1, LLONG_MAX, ' '},
      {"-9223372036854775808 ", "%lld", 1, LLONG_MIN, ' '},
      {"9223372036854775808 ", "%lld", 0, 0, '9'},
      {"99999999999999999999 ", "%lld", 0, 0, '9'},
      {"-9223372036854775809 ", "%lld", 0, 0, '-'},
      {"9223372036854775807 ", "%ld", 1, LONG_MAX, ' '},
      {"-9223372036854775809 ", "%ld", 0, 0, '-'},
      {"2147483647 ", "%d", 1, INT_MAX, ' '},
      {"-2147483648 ", "%d", 1, INT_MIN, ' '},
      {"2147483648 ", "%d", 0, 0, '2'},
      {"-2147483649 ", "%d", 0, 0, '-'},
      {"4294967299 ", "%d", 0, 0, '4'},
      {"99999999999 ", "%d", 0, 0, '9'},
      {"0x10 ", "%lld", 1, 0, 'x'},
      {"-x", "%lld", 0, 0, 'x'},
      {"  \n", "%lld", EOF, 0, EOF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.format) + " of " + row.text);
    auto f = TextFile::fromText(row.text);
    long long wide = 0;
    long middle = 0;
    int small = 0;
    const std::string format = row.format;
    if (format == "%d") {
      EXPECT_EQ(f->scan("%d", &small), row.stored);
      EXPECT_EQ(small, row.value);
    } else if (format == "%ld") {
      EXPECT_EQ(f->scan("%ld", &middle), row.stored);
      EXPECT_EQ(middle, row.value);
    } else {
      EXPECT_EQ(f->scan("%lld", &wide), row.stored);
      EXPECT_EQ(wide, row.value);
    }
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
