#pragma once
// The case folder held by one run. A run takes an exclusive lock on the
// folder itself (flock on the directory) before it writes anything and keeps
// it to the end of the process, so a second run in the same folder - a
// second nivra2-batch or window program - is refused before it touches a
// single file. The lock leaves nothing behind in the folder: the system
// drops it with the process, after kill -9 too.
#include <filesystem>

namespace nivra {

class FolderLock {
 public:
  enum class Outcome {
    Held,         // this run holds the folder (also when it already did)
    Busy,         // another run holds it: nothing may be written
    Unsupported,  // the folder's file system cannot lock it: the run goes on unguarded
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on `dir`, without waiting.
  Outcome take(const std::filesystem::path& dir);
  bool held() const { return fd_ >= 0; }
  // Gives the lock back (the end of the process does the same).
  void release();

 private:
  int fd_ = -1;
};

// What a run refused by a held folder says, on the terminal and in the
// message line.
inline constexpr const char* FolderInUse = "another run uses this folder";

}  // namespace nivra
