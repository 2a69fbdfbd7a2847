/*
 * Keeps the closed files as numbered registry strings and two Qt byte arrays as base64 text, all
 * under one key. Readers open the key read-only and fall back to empty results, while writers
 * throw when it cannot be opened. WithClosedFile and WithoutFile touch no registry: they only work
 * out the list that a caller may then store.
 */
#include "WindowSettings.h"

#include "rtl/Exceptions.h"
#include "rtl/Registry.h"

#include <algorithm>

namespace window_settings {
namespace {

// Indexes count from 0 and names from 1, so index 0 is ClosedFile1.
std::string ClosedFileValue(std::size_t index) { return "ClosedFile" + std::to_string(index + 1); }

// The value as it is stored, or "" when the store or the value cannot be read.
std::string ReadStringOrNothing(rtl::TRegistry& registry, const std::string& name) {
  try {
    return registry.ValueExists(name) ? registry.ReadString(name) : std::string();
  } catch (const rtl::Exception&) {
    return {};
  }
}

} // namespace

std::vector<std::string> ReadClosedFiles() {
  rtl::TRegistry registry(rtl::KEY_READ);
  std::vector<std::string> files;
  if (!registry.OpenKeyReadOnly(kKey))
    return files;
  for (std::size_t i = 0; i < kMaxClosedFiles; ++i) {
    const std::string file = ReadStringOrNothing(registry, ClosedFileValue(i));
    // The first missing, empty or unreadable value ends the list, so a gap hides what comes after
    // it.
    if (file.empty())
      break;
    files.push_back(file);
  }
  return files;
}

void StoreClosedFiles(const std::vector<std::string>& files) {
  rtl::TRegistry registry;
  if (!registry.OpenKey(kKey, true))
    throw rtl::ERegistryException(registry.LastErrorMsg());
  for (std::size_t i = 0; i < kMaxClosedFiles; ++i) {
    // The loop runs over every slot: with 3 files, ClosedFile4 to ClosedFile10 are deleted, or
    // entries of a longer earlier list would come back on the next read.
    if (i < files.size())
      registry.WriteString(ClosedFileValue(i), files[i]);
    else
      registry.DeleteValue(ClosedFileValue(i));
  }
}

std::vector<std::string> WithoutFile(std::vector<std::string> files, const std::string& fileName) {
  files.erase(std::remove(files.begin(), files.end(), fileName), files.end());
  return files;
}

std::vector<std::string> WithClosedFile(std::vector<std::string> files, const std::string& fileName) {
  // Removing first keeps the name from standing twice. With ten other files in the list the
  // insertion makes eleven, and the resize drops the last.
  files = WithoutFile(std::move(files), fileName);
  files.insert(files.begin(), fileName);
  if (files.size() > kMaxClosedFiles)
    files.resize(kMaxClosedFiles);
  return files;
}

Geometry ReadGeometry() {
  rtl::TRegistry registry(rtl::KEY_READ);
  if (!registry.OpenKeyReadOnly(kKey))
    return {};
  return {QByteArray::fromBase64(QByteArray::fromStdString(ReadStringOrNothing(registry, "Geometry"))),
          QByteArray::fromBase64(QByteArray::fromStdString(ReadStringOrNothing(registry, "State")))};
}

void StoreGeometry(const Geometry& geometry) {
  rtl::TRegistry registry;
  if (!registry.OpenKey(kKey, true))
    throw rtl::ERegistryException(registry.LastErrorMsg());
  registry.WriteString("Geometry", geometry.Window.toBase64().toStdString());
  registry.WriteString("State", geometry.Docks.toBase64().toStdString());
}

} // namespace window_settings
