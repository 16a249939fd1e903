/*
 * Builds the player's main window and routes each control's events to the form's handlers. The
 * constructor lays out the top bar, bottom bar, side pane and movie area, then the two popup
 * menus, and only then wires the handlers that reach across those parts. Realign sizes everything
 * last. Controls are made through small helpers that construct and place in one step, while web
 * browsers, Flash players and sound output come from the injected services. Every event is a
 * lambda capturing `this` that forwards to a member handler, so the form must outlive its
 * controls, timers and menus.
 */
#include "app/play81Unit.h"

#include <utility>

#include "ui/tooltips.h"
#include "web/search_keywords.h"

namespace {

// One green shared by the window, bar gradients, side panels and the playlist, so their edges
// blend without seams.
constexpr COLORREF kWindowGreen = RGB(0xC0, 0xDC, 0xC0);

// Only height and colour are set; every other font property keeps the FontSpec default.
ui::FontSpec FontOf(int pixelHeight, COLORREF color = RGB(0, 0, 0)) {
  ui::FontSpec f;
  f.pixelHeight = pixelHeight;
  f.color = color;
  return f;
}

// Any arguments after the four bounds go to T's constructor after the parent. For example,
// Make<ui::ComboBox>(bar, 4, 6, 124, 20, 20) passes the last 20 to the combo box.
template <typename T, typename... Args>
std::unique_ptr<T> Make(ui::Control* parent, int left, int top, int width, int height, Args&&... args) {
  auto c = std::make_unique<T>(parent, std::forward<Args>(args)...);
  c->SetBounds(left, top, width, height);
  return c;
}

// A width or height left at 0 is passed to SetBounds unchanged.
std::unique_ptr<ui::Label> MakeLabel(ui::Control* parent, int left, int top, const std::string& caption,
                                     int width = 0, int height = 0) {
  auto l = std::make_unique<ui::Label>(parent);
  l->SetBounds(left, top, width, height);
  l->SetCaption(caption);
  return l;
}

// A nonzero group lets the button be released again (allowAllUp). sp1, sp3 and autobtn each sit
// alone in groups 1, 2 and 3, so each acts as an independent on/off toggle. Group 0 buttons stay
// plain push buttons.
std::unique_ptr<ui::SpeedButton> MakeButton(ui::Control* parent, int left, int top, int width, int height,
                                            ui::Glyph glyph, const std::string& hint, int groupIndex = 0) {
  auto b = Make<ui::SpeedButton>(parent, left, top, width, height);
  b->glyph = glyph;
  b->SetHint(hint);
  b->groupIndex = groupIndex;
  b->allowAllUp = groupIndex != 0;
  return b;
}

}  // namespace

TcflashForm::TcflashForm(app::Services& services_, std::string exePath_, std::vector<std::string> args)
    : ui::Form(L"TcflashForm", "VeraruDaziz播放器", {.closeAction = ui::CloseAction::EndProgram}),
      services(services_),
      exePath(std::move(exePath_)),
      commandLineArgs(std::move(args)) {
  // The handle is registered as the application's main window before any child control exists.
  ui::Application::Instance().mainWindow = Handle();
  SetColor(kWindowGreen);
  SetFont(FontOf(12));
  // 789 by 502 matches the fixed pieces: top bar 0..71, bottom bar 467..502 (35 high) and the side
  // pane 71..467 (396 high).
  SetClientSize(789, 502);

  BuildTopBar();
  BuildBottomBar();
  BuildSidePane();
  BuildMovieArea();
  BuildMenus();
  // This must follow all four Build calls and BuildMenus, because it hooks controls made in each
  // of them: wb1, wbwb, jswb, downwb, Image1, SpeedButton1, HomePage1, N13 and flash4.
  WireBrowserPanes();
  SetUpAddingRoads();
  Realign();

  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
  // The show handler runs only while showHandlerActive is set; any other show event is ignored.
  OnShow = [this] { if (showHandlerActive) FormShow(); };
  OnClose = [this] { return FormClose(); };
  OnResize = [this] { FormResize(); };
  // Only WM_COPYDATA is claimed, with result 0. WMCopyData queues each string and starts Timer2
  // when "##" arrives. Every other message returns false and goes on to normal handling.
  OnMessage = [this](UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    if (msg != WM_COPYDATA) return false;
    WMCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp));
    result = 0;
    return true;
  };
}

