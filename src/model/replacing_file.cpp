#include "model/replacing_file.h"

#include <unistd.h>

#include <atomic>

namespace nivra {

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
  static std::atomic<unsigned> serial{0};
  temporary_ = target_;
  temporary_ += "." + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(serial++) + ".tmp";
  // "x": never write into a file that some other writer holds open.
  fp_ = std::fopen(temporary_.c_str(), "wbx");
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (!fp_) return;
  std::fclose(fp_);
  fp_ = nullptr;
  std::remove(temporary_.c_str());
}

bool ReplacingFile::commit() {
  if (!fp_) return false;
  bool ok = std::ferror(fp_) == 0;
  ok = std::fflush(fp_) == 0 && ok;
  ok = fsync(fileno(fp_)) == 0 && ok;
  ok = std::fclose(fp_) == 0 && ok;
  fp_ = nullptr;
  if (ok) ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) std::remove(temporary_.c_str());
  return ok;
}

bool replaceFile(const std::filesystem::path& target, const std::string& text) {
  ReplacingFile f(target);
  if (!f) return false;
  if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) return false;
  return f.commit();
}

bool appendFile(const std::filesystem::path& target, const std::string& text) {
  FILE* f = std::fopen(target.c_str(), "a");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace nivra
