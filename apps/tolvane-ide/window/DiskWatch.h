#pragma once

#include <QFileSystemWatcher>
#include <QObject>

#include <functional>
#include <map>
#include <set>
#include <string>

// Watches the files of the open tabs for changes that other programs make. The handler
// hears of a change once the writer is likely done (an editor that replaces a file writes
// it first); it asks TellOnce whether the file's state on disk is one the user has not been
// told of, since a writer's one change can reach the watcher as several reports.
class DiskWatch : public QObject {
public:
  using ChangeHandler = std::function<void(const std::string& fileName)>;
  explicit DiskWatch(ChangeHandler changed, QObject* parent = nullptr);

  // Watches the file afresh: a file replaced by a rename is a new file to the watcher.
  void Watch(const std::string& fileName);
  void Forget(const std::string& fileName);

  // True the first time it is asked about this state of the file (inode, size and times),
  // false after; also false while the user is being asked about the file.
  bool TellOnce(const std::string& fileName);

  // While it lives, the file's further reports are not told.
  class Asking {
  public:
    Asking(DiskWatch& watch, std::string fileName);
    ~Asking();
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

  private:
    DiskWatch& FWatch;
    std::string FFileName;
  };
  bool IsAsking(const std::string& fileName) const { return FAsking.count(fileName) != 0; }

private:
  QFileSystemWatcher FWatcher;
  ChangeHandler FChanged;
  std::map<std::string, std::string> FTold; // each file's state on disk that the user was told of
  std::set<std::string> FAsking;
};
