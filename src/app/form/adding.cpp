// Movies added by the open dialog and by drops on the movie.
#include <windows.h>
#include <commdlg.h>

#include "app/open_files_dialog.h"
#include "app/play81Unit.h"
#include "playlist/adding_merge.h"

// An empty path returns false without asking Windows; otherwise true only when the attributes can
// be read and the directory bit is set.
bool TcflashForm::IsExistingFolder(const std::string& path) const {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void TcflashForm::StopMainPlayer() {
  Flash1->Stop();
  sp1->SetDown(false);
}

// Selects the row and scrolls it to the top, then runs the list's click handler and after it the
// double-click handler.
void TcflashForm::SelectAndPlay(int index) {
  playlist.Select(index);
  playlist.SetTopIndex(index);
  ListBox1Click();
  ListBox1DblClick();
}

void TcflashForm::sp5Click() {
  // The dialog starts at the edit box's text only when that names an existing file.
  if (IsExistingFile(Edit1->Text())) od1.fileName = Edit1->Text();
  od1.title = "打开flash文件";
  std::vector<std::string> chosen;
  // Cancelling the dialog returns before the player is stopped.
  if (!app::RunOpenFilesDialog(services, od1, chosen)) return;
  if (!chosen.empty()) od1.fileName = chosen.front();
  StopMainPlayer();
  ChosenFilesMerge merge = MergeChosenFiles(playlist.Entries(), chosen, playlist.CompareNoCase());
  // A negative toPlay leaves the list as it was, although the player has already been stopped.
  if (merge.toPlay < 0) return;
  // The list changes in one go: a row per file would keep the window busy for thousands.
  if (merge.removedAny) playlist.Assign(std::move(merge.entries));
  else playlist.AppendAll(chosen);
  SelectAndPlay(merge.toPlay);
}

void TcflashForm::N16Click() { sp5Click(); }

// File drops and link drops take separate paths: folders are dropped from the file list before
// merging, while a link uses DroppedAddress alone.
void TcflashForm::DropAllTarget1Drop(TDropTarget&, TShiftState, POINT, DWORD&) {
  TDropAllTarget& drop = *DropAllTarget1;
  if (!drop.LinkDrop) {
    StopMainPlayer();
    std::vector<std::string> files;
    for (const std::string& path : drop.DroppedFiles)
      if (!IsExistingFolder(path)) files.push_back(path);
    DroppedFilesMerge merge = MergeDroppedFiles(playlist.Entries(), files, playlist.CompareNoCase());
    playlist.AppendAll(std::move(merge.appended));
    if (merge.toPlay != -1) SelectAndPlay(merge.toPlay);
    return;
  }
  // An empty address is ignored without stopping the player.
  if (drop.DroppedAddress.empty()) return;
  StopMainPlayer();
  const std::string address = drop.DroppedAddress;
  int index = playlist.Find(address);
  if (index < 0) {
    playlist.Append(address);
    // Append puts the new address last, so its row is Count() - 1.
    index = playlist.Count() - 1;
  }
  SelectAndPlay(index);
}

void TcflashForm::SetUpAddingRoads() {
  od1.defaultExt = "swf";
  od1.filter = "flash文件|*.swf";
  // Several files can be chosen at once, and each must exist.
  od1.options = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
  sp5->OnClick = [this] { sp5Click(); };
  N16->OnClick = [this] { N16Click(); };
  sp4->OnClick = [this] { sp4Click(); };
  IE1->OnClick = [this] { IE1Click(); };

  using O = TFilterOption;
  IECache1.SetFilterOptions({O::NORMAL_ENTRY, O::STABLE_ENTRY, O::STICKY_ENTRY, O::COOKIE_ENTRY, O::URLHISTORY_ENTRY,
                             O::TRACK_OFFLINE_ENTRY, O::TRACK_ONLINE_ENTRY, O::SPARSE_ENTRY, O::OCX_ENTRY});
  IECache1.SearchPattern = TSearchPattern::spUrl;
  IECache1.OnEntry = [this](TIECache& sender, bool& cancel) { IECache1Entry(sender, cancel); };

  DropAllTarget1 = std::make_unique<TDropAllTarget>();
  // Accepts both copy and link drags, so a dropped address reaches the link path.
  DropAllTarget1->Dragtypes = {TDragType::dtCopy, TDragType::dtLink};
  DropAllTarget1->GetDataOnEnter = true;
  DropAllTarget1->ShowImage = true;
  DropAllTarget1->OnDrop = [this](TDropTarget& sender, TShiftState shift, POINT point, DWORD& effect) {
    DropAllTarget1Drop(sender, shift, point, effect);
  };
}
