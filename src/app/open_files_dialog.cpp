#include "app/open_files_dialog.h"

#include <cderr.h>

#include <algorithm>
#include <cwchar>

#include "base/ansi_text.h"
#include "ui/wide_text.h"

namespace app {

namespace {

// "description|pattern|..." into the dialog's double-NUL list.
std::wstring DialogFilter(const std::string& filter) {
  std::wstring out = ui::ToWide(filter);
  for (auto& c : out)
    if (c == L'|') c = L'\0';
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

// The first answer buffer, in characters: room for about a thousand names in one folder.
constexpr size_t kFirstAnswerSize = 64 * 1024;
// A selection that still does not fit after this many tries is given up as failed.
constexpr int kMostTries = 8;

// The answer of a dialog that allows several files: a folder and the names in it, each ended
// by a zero, or one whole path when a single file was chosen.
std::vector<std::wstring> ChosenPaths(const std::vector<wchar_t>& answer, const OPENFILENAMEW& dialog) {
  std::vector<std::wstring> paths;
  const wchar_t* first = answer.data();
  const size_t firstLength = wcsnlen(first, answer.size());
  if (dialog.nFileOffset > firstLength) {
    std::wstring folder(first, firstLength);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const wchar_t* end = answer.data() + answer.size();
    for (const wchar_t* name = first + firstLength + 1; name < end && *name;) {
      const size_t length = wcsnlen(name, static_cast<size_t>(end - name));
      paths.push_back(folder + std::wstring(name, length));
      name += length + 1;
    }
  } else {
    paths.emplace_back(first, firstLength);
  }
  return paths;
}

}  // namespace

FileDialogTexts::FileDialogTexts(const FileDialogRequest& request)
    : filter(DialogFilter(request.filter)),
      title(ui::ToWide(request.title)),
      ext(ui::ToWide(request.defaultExt)),
      dir(ui::ToWide(request.initialDir)) {}

OPENFILENAMEW FileDialogTexts::Dialog(const FileDialogRequest& request, std::vector<wchar_t>& file) const {
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.Flags = request.options | OFN_EXPLORER;
  return ofn;
}

bool RunOpenFilesDialog(Services& services, const FileDialogRequest& request, std::vector<std::string>& chosen) {
  const std::wstring preset = ui::ToWide(request.fileName);
  const FileDialogTexts texts(request);
  size_t size = kFirstAnswerSize;
  for (int tries = 0; tries < kMostTries; ++tries) {
    std::vector<wchar_t> answer(std::max(size, preset.size() + 1), L'\0');
    std::copy(preset.begin(), preset.end(), answer.begin());
    OPENFILENAMEW dialog = texts.Dialog(request, answer);
    DWORD error = 0;
    if (services.ShowOpenFileDialog(dialog, error)) {
      chosen.clear();
      for (const std::wstring& path : ChosenPaths(answer, dialog))
        if (auto ansi = base::ToAnsiExactly(path)) chosen.push_back(std::move(*ansi));
      return true;
    }
    // Cancelled, or failed for another reason than room.
    if (error != FNERR_BUFFERTOOSMALL) return false;
    // The dialog wrote the room it needs into the first two bytes; a selection needing more
    // than a WORD holds shows only part of it, so the room at least doubles.
    const size_t needed = static_cast<WORD>(answer[0]);
    size = std::max(needed + 1, size * 2);
  }
  return false;
}

}  // namespace app
