// Numbers keep their '.' in every file whatever locale the window toolkit
// gives the process or a thread: the text reader, the log and the log-text
// formatting switch to the C locale themselves, and hand the caller's locale
// back afterwards.
#include "model/c_locale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "model/log.h"
#include "model/message_line.h"
#include "model/text_file.h"
#include "support/comma_locale.h"
#include "support/test_case_dir.h"

namespace nivra {
namespace {

using test::CommaLocaleTest;

// The two ways a comma locale reaches the reading and writing thread: set
// for the whole process (the window toolkit), or for that thread alone.
struct Scope {
  const char* name;
  std::function<std::shared_ptr<void>(const std::string&)> enter;
};
const Scope Scopes[] = {
    {"process", [](const std::string& n) { return std::make_shared<test::ProcessCommaLocale>(n); }},
    {"thread", [](const std::string& n) { return std::make_shared<test::ThreadCommaLocale>(n); }},
};

TEST_F(CommaLocaleTest, TheCRuntimeReallyReadsACommaThere) {
  // Without the C locale "3.25" would read as 3: the locale is one that
  // would break the files.
  for (const Scope& s : Scopes) {
    auto held = s.enter(comma);
    EXPECT_EQ(test::decimalPoint(), ",") << s.name;
    double v = 0.0;
    EXPECT_EQ(std::sscanf("3.25", "%lf", &v), 1);
    EXPECT_EQ(v, 3.0) << s.name;
  }
}

TEST_F(CommaLocaleTest, TextFileReadsAPoint) {
  for (const Scope& s : Scopes) {
    auto held = s.enter(comma);
    auto f = TextFile::fromText("E 3.25 -1.5e2 0,5\n");
    double x = 0.0, y = 0.0, z = 0.0;
    EXPECT_EQ(f->scan("E %lf %lf %lf", &x, &y, &z), 3) << s.name;
    EXPECT_EQ(x, 3.25) << s.name;
    EXPECT_EQ(y, -150.0) << s.name;
    EXPECT_EQ(z, 0.0) << s.name;  // a comma ends the number, as in any case file
    EXPECT_EQ(f->get(), ',') << s.name;
    EXPECT_EQ(test::decimalPoint(), ",") << s.name << ": the caller's locale is handed back";
  }
}

TEST_F(CommaLocaleTest, LogAndLogTextWriteAPoint) {
  for (const Scope& s : Scopes) {
    test::CaseDir dir;
    MessageLine warning;
    Log log(dir / Log::FileName, warning);
    ASSERT_TRUE(log.create());
    auto held = s.enter(comma);
    log.write("Have allocated %12.2lf Mbytes structured arrays\n", 1.5);
    EXPECT_TRUE(log.tryWrite("Z levels: %lf %le\n", -0.5, 2.5));
    std::string group = cformat("Cdzdk = %le, ", 0.125);
    appendf(group, "depth = %g meters.\n", 2.75);
    log.text(group);
    EXPECT_EQ(log.contents(),
              "Have allocated         1.50 Mbytes structured arrays\n"
              "Z levels: -0.500000 2.500000e+00\n"
              "Cdzdk = 1.250000e-01, depth = 2.75 meters.\n")
        << s.name;
    EXPECT_EQ(test::decimalPoint(), ",") << s.name;
  }
}

}  // namespace
}  // namespace nivra
