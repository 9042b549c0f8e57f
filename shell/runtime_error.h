#pragma once

// Shows text in the "Process Runtime Error" box and asks the main window to
// close. On the process thread this does not return.
void ReportRuntimeError(const wchar_t* text);
