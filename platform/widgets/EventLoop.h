#pragma once

namespace vcl {

// Has the application's event loop run the procedures that threads synchronize
// (rtl/Thread.h) as they come, for as long as the application lives. Each form calls it
// as it is made, so a dialog serves the threads it starts; without an application, or off
// its thread, it does nothing.
void ServeSynchronizedProcedures();

} // namespace vcl
