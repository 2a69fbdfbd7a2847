#pragma once

#include "host/Ide.h"
#include "ota/InterfacedObject.h"
#include "ota/ToolsAPI.h"

namespace host {

// The object BorlandIDEServices points at: every service of the IDE, of which it answers
// the ones the IDE was configured to offer. After the IDE has gone every operation raises
// rtl::Exception, so an add-in that kept a reference fails cleanly.
class TIdeServices
    : public ota::TInterfacedObject<ota::IBorlandIDEServices, ota::IOTAServices, ota::IOTAModuleServices,
                                    ota::IOTAEditorServices, ota::IOTAActionServices, ota::IOTAMessageServices,
                                    ota::IOTAWizardServices, ota::IOTAKeyboardServices, ota::INTAServices> {
public:
  explicit TIdeServices(Ide* ide) : FIde(ide) {}
  void DetachFromIde() { FIde = nullptr; }

  ota::IntfPtr<ota::IOTAOptions> GetEnvironmentOptions() override;

  ota::IntfPtr<ota::IOTAModule> CurrentModule() override;
  ota::IntfPtr<ota::IOTAModule> FindModule(const std::string& fileName) override;
  int32_t GetModuleCount() override;
  ota::IntfPtr<ota::IOTAModule> GetModule(int32_t index) override;

  ota::IntfPtr<ota::IOTAEditBuffer> GetTopBuffer() override;

  bool OpenFile(const std::string& fileName) override;
  bool OpenProject(const std::string& fileName, bool newGroup) override;

  void AddToolMessage(const std::string& fileName, const std::string& messageText, const std::string& prefixText,
                      int32_t line, int32_t column) override;

  int32_t AddWizard(ota::IOTAWizard* wizard) override;
  void RemoveWizard(int32_t index) override;

  int32_t AddKeyboardBinding(ota::IOTAKeyboardBinding* binding) override;
  void RemoveKeyboardBinding(int32_t index) override;

  vcl::TCustomActionList* GetActionList() override;
  vcl::TCustomImageList* GetImageList() override;
  vcl::TMainMenu* GetMainMenu() override;
  int32_t AddMasked(vcl::TBitmap* bitmap, vcl::TColor maskColor, const std::string& ident) override;

protected:
  void* FindInterface(const ota::TGUID& iid) override;

private:
  Ide& TheIde() const;
  Ide* FIde;
};

class TToolServices : public ota::TInterfacedObject<ota::IToolServices> {
public:
  explicit TToolServices(Ide* ide) : FIde(ide) {}
  void DetachFromIde() { FIde = nullptr; }
  std::string GetCurrentFile() override;

private:
  Ide* FIde;
};

} // namespace host
