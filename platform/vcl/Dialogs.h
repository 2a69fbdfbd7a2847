#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vcl {

class TComponent;

// Message box styles and answers, with the values of the platform they stand in for.
inline constexpr std::uint32_t MB_OK = 0x00;
inline constexpr std::uint32_t MB_OKCANCEL = 0x01;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x03;
inline constexpr std::uint32_t MB_YESNO = 0x04;
inline constexpr std::uint32_t MB_ICONERROR = 0x10;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
// The parts of the flags that choose the buttons and the icon.
inline constexpr std::uint32_t MB_TYPEMASK = 0x0F;
inline constexpr std::uint32_t MB_ICONMASK = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// One question to the user.
struct TMessageBoxRequest {
  std::string Text;
  std::string Caption;
  std::uint32_t Flags = MB_OK; // buttons | icon
};

// The buttons a message box with these flags offers, as their answers in order, e.g.
// IDYES, IDNO, IDCANCEL; 0 ends the list.
struct TMessageBoxButtons {
  int Answers[4] = {0, 0, 0, 0};
};
TMessageBoxButtons ButtonsOf(std::uint32_t flags);
// The answer of a box that nobody answers, or that is closed: Cancel where offered, else
// No, else OK.
int CancellingAnswer(std::uint32_t flags);

// One showing of the folder browser, in which the user chooses an existing directory.
struct TFolderBrowseRequest {
  std::string Title;
  // Selected when the browser opens; a directory that does not exist selects nothing.
  std::string StartDirectory;
  // The window the browser belongs to is this component's when it is a control of the
  // widgets layer; nullptr, or another component, for the active window's.
  const TComponent* Owner = nullptr;
};

// Whoever answers the user's questions. A window shows real dialogs; tests and the
// command line install a responder of their own. The add-in's code does not know which. The
// forms shown modally are the widgets layer's, and so is the way a responder answers them;
// while any responder is installed, a form it does not answer is cancelled.
class TUserResponder {
public:
  virtual ~TUserResponder();
  // One of the answers that the box's buttons offer.
  virtual int AnswerMessageBox(const TMessageBoxRequest& request) = 0;
  // The directory the user chooses in the folder browser, or nullopt for Cancel, which is
  // what the default does.
  virtual std::optional<std::string> AnswerFolderBrowser(const TFolderBrowseRequest& request);
};

// The responder in charge, or nullptr for the default: where the window system's message
// box is at hand (SetSystemMessageBox) a real message box, else the cancelling answer of
// the box (Cancel where offered, else No, else OK); modal forms then wait for the user.
TUserResponder* UserResponder();
// Installs a responder (nullptr for the default) and returns the one it replaces.
TUserResponder* SetUserResponder(TUserResponder* responder);

// The window system's own message box, which the widgets layer installs when it is loaded:
// the answer of the button the user pressed, or 0 when it cannot ask here (no window
// system, or not on its thread). Null for none.
using TSystemMessageBox = int (*)(const TMessageBoxRequest& request);
void SetSystemMessageBox(TSystemMessageBox box);

// The window system's own folder browser, which the widgets layer installs: the directory
// the user chose, or nullopt when they cancelled or it cannot ask here. Null for none.
using TSystemFolderBrowser = std::optional<std::string> (*)(const TFolderBrowseRequest& request);
void SetSystemFolderBrowser(TSystemFolderBrowser browser);

// Shows the folder browser and gives back the full path of the directory chosen, without a
// trailing '/' (but "/" itself); nullopt on Cancel, and also when the answer is no existing
// directory: a relative answer is taken from the current directory. Without a responder or
// a system browser nobody can choose, and that is a Cancel.
std::optional<std::string> BrowseForFolder(const TFolderBrowseRequest& request);

// Shows a modal message box and returns the answer (IDYES, IDNO, IDCANCEL, IDOK).
int MessageBox(const std::string& text, const std::string& caption, std::uint32_t flags);

} // namespace vcl