TcflashForm::~TcflashForm() {
  // Both timers are stopped first, so neither can call a handler while the form is being
  // destroyed. The message filter is then removed by the id kept at registration.
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  ui::Application::Instance().RemoveMessageFilter(messageFilterId_);
}

void TcflashForm::BuildTopBar() {
  ui::Panel::Options border;
  border.singleBorder = true;
  // The top bar shades vertically from the window green to white. Its mouse-down goes to
  // Panel1MouseDown, the same handler used by Panel12, Panel11, Panel3 and Panel9, so pressing any
  // bar background behaves the same way.
  Panel1 = std::make_unique<controls::TGPanel>(this, border);
  Panel1->SetBounds(0, 0, 789, 71);
  Panel1->SetAlign(ui::Align::Top);
  Panel1->SetColorStart(kWindowGreen);
  Panel1->SetColorEnd(0xFFFFFF);
  Panel1->SetBackGroundEffect(bdVertIn);
  Panel1->SetHint("按住鼠标可以拖曳");
  Panel1->OnMouseDown = [this](const ui::MouseEvent& e) { Panel1MouseDown(e); };

  Panel12 = std::make_unique<ui::Panel>(Panel1.get());
  Panel12->SetBounds(0, 0, 162, 69);
  Panel12->SetAlign(ui::Align::Left);
  Panel12->SetColor(kWindowGreen);
  Panel12->OnMouseDown = [this](const ui::MouseEvent& e) { Panel1MouseDown(e); };
  Labelv = MakeLabel(Panel12.get(), 4, 5, "VeraruDaziz播放器", 149, 14);
  Labelv->SetFont(FontOf(14, RGB(93, 93, 93)));
  Labelv->SetEnabled(false);
  Label12 = MakeLabel(Panel12.get(), 8, 44, "列表");
  Label12->SetFont(FontOf(16, RGB(0, 0x80, 0)));
  Label12->SetCaption("列表");
  Label12->SetHint("查看播放列表");
  Label12->OnClick = [this] { Label12Click(); };
  Label13 = MakeLabel(Panel12.get(), 52, 44, "搜索");
  Label13->SetFont(FontOf(16, RGB(0, 0x80, 0)));
  Label13->SetCaption("搜索");
  Label13->SetHint("搜索flash(mtv)");
  Label13->OnClick = [this] { Label13Click(); };
  // Image00 and Image11 share the same bounds, and Image11 starts hidden, so one spot shows either
  // the fold or the unfold image. The hook rules read Image00's visibility as the folded state.
  Image00 = Make<ui::Image>(Panel12.get(), 108, 19, 48, 48);
  Image00->SetHint("折叠");
  Image00->OnClick = [this] { Image00Click(); };
  Image11 = Make<ui::Image>(Panel12.get(), 108, 19, 48, 48);
  Image11->SetHint("展开");
  Image11->SetVisible(false);
  Image11->OnClick = [this] { Image11Click(); };
  // Draws a chevron centred in the image. When folding, d is -6, giving points (cx-8, cy+6), (cx,
  // cy-6), (cx+8, cy+6), an upward "^". When unfolding, d is +6, giving a "v".
  auto foldArrow = [](bool fold) {
    return [fold](HDC dc, const RECT& r) {
      ui::Pen pen(CreatePen(PS_SOLID, 2, RGB(0x30, 0x70, 0x30)));
      ui::Selected sel(dc, pen.get());
      int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      int d = fold ? -6 : 6;
      MoveToEx(dc, cx - 8, cy - d, nullptr);
      LineTo(dc, cx, cy + d);
      LineTo(dc, cx + 8, cy - d);
    };
  };
  Image00->OnPaintPlaceholder = foldArrow(true);
  Image11->OnPaintPlaceholder = foldArrow(false);

  Panel11 = std::make_unique<ui::Panel>(Panel1.get());
  Panel11->SetBounds(702, 0, 85, 69);
  Panel11->SetAlign(ui::Align::Right);
  Panel11->SetColor(kWindowGreen);
  Panel11->OnMouseDown = [this](const ui::MouseEvent& e) { Panel1MouseDown(e); };
  SpeedButton7 = MakeButton(Panel11.get(), 5, 3, 23, 25, ui::Glyph::Minimize, "最小化");
  SpeedButton8 = MakeButton(Panel11.get(), 31, 3, 25, 25, ui::Glyph::Maximize, "窗口最大化/还原");
  SpeedButton9 = MakeButton(Panel11.get(), 57, 3, 25, 25, ui::Glyph::Close, "退出程序");
  SpeedButton7->OnClick = [this] { SpeedButton7Click(); };
  SpeedButton8->OnClick = [this] { SpeedButton8Click(); };
  SpeedButton9->OnClick = [this] { SpeedButton9Click(); };

  ui::Control* bar = Panel1.get();
  Label8 = MakeLabel(bar, 168, 13, "Flash:");
  Label8->SetEnabled(false);
  Edit1 = Make<ui::Edit>(bar, 208, 7, 262, 20);
  // Edit1KeyDown sees every key, but the lambda returns true only for Enter.
  Edit1->OnKeyDown = [this](int key, int shift) {
    Edit1KeyDown(key, shift);
    return key == VK_RETURN;
  };
  sp1 = MakeButton(bar, 480, 5, 21, 24, ui::Glyph::Play, "播放", 1);
  // The press count goes up before sp1Click and here only; the N1 menu item counts too.
  // PlayChosenAddress calls sp1Click without counting.
  sp1->OnClick = [this] {
    ++playButtonPresses;
    sp1Click();
  };
  sp3 = MakeButton(bar, 503, 5, 21, 24, ui::Glyph::Loop,
                   "单个文件循环播放，如果要多个文件循环播放，请使用播放列表上的右键菜单", 2);
  sp3->OnClick = [this] { sp3Click(); };
  autobtn = MakeButton(bar, 526, 5, 21, 24, ui::Glyph::Skip, "自动跳过停顿", 3);
  sp5 = MakeButton(bar, 549, 5, 21, 24, ui::Glyph::Open, "浏览本地flash文件...");
  sp4 = MakeButton(bar, 573, 5, 21, 24, ui::Glyph::Cache, "查看IE缓存");
  SpeedButton13 = MakeButton(bar, 596, 5, 21, 24, ui::Glyph::Save, "保存文件");
  SpeedButton13->OnClick = [this] { SpeedButton13Click(); };
  SpeedButton3 = MakeButton(bar, 619, 5, 21, 24, ui::Glyph::Edit, "编辑播放列表，定义有效flash");
  SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
  SpeedButton1 = MakeButton(bar, 644, 5, 21, 24, ui::Glyph::Help, "查看详细帮助");
  SpeedButton10 = MakeButton(bar, 668, 5, 21, 24, ui::Glyph::SidePane, "关闭/打开左侧列表或搜索");
  SpeedButton10->OnClick = [this] { SpeedButton10Click(); };
  Label1 = MakeLabel(bar, 173, 36, "进度:");
  Label1->SetEnabled(false);
  // The track spans x 208..398 while the frame counter starts at 396, which is why the region
  // below clips the bar to 396-208 = 188 columns.
  tb1 = Make<controls::TmTrackBar>(bar, 208, 32, 190, 23);
  // The bar's last two columns lie over the frame counter beside it, where they would hide the
  // first digit; they are empty track, so the bar's window leaves them to the counter.
  SetWindowRgn(tb1->Handle(), CreateRectRgn(0, 0, 396 - 208, 23), FALSE);
  tb1->OnMouseDown = [this](const ui::MouseEvent&) { tb1MouseDown(); };
  tb1->OnMouseUp = [this](const ui::MouseEvent&) { tb1mouseup(); };
  clabel = MakeLabel(bar, 396, 36, "0000", 72, 12);
  clabel->SetFont(FontOf(11));
  clabel->SetEnabled(false);
  gpaintbox1 = Make<controls::Tgpaintbox>(bar, 477, 35, 84, 23);
  gpaintbox1->SetColor(14084566);
  // The volume box starts at 50 percent, and its mouse handler receives only the x coordinate of
  // the press.
  gpaintbox1->setPercent(50);
  gpaintbox1->SetHint("调节音量大小");
  gpaintbox1->OnMouseDown = [this](const ui::MouseEvent& e) { gpaintbox1MouseDown(e.x); };
  // A small 70 by 25 browser inside the top bar. The message hook treats its rectangle as the
  // download pane and leaves clicks there alone. New windows it opens and "save target as"
  // requests are redirected in WireBrowserPanes.
  downwb = services.CreateWebBrowser(bar);
  downwb->scrollBars = false;
  downwb->SetBounds(567, 33, 70, 25);
  SpeedButton2 = MakeButton(bar, 642, 32, 21, 24, ui::Glyph::Snapshot, "截图");
  SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
  SpeedButton6 = MakeButton(bar, 668, 32, 21, 24, ui::Glyph::FullScreen,
                            "全屏转换,在全屏状态时请用鼠标右键菜单退出全屏");
  SpeedButton6->OnClick = [this] { SpeedButton6Click(); };
  Label10 = MakeLabel(bar, 243, 140, "Flash：");
  Label10->OnClick = [this] { Label10Click(); };
}

