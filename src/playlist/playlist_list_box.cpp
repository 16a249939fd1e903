/*
 * Keeps the list box and a PlaylistModel in step in both directions: the model's listener calls
 * ModelChanged, which updates rows, selection or scroll position, while user actions in the box
 * push the selection and top row back into the model. reporting_ is set while the box itself
 * writes to the model, so the notice that write triggers is ignored instead of being applied to
 * the box again. The constructor registers the listener and pulls the full state at once; the
 * destructor clears it, so the model does not call a destroyed box.
 */
#include "playlist/playlist_list_box.h"

PlaylistListBox::PlaylistListBox(ui::Control* parent, int itemHeight, PlaylistModel& model)
    : ui::ListBox(parent, itemHeight), model_(model) {
  model_.SetListener([this](PlaylistModel::Change change, int index) { ModelChanged(change, index); });
  ModelChanged(PlaylistModel::Change::Reset, -1);
}

PlaylistListBox::~PlaylistListBox() { model_.SetListener(nullptr); }

void PlaylistListBox::ModelChanged(PlaylistModel::Change change, int index) {
  if (reporting_) return;
  switch (change) {
    case PlaylistModel::Change::Reset:
      SetItems(model_.Entries());
      ShowSelection();
      ShowTopIndex();
      break;
    case PlaylistModel::Change::Inserted:
      Insert(index, model_.Entry(index));
      ShowSelection();
      break;
    case PlaylistModel::Change::Appended:
      AddItems(model_.Entries(), static_cast<size_t>(index));
      break;
    case PlaylistModel::Change::Removed:
      Delete(index);
      ShowSelection();
      ReportTopIndex();
      break;
    case PlaylistModel::Change::Selection: ShowSelection(); break;
    case PlaylistModel::Change::TopIndex: ShowTopIndex(); break;
  }
}

void PlaylistListBox::ShowSelection() {
  if (ItemIndex() != model_.Selected()) SetItemIndex(model_.Selected());
}

void PlaylistListBox::ShowTopIndex() {
  SetTopIndex(model_.TopIndex());
  ReportTopIndex();
}

void PlaylistListBox::ReportTopIndex() {
  const int shown = TopIndex();
  // A negative row means the box reports none, and an equal row needs no notice.
  if (shown < 0 || shown == model_.TopIndex()) return;
  reporting_ = true;
  model_.SetTopIndex(shown);
  reporting_ = false;
}

bool PlaylistListBox::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  // The user moved the selection: the model hears it before the click handlers run.
  if (msg == WM_COMMAND && (HIWORD(wp) == LBN_SELCHANGE || HIWORD(wp) == LBN_DBLCLK)) {
    reporting_ = true;
    model_.Select(ItemIndex());
    reporting_ = false;
    ReportTopIndex();
  }
  return ui::ListBox::Reflect(msg, wp, lp, result);
}

LRESULT PlaylistListBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT result = ui::ListBox::WndProc(msg, wp, lp);
  switch (msg) {
    case WM_VSCROLL: case WM_MOUSEWHEEL: case WM_KEYDOWN: case WM_SIZE: case WM_LBUTTONDOWN: case WM_MOUSEMOVE:
      ReportTopIndex();
      break;
    default: break;
  }
  return result;
}
