#pragma once

#include <string>

namespace host {

// Replaces the file's contents all at once: the bytes go to a temporary file in the same
// folder, are flushed to disk and renamed over the file, so that a reader sees the old
// file or the new one and never a part. An existing file keeps its permissions (and its
// owner where allowed); a link is followed and its target replaced. Throws rtl::Exception
// naming the file when it cannot write; the file is then unchanged.
void WriteFileAtomically(const std::string& fileName, const std::string& bytes);

} // namespace host
