/*
 * Delays the file watcher's reports before they reach the handler, and lets the handler drop
 * repeats: TellOnce compares a stamp of the file's state with the one kept in FTold, unless an
 * Asking object has the file's name in FAsking.
 */
#include "DiskWatch.h"

#include "rtl/QtStrings.h"

#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>

namespace {

// What tells one state of a file on disk from another: its inode, size and times of change.
std::string DiskStamp(const std::string& fileName) {
  struct stat info {};
  // Each failure of stat gives the same stamp, so a removed file is told of once.
  if (::stat(fileName.c_str(), &info) != 0)
    return "gone";
  return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) +
         "." + std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_nsec);
}

} // namespace

DiskWatch::DiskWatch(ChangeHandler changed, QObject* parent) : QObject(parent), FChanged(std::move(changed)) {
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
    // With this object as the timer's context, a report still waiting when it is destroyed is
    // dropped.
    QTimer::singleShot(50, this, [this, file = rtl::FromQString(path)] { FChanged(file); });
  });
}

void DiskWatch::Watch(const std::string& fileName) {
  const QString path = rtl::ToQString(fileName);
  FWatcher.removePath(path);
  if (QFileInfo::exists(path))
    FWatcher.addPath(path);
}

void DiskWatch::Forget(const std::string& fileName) { FWatcher.removePath(rtl::ToQString(fileName)); }

bool DiskWatch::TellOnce(const std::string& fileName) {
  // Leaves before the stamp is stored, so a change made during the question still counts as new
  // afterwards.
  if (IsAsking(fileName))
    return false;
  std::string stamp = DiskStamp(fileName);
  std::string& told = FTold[fileName];
  if (told == stamp)
    return false;
  told = std::move(stamp);
  return true;
}

DiskWatch::Asking::Asking(DiskWatch& watch, std::string fileName) : FWatch(watch), FFileName(std::move(fileName)) {
  FWatch.FAsking.insert(FFileName);
}

DiskWatch::Asking::~Asking() { FWatch.FAsking.erase(FFileName); }