void TcflashForm::BuildBottomBar() {
  ui::Panel::Options border;
  border.singleBorder = true;
  Panel3 = std::make_unique<controls::TGPanel>(this, border);
  // The bottom bar is docked at the bottom with a flat green fill: start and end colours are the
  // same.
  Panel3->SetBounds(0, 467, 789, 35);
  Panel3->SetAlign(ui::Align::Bottom);
  Panel3->SetColorStart(kWindowGreen);
  Panel3->SetColorEnd(kWindowGreen);
  Panel3->SetBackGroundEffect(bdLeft);
  Panel3->OnMouseDown = [this](const ui::MouseEvent& e) { Panel1MouseDown(e); };
  ColorGrid1 = Make<controls::ColorGrid>(Panel3.get(), 3, 2, 160, 26);
  ColorGrid1->SetHint("鼠标选取flash背景色");
  ColorGrid1->OnClick = [this] { ColorGrid1Click(); };
  jswb = services.CreateWebBrowser(Panel3.get());
  jswb->scrollBars = false;
  jswb->SetBounds(172, 2, 478, 27);
  Image1 = Make<ui::Image>(Panel3.get(), 656, 8, 16, 16);
  Image1->SetHint("升级");
  // Placeholder art for the upgrade image: a filled triangle with its apex at (8,2) and base from
  // (2,12) to (14,12), drawn inside the 16 by 16 box.
  Image1->OnPaintPlaceholder = [](HDC dc, const RECT& r) {
    ui::Brush b(CreateSolidBrush(RGB(0x30, 0x90, 0x30)));
    ui::Selected sel(dc, b.get());
    POINT p[3] = {{r.left + 8, r.top + 2}, {r.left + 14, r.top + 12}, {r.left + 2, r.top + 12}};
    Polygon(dc, p, 3);
  };
  creditLabel = MakeLabel(Panel3.get(), 688, 8, "Tellan软件工作室", 80, 16);
  creditLabel->SetFont(FontOf(16));
  creditLabel->SetEnabled(false);
}

