#pragma once
// The main form: it owns every control, menu, timer, string list and the settings file for the
// life of the process. Its handlers are named after the control and the event and live beside
// it in app/form/, one file per subsystem; the subsystem folders hold only what they use.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "app/settings_file.h"
#include "controls/GPanel.h"
#include "controls/gpaintbox.h"
#include "controls/mTrackBar.h"
#include "controls/ColorGrid.h"
#include "playback/flash_control.h"
#include "playlist/DropTarget.h"
#include "playlist/IECache.h"
#include "playlist/locale_comparison.h"
#include "playlist/playlist_list_box.h"
#include "playlist/playlist_model.h"
#include "ui/application.h"
#include "ui/background_job.h"
#include "ui/graphic_controls.h"
#include "ui/combo_box.h"
#include "ui/popup_menu.h"
#include "ui/spin_edit.h"
#include "ui/timer.h"
#include "ui/windowed_controls.h"
#include "web/web_browser.h"

class TcflashForm : public ui::Form {
 public:
  // commandLineArgs: the program's arguments split by the program's own rule.
  TcflashForm(app::Services& services, std::string exePath, std::vector<std::string> commandLineArgs);
  ~TcflashForm() override;

  // Lifecycle.
  void FormCreate();
  void FormShow();
  bool FormClose();  // false when a settings write failed and the window stays open
  void FormDestroy();
  // The application's report of an error nothing else caught, under the application's title.
  void ShowErrorReport(const std::string& text);

  // Hand-off from a second start.
  void WMCopyData(const COPYDATASTRUCT* data);
  void Timer2Timer();

  // Playback.
  void sp1Click();
  void Flash1ReadyStateChange(int newState);
  void Flash1ScriptsHalted();
  void Flash1MemoryBudgetExceeded();
  void N1Click();
  void N2Click();
  void sp3Click();
  void N3Click();
  void N4Click();
  void n41Click();
  void n42Click();
  void ColorGrid1Click();
  void Label10Click();
  void Timer1Timer();
  void tb1MouseDown();
  void tb1mouseup();
  void gpaintbox1MouseDown(int x);
  void SpeedButton2Click();
  void N5Click();
  void SpeedButton13Click();

  // Playlist.
  void ListBox1DrawItem(HDC dc, int index, const RECT& rect, const ui::DrawItemState& state);
  void ListBox1Click();
  void ListBox1DblClick();
  void Edit1KeyDown(int key, int shift);
  void N21Click();
  void N22Click();
  void N6Click();
  void N8Click();
  void N12Click();
  void N27Click();
  void flash5Click();
  void AdvanceToNextLocalFile();
  void N29Click();
  void N10Click();
  void N33Click();
  void N14Click();
  void flash7Click();
  void SpeedButton3Click();
  void LoadPlaylistFile();
  void SavePlaylistFile();

  // Adding movies: the open dialog, drops on the movie, the browser cache.
  void sp5Click();
  void N16Click();
  void DropAllTarget1Drop(TDropTarget& sender, TShiftState shift, POINT point, DWORD& effect);
  void sp4Click();
  void IE1Click();
  // Runs on the scan's own thread.
  void IECache1Entry(TIECache& sender, bool& cancel);

  // Window chrome.
  void ApplicationMessage(MSG& msg, bool& handled);
  void N19Click();
  void N11Click();
  void N25Click();
  void N20Click();
  void SpeedButton6Click();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void SpeedButton9Click();
  void SpeedButton10Click();
  void FormResize();
  void Image00Click();
  void Image11Click();
  void Label12Click();
  void Label13Click();
  void PopupMenu1Popup();
  void Panel1MouseDown(const ui::MouseEvent& e);

  // Shell integration.
  void CheckSwfAssociation();
  void AssociateSwf();
  void RestoreSwfAssociation();
  void flash3Click();
  void ShowDownloadLink(const std::string& address);

  // Online search.
  void SpeedButton4Click();
  void cb1KeyDown(int key, int shift);
  void SpinEdit1Change();
  void ShowResultPage(const std::string& body, int page);

