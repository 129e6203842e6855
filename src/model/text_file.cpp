#include "model/text_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "model/c_locale.h"
#include "model/fatal.h"
#include "model/log.h"
#include "model/text_trim.h"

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

std::string shownBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F)
      appendf(out, "\\x%02X", b);
    else
      out.push_back(ch);
  }
  return out;
}

TextFile::~TextFile() {
  // A read that a fatal end cut short was told by that end.
  if (opened_ && log_ && pos_ > 0 && std::uncaught_exceptions() == 0) log_->noteRead(name_, counted_);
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
  f->log_ = &log;
  f->name_ = path.filename().string();
  f->opened_ = true;
  return f;
}

std::unique_ptr<TextFile> TextFile::nextLine() {
  if (pos_ >= buf_.size()) {
    atEnd_ = true;
    return nullptr;
  }
  const long number = line();
  const size_t end = std::min(buf_.find('\n', pos_), buf_.size());
  std::unique_ptr<TextFile> f(new TextFile(buf_.substr(pos_, end - pos_)));
  lastScan_ = static_cast<long>(pos_);  // the line is the record a reader may refuse (recordRefused)
  lastWhole_ = true;
  pos_ = end < buf_.size() ? end + 1 : end;
  atEnd_ = end == buf_.size();  // a last line without its line end was read up to the end
  f->log_ = log_;
  f->name_ = name_;
  f->firstLine_ = number;
  return f;
}

std::unique_ptr<TextFile> TextFile::fromText(std::string text) {
  return std::unique_ptr<TextFile>(new TextFile(dropCarriageReturns(std::move(text))));
}

