/*
 * Builds the playlist editor dialog in its constructor. It lays out a 555 by 382 client area, with
 * a left panel holding a caption strip and the text box, and a column of buttons to its right. The
 * OK and Cancel buttons end the modal loop with their results.
 */
#include "playlist/editUnit.h"

#include <stdexcept>

namespace {

std::unique_ptr<ui::Button> MakeButton(ui::Control* parent, int left, int top, const std::string& caption) {
  auto b = std::make_unique<ui::Button>(parent);
  b->SetBounds(left, top, 75, 25);
  b->SetCaption(caption);
  return b;
}

}  // namespace

TForm1::TForm1(HWND owner)
    : ui::Form(L"TForm1", "编辑播放列表",
               {.dialogFrame = true, .owner = owner, .closeAction = ui::CloseAction::EndModal}) {
  ui::FontSpec font;
  font.face = "宋体";
  font.pixelHeight = 12;
  SetFont(font);
  SetColor(GetSysColor(COLOR_BTNFACE));
  SetClientSize(555, 382);
  CenterOnScreen();

  ui::Panel::Options flat;
  flat.bevelOuter = ui::Bevel::None;
  Panel1 = std::make_unique<ui::Panel>(this, flat);
  Panel1->SetBounds(0, 0, 441, 382);
  // Left alignment leaves a 114-pixel strip (555 - 441) on the right, where the buttons stand at x
  // 464.
  Panel1->SetAlign(ui::Align::Left);
  ui::Panel::Options lowered;
  lowered.bevelOuter = ui::Bevel::Lowered;
  Panel2 = std::make_unique<ui::Panel>(Panel1.get(), lowered);
  Panel2->SetBounds(0, 0, 441, 41);
  Panel2->SetAlign(ui::Align::Top);
  Label2 = std::make_unique<ui::Label>(Panel2.get());
  Label2->SetBounds(8, 16, 0, 0);
  Label2->SetCaption("可以直接进行编辑。Ctrl+A全选,Ctrl+C复制,Ctrl+V粘贴，Ctrl+X剪切");
  Memo1 = std::make_unique<ui::Memo>(Panel1.get());
  Memo1->SetAlign(ui::Align::Client);
  // A box that kept its small default limit would drop typed lines and cut pastes short.
  if (!Memo1->SetTextLimit(kTextLimit)) throw std::runtime_error("the playlist editor's text box refused its size");

  Button1 = MakeButton(this, 464, 8, "确定");
  Button1->OnClick = [this] { SetModalResult(ui::kModalOk); };
  Button2 = MakeButton(this, 464, 40, "取消");
  Button2->OnClick = [this] { SetModalResult(ui::kModalCancel); };
  Button3 = MakeButton(this, 464, 80, "全部清除");
  // This runs once all children exist, so the aligned panels and the memo take their final places.
  Realign();
}
