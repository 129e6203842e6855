/*
 * Guards a folder through an open directory descriptor, kept in fd_ only once flock succeeds, so
 * fd_ doubles as the held state.
 */
#include "model/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace nivra {

FolderLock::~FolderLock() { release(); }

FolderLock::Outcome FolderLock::take(const std::filesystem::path& dir) {
  if (held()) return Outcome::Held;
  // O_CLOEXEC keeps a program the run executes from inheriting the descriptor and with it the
  // lock.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Outcome::Unsupported;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    return Outcome::Held;
  }
  // Read before close, which may overwrite errno.
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return busy ? Outcome::Busy : Outcome::Unsupported;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open folder drops the lock
  // Makes a later release, such as the destructor's, do nothing.
  fd_ = -1;
}

}  // namespace nivra
