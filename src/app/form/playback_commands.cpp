// The play button and the movie menu: load and start, pause and resume, loop, zoom, scale
// mode, background colour, and the thumbnail capture.
#include <windows.h>

#include <limits>
#include <string>

#include "app/play81Unit.h"
#include "base/text.h"

namespace {

void SetTrackBarRange(controls::TmTrackBar& bar, int maximum) {
  bar.SetMax(maximum);
  bar.SetFrequency(maximum >= 50 ? maximum / 50 : 1);
}

}  // namespace

void TcflashForm::sp1Click() {
  std::string text = Edit1->Text();
  if (text.empty()) {
    sp1->SetDown(false);
    return;
  }
  if (!sp1->Down()) {
    Timer1.SetEnabled(false);
    Flash1->Stop();
    Timer1.SetEnabled(true);
    return;
  }
  Timer1.SetEnabled(false);
  Flash1->Stop();
  Flash1->SetBGColor("");
  Flash1->SetBackgroundColor(0);
  clabel->SetCaption("0/0");
  haltNoticeTicks = 0;  // a notice about the movie before ends with it
  tb1->SetPosition(0);
  tb1->SetMax(1);
  tb1->SetFrequency(1);

  if (!Contains(text, "://") && !IsExistingFile(text)) {
    sp1->SetDown(false);
    return;
  }
  // Whatever the control raises while loading (a refused movie, memory running out) leaves the
  // button up and the timer stopped.
  try {
    Flash1->SetMovie(text);
    lastFrame = 0;
    if (playlist.Find(text) < 0) playlist.Insert(0, text);
  } catch (...) {
    sp1->SetDown(false);
    return;
  }
  int frames = 0;
  try {
    frames = Flash1->TotalFrames();
  } catch (...) {
    sp1->SetDown(false);
    return;
  }
  tb1->SetPosition(0);
  clabel->SetCaption("1/" + std::to_string(frames));
  SetTrackBarRange(*tb1, frames);
  Flash1->SetLoop(sp3->Down());
  Flash1->Play();
  Timer1.SetEnabled(true);
}

void TcflashForm::Flash1ReadyStateChange(int newState) {
  if (newState != 4) return;
  int frames = 0;
  try {
    frames = Flash1->TotalFrames();
  } catch (...) {
    return;
  }
  clabel->SetCaption("1/" + std::to_string(frames));
  SetTrackBarRange(*tb1, frames);
  Timer1.SetEnabled(true);
}

// The movie's scripts stopped for good: said once, in the progress text, which the progress
// timer writes over with the frame count again on its next tick.
void TcflashForm::Flash1ScriptsHalted() {
  clabel->SetCaption("脚本已停止");
  haltNoticeTicks = 6;  // three seconds of the progress timer
}

// The movie went over its memory budget and stopped for good: said in the progress text until
// another movie is loaded, since its frame count would say nothing more.
void TcflashForm::Flash1MemoryBudgetExceeded() {
  clabel->SetCaption("影片占用内存超出上限，已停止");
  haltNoticeTicks = std::numeric_limits<int>::max();
}

void TcflashForm::N1Click() {
  N1->checked = !N1->checked;
  sp1->SetDown(N1->checked);
  if (N1->checked) Flash1->Play();
  else Flash1->StopPlay();
}

void TcflashForm::N2Click() {
  N2->checked = !N2->checked;
  sp3->SetDown(N2->checked);
  Flash1->SetLoop(N2->checked);
}

void TcflashForm::sp3Click() {
  Flash1->SetLoop(sp3->Down());
  if (sp3->Down()) {
    autobtn->SetDown(true);
    N12->checked = false;
  }
}

void TcflashForm::N3Click() {
  Flash1->Zoom(50);
  Flash1->DoVerbShow();
}

void TcflashForm::N4Click() {
  Flash1->Zoom(200);
  Flash1->DoVerbShow();
}

void TcflashForm::n41Click() {
  n41->checked = !n41->checked;
  n42->checked = !n41->checked;
  Flash1->SetScaleMode(n41->checked ? 0 : 2);
}

void TcflashForm::n42Click() {
  n42->checked = !n42->checked;
  n41->checked = !n42->checked;
  Flash1->SetScaleMode(n42->checked ? 2 : 0);
}

void TcflashForm::ColorGrid1Click() {
  uint32_t c = ColorGrid1->ForegroundColor();
  // Windows colours are 0x00BBGGRR; the movie control takes 0x00RRGGBB.
  Flash1->SetBackgroundColor(((c & 0xFF) << 16) + (c & 0xFF00) + (c >> 16));
}

void TcflashForm::Label10Click() {
  HWND wnd = Flash1->Handle();
  if (!wnd) return;
  RECT r;
  GetWindowRect(wnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  ui::WindowDC dc(wnd);
  if (!dc.get()) return;
  ui::MemoryDC mem(dc.get());
  ui::Bitmap capture(CreateCompatibleBitmap(dc.get(), w, h));
  if (!capture) return;
  ui::Palette palette;
  if (GetDeviceCaps(dc.get(), RASTERCAPS) & RC_PALETTE) {
    // A palette display: give the copy the system palette's first 256 entries.
    struct {
      LOGPALETTE header;
      PALETTEENTRY more[255];
    } pal{};
    pal.header.palVersion = 0x300;
    UINT count = GetSystemPaletteEntries(dc.get(), 0, 256, pal.header.palPalEntry);
    pal.header.palNumEntries = static_cast<WORD>(count);
    if (count != 0) palette.reset(CreatePalette(&pal.header));
  }
  {
    ui::Selected sel(mem.get(), capture.get());
    if (palette) {
      SelectPalette(mem.get(), palette.get(), FALSE);
      RealizePalette(mem.get());
    }
    BitBlt(mem.get(), 0, 0, w, h, dc.get(), 0, 0, SRCCOPY);
  }
  Image2->SetBitmap(capture.release());
}
