// The snapshot of the view into "prev.bmp", and saving the current movie as an SWF file.
#include <windows.h>

#include <string>
#include <vector>

#include "app/play81Unit.h"
#include "base/file_io.h"
#include "ui/tooltips.h"

namespace {

// The bitmap as the bytes of a 24-bit BMP file; empty when its pixels cannot be read.
std::string BmpFileBytes(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = bm.bmWidth;
  info.biHeight = bm.bmHeight;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const size_t stride = (static_cast<size_t>(bm.bmWidth) * 3 + 3) & ~size_t{3};
  std::vector<char> pixels(stride * static_cast<size_t>(bm.bmHeight));
  {
    ui::WindowDC screen(nullptr);
    if (!GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(),
                   reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS))
      return {};
  }
  info.biSizeImage = static_cast<DWORD>(pixels.size());
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  bytes.append(pixels.data(), pixels.size());
  return bytes;
}

bool MoveOverOldFile(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Hints stay off while the view is captured, so no tooltip lands in the picture.
class TooltipsOff {
 public:
  TooltipsOff() { ui::Tooltips::SetActive(false); }
  ~TooltipsOff() { ui::Tooltips::SetActive(true); }
  TooltipsOff(const TooltipsOff&) = delete;
  TooltipsOff& operator=(const TooltipsOff&) = delete;
};

}  // namespace

void TcflashForm::SpeedButton2Click() {
  TooltipsOff hintsOff;
  const bool wasPlaying = Flash1->IsPlaying();
  Flash1->StopPlay();
  Label10Click();
  if (wasPlaying) Flash1->Play();
  // Written whole, so a failed write keeps the previous snapshot; the failure goes to the
  // application's error report and nothing is opened.
  const std::string path = exeDir + "prev.bmp";
  const std::string bytes = BmpFileBytes(Image2->GetBitmap());
  if (bytes.empty() || !WriteFileAtomically(path, bytes, &MoveOverOldFile)) {
    ShowErrorReport("Cannot create file \"" + path + "\"");
    return;
  }
  services.ShellOpen(path);
}

void TcflashForm::N5Click() {
  if (Flash1->ReadyState() != 4) {
    services.ShowMessage(Handle(),
                         "请等待当前flash装载完全后再保存，或者请鼠标右键点击下面的\"下载当前flash\"链接来下载。", "提示",
                         MB_OK);
    return;
  }
  app::FileDialogRequest request;
  request.title = "保存flash文件";
  request.filter = "flash文件(*.swf)|*.swf";
  request.defaultExt = "swf";
  request.options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;
  std::string chosen;
  if (!services.RunSaveDialog(request, chosen)) return;
  const std::string source = Flash1->Movie();
  // Neither outcome is reported: a failed copy or download leaves no message.
  if (IsExistingFile(source)) {
    CopyFileA(source.c_str(), chosen.c_str(), FALSE);
  } else {
    services.DownloadToFile(source, chosen);
  }
}

void TcflashForm::SpeedButton13Click() { N5Click(); }
