#pragma once

#include "vcl/Component.h"

#include <string>

namespace vcl {

// The program's application object: the owner of what lives as long as the program does,
// and the holder of its main form. The program that owns the main window (the IDE host)
// creates it and sets Application; add-ins only use it.
class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Handles the window system's pending events but the user's input: windows repaint, and
  // no command or edit can start. Does nothing without an application object of Qt's.
  void ProcessMessages();

  // The full path of the program's executable file; empty when the system does not tell.
  std::string ExeName() const;

  // The main window's component; the owner of the IDE's actions.
  TComponent* MainForm() const { return FMainForm; }
  void SetMainForm(TComponent* form) { FMainForm = form; }

private:
  TComponent* FMainForm = nullptr;
};

// Empty until the program has made its application object.
extern TApplication* Application;

} // namespace vcl
