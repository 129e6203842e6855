#include "model/text_file.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "model/c_locale.h"

namespace nivra {

std::string dropCarriageReturns(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::string trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

TextFile::TextFile(std::string text) : buf_(std::move(text)) {
  // fmemopen needs a buffer of at least one byte; an empty text reads as EOF.
  if (buf_.empty()) {
    static char empty[1] = {0};
    fp_ = fmemopen(empty, 0, "r");
  } else {
    fp_ = fmemopen(buf_.data(), buf_.size(), "r");
  }
}

TextFile::~TextFile() {
  if (fp_) std::fclose(fp_);
}

std::unique_ptr<TextFile> TextFile::open(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return nullptr;
  return fromText(ss.str());
}

std::unique_ptr<TextFile> TextFile::fromText(std::string text) {
  std::unique_ptr<TextFile> f(new TextFile(dropCarriageReturns(std::move(text))));
  if (!f->fp_) return nullptr;
  return f;
}

long TextFile::line() {
  const long at = std::ftell(fp_);
  const size_t end = at < 0 ? buf_.size() : std::min(buf_.size(), static_cast<size_t>(at));
  return 1 + static_cast<long>(std::count(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

bool TextFile::onLineOf(long offset) {
  const long at = std::ftell(fp_);
  if (offset < 0 || at < offset || static_cast<size_t>(at) > buf_.size()) return false;
  return std::find(buf_.begin() + offset, buf_.begin() + at, '\n') == buf_.begin() + at;
}

std::string TextFile::wordAt(long at, size_t max) const {
  if (at < 0 || static_cast<size_t>(at) >= buf_.size()) return {};
  size_t end = static_cast<size_t>(at);
  while (end < buf_.size() && end - static_cast<size_t>(at) < max && !std::isspace(static_cast<unsigned char>(buf_[end])))
    ++end;
  return buf_.substr(static_cast<size_t>(at), end - static_cast<size_t>(at));
}

namespace {
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
}

bool TextFile::isText() const {
  const std::string_view b = buf_;
  const bool wideMark = b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF") ||
                        b.starts_with(std::string_view("\0\0\xFE\xFF", 4));
  return !wideMark && b.find('\0') == std::string_view::npos;
}

void TextFile::skipByteOrderMark() {
  if (std::ftell(fp_) == 0 && std::string_view(buf_).starts_with(Utf8Mark))
    std::fseek(fp_, static_cast<long>(Utf8Mark.size()), SEEK_SET);
}

int TextFile::scan(const char* format, ...) {
  CLocaleScope cLocale;
  va_list ap;
  va_start(ap, format);
  int n = std::vfscanf(fp_, format, ap);
  va_end(ap);
  return n;
}

}  // namespace nivra
