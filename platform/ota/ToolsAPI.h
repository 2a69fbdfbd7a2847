#pragma once

// The IDE's Open Tools API as the add-in sees it: the services it queries from
// BorlandIDEServices and the objects those services hand out.
//
// Conventions of every interface here:
// - An interface argument is borrowed: the caller keeps it alive for the call, and the
//   callee AddRefs it if it keeps it. An interface result is a reference of the caller's
//   own (IntfPtr); an empty one means "none".
// - Strings are byte strings; offsets, lines and columns are 32-bit signed integers.
// - An index outside 0..count-1 raises rtl::Exception.

#include <cstdint>
#include <string>
#include <vector>

#include "ota/GUID.h"
#include "ota/Interface.h"

namespace vcl {
class TCustomActionList;
class TCustomImageList;
class TMainMenu;
class TBitmap;
using TColor = uint32_t;
} // namespace vcl

namespace ota {

// A key with its modifiers, the class library's shortcut value (vcl::ShortCut makes one):
// the key code in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
using TShortCut = uint16_t;

// AddKeyBinding flags: the binding also fires when Shift, another modifier or the keypad
// variant of the key is pressed with it.
constexpr uint32_t kfImplicitShift = 1;
constexpr uint32_t kfImplicitModifier = 2;
constexpr uint32_t kfImplicitKeypad = 4;

// A set of wizard states; the empty set (0) is neither enabled nor checked.
using TWizardState = uint32_t;
constexpr TWizardState wsEnabled = 1u << 0;
constexpr TWizardState wsChecked = 1u << 1;

// A complete binding replaces the user's key map, a partial one adds to it.
enum TBindingType { btComplete, btPartial };

enum TKeyBindingResult { krUnhandled, krHandled, krNextProc };

// Runs when a bound key is pressed; gets the context given to AddKeyBinding. A binding
// without a handler runs the menu item it names instead.
using TKeyBindingProc = void (*)(void* context, TShortCut key, TKeyBindingResult& result);

// A position in the editor's view: Line from 1, Col from 1. Col is 32-bit (wider than the
// editor's own 16-bit column) so that lines longer than 32767 bytes keep exact positions.
struct TOTAEditPos {
  int32_t Col;
  int32_t Line;
  friend constexpr bool operator==(const TOTAEditPos&, const TOTAEditPos&) = default;
};

// A position in the buffer's text: Line from 1, CharIndex the byte column from 0.
struct TOTACharPos {
  int32_t CharIndex;
  int32_t Line;
  friend constexpr bool operator==(const TOTACharPos&, const TOTACharPos&) = default;
};

// Told about the life of the object it is attached to; every IDE object that can be
// saved or closed is one.
class IOTANotifier : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{819725B6-44B4-401C-BAB9-BCB22589BF55}");
  static constexpr TGUID IID60 = StringToGUID("{27034547-BC03-425D-A439-D43A1A093145}");

  virtual void AfterSave() = 0;
  virtual void BeforeSave() = 0;
  virtual void Destroyed() = 0;
  virtual void Modified() = 0;

protected:
  ~IOTANotifier() = default;
};

class IOTAWizard : public IOTANotifier {
public:
  using Ancestor = IOTANotifier;
  static constexpr TGUID IID90 = StringToGUID("{DDDA06EC-6B43-4D84-8BC7-B84BF2F63333}");
  static constexpr TGUID IID60 = StringToGUID("{5F5AA3A3-4C60-487D-BEEA-E7255074A916}");

  virtual std::string GetIDString() = 0;
  virtual std::string GetName() = 0;
  virtual TWizardState GetState() = 0;
  virtual void Execute() = 0;

protected:
  ~IOTAWizard() = default;
};

class IOTAWizardServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{78A1C992-EC19-42CA-B011-84388E69F501}");
  static constexpr TGUID IID60 = StringToGUID("{2E7E5D91-8414-4E70-B396-3766AA8BB953}");

  // The services keep a reference to the wizard until RemoveWizard; the index names it.
  virtual int32_t AddWizard(IOTAWizard* wizard) = 0;
  virtual void RemoveWizard(int32_t index) = 0;

protected:
  ~IOTAWizardServices() = default;
};

class IOTAKeyBindingServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{6B89276D-9582-4993-86B6-C426A0AEC040}");
  static constexpr TGUID IID60 = StringToGUID("{89E1BA2E-4BF2-441C-9AF1-0126F677AE5B}");

  // Binds the key sequence keys. handler may be null: the key then runs the menu item
  // whose component name is menuItemName.
  virtual void AddKeyBinding(const std::vector<TShortCut>& keys, TKeyBindingProc handler,
                             void* context, uint32_t flags, const std::string& keyboard,
                             const std::string& menuItemName) = 0;

