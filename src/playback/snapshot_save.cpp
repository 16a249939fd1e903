// The snapshot of the view into "prev.bmp", and saving the current movie as an SWF file.
#include <windows.h>

#include <fstream>
#include <vector>

#include "app/play81Unit.h"
#include "ui/tooltips.h"

namespace {

// A bitmap as a 24-bit BMP file; false when it cannot be written.
bool SaveBitmapAsBmp(HBITMAP bitmap, const std::string& path) {
  // The BITMAP is only read for its width and height; a null handle or one GetObjectW cannot read
  // fails before any file is touched.
  BITMAP bm{};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return false;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = bm.bmWidth;
  info.biHeight = bm.bmHeight;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // Each BMP row is padded to a multiple of four bytes: a width of 101 gives 303 bytes, plus 3 is
  // 306, masked down to 304.
  size_t stride = (static_cast<size_t>(bm.bmWidth) * 3 + 3) & ~size_t{3};
  std::vector<char> pixels(stride * static_cast<size_t>(bm.bmHeight));
  {
    // The device context lives only for the GetDIBits call and is released before the file is
    // written.
    ui::WindowDC screen(nullptr);
    // With a positive biHeight and 24 bits, GetDIBits fills the rows bottom-up in the padded
    // layout sized above; it returns 0 on failure.
    if (!GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(),
                   reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS))
      return false;
  }
  info.biSizeImage = static_cast<DWORD>(pixels.size());
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  // A 24-bit bitmap has no colour table, so the pixels follow the two headers directly.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  // The stream is false if the file could not be opened or any write failed.
  return static_cast<bool>(out);
}

}  // namespace

void TcflashForm::SpeedButton2Click() {
  // Tooltips stay off for the whole action and are turned back on after either branch.
  ui::Tooltips::Instance().SetActive(false);
  // Playback is paused around Label10Click and resumed only when it was playing before.
  bool wasPlaying = Flash1->IsPlaying();
  Flash1->StopPlay();
  Label10Click();
  if (wasPlaying) Flash1->Play();
  std::string path = exeDir + "prev.bmp";
  if (SaveBitmapAsBmp(Image2->GetBitmap(), path)) {
    services.ShellOpen(path);
  } else {
    services.ShowMessage(Handle(), "Cannot create file \"" + path + "\"", "tlflash", MB_OK | MB_ICONSTOP);
  }
  ui::Tooltips::Instance().SetActive(true);
}

void TcflashForm::N5Click() {
  // Saving waits for ready state 4; before that the user is told to wait or to use the download
  // link instead.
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
  std::string source = Flash1->Movie();
  // A movie that is a local file is copied, replacing the target, which the dialog already asked
  // about; any other source is downloaded.
  if (IsExistingFile(source)) {
    CopyFileA(source.c_str(), chosen.c_str(), FALSE);
  } else {
    services.DownloadToFile(source, chosen);
  }
}

void TcflashForm::SpeedButton13Click() { N5Click(); }
