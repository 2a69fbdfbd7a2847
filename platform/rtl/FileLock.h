#pragma once

#include "rtl/FileSearch.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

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

// The locks of TFileLock on several files at once, held for the object's lifetime, so that
// a command that writes many files takes turns with each process that writes one of them.
// Every process takes such locks in one order, that of the files' identities (device,
// inode), so two sets that share files never wait for each other in a circle. Paths that
// lead to one file are one lock. A file that was replaced while the locks were being taken
// (a writer renamed a new file over it) lets every lock go, and they are taken again from
// the start. A path that names no file that can be opened is left out: nothing is read
// from it, so nothing is written back. Throws rtl::Exception when the process may not open
// as many files as there are to lock.
class TFileLocks {
public:
  // onWait, when given, is called once for the first lock that another process holds.
  // stopWaiting, when given, is asked now and then while a lock is waited for; when it says
  // so, the locks taken are let go and rtl::EAbort is raised.
  explicit TFileLocks(const std::vector<std::string>& paths,
                      const std::function<void(const std::string& path)>& onWait = {},
                      const std::function<bool()>& stopWaiting = {});
  ~TFileLocks();
  TFileLocks(const TFileLocks&) = delete;
  TFileLocks& operator=(const TFileLocks&) = delete;

  // Whether the file that the path names now is one of the locked ones.
  bool Holds(const std::string& path) const;
  // Whether the file that the path names now is locked, or is left out as the constructor
  // leaves it out: then nothing can be read from it either.
  bool Covers(const std::string& path) const;
  std::size_t Count() const { return FHeld.size(); }

private:
  struct THeld {
    TFileId Id;
    int Descriptor;
    std::string Path;
  };
  bool TakeAll(const std::vector<std::string>& paths, const std::function<void(const std::string&)>& onWait,
               const std::function<bool()>& stopWaiting, bool& told);
  void ReleaseAll();

  std::vector<THeld> FHeld; // in the order of their identities
  std::unordered_set<std::string> FPaths; // the held paths as spelled, each found to name its file
};

} // namespace rtl
