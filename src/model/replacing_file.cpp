#include "model/replacing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "model/model.h"
#include "model/run_file.h"
#include "model/write_failure.h"

namespace nivra {

namespace {

// A temporary is ".nivra2.<target>.<process id>-<serial>.tmp": hidden, and
// in a form nobody gives a file of their own.
constexpr std::string_view TemporaryStart = ".nivra2.";
constexpr std::string_view TemporaryEnding = ".tmp";
// Names a numbered file tries before it gives up (other writers keep
// taking the names it is offered).
constexpr int NameTries = 1000;

std::filesystem::path temporaryName(const std::filesystem::path& folder, const std::string& target, long pid,
                                    unsigned serial) {
  return folder / (std::string(TemporaryStart) + target + "." + std::to_string(pid) + "-" + std::to_string(serial) +
                   std::string(TemporaryEnding));
}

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

}  // namespace

ReplacingFile::ReplacingFile(Model& m, const OwnName& name, NextName next, FileContent content)
    : m_(m), content_(content), folder_(m.dir), target_(m.dir / name.str()), next_(std::move(next)) {
  if (name.refused()) return;  // a temporary the cleaner would not know
  static std::atomic<unsigned> serial{0};
  temporary_ = temporaryName(folder_, name.str(), static_cast<long>(getpid()), serial++);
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

bool ReplacingFile::giveName() {
  for (int tries = 0; tries < NameTries; ++tries) {
    if (renameWithoutReplacing(temporary_.c_str(), target_.c_str())) return true;
    if (errno != EEXIST) return false;
    const OwnName chosen = next_();
    if (chosen.refused()) return false;
    std::filesystem::path again = folder_ / chosen.str();
    if (again == target_) return std::rename(temporary_.c_str(), target_.c_str()) == 0;
    target_ = std::move(again);
  }
  return false;
}

void ReplacingFile::refuseNotANumber() {
  if (std::optional<NotANumber> found = firstNotANumber(temporary_, content_, titleText(m_.ctl))) {
    discard();
    notANumberWritten(m_, target_.filename().string(), *found);
  }
}

bool ReplacingFile::commit() {
  if (!fp_) return false;
  bool ok = std::ferror(fp_) == 0;
  ok = std::fflush(fp_) == 0 && ok;
  if (ok) refuseNotANumber();
  ok = fsync(fileno(fp_)) == 0 && ok;
  ok = std::fclose(fp_) == 0 && ok;
  fp_ = nullptr;
  if (ok) ok = next_ ? giveName() : std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) std::remove(temporary_.c_str());
  return ok;
}

bool replaceFile(Model& m, const OwnName& name, const std::string& text, NextName next) {
  ReplacingFile f(m, name, std::move(next));
  if (!f) return false;
  if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) return false;
  return f.commit();
}

bool appendFile(const std::filesystem::path& target, const std::string& text) {
  FILE* f = openRunFile(target, "a");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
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