protected:
  ~IOTAKeyBindingServices() = default;
};

class IOTAKeyboardBinding : public IOTANotifier {
public:
  using Ancestor = IOTANotifier;
  static constexpr TGUID IID90 = StringToGUID("{910A949C-40AB-477F-B9A3-F22A83AEDFDD}");
  static constexpr TGUID IID60 = StringToGUID("{6635A6E1-4BFA-4E7C-8212-EA561D3AE18C}");

  virtual TBindingType GetBindingType() = 0;
  virtual std::string GetDisplayName() = 0;
  virtual std::string GetName() = 0;
  // Called by the IDE whenever it builds its key maps.
  virtual void BindKeyboard(IOTAKeyBindingServices* bindingServices) = 0;

protected:
  ~IOTAKeyboardBinding() = default;
};

class IOTAKeyboardServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{72D5CC91-137B-4CFF-A1CF-22734859ED10}");
  static constexpr TGUID IID60 = StringToGUID("{F9C98104-BD84-4E30-8A0A-0A308D3AD8F7}");

  // The services keep a reference to the binding until RemoveKeyboardBinding.
  virtual int32_t AddKeyboardBinding(IOTAKeyboardBinding* binding) = 0;
  virtual void RemoveKeyboardBinding(int32_t index) = 0;

protected:
  ~IOTAKeyboardServices() = default;
};

// The IDE's own visual objects; they belong to the IDE and live as long as it does.
class INTAServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{B18A0AA2-0DD2-42AF-9CFE-9DEB08B9EBC9}");
  static constexpr TGUID IID60 = StringToGUID("{85754FBE-B876-4C43-B0AA-915ACAD6B11B}");

  virtual vcl::TCustomActionList* GetActionList() = 0;
  virtual vcl::TCustomImageList* GetImageList() = 0;
  virtual vcl::TMainMenu* GetMainMenu() = 0;
  // Adds a copy of bitmap to the image list, pixels of maskColor transparent; the
  // caller keeps the bitmap. The result is the new image's index.
  virtual int32_t AddMasked(vcl::TBitmap* bitmap, vcl::TColor maskColor,
                            const std::string& ident) = 0;

protected:
  ~INTAServices() = default;
};

class IOTAOptions : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{D4934789-3B85-43C8-8D93-0155530FE13F}");
  static constexpr TGUID IID60 = StringToGUID("{513F0435-30CF-4A6A-814B-8E5480DBC985}");

  // The option's value as text; empty when the option has no value.
  virtual std::string GetOptionValue(const std::string& name) = 0;

protected:
  ~IOTAOptions() = default;
};

class IOTAServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{33B33186-3CEC-4624-970E-417A8FE14089}");
  static constexpr TGUID IID60 = StringToGUID("{577ECE00-59EE-4F21-8190-9FD8A45FE550}");

  virtual IntfPtr<IOTAOptions> GetEnvironmentOptions() = 0;

protected:
  ~IOTAServices() = default;
};

class IOTABufferOptions : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{0FD26850-CB32-421A-A710-841F06C5AEB9}");
  static constexpr TGUID IID60 = StringToGUID("{6F2C8AB6-A81E-479E-9723-26BA9A03B245}");

  virtual int32_t GetRightMargin() = 0;

protected:
  ~IOTABufferOptions() = default;
};

class IOTAEditReader : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{C5DB76B2-A971-4D7D-8AF1-EC9C2FE57BE9}");
  static constexpr TGUID IID60 = StringToGUID("{DEDD362C-00BF-4FAF-B55E-53832AD6A87E}");

  // Copies up to count bytes of the buffer's text from offset into buffer (no
  // terminator) and returns how many it copied: fewer than count only at the end.
  virtual int32_t GetText(int32_t offset, char* buffer, int32_t count) = 0;

protected:
  ~IOTAEditReader() = default;
};

// A reader of this IDE is also this: the buffer's whole text, lent in place rather than
// copied out. It is the buffer's own text, so it shows every edit at once; it stays valid
// while the reader is held. In an IDE whose readers do not answer it, an add-in reads the
// text with GetText.
class IOTAEditReaderText : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{5E0F6A3C-2B7D-4C1E-9A84-3D6B0F2C7E51}");
  static constexpr TGUID IID60 = StringToGUID("{8C3D1B92-6F4A-4E07-B5D2-91A7E4C0F3B6}");

  virtual const std::string& GetWholeText() = 0;

