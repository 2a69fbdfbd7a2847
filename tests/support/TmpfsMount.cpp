#include "TmpfsMount.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

TmpfsMount::TmpfsMount(std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", FFolder.Path().c_str(), "tmpfs", 0, options.c_str()) == 0) FMounted = true;
  else FError = "mount of a tmpfs on " + FFolder.Path() + " refused: " + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
  // Lazily, so that a file a failed test left open cannot keep the folder mounted.
  if (FMounted) ::umount2(FFolder.Path().c_str(), MNT_DETACH);
}
