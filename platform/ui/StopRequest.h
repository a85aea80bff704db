// A request from outside to stop the run: an interrupt (Ctrl-C, SIGINT) or a request to end
// (SIGTERM).
//
// A program that must not stop in the middle of its work (the installer: a book half copied,
// the drive map changed) catches these once at start; its work then looks at the request where
// a Cancel of the person would be seen, and ends the same way. A second request while the first
// is not yet answered ends the process at once, as the signal would have without the catch.
#pragma once

namespace plat::ui {

// Catches SIGINT and SIGTERM for the rest of the process.
void CatchStopRequests();
// Whether a stop was requested since the catch began.
bool IsStopRequested();
// Forgets an answered request: for a process that goes on after it (a test that raised one).
void ForgetStopRequest();

}  // namespace plat::ui
