// Program entry: one player at a time. A second start hands its single argument to the
// running window and ends.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "app/play81Unit.h"
#include "app/single_instance.h"
#include "base/command_line.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::vector<std::string> args = SplitCommandLine(SkipProgramName(GetCommandLineA()));
  app::InstanceMutex mutex("kkktllash");
  if (!mutex.IsFirstInstance()) {
    app::HandOffToRunningInstance(args);
    return 0;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  OleInitialize(nullptr);

  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof path - 1);

  ui::Application::Instance().SetTitle("VeraruDaziz播放器");
  auto services = app::MakeRealServices();
  {
    TcflashForm form(*services, path, args);
    form.FormCreate();
    form.CenterOnScreen();
    form.Show();
    ui::Application::Instance().Run();
    form.FormDestroy();
  }
  OleUninitialize();
  return 0;
}
