/*
 * Formats printf-style text in the C locale: every formatter here ends in vappendf, which holds a
 * locale scope while it measures the text and then prints it onto the string.
 */
#include "model/c_locale.h"

#include <cstdio>

namespace nivra {

locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

namespace {

void vappendf(std::string& s, const char* format, va_list ap) {
  CLocaleScope cLocale;
  va_list again;
  // The measuring call uses up ap, so the printing call needs its own copy.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  if (n > 0) {
    const size_t at = s.size();
    // The extra byte takes the terminating zero vsnprintf writes; the second resize drops it.
    s.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(s.data() + at, static_cast<size_t>(n) + 1, format, again);
    s.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

}  // namespace

std::string vcformat(const char* format, va_list ap) {
  std::string s;
  vappendf(s, format, ap);
  return s;
}

std::string cformat(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vcformat(format, ap);
  va_end(ap);
  return s;
}

std::string cformatCut(size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = vcformat(format, ap);
  va_end(ap);
  // A size of 0 leaves the text uncut, as size - 1 would wrap.
  if (size > 0 && s.size() > size - 1) s.resize(size - 1);
  return s;
}

void appendf(std::string& s, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vappendf(s, format, ap);
  va_end(ap);
}

}  // namespace nivra