long TextFile::lineAt(long at) const {
  const size_t end = at < 0 ? buf_.size() : std::min(buf_.size(), static_cast<size_t>(at));
  if (end < countedTo_) {
    countedTo_ = 0;
    linesBefore_ = 0;
  }
  const auto from = buf_.begin() + static_cast<std::ptrdiff_t>(countedTo_);
  linesBefore_ += static_cast<long>(std::count(from, buf_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  countedTo_ = end;
  return firstLine_ + linesBefore_;
}

bool TextFile::onLineOf(long offset) const {
  if (offset < 0 || static_cast<size_t>(offset) > pos_) return false;
  return std::find(buf_.begin() + offset, buf_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n') ==
         buf_.begin() + static_cast<std::ptrdiff_t>(pos_);
}

namespace {
// White space, digits and letters as the C locale knows them, whatever the
// calling thread's locale.
bool blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(int c) { return c >= '0' && c <= '9'; }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
bool hexDigit(int c) { return digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// The number at the start of `text` as the C runtime's strtod reads it in
// the C locale: its value `v` and how many bytes make it (0: none).
size_t leadingNumber(std::string_view text, double& v, bool hex) {
  if (!hex) {
    const size_t sign = !text.empty() && text[0] == '+' ? 1 : 0;
    const auto [end, ec] = std::from_chars(text.data() + sign, text.data() + text.size(), v);
    if (ec == std::errc()) return static_cast<size_t>(end - text.data());
    if (ec == std::errc::invalid_argument) return 0;
  }
  // Hexadecimal digits, and values beyond the range of a double (the
  // runtime gives the infinity or the zero): the runtime's own conversion.
  const std::string copy(text);
  char* end = nullptr;
  v = strtod_l(copy.c_str(), &end, cLocale());
  return static_cast<size_t>(end - copy.c_str());
}
}  // namespace

std::string TextFile::wordAt(long at, size_t max) const {
  if (at < 0 || static_cast<size_t>(at) >= buf_.size()) return {};
  size_t end = static_cast<size_t>(at);
  while (end < buf_.size() && end - static_cast<size_t>(at) < max && !blank(static_cast<unsigned char>(buf_[end])))
    ++end;
  return buf_.substr(static_cast<size_t>(at), end - static_cast<size_t>(at));
}

bool TextFile::isText() const {
  const std::string_view b = buf_;
  const bool wideMark = b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF") ||
                        b.starts_with(std::string_view("\0\0\xFE\xFF", 4));
  return !wideMark && b.find('\0') == std::string_view::npos;
}

void TextFile::skipByteOrderMark() {
  if (pos_ == 0 && std::string_view(buf_).starts_with(Utf8Mark)) pos_ = Utf8Mark.size();
}

void TextFile::skipBlanks() {
  while (pos_ < buf_.size() && blank(static_cast<unsigned char>(buf_[pos_]))) ++pos_;
  if (pos_ == buf_.size()) atEnd_ = true;
}

void TextFile::warnUnreadable(const std::string& text, const std::string& outcome) {
  if (!log_) return;
  // A data set is named by its letter, and its line is named after the
  // outcome, so that two faulty lines of one data set warn each.
  const long at = line();
  const std::string record = record_.empty() ? cformat("line %ld", at) : record_;
  const std::string where = record_.empty() ? std::string() : cformat(" (line %ld)", at);
  log_->warning(cformat("Warning: cannot read '%s' as a number for %s in %s; %s%s\n", shownBytes(text).c_str(),
                        record.c_str(), name_.c_str(), outcome.c_str(), where.c_str()));
}

void TextFile::skipped(long at) {
  if (at < 0) at = offset() - 1;
  if (at < warnedTo_) return;  // the rest of a number already told (warnRunOn)
  if (skipped_ < 0 && at >= 0 && static_cast<size_t>(at) < buf_.size() && !blank(static_cast<unsigned char>(buf_[static_cast<size_t>(at)]))) skipped_ = at;
}

namespace {
// The first byte at or after `at` that is not white space (the text's size
// when there is none).
size_t textFrom(const std::string& buf, size_t at) {
  while (at < buf.size() && std::isspace(static_cast<unsigned char>(buf[at]))) ++at;
  return at;
}
}  // namespace

void TextFile::recordsRead(long long records, long long expected) {
  counted_ = true;
  if (!log_) return;
  toldWhereReadingStopped(records, expected);
  toldRecordsOffTheGrid();
}

std::string TextFile::recordAt(size_t at) const {
  const size_t end = std::min({buf_.find('\n', at), buf_.size(), at + 40});
  return cformat("line %ld, at '%s'", lineAt(static_cast<long>(at)), shownBytes(trimmed(buf_.substr(at, end - at))).c_str());
}

void TextFile::onTheGrid(bool found, const char* place, long at) {
  ++placed_;
  if (found) return;
  if (offGrid_++ > 0) return;
  firstOff_ = at >= 0 ? at : std::max(lastScan_, 0L);
  place_ = place;
}

void TextFile::toldRecordsOffTheGrid() {
  if (offGrid_ == 0) return;
  const std::string first = "at " + recordAt(textFrom(buf_, static_cast<size_t>(firstOff_)));
  if (offGrid_ == placed_)
    fatal(*log_, 1, "Error: no record of %s names a %s of the grid (%lld records read); the first %s\n", name_.c_str(),
          place_, placed_, first.c_str());
  log_->warning(cformat("Warning: %lld of %lld records of %s name no %s of the grid and give it nothing; the first %s\n",
                        offGrid_, placed_, name_.c_str(), place_, first.c_str()));
}

void TextFile::toldWhereReadingStopped(long long records, long long expected) {
  size_t at = textFrom(buf_, static_cast<size_t>(lastWhole_ || lastScan_ < 0 ? offset() : lastScan_));
  std::string stopped = "reading stopped";
  if (at >= buf_.size() && skipped_ >= 0) {  // read to its end, but stepping over text
    at = static_cast<size_t>(skipped_);
    stopped = records == 0 ? "no record found" : "text that is no record skipped";
  }
  if (at >= buf_.size()) {  // read to its end
    if (records == 0)
      fatal(*log_, 1, "Error: no record can be read from %s; the file holds no record\n", name_.c_str());
    if (records < expected)
      log_->warning(cformat("Warning: %s after %lld records, reading stopped at the end of the file; %lld records "
                            "were expected\n",
                            name_.c_str(), records, expected));
    return;
  }
  const std::string where = stopped + " at " + recordAt(at);
  if (records == 0) fatal(*log_, 1, "Error: no record can be read from %s; %s\n", name_.c_str(), where.c_str());
  log_->warning(cformat("Warning: %s after %lld records, %s\n", name_.c_str(), records, where.c_str()));
}

void TextFile::warnRunOn(size_t start, size_t used, char next) {
  if (start + used == pos_) {  // the number is every byte read for it: what follows it?
    const int ch = get();
    unget(ch);
    if (ch == EOF) return;
    if (blank(ch) || (next != '\0' && ch == static_cast<unsigned char>(next))) return;
  }
  const std::string word = wordAt(static_cast<long>(start));
  warnedTo_ = static_cast<long>(start + word.size());
  warnUnreadable(word, buf_.substr(start, used) + " is used");
}

// The C runtime's %d: a sign, then decimal digits as far as they go (a sign
// without a digit stays read). A value beyond the range of the field's
// type is unreadable, as a word would be: wrapped it would be another
// number (4294967299 would be 3), and cut to the range a number nobody typed.
bool TextFile::readInteger(long long& v, long long low, long long high) {
  const size_t n = buf_.size();
  const size_t start = pos_;
  size_t p = pos_;
  const bool negative = p < n && buf_[p] == '-';
  if (p < n && (buf_[p] == '-' || buf_[p] == '+')) ++p;
  const size_t first = p;
  while (p < n && digit(buf_[p])) ++p;
  pos_ = p;
  if (p == n) atEnd_ = true;  // it looked for another digit
  if (p == first) return false;
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(buf_.data() + first, buf_.data() + p, magnitude);
  const unsigned long long limit = negative ? 0ULL - static_cast<unsigned long long>(low)
                                            : static_cast<unsigned long long>(high);
  if (ec == std::errc::result_out_of_range || magnitude > limit) {
    pos_ = start;
    atEnd_ = false;
    return false;
  }
  v = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
  return true;
}

// The C runtime's %lf takes: a sign; "nan", "inf" or "infinity" in any
// case; or digits with one decimal point, then an exponent letter after a
// digit, its sign and digits ("0x": hexadecimal digits and a 'p'
// exponent). It reads every byte that may still continue a number, so
// "180e" is read whole and makes 180; a text that breaks off inside "nan"
// or "infinity" is no number, and what was read of it stays read.
size_t TextFile::readReal(double& v) {
  const size_t start = pos_;
  int c = get();
  if (c == '-' || c == '+') c = get();
  if (c == EOF) return 0;
  bool hex = false;
  if (lower(c) == 'n') {
    if (lower(get()) != 'a' || lower(get()) != 'n') return 0;
  } else if (lower(c) == 'i') {
    if (lower(get()) != 'n' || lower(get()) != 'f') return 0;
    c = get();
    if (lower(c) != 'i')
      unget(c);
    else
      for (const char* rest = "nity"; *rest != '\0'; ++rest)
        if (lower(get()) != *rest) return 0;
  } else {
    bool digits = false, dot = false, exponent = false;
    int exponentLetter = 'e';
    if (c == '0') {
      c = get();
      hex = lower(c) == 'x';
      digits = !hex;
      if (hex) {
        exponentLetter = 'p';
        c = get();
      }
    }
    for (;; c = get()) {
      if (digit(c) || (hex && !exponent && hexDigit(c)))
        digits = true;
      else if (exponent && (c == '-' || c == '+') && lower(buf_[pos_ - 2]) == exponentLetter)
        continue;
      else if (digits && !exponent && lower(c) == exponentLetter)
        exponent = dot = true;
      else if (!dot && c == '.')
        dot = true;
      else {
        unget(c);
        break;
      }
    }
  }
  const size_t read = pos_ - start;
  if (hex && read == 2u + (buf_[start] == '-' || buf_[start] == '+')) return 0;  // "0x" alone is no number
  return leadingNumber(std::string_view(buf_).substr(start, read), v, hex);
}

void TextFile::readWord(size_t width, char* out) {
  const size_t start = pos_;
  const auto room = [&] { return width == 0 || pos_ - start < width; };
  while (pos_ < buf_.size() && !blank(static_cast<unsigned char>(buf_[pos_])) && room()) ++pos_;
  if (pos_ == buf_.size() && room()) atEnd_ = true;  // it looked for another byte
  if (!out) return;
  buf_.copy(out, pos_ - start, start);
  out[pos_ - start] = '\0';
}

namespace {
// The byte after a directive when it is a literal one the input must match.
char literalAfter(const char* f) {
  return *f != '\0' && *f != '%' && !std::isspace(static_cast<unsigned char>(*f)) ? *f : '\0';
}
}  // namespace

int TextFile::convert(const char*& spec, void* target) {
  const char* p = spec + 1;
  const bool store = *p != '*';
  if (!store) ++p;
  size_t width = 0;
  for (; digit(*p); ++p) width = width * 10 + static_cast<size_t>(*p - '0');
  int longs = 0;
  for (; *p == 'l'; ++p) ++longs;
  const char conversion = *p;
  if (conversion != '\0') ++p;
  const bool integer = conversion == 'd' && longs <= 2 && width == 0;
  const bool real = conversion != '\0' && std::strchr("efgEG", conversion) && longs == 1 && width == 0;
  const bool chars = (conversion == 'c' && width <= 1) || conversion == 's';
  if (!integer && !real && (!chars || longs != 0))
    throw std::logic_error("TextFile::scan has no directive " + std::string(spec, p));
  spec = p;
  if (conversion == 'c') {
    const int ch = get();
    if (ch == EOF) return EOF;
    if (store) *static_cast<char*>(target) = static_cast<char>(ch);
    return store ? 1 : 0;
  }
  skipBlanks();
  if (pos_ >= buf_.size()) return EOF;
  const size_t start = pos_;
  if (conversion == 's') {
    readWord(width, static_cast<char*>(target));
    return store ? 1 : 0;
  }
  size_t used = 0;
  if (integer) {
    long long v = 0;
    const long long low = longs == 0 ? INT_MIN : longs == 1 ? LONG_MIN : LLONG_MIN;
    const long long high = longs == 0 ? INT_MAX : longs == 1 ? LONG_MAX : LLONG_MAX;
    if (!readInteger(v, low, high)) return Unmatched;
    used = pos_ - start;
    if (store && longs == 0) *static_cast<int*>(target) = static_cast<int>(v);
    if (store && longs == 1) *static_cast<long*>(target) = static_cast<long>(v);
    if (store && longs == 2) *static_cast<long long*>(target) = v;
  } else {
    double v = 0;
    used = readReal(v);
    if (used == 0) return Unmatched;
    if (store) *static_cast<double*>(target) = v;
  }
  warnRunOn(start, used, literalAfter(spec));
  return store ? 1 : 0;
}

// Formatted input directive by directive, so that each number's end can be
// looked at: white space skips white space, a literal byte must match, and
// each conversion follows the C runtime's rules.
int TextFile::scan(const char* format, ...) {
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
      unget(ch);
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
