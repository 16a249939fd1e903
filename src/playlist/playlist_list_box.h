#pragma once
// ListBox1: the list box that shows the playlist model. It follows every change of the model,
// draws each row from the model's own bytes (through its owner's draw handler), and tells the
// model when the user moves the selection or scrolls. It never hands text back to the model.
#include "playlist/playlist_model.h"
#include "ui/list_box.h"

class PlaylistListBox : public ui::ListBox {
 public:
  PlaylistListBox(ui::Control* parent, int itemHeight, PlaylistModel& model);
  ~PlaylistListBox() override;

  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void ModelChanged(PlaylistModel::Change change, int index);
  void ShowSelection();
  void ShowTopIndex();
  // The row the box really shows on top, which may differ from the one asked for when the
  // box cannot scroll that far.
  void ReportTopIndex();

  PlaylistModel& model_;
  bool reporting_ = false;
};
