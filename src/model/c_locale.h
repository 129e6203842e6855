#pragma once
// Numbers in every file of the program are read and written in the C
// locale, whatever locale the window toolkit gives the process: a scope
// switches the calling thread to the C locale and back.
#include <clocale>
#include <locale.h>

namespace nivra {

class CLocaleScope {
 public:
  CLocaleScope() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
    if (c_) previous_ = uselocale(c_);
  }
  ~CLocaleScope() {
    if (c_) {
      uselocale(previous_);
      freelocale(c_);
    }
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t c_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

}  // namespace nivra
