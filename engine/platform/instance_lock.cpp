// The data directory's lock: flock on a file that names its owner.
#include "engine/platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tickle {

namespace {

// The process id written in the lock file behind `fd`, 0 when there is none.
pid_t ReadPid(int fd) {
  char buf[32] = {};
  ssize_t got = pread(fd, buf, sizeof buf - 1, 0);
  if (got <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  return pid > 0 && end != buf ? pid_t(pid) : 0;
}

int OpenLockFile(const std::filesystem::path& dir, int flags) {
  return open((dir / InstanceLock::kFileName).c_str(),
              flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
}

}  // namespace

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& dir) {
  Release();
  ownerPid_ = 0;
  error_.clear();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error_ = "cannot create " + dir.string() + ": " + ec.message();
    return Result::Failed;
  }
  int fd = OpenLockFile(dir, O_CREAT);
  if (fd < 0) {
    error_ = "cannot open " + (dir / kFileName).string() + ": " + std::strerror(errno);
    return Result::Failed;
  }
  for (int attempt = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; ++attempt) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      // A holder that has not written its id is a sweep looking in or an owner starting up;
      // either is over in moments.
      ownerPid_ = ReadPid(fd);
      if (ownerPid_ == 0 && attempt < 200) {
        usleep(1000);
        continue;
      }
      close(fd);
      return Result::Held;
    }
    close(fd);
    error_ = "cannot lock " + (dir / kFileName).string() + ": " + std::strerror(err);
    return Result::Failed;
  }
  // The id goes in only once the lock is held: a lock file without one may belong to an owner
  // that is starting up.
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
    error_ = "cannot write " + (dir / kFileName).string() + ": " + std::strerror(errno);
    close(fd);
    return Result::Failed;
  }
  fd_ = fd;
  ownerPid_ = getpid();
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the only descriptor of the lock drops it
  fd_ = -1;
}

int InstanceLock::RemoveAbandoned(const std::filesystem::path& parent, std::string_view prefix) {
  const std::string start = std::string(prefix) + "-";
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path dir = it->path();
    if (!dir.filename().string().starts_with(start)) continue;
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    int fd = OpenLockFile(dir, 0);
    if (fd < 0) continue;
    // Locked here, the directory is ours while it goes: its owner has exited, and a new owner
    // cannot take it meanwhile.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ReadPid(fd) != 0) {
      std::error_code ignored;
      if (std::filesystem::remove_all(dir, ignored) > 0) ++removed;
    }
    close(fd);
  }
  return removed;
}

}  // namespace tickle
