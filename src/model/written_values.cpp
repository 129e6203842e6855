#include "model/written_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace nivra {

namespace {

constexpr size_t ChunkBytes = 1 << 20;
constexpr size_t LineTextMax = 80;
// Longer than any way of printing a value that is not a number.
constexpr size_t TokenKept = 12;

bool separator(unsigned char ch) {
  return std::strchr(" \t\r\n\v\f,;=:()[]{}\"'", ch) != nullptr && ch != '\0';
}

enum class Token { Number, NotANumber, Word };

// How a printed value that is not a number looks: nan, inf, infinity in
// one case, with or without a sign.
bool notANumber(std::string_view t) {
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  for (std::string_view form : {"nan", "inf", "infinity", "NAN", "INF", "INFINITY"})
    if (t == form) return true;
  return false;
}

Token kind(std::string_view t) {
  if (notANumber(t)) return Token::NotANumber;
  size_t k = 0;
  if (k < t.size() && (t[k] == '-' || t[k] == '+')) ++k;
  if (k < t.size() && t[k] == '.') ++k;
  return k < t.size() && t[k] >= '0' && t[k] <= '9' ? Token::Number : Token::Word;
}

// The line of `f` that starts at `offset`, at most LineTextMax characters.
std::string lineAt(FILE* f, long long offset) {
  std::string text;
  if (offset < 0 || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return text;
  for (int ch = std::fgetc(f); ch != EOF && ch != '\n' && ch != '\r' && text.size() < LineTextMax;
       ch = std::fgetc(f))
    text += static_cast<char>(ch);
  return text;
}

// Walks the values of a text file, line by line.
class TextWalk {
 public:
  // Takes the next character; true when a value that is not a number ended.
  bool take(unsigned char ch, long long offset) {
    if (!separator(ch)) {
      if (token_.size() < TokenKept) token_ += static_cast<char>(ch);
      ++tokenLength_;
      return false;
    }
    if (tokenLength_ > 0 && endToken()) return true;
    if (ch == '\n') endLine(offset + 1);
    return false;
  }
  // At the end of the file.
  bool finish() { return tokenLength_ > 0 && endToken(); }
  // Whether the line that ended last held values and not one word: the
  // head of the file (its title and headings) lies before the first such line.
  bool lastLineOfValues() const { return lastLineOfValues_; }

  NotANumber found;
  long long lineStart = 0;
  long long headingStart = -1;

 private:
  bool endToken() {
    const Token k = tokenLength_ <= TokenKept ? kind(token_) : Token::Word;
    if (k == Token::Word) {
      ++words_;
    } else {
      ++values_;
      ++underHeading_;
    }
    if (k == Token::NotANumber) {
      found.value = token_;
      found.line = line_;
      found.place = values_;
      found.underHeading = underHeading_;
    }
    token_.clear();
    tokenLength_ = 0;
    return k == Token::NotANumber;
  }
  void endLine(long long next) {
    // A line of words and no value is a heading; the first line of a run
    // of them names what follows ("SCALARS ..." above "LOOKUP_TABLE ...").
    if (words_ > 0 && values_ == 0) {
      if (!lastWasHeading_) {
        headingStart = lineStart;
        underHeading_ = 0;
      }
      lastWasHeading_ = true;
    } else if (words_ + values_ > 0) {
      lastWasHeading_ = false;
    }
    lastLineOfValues_ = words_ == 0 && values_ > 0;
    words_ = values_ = 0;
    ++line_;
    lineStart = next;
  }

  std::string token_;
  size_t tokenLength_ = 0;
  long long line_ = 1, words_ = 0, values_ = 0, underHeading_ = 0;
  bool lastWasHeading_ = false;
  bool lastLineOfValues_ = false;
};

// The user's text among the writer's: the title without the blanks around
// it; empty when it holds nothing but blanks.
std::string_view usersText(std::string_view title) {
  while (!title.empty() && separator(static_cast<unsigned char>(title.front()))) title.remove_prefix(1);
  while (!title.empty() && separator(static_cast<unsigned char>(title.back()))) title.remove_suffix(1);
  return title;
}

// Walks the lines of a text file. In the head (the lines before the first
// line of values), the first place where the whole title stands is read as
// one of the writer's words: its letters are the user's, not values.
std::optional<NotANumber> firstInText(FILE* f, std::string_view title) {
  TextWalk walk;
  const std::string_view users = usersText(title);
  bool inHead = true, titleMet = users.empty();
  char* line = nullptr;
  size_t capacity = 0;
  long long offset = 0;
  bool hit = false;
  for (ssize_t n; !hit && (n = getline(&line, &capacity, f)) > 0;) {
    const std::string_view text(line, static_cast<size_t>(n));
    size_t from = text.size(), to = text.size();
    if (inHead && !titleMet)
      if (const size_t at = text.find(users); at != std::string_view::npos) {
        from = at;
        to = at + users.size();
        titleMet = true;
      }
    for (size_t k = 0; k < text.size() && !hit; ++k, ++offset) {
      const auto ch = static_cast<unsigned char>(text[k]);
      hit = walk.take(k >= from && k < to && !separator(ch) ? 'x' : ch, offset);
    }
    if (walk.lastLineOfValues()) inHead = false;
  }
  std::free(line);
  if (!hit) hit = walk.finish();
  if (!hit) return std::nullopt;
  NotANumber found = walk.found;
  found.lineText = lineAt(f, walk.lineStart);
  if (walk.headingStart >= 0) found.heading = lineAt(f, walk.headingStart);
  return found;
}

std::optional<NotANumber> firstInDoubles(FILE* f) {
  std::vector<double> buf(ChunkBytes / sizeof(double));
  long long place = 0;
  for (size_t n; (n = std::fread(buf.data(), sizeof(double), buf.size(), f)) > 0;)
    for (size_t k = 0; k < n; ++k) {
      ++place;
      if (!std::isfinite(buf[k])) {
        NotANumber found;
        found.value = std::isnan(buf[k]) ? "nan" : (buf[k] < 0 ? "-inf" : "inf");
        found.place = place;
        return found;
      }
    }
  return std::nullopt;
}

}  // namespace

std::optional<NotANumber> firstNotANumber(const std::filesystem::path& path, FileContent content,
                                          std::string_view title) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::optional<NotANumber> found = content == FileContent::Doubles ? firstInDoubles(f) : firstInText(f, title);
  std::fclose(f);
  return found;
}

std::string notANumberText(const std::string& shown, const NotANumber& found) {
  std::string where;
  if (found.line == 0) {
    where = "number " + std::to_string(found.place) + " of the file";
  } else {
    where = "value " + std::to_string(found.place) + " of line " + std::to_string(found.line) + " \"" +
            found.lineText + "\"";
    if (!found.heading.empty())
      where += ", value " + std::to_string(found.underHeading) + " under \"" + found.heading + "\"";
  }
  return "Error: '" + shown + "' would hold a value that is not a number: " + found.value + ", " + where +
         "; the run stops and '" + shown + "' keeps what it held\n";
}

}  // namespace nivra
