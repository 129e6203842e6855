#include "model/replacing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "model/run_file.h"

namespace nivra {

namespace {

constexpr const char* TemporaryEnding = ".tmp";
// Names a numbered file tries before it gives up (other writers keep
// taking the names it is offered).
constexpr int NameTries = 1000;

// "<target>.<process id>-<serial>.tmp"
std::filesystem::path temporaryName(const std::filesystem::path& target, long pid, unsigned serial) {
  std::filesystem::path t = target;
  t += "." + std::to_string(pid) + "-" + std::to_string(serial) + TemporaryEnding;
  return t;
}

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The names of the files the program writes through a ReplacingFile; '#'
// stands for a run of one or more digits (a counter, a partition, a level,
// a block or a grid line). A temporary is the program's own only when the
// name before ".<pid>-<serial>.tmp" is one of them.
constexpr const char* OwnOutputNames[] = {
    // result and bed-result files, plain, numbered and per partition
    "result", "resultb", "result.csh", "result.#", "result.mpi#", "result.mpi#.#", "bedres.t", "bedres.#",
    "bedres.mpi#.t", "bedres.mpi#.#",
    // state files of sediments and water quality
    "fracres.new", "fracres_#.new", "fracres.mpi#.new", "fracres.mpi#.#.new", "compres", "compres.#",
    "con2res.new", "con2res.#", "con2res.mpi#.new", "con2res.mpi#.#",
    // grids, the surface grids saved at a grid overflow and the cell volumes
    "unstruc", "unstruc.#", "unstruc.dbg", "unstruc.dry", "unstruc.mpi#", "alldata.#", "koosurf.mpi#",
    "koordina.t", "koordina.mpi#.t", "koordina.mpi#.m", "koordina.si1", "koordina.si2", "koomin.bed",
    "koomin.mpi#.bed", "koosurf.1", "koosurf.2", "koosurf.cor", "koosurf.fin", "koomin.fin", "cellvol",
    // point and diagnostic files
    "boogie.spe", "boogie.spe#", "habitat", "beddata.sim", "vadrum", "VorkePkt.dat", "vorke_#.dat", "interres",
    "interres.#", "interres14", "interres14.#", "bedrough.new", "bedrough.t", "geodata.new", "control.new", "timeo",
    "bedtest",
    // exports: Tecplot, ParaView, STL, OpenFOAM
    "tecplfe.dat", "tecplfe.mpi#.dat", "tec3_#.dat", "tecplot2.dat", "tecplot2.mpi#.dat", "tec2_#.dat",
    "tec2.mpi#.#.dat", "tec2_n#_#.dat", "ParaView3U.vtk", "ParaView3U.mpi#.dat", "paru3_#.vtk", "paru.mpi#.#.vtk",
    "ParaView2.vtk", "ParaView2.mpi#.vtk", "pav2_#.vtk", "pav2.mpi#.#.vtk", "ParaView2_n#.vtk",
    "ParaView2_n#.mpi#.vtk", "pav2_n#_#.vtk", "ParaView2c.vtk", "pav2c_#.vtk", "ParaView2cc.vtk", "pav2cc_#.vtk",
    "ParaCross_#_#.vtk", "ParaCross_#_#.mpi#.vtk", "parc#_#_#.vtk", "parc.mpi#.#.vtk", "ParaBed2D.vtk",
    "pab2_#.vtk", "nivrabed.stl", "nivrasrf.stl", "nivravol.stl", "nivrawal.stl", "weir.stl", "blockMeshDict",
    "alpha.water", "U", "k", "epsilon", "nut", "p_rgh", "levels",
};

// Whether `name` matches `pattern`, where '#' takes one or more digits.
bool matchesPattern(std::string_view name, std::string_view pattern) {
  size_t n = 0;
  for (char p : pattern) {
    if (p != '#') {
      if (n >= name.size() || name[n] != p) return false;
      ++n;
      continue;
    }
    const size_t start = n;
    while (n < name.size() && name[n] >= '0' && name[n] <= '9') ++n;
    if (n == start) return false;
  }
  return n == name.size();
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
long temporaryOwner(const std::string& name, long firstNonPid) {
  const std::string ending = TemporaryEnding;
  if (name.size() <= ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0) return 0;
  const std::string stem = name.substr(0, name.size() - ending.size());
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot == 0) return 0;  // a target name comes first
  if (!isOwnOutputName(stem.substr(0, dot))) return 0;  // a file of the user's
  const std::string tail = stem.substr(dot + 1);
  const size_t dash = tail.find('-');
  if (dash == std::string::npos) return 0;
  const std::string pid = tail.substr(0, dash), serial = tail.substr(dash + 1);
  if (!allDigits(pid) || !allDigits(serial) || pid.size() > 9) return 0;
  // A number no process can have is a date or a count of the user's
  // ("result.20240101-1.tmp"), not one of our temporaries.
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

bool isOwnOutputName(std::string_view name) {
  for (const char* pattern : OwnOutputNames)
    if (matchesPattern(name, pattern)) return true;
  return false;
}

ReplacingFile::ReplacingFile(std::filesystem::path target, NextName next)
    : target_(std::move(target)), next_(std::move(next)) {
  static std::atomic<unsigned> serial{0};
  temporary_ = temporaryName(target_, static_cast<long>(getpid()), serial++);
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
    std::filesystem::path again = next_();
    if (again == target_) return std::rename(temporary_.c_str(), target_.c_str()) == 0;
    target_ = std::move(again);
  }
  return false;
}

bool ReplacingFile::commit() {
  if (!fp_) return false;
  bool ok = std::ferror(fp_) == 0;
  ok = std::fflush(fp_) == 0 && ok;
  ok = fsync(fileno(fp_)) == 0 && ok;
  ok = std::fclose(fp_) == 0 && ok;
  fp_ = nullptr;
  if (ok) ok = next_ ? giveName() : std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) std::remove(temporary_.c_str());
  return ok;
}

bool replaceFile(const std::filesystem::path& target, const std::string& text, NextName next) {
  ReplacingFile f(target, std::move(next));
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