  // Browser panes.
  void wb1BeforeNavigate2(const std::string& url, bool& cancel);
  void wbwbDocumentComplete(web::WebBrowser* frame);
  long wb1ShowContextMenu();
  long jswbShowContextMenu();
  long downwbShowContextMenu();
  void SaveLinkTarget(const std::string& url);

  // A movie address chosen in the playlist, the address box or a search result: the form, not
  // the views, ties the playlist to the browser panes.
  // The address goes into the address box and its download link into the link pane.
  void ShowChosenAddress(const std::string& address);
  // A listed address is selected and played as a double-click plays it; then the address plays.
  void PlayChosenAddress(const std::string& address);

  // External launches.
  void LaunchUpgrade();
  void Image1Click();
  void SpeedButton1Click();
  void HomePage1Click();
  void N13Click();
  void flash4Click();

  // --- Form fields ---
  // The playlist; ListBox1 shows it.
  PlaylistModel playlist{CompareUserLocaleNoCase};
  std::string exeDir;
  std::unique_ptr<app::SettingsFile> settings;
  std::string lastFileName;
  bool firstRun = false;
  std::vector<std::string> pendingList;
  std::vector<std::string> cacheList;
  // Set while the cache is read on the window's own thread (when no thread of its own could be
  // had); a walk on its own thread leaves the progress timer working.
  bool scanning = false;
  // The user's presses of the play button and of the play menu item, so the end of a cache
  // scan can tell whether the user has played or paused meanwhile.
  unsigned playButtonPresses = 0;
  bool editorOpen = false;
  int32_t lastFrame = 0;
  int haltNoticeTicks = 0;  // progress ticks a notice about the movie (scripts stopped, memory) still stays in clabel
  bool stallPending = false;
  int thumbTick = 0;
  int configXX = -999, configYY = -999, configCC = 0;
  bool showHandlerActive = true;
  int savedWindowState = SW_SHOWNORMAL;
  int savedLeft = 0, savedTop = 0, savedWidth = 0, savedClientHeight = 0;
  std::string searchWord;
  bool hiddenPageDone = false;
  bool waitingForHiddenPage = false;
  unsigned hiddenPageWaitMs = 30000;  // the wait for the page behind a result gives up after this

  // --- Controls (designer names) ---
  std::unique_ptr<controls::TGPanel> Panel1;
  std::unique_ptr<ui::Panel> Panel12;
  std::unique_ptr<ui::Label> Labelv;
  std::unique_ptr<ui::Label> Label12;
  std::unique_ptr<ui::Label> Label13;
  std::unique_ptr<ui::Image> Image00;
  std::unique_ptr<ui::Image> Image11;
  std::unique_ptr<ui::Panel> Panel11;
  std::unique_ptr<ui::SpeedButton> SpeedButton7, SpeedButton8, SpeedButton9;
  std::unique_ptr<ui::Label> Label8;
  std::unique_ptr<ui::Edit> Edit1;
  std::unique_ptr<ui::SpeedButton> sp1, sp3, autobtn, sp5, sp4, SpeedButton13, SpeedButton3, SpeedButton1,
      SpeedButton10;
  std::unique_ptr<ui::Label> Label1;
  std::unique_ptr<controls::TmTrackBar> tb1;
  std::unique_ptr<ui::Label> clabel;
  std::unique_ptr<controls::Tgpaintbox> gpaintbox1;
  std::unique_ptr<web::WebBrowser> downwb;
  std::unique_ptr<ui::SpeedButton> SpeedButton2, SpeedButton6;
  std::unique_ptr<ui::Label> Label10;
  std::unique_ptr<controls::TGPanel> Panel3;
  std::unique_ptr<controls::ColorGrid> ColorGrid1;
  std::unique_ptr<web::WebBrowser> jswb;
  std::unique_ptr<ui::Image> Image1;
  std::unique_ptr<ui::Label> creditLabel;
  std::unique_ptr<ui::PageControl> PageControl1;
  ui::Panel* TabSheet1 = nullptr;
  ui::Panel* TabSheet2 = nullptr;
  std::unique_ptr<ui::Panel> Panel5;
  std::unique_ptr<ui::Panel> Panel7;
  std::unique_ptr<ui::Image> Image2;
  std::unique_ptr<ui::Panel> Panel6;
  std::unique_ptr<playback::FlashControl> flash2;
  std::unique_ptr<PlaylistListBox> ListBox1;
  std::unique_ptr<controls::TGPanel> Panel9;
  std::unique_ptr<ui::ComboBox> cb1;
  std::unique_ptr<ui::SpeedButton> SpeedButton4;
  std::unique_ptr<ui::Label> Label9;
  std::unique_ptr<ui::SpinEdit> SpinEdit1;
  std::unique_ptr<ui::Label> Label5;
  std::unique_ptr<ui::Panel> Panel10;
  std::unique_ptr<web::WebBrowser> wb1;
  std::unique_ptr<web::WebBrowser> wbwb;
  std::unique_ptr<ui::Panel> Panel2;
  std::unique_ptr<ui::Panel> Panel4;
  std::unique_ptr<playback::FlashControl> Flash1;

