// The message box that reports a KruException at the top of the installer's flow.
#pragma once

class KruException;

// Shows the failure with the OK button, from the current resource library: for code 9 (a table
// that cannot be opened) string 26 with the table's path in the form a user knows (the host
// path), followed on a line of its own by the cause the message carries after the path, and
// caption 27; for any other code string 28 and caption 29. Without a current
// resource library (start-up fails before there is one) the exception's own code and message
// are shown, so that nothing is lost.
void ShowExceptionBox(const KruException& in_Exception);
