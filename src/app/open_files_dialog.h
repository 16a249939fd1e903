#pragma once
// The system's file dialogs as the form asks for them: the request's texts, and the open dialog
// for several files, which may need a larger answer buffer than a first guess.
#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "app/services.h"

namespace app {

// The wide texts of a file dialog request, kept alive while the dialog runs.
struct FileDialogTexts {
  explicit FileDialogTexts(const FileDialogRequest& request);
  // The dialog's settings, answering into `file`.
  OPENFILENAMEW Dialog(const FileDialogRequest& request, std::vector<wchar_t>& file) const;
  std::wstring filter, title, ext, dir;
};

// The open dialog allowing several files, shown through `services`: false when cancelled (or
// failed), else the chosen paths in the order the dialog reports them. A path the ANSI code
// page cannot hold is left out. When the names chosen do not fit the answer buffer, the dialog
// is shown again with room enough.
bool RunOpenFilesDialog(Services& services, const FileDialogRequest& request, std::vector<std::string>& chosen);

}  // namespace app
