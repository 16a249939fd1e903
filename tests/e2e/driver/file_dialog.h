#pragma once
// The system's open and save dialogs (explorer style) of another process. They share the
// dialog class "#32770" with message boxes and are told apart by their file-name box.
#include <windows.h>

#include <string>

namespace tldriver {

// A visible file dialog of that process, or nullptr.
HWND FindFileDialog(DWORD process_id);
HWND WaitForFileDialog(DWORD process_id, DWORD timeout_ms);

// The edit box the file name is typed into, or nullptr when the window has none.
HWND FileNameBox(HWND dialog);

// Types a name (GBK) into the file-name box; true when the box reads back the same text.
bool SetFileName(HWND dialog, const std::string& name);

}  // namespace tldriver
