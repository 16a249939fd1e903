// Deleting and tidying playlist entries, and the playlist editor.
#include <windows.h>

#include <map>

#include "app/play81Unit.h"
#include "playlist/editUnit.h"
#include "playlist/playlist_editing.h"
#include "ui/wide_text.h"

void TcflashForm::N29Click() {
  const int index = playlist.Selected();
  if (index < 0 || playlist.Empty()) return;
  const std::string entry = playlist.Entry(index);
  if (IsExistingFile(entry)) {
    if (services.ShowMessage(Handle(), "确认要删除吗？", "提示", MB_OKCANCEL) != IDOK) return;
    // A read-only or busy file stays where it is; its entry goes all the same.
    DeleteFileA(entry.c_str());
  }
  playlist.Remove(index);
  playlist.Select(SelectionAfterRemoval(index, playlist.Count()));
  if (!playlist.Empty()) ListBox1Click();
}

void TcflashForm::N10Click() {
  RemoveEntriesWhere(playlist, [this](const std::string& entry) { return !IsExistingFile(entry); });
}

void TcflashForm::N33Click() {
  RemoveEntriesWhere(playlist, [this](const std::string& entry) {
    return !IsTidyingWebAddress(entry) && !IsExistingFile(entry);
  });
}

namespace {

// editorOpen holds exactly while the editor exists, however its use ends.
class EditorOpenFlag {
 public:
  explicit EditorOpenFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~EditorOpenFlag() { flag_ = false; }
  EditorOpenFlag(const EditorOpenFlag&) = delete;
  EditorOpenFlag& operator=(const EditorOpenFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TcflashForm::N14Click() {
  EditorOpenFlag open(editorOpen);
  TForm1 editor(Handle());
  // The memo shows text; an entry whose line comes back unchanged keeps its exact bytes, even
  // bytes the code page has no character for.
  std::map<std::wstring, std::string> unchanged;
  std::wstring text;
  for (int i = 0; i < playlist.Count(); ++i) {
    const std::wstring line = ui::ToWide(playlist.Entry(i));
    unchanged.emplace(line, playlist.Entry(i));
    if (i > 0) text += L"\r\n";
    text += line;
  }
  editor.Memo1->SetWideText(text);
  if (services.ShowModal(editor) != ui::kModalOk) return;

  const std::string address = Edit1->Text();
  std::vector<std::string> entries;
  for (const std::wstring& line : SplitEditedLines<wchar_t>(editor.Memo1->WideText())) {
    auto kept = unchanged.find(line);
    entries.push_back(kept != unchanged.end() ? kept->second : ui::FromWide(line));
  }
  playlist.Assign(std::move(entries));
  const int found = playlist.Find(address);
  if (found >= 0) playlist.Select(found);
}

void TcflashForm::flash7Click() { N14Click(); }

void TcflashForm::SpeedButton3Click() { N14Click(); }
