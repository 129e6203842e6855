/*
 * Moves two indices inward past white space and copies what lies between.
 */
#include "model/text_trim.h"

#include <cctype>

namespace nivra {

std::string trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  // Blank text ends with a == b, giving an empty string.
  return text.substr(a, b - a);
}

}  // namespace nivra