  // The open dialog's settings, kept between openings.
  app::FileDialogRequest od1;
  TIECache IECache1;
  // The cache walk's thread. Declared after the enumerator and the list it fills, so it ends
  // the walk before they go.
  ui::BackgroundJob cacheScan;
  // Declared after the panel it is attached to, so it lets go of the window first.
  std::unique_ptr<TDropAllTarget> DropAllTarget1;

  ui::Timer Timer1{500};
  ui::Timer Timer2{1000};
  ui::PopupMenu PopupMenu1;
  ui::PopupMenu PopupMenu2;
  // Menu items by designer name.
  ui::MenuItem *N3 = nullptr, *N4 = nullptr, *N1 = nullptr, *N2 = nullptr, *n41 = nullptr, *n42 = nullptr,
               *N19 = nullptr, *N11 = nullptr, *N25 = nullptr, *N20 = nullptr, *flash3 = nullptr,
               *flash4 = nullptr, *flash8 = nullptr, *N13 = nullptr, *N16 = nullptr, *IE1 = nullptr,
               *flash6 = nullptr, *N5 = nullptr, *HomePage1 = nullptr;
  ui::MenuItem *N21 = nullptr, *N22 = nullptr, *N6 = nullptr, *N8 = nullptr, *N12 = nullptr, *N27 = nullptr,
               *flash5 = nullptr, *N29 = nullptr, *N10 = nullptr, *N33 = nullptr, *N14 = nullptr,
               *flash7 = nullptr;

  app::Services& services;
  const std::string exePath;
  const std::vector<std::string> commandLineArgs;

 private:
  int messageFilterId_ = 0;
  // The window in the topmost band of the z-order, or out of it.
  void SetTopmost(bool on);
  void BuildTopBar();
  void BuildBottomBar();
  void BuildSidePane();
  void BuildMovieArea();
  void BuildMenus();
  void BuildSearchBar();
  void WireBrowserPanes();
  // Handles window messages until the hidden pane has completed its page; false on time-out or
  // when the program is ending.
  bool WaitForHiddenPage();
  // The open dialog's settings, the cache enumerator and the drop target, and their buttons.
  void SetUpAddingRoads();
  // The side pane on page 0 (playlist) or 1 (search), with the page labels' colours.
  void ShowSidePage(int page);
  bool IsExistingFile(const std::string& path) const;
  bool IsExistingFolder(const std::string& path) const;
  // Stops the main player and releases the Play button, as every adding road does first.
  void StopMainPlayer();
  // Selects the entry, brings it into view, previews and plays it.
  void SelectAndPlay(int index);
  // The end of a cache scan, back on the window's thread: what it found joins the playlist.
  struct CacheScanRun;
  void CacheScanDone(CacheScanRun& run);
};
