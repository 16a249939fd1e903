// Creation, first show, close and destruction of the main form, and the settings file.
#include <windows.h>

#include <stdexcept>

#include "app/play81Unit.h"
#include "base/text.h"
#include "controls/volume_wedge.h"

namespace {
constexpr uint32_t kWindowGreenRgb = 0xC0DCC0;  // red C0, green DC, blue C0 in the control's order
}

void TcflashForm::FormCreate() {
  Labelv->SetCaption("Duzezaroviriva8.1");
  wb1->Navigate("about:blank");
  downwb->Navigate("about:blank");
  cacheList.clear();
  pendingList.clear();
  scanning = false;
  editorOpen = false;
  stallPending = false;
  try {
    DropAllTarget1->Register(Panel4.get(), "Panel4");
  } catch (const std::runtime_error& e) {
    // The application's error report; the player works on, only without dropped files.
    ShowErrorReport(e.what());
  }
  // Every window of the form paints through an off-screen buffer (ui::Control::PaintWindow),
  // so the form is double-buffered from the start.

  std::uint32_t volume = 0;
  services.GetWaveOutVolume(volume);  // a failed read leaves the word as it was
  gpaintbox1->setPercent(PercentFromVolumeWord(volume));

  // A GBK character may end in the byte of a backslash: only whole characters are separators.
  size_t slash = FindLastOfChars(exePath, "\\/");
  exeDir = slash == std::string::npos ? std::string() : exePath.substr(0, slash);
  if (exeDir.empty() || exeDir.back() != '\\') exeDir += '\\';

  jswb->Navigate(exeDir + "weather.htm");

  settings = std::make_unique<app::SettingsFile>(exeDir + "tlflash.ini", [](const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
  N11->checked = settings->ReadBool("config", "disableclick", true);
  configXX = settings->ReadInteger("config", "xx", -999);
  configYY = settings->ReadInteger("config", "yy", -999);
  configCC = settings->ReadInteger("config", "cc", 0);
  lastFileName = settings->ReadString("filename", "last", "");
  N21->checked = settings->ReadInteger("preview", "play", 0) == 1;
  firstRun = settings->ReadInteger("run", "first", 1) == 1;
  od1.initialDir = exeDir;

  for (playback::FlashControl* f : {Flash1.get(), flash2.get()}) {
    f->SetBGColor("");
    f->SetBackgroundColor(0);
  }

  LoadPlaylistFile();

  if (commandLineArgs.size() == 1) {
    const std::string& arg = commandLineArgs[0];
    int found = playlist.Find(arg);
    if (found < 0) {
      playlist.Insert(0, arg);
      playlist.Select(0);
    } else {
      playlist.Select(found);
    }
  } else {
    playlist.Select(playlist.Find(lastFileName));
  }

  messageFilterId_ =
      ui::Application::Instance().AddMessageFilter([this](MSG& msg, bool& handled) { ApplicationMessage(msg, handled); });
}

void TcflashForm::FormShow() {
  CheckSwfAssociation();
  downwb->LoadFromString("<body bgcolor=\"#D9EAD9\">");
  Label13Click();
  Flash1->DoVerbShow();

  if (!playlist.Empty() && playlist.Selected() >= 0) {
    ListBox1Click();
    ListBox1DblClick();
  } else {
    flash2->SetBackgroundColor(kWindowGreenRgb);
    Flash1->SetBackgroundColor(kWindowGreenRgb);
  }

  if (firstRun) {
    int answer = services.ShowMessage(Handle(), "这是你第一次运行本程序，是否设置双击flash文件时启动本播放器？", "提示",
                                      MB_OKCANCEL);
    if (answer == IDCANCEL) {
      services.ShowMessage(Handle(), "稍后你仍然可以通过在播放主窗口中点击右键的菜单中高级选项来设置此项功能。", "提示",
                           MB_OK);
    } else {
      AssociateSwf();
    }
    std::string demo = exeDir + "demo.swf";
    if (IsExistingFile(demo)) Edit1->SetText(demo);
  }
  showHandlerActive = false;
}

bool TcflashForm::FormClose() {
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  try {
    settings->WriteInteger("preview", "play", N21->checked ? 1 : 0);
    settings->WriteInteger("run", "first", 0);
    settings->WriteString("filename", "last", Edit1->Text());
    settings->WriteBool("config", "disableclick", N11->checked);
    settings->WriteInteger("config", "xx", configXX);
    settings->WriteInteger("config", "yy", configYY);
    settings->WriteInteger("config", "cc", configCC);
  } catch (const app::SettingsWriteError& e) {
    // The application's error report; the window stays open and the playlist is not saved.
    ShowErrorReport(e.what());
    return false;
  }
  SavePlaylistFile();
  return true;
}

void TcflashForm::ShowErrorReport(const std::string& text) {
  services.ShowMessage(Handle(), text, "VeraruDaziz播放器", MB_OK | MB_ICONSTOP);
}

void TcflashForm::FormDestroy() {
  cacheScan.Stop();  // a cache walk still under way fills cacheList
  cacheList.clear();
  pendingList.clear();
  settings.reset();
}
