#pragma once
// The playlist editor: the whole playlist as text, one entry per line, confirmed or cancelled.
// Created anew for each use, owned by the main window.
#include <windows.h>

#include <cstddef>
#include <memory>

#include "ui/dialog_controls.h"
#include "ui/graphic_controls.h"
#include "ui/windowed_controls.h"

class TForm1 : public ui::Form {
 public:
  // What the memo takes: the most a multi-line edit box holds, far beyond the largest playlist
  // (100,000 entries of 260 bytes are about 26 million characters).
  static constexpr std::size_t kTextLimit = 0x7FFFFFFE;

  explicit TForm1(HWND owner);

  std::unique_ptr<ui::Panel> Panel1;
  std::unique_ptr<ui::Panel> Panel2;
  std::unique_ptr<ui::Label> Label2;
  std::unique_ptr<ui::Memo> Memo1;
  std::unique_ptr<ui::Button> Button1;  // 确定: closes with OK
  std::unique_ptr<ui::Button> Button2;  // 取消: closes with Cancel
  std::unique_ptr<ui::Button> Button3;  // 全部清除: bound to nothing
};