void TcflashForm::BuildSidePane() {
  // TabSheet1 holds the playlist and TabSheet2 the search. The hook rules number these pages 0 and
  // 1 when deciding whether a right press opens the playlist menu.
  PageControl1 = std::make_unique<ui::PageControl>(this);
  PageControl1->SetBounds(0, 71, 165, 396);
  PageControl1->SetAlign(ui::Align::Left);
  TabSheet1 = PageControl1->AddPage();
  TabSheet2 = PageControl1->AddPage();

  ui::Panel::Options flat;
  flat.bevelOuter = ui::Bevel::None;
  // Panel5 is the playlist column the hook tests. A 104-high thumbnail and a 98-high preview are
  // stacked on top, and the list fills what remains: 396 - 104 - 98 = 194 pixels.
  Panel5 = std::make_unique<ui::Panel>(TabSheet1, flat);
  Panel5->SetBounds(0, 0, 158, 396);
  Panel5->SetAlign(ui::Align::Left);
  ui::Panel::Options lowered;
  lowered.bevelOuter = ui::Bevel::Lowered;
  Panel7 = std::make_unique<ui::Panel>(Panel5.get(), lowered);
  Panel7->SetBounds(0, 0, 158, 104);
  Panel7->SetAlign(ui::Align::Top);
  Image2 = Make<ui::Image>(Panel7.get(), 1, 1, 156, 102);
  Image2->SetAlign(ui::Align::Client);
  Image2->stretch = true;
  Image2->SetEnabled(false);
  ui::Panel::Options inner;
  inner.borderWidth = 4;
  Panel6 = std::make_unique<ui::Panel>(Panel5.get(), inner);
  Panel6->SetBounds(0, 104, 158, 98);
  Panel6->SetAlign(ui::Align::Top);
  // The preview player has no openSound set, unlike Flash1.
  flash2 = services.CreateFlashControl(Panel6.get());
  flash2->SetAlign(ui::Align::Client);
  flash2->SetScaleMode(2);
  // The list box is owner-drawn from the form's playlist object, the same one Timer2Timer appends
  // handed-over entries to.
  ListBox1 = std::make_unique<PlaylistListBox>(Panel5.get(), 12, playlist);
  ListBox1->SetColor(kWindowGreen);
  ListBox1->SetFont(FontOf(12));
  ListBox1->SetAlign(ui::Align::Client);
  ListBox1->OnDrawItem = [this](HDC dc, int index, const RECT& r, const ui::DrawItemState& s) {
    ListBox1DrawItem(dc, index, r, s);
  };
  ListBox1->OnClick = [this] { ListBox1Click(); };
  ListBox1->OnDblClick = [this] { ListBox1DblClick(); };

  Panel9 = std::make_unique<controls::TGPanel>(TabSheet2, flat);
  Panel9->SetBounds(0, 0, 165, 67);
  Panel9->SetAlign(ui::Align::Top);
  Panel9->SetColorStart(0xFFFFFF);
  Panel9->SetColorEnd(kWindowGreen);
  Panel9->SetBackGroundEffect(bdDown);
  Panel9->OnMouseDown = [this](const ui::MouseEvent& e) { Panel1MouseDown(e); };
  BuildSearchBar();
  wb1 = services.CreateWebBrowser(TabSheet2);
  wb1->SetAlign(ui::Align::Client);
}

