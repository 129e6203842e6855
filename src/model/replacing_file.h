#pragma once
// An output file that appears whole or not at all. It is written under a
// temporary name beside its target and renamed over the target only when
// everything has been written and flushed to disk, so a failure part way
// (a full disk, a fatal error of the writer, a crash) never leaves a
// half-written file where a later run would read it; the target keeps its
// previous contents, or stays absent.
#include <cstdio>
#include <filesystem>
#include <string>

namespace nivra {

class ReplacingFile {
 public:
  // Creates the temporary file for `target`; test with operator bool.
  explicit ReplacingFile(std::filesystem::path target);
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  explicit operator bool() const { return fp_ != nullptr; }
  // The stream to write to (null when the temporary could not be created).
  FILE* get() const { return fp_; }
  // Flushes, syncs and closes the temporary and renames it over the
  // target; false when any step failed (the target untouched, the
  // temporary removed).
  bool commit();

 private:
  void discard();
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FILE* fp_ = nullptr;
};

// Writes a whole text as `target` through a ReplacingFile; false when it
// could not be written (nothing replaced).
bool replaceFile(const std::filesystem::path& target, const std::string& text);
// Appends a whole text to the end of `target` (created when missing) in one
// write; false when the file could not be opened or the text not written.
bool appendFile(const std::filesystem::path& target, const std::string& text);

}  // namespace nivra