protected:
  ~IOTAEditReaderText() = default;
};

// Rewrites a buffer front to back: the text before the output position is final, CopyTo
// keeps text and DeleteTo drops it, Insert adds at the output position. Everything one
// writer does is one undo step; when it is released, the text after the last position it
// reached stays as it was.
class IOTAEditWriter : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{3668317A-04A8-4DC0-BC54-9AD3B0CE1AE3}");
  static constexpr TGUID IID60 = StringToGUID("{E30A6658-66D5-4925-B41B-63CC2133396D}");

  // Offsets count bytes of the original text from 0 and may not lie before the
  // output position.
  virtual void CopyTo(int32_t offset) = 0;
  virtual void DeleteTo(int32_t offset) = 0;
  // text is zero-terminated.
  virtual void Insert(const char* text) = 0;
  virtual TOTACharPos GetCurrentPos() = 0;

protected:
  ~IOTAEditWriter() = default;
};

class IOTAEditView : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{2BD635A8-A288-440B-AEC9-726C69B2E7C3}");
  static constexpr TGUID IID60 = StringToGUID("{CBACD018-EDAE-493D-B02F-610118D1A5BD}");

  virtual TOTAEditPos GetCursorPos() = 0;
  // Converts editPos into charPos when editPosToCharPos is true, else charPos into editPos.
  virtual void ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) = 0;
  // The byte offset of charPos in the buffer's text.
  virtual int32_t CharPosToPos(TOTACharPos charPos) = 0;

protected:
  ~IOTAEditView() = default;
};

class IOTAEditor : public IOTANotifier {
public:
  using Ancestor = IOTANotifier;
  static constexpr TGUID IID90 = StringToGUID("{B86FF984-80A8-4B41-88C9-10558824551E}");
  static constexpr TGUID IID60 = StringToGUID("{236CCE11-949F-41A2-8724-08875DC67C7A}");

  virtual std::string GetFileName() = 0;
  // Brings the editor to the front.
  virtual void Show() = 0;

protected:
  ~IOTAEditor() = default;
};

class IOTASourceEditor : public IOTAEditor {
public:
  using Ancestor = IOTAEditor;
  static constexpr TGUID IID90 = StringToGUID("{9AAAAE4F-1F2C-4E55-ABC7-A4E317059CA0}");
  static constexpr TGUID IID60 = StringToGUID("{37F9C4C8-F5C5-4FB0-825B-4B307EC3349D}");

  virtual IntfPtr<IOTAEditReader> CreateReader() = 0;
  virtual IntfPtr<IOTAEditWriter> CreateUndoableWriter() = 0;

protected:
  ~IOTASourceEditor() = default;
};

class IOTAEditBuffer : public IOTASourceEditor {
public:
  using Ancestor = IOTASourceEditor;
  static constexpr TGUID IID90 = StringToGUID("{EB6465CE-D901-43C4-AB69-240A7400B9AA}");
  static constexpr TGUID IID60 = StringToGUID("{9C510460-C7BC-11D2-9AEB-00A02457621F}");

  // Empty while the buffer is not shown in a view.
  virtual IntfPtr<IOTAEditView> GetTopView() = 0;
  virtual IntfPtr<IOTABufferOptions> GetBufferOptions() = 0;

protected:
  ~IOTAEditBuffer() = default;
};

class IOTAModule : public IOTANotifier {
public:
  using Ancestor = IOTANotifier;
  static constexpr TGUID IID90 = StringToGUID("{BEF7876A-12D8-4E99-9900-EA7B7D1A129E}");
  static constexpr TGUID IID60 = StringToGUID("{EB91F8B4-1699-4286-A4C3-61C7A83B9AAD}");

  virtual std::string GetFileName() = 0;
  // The module's files: the source first, then for a unit with a form the form file.
  virtual int32_t GetModuleFileCount() = 0;
  virtual IntfPtr<IOTAEditor> GetModuleFileEditor(int32_t index) = 0;
  // With changeName the IDE asks the user for a new file name first (false: cancelled);
  // with forceSave the module is saved even when it was not modified.
  virtual bool Save(bool changeName, bool forceSave) = 0;

protected:
  ~IOTAModule() = default;
};

class IOTAModuleInfo : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{C965A743-3D96-4922-B945-0FA2060EF87D}");
  static constexpr TGUID IID60 = StringToGUID("{51BF98C7-B56A-4283-87A3-67C7534C6F8A}");

  // Empty for an entry without a file.
  virtual std::string GetFileName() = 0;
  // Opens the module in the IDE unless it is open already; empty for an entry without a
  // file, rtl::Exception naming the file when it cannot be opened.
  virtual IntfPtr<IOTAModule> OpenModule() = 0;