void TcflashForm::BuildSearchBar() {
  ui::Control* bar = Panel9.get();
  // The trailing 20 goes to the ComboBox constructor. The list is filled with preset keywords and
  // "mtv" is shown first.
  cb1 = Make<ui::ComboBox>(bar, 4, 6, 124, 20, 20);
  cb1->SetFont(FontOf(12));
  cb1->SetItems(web::PresetKeywords());
  cb1->SetText("mtv");
  cb1->OnKeyDown = [this](int key, int shift) {
    cb1KeyDown(key, shift);
    return key == VK_RETURN;
  };
  SpeedButton4 = MakeButton(bar, 131, 5, 28, 23, ui::Glyph::None, "");
  SpeedButton4->SetCaption("搜");
  SpeedButton4->OnClick = [this] { SpeedButton4Click(); };
  Label9 = MakeLabel(bar, 4, 41, "找到0条");
  SpinEdit1 = Make<ui::SpinEdit>(bar, 84, 37, 52, 21);
  SpinEdit1->SetHint("分页,上箭头往后翻，下箭头往前翻");
  SpinEdit1->SetEnabled(false);
  SpinEdit1->OnChange = [this] { SpinEdit1Change(); };
  Label5 = MakeLabel(bar, 140, 41, "页");
  // The page behind a clicked result loads here, out of sight.
  ui::Panel::Options flat;
  flat.bevelOuter = ui::Bevel::None;
  Panel10 = std::make_unique<ui::Panel>(bar, flat);
  Panel10->SetBounds(156, 58, 7, 8);
  Panel10->SetEnabled(false);
  // The hidden browser reports each finished document, frames included, to wbwbDocumentComplete.
  wbwb = services.CreateWebBrowser(Panel10.get());
  wbwb->SetBounds(0, 0, 8, 6);
}

