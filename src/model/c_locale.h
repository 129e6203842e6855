#pragma once
// Numbers in every file of the program are read and written in the C
// locale, whatever locale the window toolkit gives the process. The text
// reader and the log switch to it themselves; a writer of an output file
// holds a scope while it prints, and text meant for the log is formatted
// with cformat/appendf. A scope belongs to the calling thread only: code
// inside an OpenMP team formats through these helpers, never relying on a
// scope taken by the thread that opened the region.
#include <clocale>
#include <cstdarg>
#include <locale.h>
#include <string>

namespace nivra {

// The process's one C locale object, made on first use and kept to the end.
locale_t cLocale();

class CLocaleScope {
 public:
  CLocaleScope() : previous_(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(0)) {}
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

// printf-formatted text in the C locale, of any length.
std::string cformat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vcformat(const char* format, va_list ap);
// The same, cut to the size - 1 characters a buffer of `size` holds.
std::string cformatCut(size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same, appended to a text (a message group built line by line).
void appendf(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace nivra
