#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with all it holds.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return FPath; }
  // Writes the bytes to name inside the folder and gives the file's full name.
  std::string Write(const std::string& name, const std::string& bytes) const;

private:
  std::string FPath;
};