void TcflashForm::WireBrowserPanes() {
  wb1->OnBeforeNavigate2 = [this](const std::string& url, bool& cancel) { wb1BeforeNavigate2(url, cancel); };
  wb1->OnShowContextMenu = [this] { return wb1ShowContextMenu(); };
  wbwb->OnDocumentComplete = [this](web::WebBrowser* frame) { wbwbDocumentComplete(frame); };
  jswb->OnShowContextMenu = [this] { return jswbShowContextMenu(); };
  downwb->OnShowContextMenu = [this] { return downwbShowContextMenu(); };
  // Pop-ups from the download pane open through the shell instead of a new browser window, and
  // "save target as" goes to SaveLinkTarget.
  downwb->OnNewWindow = [this](const std::string& url) { services.ShellOpen(url); };
  downwb->OnSaveTargetAs = [this](const std::string& url) { SaveLinkTarget(url); };
  Image1->OnClick = [this] { Image1Click(); };
  SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
  HomePage1->OnClick = [this] { HomePage1Click(); };
  N13->OnClick = [this] { N13Click(); };
  flash4->OnClick = [this] { flash4Click(); };
}

void TcflashForm::ShowChosenAddress(const std::string& address) {
  // The address is read back from Edit1, so the download link shows the text as the edit holds it.
  Edit1->SetText(address);
  ShowDownloadLink(Edit1->Text());
}

void TcflashForm::PlayChosenAddress(const std::string& address) {
  // Find returns a negative index when the address is not listed. A listed address is selected and
  // played as if double-clicked. In every case the play button is then pressed down and its click
  // handler run.
  int listed = playlist.Find(address);
  if (listed >= 0) {
    playlist.Select(listed);
    ListBox1DblClick();
  }
  sp1->SetDown(true);
  sp1Click();
}

void TcflashForm::BuildMovieArea() {
  ui::Panel::Options border;
  border.singleBorder = true;
  border.bevelOuter = ui::Bevel::None;
  // The movie area is client-aligned, so it takes whatever the bars and side pane leave: 789 - 165
  // = 624 by 396 at the initial size. The hook's movie band is this panel's vertical span.
  Panel2 = std::make_unique<ui::Panel>(this, border);
  Panel2->SetColor(RGB(0, 0, 0));
  Panel2->SetAlign(ui::Align::Client);
  ui::Panel::Options flat;
  flat.bevelOuter = ui::Bevel::None;
  Panel4 = std::make_unique<ui::Panel>(Panel2.get(), flat);
  Panel4->SetColor(RGB(0, 0, 0));
  Panel4->SetAlign(ui::Align::Client);
  Flash1 = services.CreateFlashControl(Panel4.get());
  Flash1->SetAlign(ui::Align::Client);
  Flash1->SetScaleMode(0);
  Flash1->OnReadyStateChange = [this](int state) { Flash1ReadyStateChange(state); };
  Flash1->OnScriptsHalted = [this] { Flash1ScriptsHalted(); };
  Flash1->OnMemoryBudgetExceeded = [this] { Flash1MemoryBudgetExceeded(); };
  // The main view plays the movie's sound; the preview stays silent, or the playlist's movie
  // would sound twice, slightly out of step.
  Flash1->openSound = [this](playback::SoundOutput::Source source) {
    return services.OpenSoundOutput(std::move(source));
  };
}

