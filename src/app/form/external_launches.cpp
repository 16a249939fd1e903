// Work handed to other programs: the updater, the help and home pages, the recommendation mail
// and the sibling screensaver product.
#include <windows.h>

#include <cstdint>

#include "app/play81Unit.h"
#include "web/search_results.h"

namespace {

constexpr char kScrivoKey[] = "Software\\dorovudezudare\\Scrivo";

// The "filename" value of the sibling product's key, which is created when missing.
std::string ScrivoLocation() {
  // The key is opened under the current user, or created when absent, with read and write access;
  // any failure gives an empty location.
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kScrivoKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return {};
  char value[2048];
  // One byte is held back so a terminator still fits when the stored string has none.
  DWORD size = sizeof value - 1, type = 0;
  std::string location;
  // Only string types are taken; a value of any other type leaves the location empty.
  if (RegQueryValueExA(key, "filename", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    value[size < sizeof value ? size : sizeof value - 1] = '\0';
    location = value;
  }
  RegCloseKey(key);
  return location;
}

}  // namespace

void TcflashForm::LaunchUpgrade() {
  const std::string updater = exeDir + "upgrade.exe";
  if (!IsExistingFile(updater)) {
    services.ShowMessage(Handle(), "没有发现upgrade.exe，请检查程序安装目录是否完整。", "提示", MB_OK);
    return;
  }
  // The updater gets this window's handle as a decimal number after a space, and the window is
  // minimized once the launch has been asked for.
  services.RunProgram(updater + " " + std::to_string(reinterpret_cast<std::uintptr_t>(Handle())));
  ShowWindow(Handle(), SW_MINIMIZE);
}

void TcflashForm::Image1Click() { LaunchUpgrade(); }

void TcflashForm::SpeedButton1Click() { services.ShellOpen(web::kHelpPageAddress); }

void TcflashForm::HomePage1Click() { services.ShellOpen(web::kHomePageAddress); }

void TcflashForm::N13Click() {
  services.ShellOpen(std::string("mailto:?subject=推荐Verarudaziz播放器&body=VeraruDaziz播放器是一个简单好用的播放器，"
                                 "可在下面的网址下载： ") +
                     web::kHomePageAddress);
}

void TcflashForm::flash4Click() {
  std::string location = ScrivoLocation();
  // An empty location, from a missing key, a missing value or a non-string type, falls back to the
  // download message.
  if (!location.empty()) {
    services.ShellOpen(location);
    return;
  }
  services.ShowMessage(Handle(), std::string("Scrivo可以在这里下载:\r\n") + web::kScrivoDownloadAddress, "提示", MB_OK);
}
