#pragma once

// Small interfaced objects for the tests: each records its destruction in a flag the test
// owns, so a test sees exactly when the last reference went.

#include "ota/InterfacedObject.h"
#include "ota/NotifierObject.h"
#include "ota/ToolsAPI.h"

#include <string>
#include <utility>

namespace ota_test {

class TDestructionFlag {
public:
  explicit TDestructionFlag(int* destroyed) : FDestroyed(destroyed) {}
  ~TDestructionFlag() { ++*FDestroyed; }

private:
  int* FDestroyed;
};

// Reads from a fixed text.
class TProbeReader : public ota::TInterfacedObject<ota::IOTAEditReader> {
public:
  TProbeReader(std::string text, int* destroyed) : FText(std::move(text)), FFlag(destroyed) {}

  int32_t GetText(int32_t offset, char* buffer, int32_t count) override {
    const auto copied = FText.copy(buffer, static_cast<std::size_t>(count),
                                   static_cast<std::size_t>(offset));
    return static_cast<int32_t>(copied);
  }

private:
  std::string FText;
  TDestructionFlag FFlag;
};

// An edit buffer with a file name and nothing else: enough to query along its chain.
class TProbeBuffer : public ota::TNotifierObject<ota::IOTAEditBuffer> {
public:
  TProbeBuffer(std::string fileName, int* destroyed)
      : FFileName(std::move(fileName)), FFlag(destroyed) {}

  std::string GetFileName() override { return FFileName; }
  void Show() override {}
  ota::IntfPtr<ota::IOTAEditReader> CreateReader() override { return {}; }
  ota::IntfPtr<ota::IOTAEditWriter> CreateUndoableWriter() override { return {}; }
  ota::IntfPtr<ota::IOTAEditView> GetTopView() override { return {}; }
  ota::IntfPtr<ota::IOTABufferOptions> GetBufferOptions() override { return {}; }

private:
  std::string FFileName;
  TDestructionFlag FFlag;
};

// The services object of an IDE that offers editor and message services only.
class TProbeServices
    : public ota::TInterfacedObject<ota::IBorlandIDEServices, ota::IOTAEditorServices,
                                    ota::IOTAMessageServices> {
public:
  explicit TProbeServices(int* destroyed) : FFlag(destroyed) {}

  ota::IntfPtr<ota::IOTAEditBuffer> GetTopBuffer() override { return FTopBuffer; }
  void AddToolMessage(const std::string& fileName, const std::string& messageText,
                      const std::string& prefixText, int32_t line, int32_t column) override {
    LastMessage = prefixText + " " + fileName + "(" + std::to_string(line) + "," +
                  std::to_string(column) + "): " + messageText;
  }

  ota::IntfPtr<ota::IOTAEditBuffer> FTopBuffer;
  std::string LastMessage;

private:
  TDestructionFlag FFlag;
};

} // namespace ota_test
