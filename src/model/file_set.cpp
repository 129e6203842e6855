#include "model/file_set.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "model/model.h"

namespace nivra {

namespace {

// A temporary is ".nivra2.<target>.<process id>-<serial>.tmp": hidden, and
// in a form nobody gives a file of their own.
constexpr std::string_view TemporaryStart = ".nivra2.";
constexpr std::string_view TemporaryEnding = ".tmp";
// Names a numbered file tries before it gives up (other writers keep
// taking the names it is offered).
constexpr int NameTries = 1000;

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The kernel's own bound on process ids (PID_MAX_LIMIT): no system gives a
// process an id this large or larger.
constexpr long KernelPidLimit = 4194304;

// The first number this system never gives a process as its id
// (/proc/sys/kernel/pid_max), or the kernel's bound when that cannot be read.
long pidLimit() {
  long limit = 0;
  if (FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
    if (std::fscanf(f, "%ld", &limit) != 1) limit = 0;
    std::fclose(f);
  }
  return limit > 0 && limit <= KernelPidLimit ? limit : KernelPidLimit;
}

// The process that wrote a temporary of ours, from its name; 0 when the
// name is not of our temporaries. `firstNonPid`: the first number that is
// no process id (pidLimit).
long temporaryOwner(std::string_view name, long firstNonPid) {
  const size_t frame = TemporaryStart.size() + TemporaryEnding.size();
  if (name.size() <= frame || !name.starts_with(TemporaryStart) || !name.ends_with(TemporaryEnding)) return 0;
  const std::string_view stem = name.substr(TemporaryStart.size(), name.size() - frame);
  const size_t dot = stem.rfind('.');
  if (dot == std::string_view::npos) return 0;
  if (!isOwnOutputName(stem.substr(0, dot))) return 0;  // not a name the program writes
  const std::string tail(stem.substr(dot + 1));
  const size_t dash = tail.find('-');
  if (dash == std::string::npos) return 0;
  const std::string pid = tail.substr(0, dash), serial = tail.substr(dash + 1);
  if (!allDigits(pid) || !allDigits(serial) || pid.size() > 9) return 0;
  // A number no process can have is not of our temporaries.
  const long owner = std::strtol(pid.c_str(), nullptr, 10);
  return owner < firstNonPid ? owner : 0;
}

bool processLives(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Renames `from` to `to` unless a file has the name `to` (then false with
// errno EEXIST).
bool renameWithoutReplacing(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without that rename: a hard link is refused where the name exists.
  if (::link(from, to) == 0) {
    ::unlink(from);
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return false;
  // Nor hard links: look, then rename (a writer in between is not seen).
  if (::access(to, F_OK) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to) == 0;
}

// A file put in place, and how to take it back: the file it replaced, kept
// under a temporary name (empty: it replaced none).
struct Placed {
  std::filesystem::path target;
  std::filesystem::path kept;
};

// Keeps the file at `target` under a temporary name before it is replaced:
// a second link to it, so that the target never goes missing, or where the
// file system has no links, the file itself moved aside. Nothing to keep
// (empty path) when there is no file, or a folder, which the rename
// refuses. False when the file cannot be kept (an immutable file).
bool keepReplaced(const std::filesystem::path& target, std::filesystem::path& kept) {
  kept.clear();
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return true;
  std::filesystem::path aside = temporaryBeside(target);
  if (::link(target.c_str(), aside.c_str()) != 0) {
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EMLINK) return false;
    if (std::rename(target.c_str(), aside.c_str()) != 0) return false;
  }
  kept = std::move(aside);
  return true;
}

// Renames `from` over `target`, keeping what it replaces; false when it
// could not (the target as it was).
bool replaceKeeping(const std::filesystem::path& from, const std::filesystem::path& target, Placed& placed) {
  placed.target = target;
  if (!keepReplaced(target, placed.kept)) return false;
  if (std::rename(from.c_str(), target.c_str()) == 0) return true;
  if (!placed.kept.empty()) {
    // A second link goes; a file moved aside comes back.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0)
      ::unlink(placed.kept.c_str());
    else
      std::rename(placed.kept.c_str(), target.c_str());
  }
  placed.kept.clear();
  return false;
}

// Puts one file in place. A file of a numbered series takes its name only
// while no file has it, else the chooser's next name, and so on; only when
// the chooser offers the taken name again (the series is full, or the file
// there cannot be read) is that file replaced.
bool placeOne(PendingFile& f, Placed& placed) {
  if (!f.next) return replaceKeeping(f.temporary, f.target, placed);
  for (int tries = 0; tries < NameTries; ++tries) {
    if (renameWithoutReplacing(f.temporary.c_str(), f.target.c_str())) {
      placed = {f.target, {}};
      return true;
    }
    if (errno != EEXIST) return false;
    const OwnName chosen = f.next();
    if (chosen.refused()) return false;
    std::filesystem::path again = f.target.parent_path() / chosen.str();
    if (again == f.target) return replaceKeeping(f.temporary, f.target, placed);
    f.target = std::move(again);
  }
  return false;
}

// Takes back a file put in place: the file it replaced returns, or the
// name it took is freed.
void takeBack(const Placed& p) {
  if (p.kept.empty())
    ::unlink(p.target.c_str());
  else
    std::rename(p.kept.c_str(), p.target.c_str());
}

void removeTemporaries(const std::vector<PendingFile>& files, size_t from) {
  for (size_t k = from; k < files.size(); ++k) ::unlink(files[k].temporary.c_str());
}

}  // namespace

std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> serial{0};
  return target.parent_path() / (std::string(TemporaryStart) + target.filename().string() + "." +
                                 std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(serial++) +
                                 std::string(TemporaryEnding));
}

Placing placeFiles(std::vector<PendingFile>& files, std::string_view title) {
  for (const PendingFile& f : files)
    if (std::optional<NotANumber> found = firstNotANumber(f.temporary, f.content, title)) {
      removeTemporaries(files, 0);
      return {f.target.filename().string(), std::move(found)};
    }
  std::vector<Placed> placed(files.size());
  for (size_t k = 0; k < files.size(); ++k) {
    if (placeOne(files[k], placed[k])) continue;
    removeTemporaries(files, k);
    for (size_t back = k; back-- > 0;) takeBack(placed[back]);
    return {files[k].target.filename().string(), std::nullopt};
  }
  for (const Placed& p : placed)
    if (!p.kept.empty()) ::unlink(p.kept.c_str());
  return {};
}

FileSet::FileSet(Model& m) : m_(m), thread_(std::this_thread::get_id()) {
  if (FileSet* open = openOn(m)) {
    outer_ = open;
    return;
  }
  // Another thread's writing holds the model's place: this set stays
  // unknown to the files, which are then put in place one by one. The
  // window never writes while a worker does (refusedWhileComputing).
  FileSet* none = nullptr;
  m.OpenWriting.compare_exchange_strong(none, this);
}

FileSet::~FileSet() {
  removeTemporaries(files_, 0);
  FileSet* self = this;
  m_.OpenWriting.compare_exchange_strong(self, nullptr);
}

FileSet* FileSet::openOn(Model& m) {
  FileSet* open = m.OpenWriting.load();
  return open && open->thread_ == std::this_thread::get_id() ? open : nullptr;
}

void FileSet::hold(PendingFile file) {
  if (outer_) return outer_->hold(std::move(file));
  files_.push_back(std::move(file));
}

void FileSet::spoil(const Placing& failed) {
  if (outer_) return outer_->spoil(failed);
  if (spoiled_.whole()) spoiled_ = failed;
}

Placing FileSet::commit() {
  if (outer_) return {};
  if (!spoiled_.whole()) removeTemporaries(files_, 0);
  Placing placing = spoiled_.whole() ? placeFiles(files_, titleText(m_.ctl)) : spoiled_;
  files_.clear();
  return placing;
}

WritingApart::WritingApart(Model& m) : m_(m), open_(FileSet::openOn(m)) {
  if (open_) m_.OpenWriting.store(nullptr);
}

WritingApart::~WritingApart() {
  if (open_) m_.OpenWriting.store(open_);
}

int removeStaleTemporaries(const std::filesystem::path& dir) {
  int removed = 0;
  const long limit = pidLimit();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const long owner = temporaryOwner(it->path().filename().string(), limit);
    if (owner <= 0 || processLives(owner)) continue;
    std::error_code kind;
    if (it->symlink_status(kind).type() != std::filesystem::file_type::regular) continue;
    if (std::filesystem::remove(it->path(), kind)) ++removed;
  }
  return removed;
}

}  // namespace nivra
