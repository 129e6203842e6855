#pragma once
// The data of a file can no longer be written while a FullDisk lives:
// writes past `bytes` fail as on a full disk (the file-size limit of the
// process, its signal ignored as the programs ignore it). Files already
// longer (a log to be appended to) fail as well: choose `bytes` above them.
#include <sys/resource.h>

#include <csignal>

namespace nivra::test {

class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace nivra::test
