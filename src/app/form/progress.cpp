// The progress timer: preview play state, frame counter and bar, stall detection and cure,
// the advance of sequential play, and the thumbnail; and seeking with the bar.
#include "app/play81Unit.h"

void TcflashForm::Timer1Timer() {
  if (scanning) return;
  if (N21->checked) flash2->Play();
  else flash2->Stop();

  if (Flash1->ReadyState() == 4) {
    if (stallPending) {
      stallPending = false;
      int before = Flash1->CurrentFrame();
      if (Flash1->TotalFrames() - 1 > tb1->Position()) Flash1->Forward();
      else Flash1->Rewind();
      int after = Flash1->CurrentFrame();
      if (N12->checked && (before >= after || after < lastFrame) && playlist.Selected() >= 0 &&
          playlist.Count() > 1) {
        AdvanceToNextLocalFile();
        return;
      }
      if (!Flash1->IsPlaying()) Flash1->Play();
      Timer1.SetInterval(500);
    }
    int current = Flash1->CurrentFrame();
    tb1->SetPosition(current);
    // The notice that the movie's scripts stopped stays a few ticks before the frames return.
    if (haltNoticeTicks > 0) --haltNoticeTicks;
    else clabel->SetCaption(std::to_string(current + 1) + "/" + std::to_string(Flash1->TotalFrames()));
    if (sp1->Down() && (!Flash1->IsPlaying() || Flash1->CurrentFrame() <= lastFrame) &&
        (autobtn->Down() || N12->checked)) {
      Timer1.SetInterval(3000);
      stallPending = true;
    }
  }
  lastFrame = Flash1->CurrentFrame();
  if (thumbTick == 0) Label10Click();
  if (++thumbTick == 5) thumbTick = 0;
}

void TcflashForm::tb1MouseDown() {
  Timer1.SetEnabled(false);
  Flash1->StopPlay();
}

void TcflashForm::tb1mouseup() {
  Flash1->GotoFrame(tb1->Position());
  if (sp1->Down()) Flash1->Play();
  Timer1.SetEnabled(true);
}
