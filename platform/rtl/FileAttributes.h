#pragma once

#include "rtl/FileSearch.h"

#include <optional>
#include <string>

namespace rtl {

// The attributes of the file that path leads to (links followed), as FindFirst gives them
// (faReadOnly, faHidden, faSysFile, faDirectory); -1 when it cannot be looked at. A file
// counts as read-only when it has no write bit at all or the user may not write it: root
// may write anything, yet a file without write bits is one its owner meant to keep.
int FileGetAttr(const std::string& path);
// Sets or clears faReadOnly (the other attributes follow from the file's name and kind):
// read-only takes every write bit away, writable gives the owner's back. 0, or an errno value.
int FileSetAttr(const std::string& path, int attributes);

// Removes the file (a link itself, not what it leads to); never a folder. False when it
// could not be removed; errno then says why.
bool DeleteFile(const std::string& path);

// Which file path leads to (links followed), by device and inode; none when it leads to
// nothing that can be looked at. Two paths name the same file when their ids are equal.
std::optional<TFileId> FileIdOf(const std::string& path);

} // namespace rtl
