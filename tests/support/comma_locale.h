#pragma once
// A locale whose decimal point is a comma, as a window toolkit may give the
// process, for tests that show numbers keep their '.'. test.sh makes one from
// Debian's locales package; a machine without one skips those tests.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace nivra::test {

// The name of an installed locale with a decimal comma, or "" when none.
inline std::string commaLocaleName() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8",
                           "es_ES.UTF-8", "ru_RU.UTF-8"}) {
    locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (!l) continue;
    const bool comma = std::strcmp(nl_langinfo_l(RADIXCHAR, l), ",") == 0;
    freelocale(l);
    if (comma) return name;
  }
  return "";
}

// The decimal point of the calling thread's present locale.
inline std::string decimalPoint() { return std::localeconv()->decimal_point; }

// The whole process in the comma locale (every thread without a locale of
// its own, OpenMP team threads included) while it lives.
class ProcessCommaLocale {
 public:
  explicit ProcessCommaLocale(const std::string& name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    std::setlocale(LC_ALL, name.c_str());
  }
  ~ProcessCommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ProcessCommaLocale(const ProcessCommaLocale&) = delete;
  ProcessCommaLocale& operator=(const ProcessCommaLocale&) = delete;

 private:
  std::string previous_;
};

// The calling thread alone in the comma locale while it lives.
class ThreadCommaLocale {
 public:
  explicit ThreadCommaLocale(const std::string& name)
      : own_(newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0))),
        previous_(own_ ? uselocale(own_) : static_cast<locale_t>(0)) {}
  ~ThreadCommaLocale() {
    if (!own_) return;
    uselocale(previous_);
    freelocale(own_);
  }
  ThreadCommaLocale(const ThreadCommaLocale&) = delete;
  ThreadCommaLocale& operator=(const ThreadCommaLocale&) = delete;

 private:
  locale_t own_;
  locale_t previous_;
};

// Tests that need the comma locale; skipped where the machine has none.
class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comma = commaLocaleName();
    if (comma.empty()) GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  std::string comma;
};

}  // namespace nivra::test
