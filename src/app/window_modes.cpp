// Frame behaviour of the frameless window: the message hook for right-click menus and
// double-click full screen, full screen, fold and unfold, always on top, the side pane.
#include <windows.h>

#include "app/message_hook_rules.h"
#include "app/play81Unit.h"

namespace {
constexpr COLORREF kWindowGreen = RGB(0xC0, 0xDC, 0xC0);
}

namespace {

app::Bounds BoundsOf(const ui::Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

}  // namespace

// Nothing is examined while editorOpen is set. A snapshot of the current window and pane geometry
// goes to DecideHookAction, which picks the action; `handled` is only ever set to true here, never
// cleared, so a true from an earlier handler survives.
void TcflashForm::ApplicationMessage(MSG& msg, bool& handled) {
  if (editorOpen) return;
  // Where the mouse is now, not where it was when the message was queued.
  const POINT cursor = services.CursorPos();
  RECT window;
  GetWindowRect(Handle(), &window);
  app::HookState state;
  state.window = {window.left, window.top};
  state.windowWidth = Width();
  state.downloadPane = BoundsOf(*downwb);
  state.playlistColumn = BoundsOf(*Panel5);
  state.previewTop = flash2->Top();
  state.movieArea = BoundsOf(*Panel2);
  state.foldImageVisible = Image00->Visible();
  state.sidePage = PageControl1->ActivePageIndex();
  state.doubleClickLocked = N11->checked;
  const app::HookDecision decision = app::DecideHookAction(state, msg.message, {cursor.x, cursor.y});
  if (decision.handled) handled = true;
  switch (decision.action) {
    case app::HookAction::OpenPlaylistMenu: services.ShowPopupMenu(PopupMenu2, Handle(), cursor.x, cursor.y); break;
    case app::HookAction::OpenMovieMenu: services.ShowPopupMenu(PopupMenu1, Handle(), cursor.x, cursor.y); break;
    case app::HookAction::ToggleFullScreen: N19Click(); break;
    case app::HookAction::None: break;
  }
}

// N19's check mark is the full-screen state. Entering hides the top bar, the bottom bar and the
// side pane and maximises the window; leaving shows them again and sets N20 to checked whatever it
// was before. Realign and DoVerbShow then refit the movie to the new area.
void TcflashForm::N19Click() {
  N19->checked = !N19->checked;
  if (N19->checked) {
    Panel2->SetSingleBorder(false);
    // Read before the maximise below, which would otherwise make every saved state SW_MAXIMIZE.
    savedWindowState = IsZoomed(Handle()) ? SW_MAXIMIZE : IsIconic(Handle()) ? SW_MINIMIZE : SW_SHOWNORMAL;
    Panel1->SetVisible(false);
    Panel3->SetVisible(false);
    N20->checked = false;
    PageControl1->SetVisible(false);
    ShowWindow(Handle(), SW_MAXIMIZE);
    // Out of the picture: the system keeps the pointer at the screen's corner.
    services.MoveCursor(GetSystemMetrics(SM_CXSCREEN) + 100, GetSystemMetrics(SM_CYSCREEN) + 100);
  } else {
    Panel2->SetSingleBorder(true);
    // A saved SW_SHOWNORMAL becomes SW_RESTORE, so the maximised full-screen window goes back to
    // its normal size; a saved maximised or minimised state is replayed as it was.
    ShowWindow(Handle(), savedWindowState == SW_SHOWNORMAL ? SW_RESTORE : savedWindowState);
    Panel1->SetVisible(true);
    Panel3->SetVisible(true);
    N20->checked = true;
    PageControl1->SetVisible(true);
  }
  Realign();
  Flash1->DoVerbShow();
}

void TcflashForm::N11Click() { N11->checked = !N11->checked; }

void TcflashForm::N25Click() {
  N25->checked = !N25->checked;
  SetTopmost(N25->checked);
}

void TcflashForm::SetTopmost(bool on) {
  // Neither moved, sized nor activated: only the band of the z-order changes.
  SetWindowPos(Handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TcflashForm::N20Click() {
  N20->checked = !N20->checked;
  PageControl1->SetVisible(N20->checked);
  Flash1->DoVerbShow();
}

void TcflashForm::SpeedButton10Click() { N20Click(); }

void TcflashForm::SpeedButton6Click() { N19Click(); }

void TcflashForm::SpeedButton7Click() { ShowWindow(Handle(), SW_MINIMIZE); }

void TcflashForm::SpeedButton8Click() {
  ShowWindow(Handle(), IsZoomed(Handle()) ? SW_RESTORE : SW_MAXIMIZE);
  Flash1->DoVerbShow();
}

void TcflashForm::SpeedButton9Click() { Close(); }

void TcflashForm::FormResize() {
  if (flash2) flash2->DoVerbShow();
}

// Folds the window: the width and client height are saved before SetBounds narrows it to Panel5's
// width, and the position is saved afterwards. The client height is set to Panel1 plus Panel6. The
// window is made topmost and N25 is checked so the menu mark matches.
void TcflashForm::Image00Click() {
  Label12->SetEnabled(false);
  Label13->SetEnabled(false);
  Panel1->SetColorEnd(kWindowGreen);
  Image00->SetVisible(false);
  Image11->SetVisible(true);
  Panel11->SetAlign(ui::Align::None);
  savedWidth = Width();
  savedClientHeight = ClientSize().cy;
  SetBounds(Left(), Top(), Panel5->Width(), Height());
  savedLeft = Left();
  savedTop = Top();
  SetClientSize(Width(), Panel1->Height() + Panel6->Height());
  N25->checked = true;
  SetTopmost(true);
  Label10->SetVisible(false);
  Label1->SetVisible(false);
  PageControl1->SetVisible(false);
  Panel3->SetVisible(false);
  Flash1->DoVerbShow();
}

// Unfolds with the saved values: the width is set before the client height, and topmost is cleared
// and N25 unchecked even when the user had set them before folding.
void TcflashForm::Image11Click() {
  Label12->SetEnabled(true);
  Label13->SetEnabled(true);
  Panel1->SetColorEnd(0xFFFFFF);
  Image11->SetVisible(false);
  Image00->SetVisible(true);
  SetBounds(savedLeft, savedTop, savedWidth, Height());
  SetClientSize(Width(), savedClientHeight);
  Panel11->SetAlign(ui::Align::Right);
  N25->checked = false;
  SetTopmost(false);
  Label10->SetVisible(true);
  Label1->SetVisible(true);
  PageControl1->SetVisible(true);
  Panel3->SetVisible(true);
  Flash1->DoVerbShow();
}

void TcflashForm::ShowSidePage(int page) {
  PageControl1->SetActivePageIndex(page);
  // The label of the page shown is blue, the other green.
  auto paint = [](ui::Label& label, COLORREF color) {
    ui::FontSpec font = label.GetFont();
    font.color = color;
    label.SetFont(font);
  };
  paint(*Label12, page == 0 ? RGB(0, 0, 0xFF) : RGB(0, 0x80, 0));
  paint(*Label13, page == 1 ? RGB(0, 0, 0xFF) : RGB(0, 0x80, 0));
}

void TcflashForm::Label12Click() { ShowSidePage(0); }

void TcflashForm::Label13Click() { ShowSidePage(1); }

// The check marks are refreshed from the player and the pane each time the menu opens, because
// playing, loop and the pane's visibility also change outside this menu.
void TcflashForm::PopupMenu1Popup() {
  N1->checked = Flash1->IsPlaying();
  N2->checked = Flash1->Loop();
  N20->checked = PageControl1->Visible();
}

// Only the left button starts a drag. Releasing the capture and sending SC_MOVE | HTCAPTION starts
// the system's own window move, as a drag on a title bar would.
void TcflashForm::Panel1MouseDown(const ui::MouseEvent& e) {
  if (e.button != ui::MouseButton::Left) return;
  ReleaseCapture();
  SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}
