// InstanceLock: the lock a running game holds on its data directory, so that one process at a
// time uses it. The lock is a file "instance.lock" in the directory, locked with flock and holding
// the owner's process id; the kernel drops the lock when the owner exits, however it ends.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tickle {

class InstanceLock {
 public:
  enum class Result {
    Acquired,  // this process holds the lock now
    Held,      // another process holds it (`ownerPid()` says which, 0 when unknown)
    Failed,    // the lock file cannot be made or locked (`error()` says why)
  };
  static constexpr const char* kFileName = "instance.lock";

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  /// Takes the lock of `dir` (created with the lock file when missing) without waiting, and
  /// writes this process's id into the lock file. Releases any lock held before.
  Result Acquire(const std::filesystem::path& dir);
  /// Unlocks; the file stays (removing it would race with the next owner).
  void Release();
  bool held() const { return fd_ >= 0; }

  pid_t ownerPid() const { return ownerPid_; }
  const std::string& error() const { return error_; }

  /// Removes every directory "<parent>/<prefix>-*" whose lock file holds a process id but is not
  /// locked: its owner has exited without cleaning up (killed, timed out). Directories without a
  /// lock file, or whose owner still runs, are left alone. Returns how many were removed.
  static int RemoveAbandoned(const std::filesystem::path& parent, std::string_view prefix);

 private:
  int fd_ = -1;
  pid_t ownerPid_ = 0;
  std::string error_;
};

}  // namespace tickle
