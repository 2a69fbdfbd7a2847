#pragma once

#include "TempFolder.h"

#include <cstddef>
#include <string>

// A tmpfs of a given size mounted on a fresh folder while the object lives, for tests of a
// full file system. Mounting needs the right to (root, and a container that allows it):
// where it is refused, Mounted() is false and Error() says why.
class TmpfsMount {
public:
  explicit TmpfsMount(std::size_t bytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool Mounted() const { return FMounted; }
  const std::string& Error() const { return FError; }
  const std::string& Path() const { return FFolder.Path(); }

private:
  TempFolder FFolder;
  bool FMounted = false;
  std::string FError;
};
