#include "model/text_file.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/log.h"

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

std::unique_ptr<TextFile> TextFile::open(const std::filesystem::path& path, Log& log) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return nullptr;
  std::unique_ptr<TextFile> f = fromText(ss.str());
  if (f) {
    f->log_ = &log;
    f->name_ = path.filename().string();
  }
  return f;
}

std::unique_ptr<TextFile> TextFile::nextLine() {
  const long number = line();
  int ch = get();
  if (ch == EOF) return nullptr;
  std::string text;
  for (; ch != EOF && ch != '\n'; ch = get()) text.push_back(static_cast<char>(ch));
  std::unique_ptr<TextFile> f = fromText(std::move(text));
  if (f) {
    f->log_ = log_;
    f->name_ = name_;
    f->firstLine_ = number;
  }
  return f;
}

std::unique_ptr<TextFile> TextFile::fromText(std::string text) {
  std::unique_ptr<TextFile> f(new TextFile(dropCarriageReturns(std::move(text))));
  if (!f->fp_) return nullptr;
  return f;
}

long TextFile::line() { return lineAt(std::ftell(fp_)); }

long TextFile::lineAt(long at) const {
  const size_t end = at < 0 ? buf_.size() : std::min(buf_.size(), static_cast<size_t>(at));
  return firstLine_ + static_cast<long>(std::count(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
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

void TextFile::skipBlanks() {
  int ch = get();
  while (ch != EOF && std::isspace(ch)) ch = get();
  if (ch != EOF) unget(ch);
}

void TextFile::warnUnreadable(const std::string& text, const std::string& outcome) {
  if (!log_) return;
  const std::string record = record_.empty() ? cformat("line %ld", line()) : record_;
  log_->warning(cformat("Warning: cannot read '%s' as a number for %s in %s; %s\n", text.c_str(), record.c_str(),
                        name_.c_str(), outcome.c_str()));
}

void TextFile::recordsRead(long long records) {
  if (!log_) return;
  size_t at = static_cast<size_t>(lastWhole_ || lastScan_ < 0 ? offset() : lastScan_);
  while (at < buf_.size() && std::isspace(static_cast<unsigned char>(buf_[at]))) ++at;
  if (at >= buf_.size()) return;  // read whole: the reader's own count says enough
  const size_t end = std::min({buf_.find('\n', at), buf_.size(), at + 40});
  const std::string where = cformat("reading stopped at line %ld, at '%s'", lineAt(static_cast<long>(at)),
                                    trimmed(buf_.substr(at, end - at)).c_str());
  if (records == 0) fatal(*log_, 1, "Error: no record can be read from %s; %s\n", name_.c_str(), where.c_str());
  log_->warning(cformat("Warning: %s after %lld records, %s\n", name_.c_str(), records, where.c_str()));
}

void TextFile::warnRunOn(long start, char next) {
  const int ch = get();
  if (ch == EOF) return;
  unget(ch);
  if (std::isspace(ch) || (next != '\0' && ch == static_cast<unsigned char>(next))) return;
  const long end = offset();
  warnUnreadable(wordAt(start), buf_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) + " is used");
}

namespace {
// The byte after a directive when it is a literal one the input must match.
char literalAfter(const char* f) {
  return *f != '\0' && *f != '%' && !std::isspace(static_cast<unsigned char>(*f)) ? *f : '\0';
}
}  // namespace

int TextFile::convert(const char*& spec, void* target) {
  const char* p = spec + 1;
  const bool suppressed = *p == '*';
  if (suppressed) ++p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  while (*p != '\0' && std::strchr("hlLqjzt", *p)) ++p;
  const char conversion = *p;
  if (conversion == '[') {
    ++p;
    if (*p == '^') ++p;
    if (*p == ']') ++p;
    while (*p != '\0' && *p != ']') ++p;
  }
  if (*p != '\0') ++p;
  // The directive alone, and %n to see whether it matched (a suppressed
  // one stores nothing to count).
  char shortPiece[32];
  std::string longPiece;
  const size_t length = static_cast<size_t>(p - spec);
  const char* piece = shortPiece;
  if (length + 3 <= sizeof shortPiece) {
    std::memcpy(shortPiece, spec, length);
    std::memcpy(shortPiece + length, "%n", 3);
  } else {
    longPiece = std::string(spec, p) + "%n";
    piece = longPiece.c_str();
  }
  spec = p;
  const bool number = conversion != '\0' && std::strchr("diouxXeEfgGaA", conversion) != nullptr;
  long start = -1;
  if (number) {
    skipBlanks();
    start = offset();
  }
  int consumed = -1;
  const int r = suppressed ? std::fscanf(fp_, piece, &consumed) : std::fscanf(fp_, piece, target, &consumed);
  if (consumed < 0) return r == EOF ? EOF : Unmatched;
  if (number) warnRunOn(start, literalAfter(spec));
  return suppressed ? 0 : 1;
}

// Formatted input directive by directive, so that each number's end can be
// looked at: white space skips white space, a literal byte must match, and
// each conversion is the C runtime's own.
int TextFile::scan(const char* format, ...) {
  CLocaleScope cLocale;
  va_list ap;
  va_start(ap, format);
  int stored = 0;
  const long begin = offset();
  lastScan_ = begin;
  lastWhole_ = false;
  const char* f = format;
  while (*f != '\0') {
    if (f[0] == '%' && f[1] == 'n') {  // the bytes read by this scan so far
      *va_arg(ap, int*) = static_cast<int>(offset() - begin);
      f += 2;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(*f))) {
      skipBlanks();
      ++f;
      continue;
    }
    if (*f != '%' || f[1] == '%') {
      const int literal = static_cast<unsigned char>(*f);
      f += *f == '%' ? 2 : 1;
      const int ch = get();
      if (ch == literal) continue;
      if (ch != EOF) unget(ch);
      va_end(ap);
      return ch == EOF && stored == 0 ? EOF : stored;
    }
    void* target = f[1] == '*' ? nullptr : va_arg(ap, void*);
    const int r = convert(f, target);
    if (r == EOF || r == Unmatched) {
      va_end(ap);
      return r == EOF && stored == 0 ? EOF : stored;
    }
    stored += r;
  }
  va_end(ap);
  lastWhole_ = true;
  return stored;
}

}  // namespace nivra
