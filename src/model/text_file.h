#pragma once
// Input text files of a case, read the way the program always read them:
// a byte stream with formatted input (scanf conventions) and single-character
// input. Files made on Windows read the same as on Linux: a carriage return
// directly before a line feed is dropped when the file is loaded.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace nivra {

class TextFile {
 public:
  // Opens and loads a file; nullptr when it cannot be opened for reading.
  static std::unique_ptr<TextFile> open(const std::filesystem::path& path);
  // A text held in memory, read exactly like a file (tests, fuzzing).
  static std::unique_ptr<TextFile> fromText(std::string text);

  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Next byte 0..255, or EOF at the end.
  int get() { return std::getc(fp_); }
  void unget(int c) { std::ungetc(c, fp_); }
  // Formatted input with the C runtime's rules, numbers always in the C
  // locale (a '.' decimal point) whatever the calling thread's locale;
  // returns the number of values stored, or EOF when the input ended before
  // the first one.
  int scan(const char* format, ...) __attribute__((format(scanf, 2, 3)));
  bool atEnd() { return std::feof(fp_) != 0; }
  // The line (1 for the first) the read position lies on: the line of the
  // value a failed scan stopped at, for a reader's message.
  long line();
  // The read position as a byte offset, and whether the read position
  // still lies on the line of byte `offset` (no line end between them).
  long offset() { return std::ftell(fp_); }
  bool onLineOf(long offset);
  // The text from the read position up to the next white space (at most
  // `max` bytes), left unread: the word a failed scan stopped at.
  std::string wordAhead(size_t max = 40) { return wordAt(offset(), max); }
  // The same from byte `offset` on, wherever the read position is.
  std::string wordAt(long offset, size_t max = 40) const;
  FILE* stream() { return fp_; }
  // Whether the file holds text the readers can take: no zero byte, and no
  // byte-order mark of UTF-16 or UTF-32 at its start (such a file reads as
  // bytes no data set starts with, and nothing would be read).
  bool isText() const;
  // Steps over the UTF-8 byte-order mark an editor may put at the start.
  void skipByteOrderMark();

 private:
  explicit TextFile(std::string text);
  std::string buf_;
  FILE* fp_ = nullptr;
};

// Windows text mode: "\r\n" becomes "\n"; a lone carriage return stays.
std::string dropCarriageReturns(std::string text);
// The text without the white space it begins and ends with.
std::string trimmed(const std::string& text);

}  // namespace nivra
