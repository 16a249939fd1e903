// Deleting and tidying playlist entries, and the playlist editor.
#include <windows.h>

#include <string>
#include <vector>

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
  const std::vector<std::string> opened = playlist.Entries();
  std::vector<std::wstring> shown;
  shown.reserve(opened.size());
  std::wstring text;
  for (const std::string& entry : opened) {
    if (!shown.empty()) text += L"\r\n";
    shown.push_back(ui::ToWide(entry));
    text += shown.back();
  }
  editor.Memo1->SetWideText(text);
  editor.Memo1->OnPasteRefused = [this, &editor] {
    services.ShowMessage(editor.Handle(), "粘贴的内容太长，编辑框容纳不下，没有粘贴。", "提示", MB_OK | MB_ICONWARNING);
  };
  if (services.ShowModal(editor) != ui::kModalOk) return;

  const std::string address = Edit1->Text();
  // The memo shows text; an entry whose line comes back unchanged keeps its exact bytes, even
  // bytes the code page has no character for.
  const std::vector<std::wstring> lines = SplitEditedLines<wchar_t>(editor.Memo1->WideText());
  const std::vector<int> kept = MatchUnchangedLines(shown, lines);
  std::vector<std::string> entries;
  entries.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    entries.push_back(kept[i] >= 0 ? opened[static_cast<size_t>(kept[i])] : ui::FromWide(lines[i]));
  // What joined the list while the editor was open (the end of a cache scan, a second start, a
  // drop) was never in its text: it stays, after the edited entries.
  for (std::string& added : EntriesAddedSince(opened, playlist.Entries())) entries.push_back(std::move(added));
  playlist.Assign(std::move(entries));
  const int found = playlist.Find(address);
  if (found >= 0) playlist.Select(found);
}

void TcflashForm::flash7Click() { N14Click(); }

void TcflashForm::SpeedButton3Click() { N14Click(); }
