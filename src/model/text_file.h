#pragma once
// Input text files of a case, read the way the program always read them:
// a byte stream with formatted input (scanf conventions) and single-character
// input. Files made on Windows read the same as on Linux: a carriage return
// directly before a line feed is dropped when the file is loaded.
//
// scan() is the one place where a number of the control file or of an input
// file is read: a number that runs into other text ("0,001", "2.5m") is
// taken as far as it reads, and the log warns, naming the text, the record
// and the file, and the number used (see warnRunOn). Readers never convert
// numbers by themselves (a source walk keeps it so). The whole file is held
// in memory and each number is converted where it stands, with no stream.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace nivra {

class Log;

class TextFile {
 public:
  // Opens and loads a file; nullptr when it cannot be opened for reading.
  // Its warnings go to `log`, naming the file by its name in the folder.
  // Each read of it is noted in `log` (Log::noteRead) with whether it
  // ended on recordsRead.
  static std::unique_ptr<TextFile> open(const std::filesystem::path& path, Log& log);
  // A text held in memory, read exactly like a file (tests, fuzzing); no
  // warnings are given.
  static std::unique_ptr<TextFile> fromText(std::string text);

  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Next byte 0..255, or EOF at the end (which marks the end as reached,
  // see atEnd).
  int get() {
    if (pos_ < buf_.size()) return static_cast<unsigned char>(buf_[pos_++]);
    atEnd_ = true;
    return EOF;
  }
  // Steps back over the byte `c` that get() gave; EOF: nothing.
  void unget(int c) {
    if (c == EOF || pos_ == 0) return;
    --pos_;
    atEnd_ = false;
  }
  // Formatted input with the C runtime's rules, numbers always in the C
  // locale (a '.' decimal point) whatever the calling thread's locale;
  // returns the number of values stored, or EOF when the input ended before
  // the first one. The directives: white space, literal bytes, %%, %n, and
  // the conversions %d %ld %lld, %lf %le %lg (%E %G too), %c, %s and %Ns,
  // each also suppressed (%*d); another one is a fault of the program
  // (std::logic_error).
  // A number that runs into text other than the format's next literal
  // character (the ',' of "%lf,%lf") is taken as far as it reads, with a
  // warning (warnRunOn); so is one of which the runtime's rules take more
  // bytes than the number ("180e", "1e+": 180 and 1 are used).
  int scan(const char* format, ...) __attribute__((format(scanf, 2, 3)));
  // The one count of every reader that takes a file record by record, at
  // its end, with the `records` it read. When text is left that no record
  // could take, the log says where reading stopped (the start of the record
  // the last scan could not read whole, or where the reader stopped after a
  // whole one), as a warning on stderr too:
  // "Warning: NAME after N records, reading stopped at line L, at 'TEXT'";
  // and a file of which not one record could be read ends the run with 1
  // (the values the user meant to give would silently stay as they were):
  // "Error: no record can be read from NAME; ...". An empty file (nothing
  // but white space) is such a file: the reader was asked to read it.
  // Text a letter-led reader stepped over (skipped) is told the same way,
  // as is a file that ends before the `expected` records (when given) that
  // the case needs. A file read to its end says nothing here; nor does a
  // text without a log.
  //
  // A reader whose records name places of the grid (a column, a grid point,
  // a cell) says of each such record whether the grid has that place
  // (onTheGrid); recordsRead then tells the records the grid has no place
  // for, which are not used: some of them as a warning on stderr, with
  // their count and the first,
  // "Warning: N of M records of NAME name no column of the grid and give it
  // nothing; the first at line L, at 'TEXT'";
  // and every one of them (a file of another grid, numbered from 0, in
  // another coordinate system) ends the run with 1, as no value the user
  // meant to give would reach the grid:
  // "Error: no record of NAME names a column of the grid; ...".
  void recordsRead(long long records, long long expected = 0);
  // The record the last scan began (or the line nextLine gave last, or the
  // record at byte `at`) names a `place` of the grid ("column", "point",
  // "cell"); `found`: the grid has it, and the reader uses the record.
  void onTheGrid(bool found, const char* place, long at = -1);
  // The values the last scan read are refused by the reader (a level that
  // is no number), or the line nextLine gave last is no record: reading
  // stopped at the start of that record (or at byte `at`, the letter of a
  // record that breaks off).
  void recordRefused(long at = -1) {
    lastWhole_ = false;
    if (at >= 0) lastScan_ = at;
  }
  // For a reader that steps from record letter to record letter: the byte
  // get() gave last (or the byte at offset `at`) begins text that no record
  // takes (a word, a letter in lower case, a record that breaks off). The
  // first such place is told by recordsRead; white space is never such text.
  void skipped(long at = -1);
  // What the numbers read next belong to, for the warnings: a data set
  // ("M", "G 28"); empty (the default): the line they stand on.
  void setRecord(std::string record) { record_ = std::move(record); }
  // The warning for a value that `text` does not give whole: "Warning:
  // cannot read 'TEXT' as a number for RECORD in FILE; OUTCOME", with
  // " (line L)" after it when RECORD is a data set, given once through the
  // log (and its echo). Nothing when the text has no log.
  void warnUnreadable(const std::string& text, const std::string& outcome);
  // Whether the file holds nothing but white space: a file that no data set
  // asks for and that is read whenever it is there reads so as none.
  bool holdsNothing() const { return buf_.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }
  // Whether a read went past the last byte (get() or a scan that looked
  // for more); unget() and rewind() clear it.
  bool atEnd() const { return atEnd_; }
  // The line (1 for the first) the read position lies on: the line of the
  // value a failed scan stopped at, for a reader's message.
  long line() const { return lineAt(offset()); }
  // The read position as a byte offset, and whether the read position
  // still lies on the line of byte `offset` (no line end between them).
  long offset() const { return static_cast<long>(pos_); }
  bool onLineOf(long offset) const;
  // The text from the read position up to the next white space (at most
  // `max` bytes), left unread: the word a failed scan stopped at.
  std::string wordAhead(size_t max = 40) { return wordAt(offset(), max); }
  // The same from byte `offset` on, wherever the read position is.
  std::string wordAt(long offset, size_t max = 40) const;
  // Back to the first byte, for a second pass over the file.
  void rewind() {
    pos_ = 0;
    atEnd_ = false;
  }
  // The rest of the line the read position is on, up to its end (which is
  // read too), as a text of its own for readers that take a file line by
  // line: read like the file, its warnings name the file and this line.
  // nullptr at the end of the file.
  std::unique_ptr<TextFile> nextLine();
  // Drops the rest of the line the read position is on, its line end
  // included.
  void skipLine() {
    for (int ch = get(); ch != EOF && ch != '\n'; ch = get()) {
    }
  }
  // Whether the file holds text the readers can take: no zero byte, and no
  // byte-order mark of UTF-16 or UTF-32 at its start (such a file reads as
  // bytes no data set starts with, and nothing would be read).
  bool isText() const;
  // Steps over the UTF-8 byte-order mark an editor may put at the start.
  void skipByteOrderMark();

 private:
  explicit TextFile(std::string text) : buf_(std::move(text)) {}
  // One conversion of scan() (a '%' directive at `spec`, which is moved
  // past it), its pointer `target`: 1 stored, 0 done without storing
  // (%*d), Unmatched when the input does not match, EOF at the end.
  static constexpr int Unmatched = -2;
  int convert(const char*& spec, void* target);
  // The bytes at the read position that the runtime's %d takes (a sign and
  // digits), read, into `v`, which must hold the value between `low` and
  // `high`; false when they hold no digit or a value outside that range (an
  // integer is never wrapped or cut: such a number is unreadable, and the
  // read position stays at its start).
  bool readInteger(long long& v, long long low, long long high);
  // The bytes at the read position that the runtime's %lf takes, read;
  // how many of them, from the first, make the number `v` (0: none).
  size_t readReal(double& v);
  // After the number of `used` bytes that began at byte `start`: warns when
  // the bytes read for it are more than the number or it runs into other
  // text than `next` (the format's next literal byte, 0: none).
  void warnRunOn(size_t start, size_t used, char next);
  // %s (`width` 0) or %Ns at the read position, after white space: the
  // bytes up to the next white space, at most `width`, into `out` with a
  // closing zero (nullptr: read only).
  void readWord(size_t width, char* out);
  void skipBlanks();
  std::string buf_;
  size_t pos_ = 0;          // the read position
  bool atEnd_ = false;      // see atEnd
  Log* log_ = nullptr;      // where warnings go (none: no warnings)
  std::string name_;        // the file's name in warnings
  std::string record_;      // see setRecord
  long firstLine_ = 1;      // the file's line number of the text's first line
  long lastScan_ = -1;      // where the last scan() began
  bool lastWhole_ = true;   // whether it met its whole format
  long skipped_ = -1;       // the first text a letter-led reader skipped (see skipped)
  long warnedTo_ = -1;      // the end of the last text warned about (warnRunOn): no skipped text
  bool opened_ = false;     // made by open: read from, it ends on recordsRead
  bool counted_ = false;    // recordsRead was asked
  long long placed_ = 0;    // records that name a place of the grid (onTheGrid)
  long long offGrid_ = 0;   // of them, those the grid has no place for
  long firstOff_ = -1;      // where the first of those begins
  const char* place_ = "";  // what it names
  // The two halves of recordsRead: where reading stopped, and the records
  // that name no place of the grid.
  void toldWhereReadingStopped(long long records, long long expected);
  void toldRecordsOffTheGrid();
  // "line L, at 'TEXT'": the line of byte `at` and the text from it on (at
  // most 40 bytes of its line).
  std::string recordAt(size_t at) const;
  // The line of byte `at` (1 for the first).
  long lineAt(long at) const;
  // Lines are counted on from the last byte asked for (readers ask in order).
  mutable size_t countedTo_ = 0;
  mutable long linesBefore_ = 0;  // line ends before byte countedTo_
};

// Windows text mode: "\r\n" becomes "\n"; a lone carriage return stays.
std::string dropCarriageReturns(std::string text);
// A file's bytes as a message shows them: a control byte (ESC of a
// terminal's escape sequence, a tab) as \xHH, so that it never acts on the
// terminal the message is printed on.
std::string shownBytes(std::string_view bytes);

}  // namespace nivra