protected:
  ~IOTAModuleInfo() = default;
};

class IOTAProject : public IOTAModule {
public:
  using Ancestor = IOTAModule;
  static constexpr TGUID IID90 = StringToGUID("{D1C619E1-BEF4-478D-B414-4D612FD63242}");
  static constexpr TGUID IID60 = StringToGUID("{F98FC265-8655-49B7-A2FD-A082C433879A}");

  virtual int32_t GetModuleCount() = 0;
  virtual IntfPtr<IOTAModuleInfo> GetModule(int32_t index) = 0;
  virtual IntfPtr<IOTAOptions> GetProjectOptions() = 0;

protected:
  ~IOTAProject() = default;
};

class IOTAProjectGroup : public IOTAModule {
public:
  using Ancestor = IOTAModule;
  static constexpr TGUID IID90 = StringToGUID("{0A3BDEAF-833B-45DB-A9F9-EA780005001C}");
  static constexpr TGUID IID60 = StringToGUID("{C704EF13-945B-42C5-8631-6F2488E70680}");

  // Empty when the group holds no project.
  virtual IntfPtr<IOTAProject> GetActiveProject() = 0;

protected:
  ~IOTAProjectGroup() = default;
};

class IOTAModuleServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{71BA8F89-B673-4F70-851A-065B24E86B30}");
  static constexpr TGUID IID60 = StringToGUID("{04C54EF8-4FAA-4A66-95F5-743533B36F4F}");

  // Empty when no module is open.
  virtual IntfPtr<IOTAModule> CurrentModule() = 0;
  // The open module of that file name, compared without regard to case; empty if none.
  virtual IntfPtr<IOTAModule> FindModule(const std::string& fileName) = 0;
  // Every open module, project groups and projects included.
  virtual int32_t GetModuleCount() = 0;
  virtual IntfPtr<IOTAModule> GetModule(int32_t index) = 0;

protected:
  ~IOTAModuleServices() = default;
};

class IOTAEditorServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{88F6F604-6CA9-4381-BE43-9832BE790A61}");
  static constexpr TGUID IID60 = StringToGUID("{4A20DDF1-A5A5-415D-A0B9-483CD6A787AB}");

  // The buffer of the editor in front; empty when no editor is open.
  virtual IntfPtr<IOTAEditBuffer> GetTopBuffer() = 0;

protected:
  ~IOTAEditorServices() = default;
};

class IOTAActionServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{E938AB4C-0257-47D8-94EC-C112DF60A94C}");
  static constexpr TGUID IID60 = StringToGUID("{C9015281-84ED-48AC-AA53-960E3B9990AC}");

  // False when the IDE could not open the file.
  virtual bool OpenFile(const std::string& fileName) = 0;
  // Opens a project, in a new project group when newGroup is set.
  virtual bool OpenProject(const std::string& fileName, bool newGroup) = 0;

protected:
  ~IOTAActionServices() = default;
};

class IOTAMessageServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{CBA16469-484D-42A6-88C9-9D99A58B6008}");
  static constexpr TGUID IID60 = StringToGUID("{C6759C61-40DA-4B7C-8A8D-0AA41035ECDC}");

  // One line in the message view: "prefix text", leading to fileName at line and column.
  virtual void AddToolMessage(const std::string& fileName, const std::string& messageText,
                              const std::string& prefixText, int32_t line, int32_t column) = 0;

protected:
  ~IOTAMessageServices() = default;
};

// The object BorlandIDEServices points at. It has no operations of its own: every service
// interface above that the IDE offers is got by querying it.
class IBorlandIDEServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{511F6836-2B05-436B-90F2-5F738A9602E0}");
  static constexpr TGUID IID60 = StringToGUID("{4D281475-B410-48A4-AD4A-A044F0744C8C}");

protected:
  ~IBorlandIDEServices() = default;
};

// The older tool services of the version-6 IDE, reached through the ToolServices global.
class IToolServices : public IInterface {
public:
  using Ancestor = IInterface;
  static constexpr TGUID IID90 = StringToGUID("{8DE43D58-0044-4296-A934-5153088D4E90}");
  static constexpr TGUID IID60 = StringToGUID("{1DDB7AD5-5539-42FC-B6A4-628E75DEE47F}");

  // The file name of the editor in front; empty when none is open.
  virtual std::string GetCurrentFile() = 0;

protected:
  ~IToolServices() = default;
};

} // namespace ota
