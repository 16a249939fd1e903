// Frame behaviour of the frameless window: the message hook for right-click menus and
// double-click full screen, full screen, fold and unfold, always on top, the side pane.
#include <windows.h>

#include "app/play81Unit.h"

namespace {
constexpr COLORREF kWindowGreen = RGB(0xC0, 0xDC, 0xC0);
}

void TcflashForm::ApplicationMessage(MSG& msg, bool& handled) {
  if (editorOpen) return;
  POINT p;
  GetCursorPos(&p);
  RECT window;
  GetWindowRect(Handle(), &window);
  const int wl = window.left, wt = window.top;
  // The download pane keeps its own right-click menu.
  if (wl + downwb->Left() < p.x && p.x < wl + downwb->Left() + downwb->Width() && wt + downwb->Top() < p.y &&
      p.y < wt + downwb->Top() + downwb->Height())
    return;
  if (msg.message != WM_LBUTTONDBLCLK && msg.message != WM_RBUTTONDOWN) return;

  if (Image00->Visible()) {
    // The bounds are the controls' own, relative to their parents, used as they are.
    if (wl < p.x && p.x < wl + Panel5->Width() && wt + Panel5->Top() + flash2->Top() < p.y &&
        p.y < wt + Panel5->Top() + Panel5->Height()) {
      if (msg.message == WM_RBUTTONDOWN) {
        handled = true;
        if (PageControl1->ActivePageIndex() == 0) PopupMenu2.Popup(Handle(), p.x, p.y);
      }
      return;
    }
  }
  int bandTop = Panel2->Top();
  if (wt + bandTop < p.y && p.y < wt + bandTop + Panel2->Height()) {
    if (msg.message == WM_RBUTTONDOWN) {
      handled = true;
      if (Panel5->Width() != Width()) PopupMenu1.Popup(Handle(), p.x, p.y);
    } else if (!N11->checked) {
      handled = true;
      N19Click();
    }
  }
}

void TcflashForm::N19Click() {
  N19->checked = !N19->checked;
  if (N19->checked) {
    Panel2->SetSingleBorder(false);
    savedWindowState = IsZoomed(Handle()) ? SW_MAXIMIZE : IsIconic(Handle()) ? SW_MINIMIZE : SW_SHOWNORMAL;
    Panel1->SetVisible(false);
    Panel3->SetVisible(false);
    N20->checked = false;
    PageControl1->SetVisible(false);
    ShowWindow(Handle(), SW_MAXIMIZE);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) + 100, GetSystemMetrics(SM_CYSCREEN) + 100);
  } else {
    Panel2->SetSingleBorder(true);
    ShowWindow(Handle(), savedWindowState == SW_MAXIMIZE ? SW_MAXIMIZE : SW_RESTORE);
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
  SetWindowPos(Handle(), N25->checked ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TcflashForm::N20Click() {
  N20->checked = !N20->checked;
  PageControl1->SetVisible(N20->checked);
  Flash1->DoVerbShow();
}

void TcflashForm::Image00Click() {
  Label12->SetEnabled(false);
  Label13->SetEnabled(false);
  Panel1->SetColorEnd(kWindowGreen);
  Image00->SetVisible(false);
  Image11->SetVisible(true);
  Panel11->SetAlign(ui::Align::None);
  savedWidth = Width();
  savedClientHeight = Height();
  SetBounds(Left(), Top(), Panel5->Width(), Height());
  savedLeft = Left();
  savedTop = Top();
  SetBounds(Left(), Top(), Width(), Panel1->Height() + Panel6->Height());
  N25->checked = true;
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Label10->SetVisible(false);
  Label1->SetVisible(false);
  PageControl1->SetVisible(false);
  Panel3->SetVisible(false);
  Flash1->DoVerbShow();
}

void TcflashForm::Image11Click() {
  Label12->SetEnabled(true);
  Label13->SetEnabled(true);
  Panel1->SetColorEnd(0xFFFFFF);
  Image11->SetVisible(false);
  Image00->SetVisible(true);
  SetBounds(savedLeft, savedTop, savedWidth, savedClientHeight);
  Panel11->SetAlign(ui::Align::Right);
  N25->checked = false;
  SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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

void TcflashForm::PopupMenu1Popup() {
  N1->checked = Flash1->IsPlaying();
  N2->checked = Flash1->Loop();
  N20->checked = PageControl1->Visible();
}

void TcflashForm::Panel1MouseDown(const ui::MouseEvent& e) {
  if (e.button != ui::MouseButton::Left) return;
  ReleaseCapture();
  SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}
