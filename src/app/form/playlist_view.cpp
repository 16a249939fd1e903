// The playlist rows, preview on click, play on double-click and Enter, and the list menu's
// preview switches.
#include <windows.h>

#include "app/play81Unit.h"
#include "playlist/row_text.h"
#include "swf/format/check_swf_header.h"
#include "ui/gdi.h"
#include "ui/wide_text.h"

void TcflashForm::ListBox1DrawItem(HDC dc, int index, const RECT& rect, const ui::DrawItemState& state) {
  if (index < 0 || index >= playlist.Count()) return;
  // Drawn from the playlist's own bytes; the wide text exists only for the drawing call.
  const std::string& entry = playlist.Entry(index);
  RowText row = PlaylistRowText(entry, IsExistingFile(entry));
  ui::FillSolid(dc, rect, state.selected ? ListBox1->SelectionColor() : ListBox1->Color());
  SetTextColor(dc, state.selected ? RGB(255, 255, 0) : row.color);
  SetBkMode(dc, TRANSPARENT);
  // The characters start at the row's top. A face that keeps leading above its characters
  // (the usual stand-in for 宋体) would otherwise push descenders and the bottom of Chinese
  // characters out of the 12-pixel row, where the clip cuts them off.
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const std::wstring text = ui::ToWide(row.text);
  ExtTextOutW(dc, rect.left + 2, rect.top - metrics.tmInternalLeading, ETO_CLIPPED, &rect, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
}

void TcflashForm::ListBox1Click() {
  int index = playlist.Selected();
  if (index < 0 || playlist.Empty()) return;
  const std::string entry = playlist.Entry(index);
  ListBox1->SetHint("");
  try {
    flash2->SetBGColor("");
    flash2->SetBackgroundColor(0);
    bool badMovie = IsExistingFile(entry) && !swf::CheckSwfHeader(entry);
    ListBox1->SetHint(badMovie ? "非标准格式 " + entry : entry);
    flash2->SetMovie(entry);
    if (N21->checked && flash5->checked) flash2->Play();
    else flash2->Stop();
  } catch (...) {
    // Whatever the preview raised (a refused movie, memory running out) ends the preview here.
  }
}

void TcflashForm::ListBox1DblClick() {
  int index = playlist.Selected();
  if (index < 0 || playlist.Empty()) return;
  ShowChosenAddress(playlist.Entry(index));
  flash2->Stop();
  sp1->SetDown(true);
  sp1Click();
}

void TcflashForm::Edit1KeyDown(int key, int) {
  if (key != VK_RETURN) return;
  PlayChosenAddress(Edit1->Text());
}

void TcflashForm::N21Click() {
  N21->checked = !N21->checked;
  if (N21->checked) flash2->Play();
  else flash2->Stop();
}

void TcflashForm::N22Click() {
  N22->checked = !N22->checked;
  flash2->SetLoop(N22->checked);
}

void TcflashForm::N6Click() {
  flash2->Zoom(50);
  flash2->DoVerbShow();
}

void TcflashForm::N8Click() {
  flash2->Zoom(200);
  flash2->DoVerbShow();
}

void TcflashForm::N27Click() {
  N27->checked = !N27->checked;
  Panel7->SetVisible(N27->checked);
}

void TcflashForm::flash5Click() {
  flash5->checked = !flash5->checked;
  Panel6->SetVisible(flash5->checked);
}
