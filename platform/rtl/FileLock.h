#pragma once

#include <functional>
#include <string>

namespace rtl {

// An exclusive advisory lock (flock) on the file that a path names, held for the object's
// lifetime, so that cooperating processes take turns from a read of the file to its write.
// The constructor waits until it holds the lock; when the file was replaced by a rename
// while it waited, it locks the new file instead, so the lock is always on the file that
// the path names now. With create, a missing file is made (empty) to carry the lock; else
// a missing or unopenable file throws rtl::Exception naming it.
class TFileLock {
public:
  // onWait, when given, is called once before the constructor starts to wait for a lock
  // that another process holds, so that a user is told why nothing happens.
  explicit TFileLock(const std::string& path, bool create = false, const std::function<void()>& onWait = {});
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
  int FDescriptor = -1;
};

} // namespace rtl
