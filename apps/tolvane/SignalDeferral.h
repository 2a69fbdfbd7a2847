#pragma once

namespace tolvane {

// Keeps SIGINT, SIGTERM and SIGHUP from ending the process while it changes several files
// that must agree (a unit deleted, the project naming its new file), so that it finishes
// and saves what it began; a signal that came takes effect when the object goes. Meanwhile
// a question on the terminal is not waited for once a signal came (WaitForInput). Made and
// destroyed on the main thread, before any other thread starts, which then inherits it.
class TSignalDeferral {
public:
  TSignalDeferral();
  ~TSignalDeferral();
  TSignalDeferral(const TSignalDeferral&) = delete;
  TSignalDeferral& operator=(const TSignalDeferral&) = delete;

  // Whether one of the signals came while a deferral is active.
  static bool SignalCame();
  // The line that the last deferral's end writes to standard error when a signal is pending
  // then, before the signal ends the process: for a command that looked (SignalCame) and was
  // not interrupted, and would otherwise end by a later signal without a word.
  static void TellIfSignalComesLate(const char* line);
  // Waits until fd can be read; false when a deferred signal came first. Without an active
  // deferral, true at once (a read then is ended by a signal as always).
  static bool WaitForInput(int fd);
};

} // namespace tolvane
