#include "model/replacing_file.h"

#include <unistd.h>

#include <vector>

#include "model/model.h"
#include "model/run_file.h"

namespace nivra {

namespace {

// The failure a test planted at this file (Model::WriteFaultAfter).
bool plantedFault(Model& m) {
  int left = m.WriteFaultAfter.load();
  while (left >= 0 && !m.WriteFaultAfter.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

// A file that could not be written, named (never empty: an empty name is
// a whole writing).
Placing failedAt(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  return {name.empty() ? target.string() : name, std::nullopt};
}

}  // namespace

ReplacingFile::ReplacingFile(Model& m, const OwnName& name, NextName next, FileContent content)
    : m_(m), content_(content), target_(m.dir / name.str()), next_(std::move(next)) {
  // A refused name: a temporary the cleaner would not know.
  if (!name.refused()) {
    temporary_ = temporaryBeside(target_);
    // "x": never write into a file that some other writer holds open.
    fp_ = std::fopen(temporary_.c_str(), "wbx");
  }
  if (FileSet* writing = FileSet::openOn(m); writing && !fp_) writing->spoil(failedAt(target_));
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (!fp_) return;
  std::fclose(fp_);
  fp_ = nullptr;
  std::remove(temporary_.c_str());
}

bool ReplacingFile::finish() {
  if (!fp_) return false;
  bool ok = std::ferror(fp_) == 0 && !plantedFault(m_);
  ok = std::fflush(fp_) == 0 && ok;
  ok = fsync(fileno(fp_)) == 0 && ok;
  ok = std::fclose(fp_) == 0 && ok;
  fp_ = nullptr;
  if (!ok) std::remove(temporary_.c_str());
  return ok;
}

Placing ReplacingFile::commit() {
  FileSet* writing = FileSet::openOn(m_);
  if (!finish()) {
    if (writing) writing->spoil(failedAt(target_));
    return failedAt(target_);
  }
  PendingFile done{temporary_, target_, next_, content_};
  if (writing) {
    writing->hold(std::move(done));
    return {};
  }
  std::vector<PendingFile> alone{std::move(done)};
  Placing placing = placeFiles(alone, titleText(m_.ctl));
  target_ = alone.front().target;
  return placing;
}

Placing replaceFile(Model& m, const OwnName& name, const std::string& text, NextName next) {
  ReplacingFile f(m, name, std::move(next));
  if (f && std::fwrite(text.data(), 1, text.size(), f.get()) == text.size()) return f.commit();
  return failedAt(m.dir / name.str());
}

bool appendFile(const std::filesystem::path& target, const std::string& text) {
  FILE* f = openRunFile(target, "a");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace nivra