void TcflashForm::BuildMenus() {
  // PopupMenu1 is the movie menu the hook opens over the movie band. Each Add takes an item name
  // and a caption, and "-" adds a separator.
  auto& m1 = PopupMenu1;
  N3 = m1.Add("N3", "放大");
  N4 = m1.Add("N4", "缩小");
  N1 = m1.Add("N1", "播放");
  N1->checked = true;
  N2 = m1.Add("N2", "循环");
  n41 = m1.Add("n41", "显示模式:保持比例");
  n41->checked = true;
  n42 = m1.Add("n42", "显示模式:填充整个窗口或屏幕");
  m1.Add("N7", "-");
  N19 = m1.Add("N19", "全屏");
  // The hook reads N11's checked state as the lock that stops double-clicks from toggling full
  // screen.
  N11 = m1.Add("N11", "禁止鼠标双击切换全屏(用于玩游戏)");
  N25 = m1.Add("N25", "窗口在最前面");
  N20 = m1.Add("N20", "显示播放列表");
  N20->checked = true;
  m1.Add("N9", "-");
  flash3 = m1.Add("flash3", "关联flash影片文件");
  flash3->checked = true;
  flash4 = m1.Add("flash4", "Scrivo...");
  flash8 = m1.Add("flash8", "Lumora");
  N13 = m1.Add("N13", "向朋友推荐本软件...");
  // This separator is added but kept hidden.
  m1.Add("N17", "-")->visible = false;
  N16 = m1.Add("N16", "打开文件...");
  IE1 = m1.Add("IE1", "打开IE缓存");
  flash6 = m1.Add("flash6", "保存flash屏幕...");
  flash6->visible = false;
  N5 = m1.Add("N5", "保存文件...");
  m1.Add("N18", "-");
  // A disabled caption line that cannot be clicked.
  m1.Add("studio", "Tellan软件工作室")->enabled = false;
  HomePage1 = m1.Add("HomePage1", "http://www.tellan-studio.example/");

  N3->OnClick = [this] { N3Click(); };
  N4->OnClick = [this] { N4Click(); };
  N1->OnClick = [this] {
    ++playButtonPresses;
    N1Click();
  };
  N2->OnClick = [this] { N2Click(); };
  n41->OnClick = [this] { n41Click(); };
  n42->OnClick = [this] { n42Click(); };
  N19->OnClick = [this] { N19Click(); };
  N11->OnClick = [this] { N11Click(); };
  N25->OnClick = [this] { N25Click(); };
  N20->OnClick = [this] { N20Click(); };
  flash3->OnClick = [this] { flash3Click(); };
  N5->OnClick = [this] { N5Click(); };
  // Only the movie menu has an OnPopup handler; PopupMenu2 items are used as they stand.
  PopupMenu1.OnPopup = [this] { PopupMenu1Popup(); };

  auto& m2 = PopupMenu2;
  // PopupMenu2 is the playlist menu. The hook opens it on a right press over the playlist column,
  // but only while the side pane shows page 0.
  N21 = m2.Add("N21", "播放预览");
  N22 = m2.Add("N22", "循环");
  N22->checked = true;
  N6 = m2.Add("N6", "放大");
  N8 = m2.Add("N8", "缩小");
  N12 = m2.Add("N12", "本地文件顺序播放");
  m2.Add("N26", "-");
  N27 = m2.Add("N27", "显示画中画");
  N27->checked = true;
  flash5 = m2.Add("flash5", "显示flash预览窗");
  flash5->checked = true;
  m2.Add("N31", "-");
  N29 = m2.Add("N29", "删除文件或网址");
  N10 = m2.Add("N10", "删除全部网址");
  N33 = m2.Add("N33", "自动整理本地文件");
  N14 = m2.Add("N14", "编辑播放列表...");
  flash7 = m2.Add("flash7", "定义有效flash...");

  N21->OnClick = [this] { N21Click(); };
  N22->OnClick = [this] { N22Click(); };
  N6->OnClick = [this] { N6Click(); };
  N8->OnClick = [this] { N8Click(); };
  N12->OnClick = [this] { N12Click(); };
  N27->OnClick = [this] { N27Click(); };
  flash5->OnClick = [this] { flash5Click(); };
  N29->OnClick = [this] { N29Click(); };
  N10->OnClick = [this] { N10Click(); };
  N33->OnClick = [this] { N33Click(); };
  N14->OnClick = [this] { N14Click(); };
  flash7->OnClick = [this] { flash7Click(); };
}
