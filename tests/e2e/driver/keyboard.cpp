/*
 * Types text and presses keys through SendInput; each character or key becomes a press and a
 * release, sent as one batch.
 */
#include "keyboard.h"

#include <vector>

#include "gbk_text.h"

namespace tldriver {

namespace {

INPUT KeyEvent(WORD virtual_key, WORD unicode, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.wScan = unicode;
  input.ki.dwFlags = flags;
  return input;
}

bool Send(std::vector<INPUT>& inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

}  // namespace

bool TypeText(const std::string& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : GbkToWide(text)) {
    // With KEYEVENTF_UNICODE the UTF-16 unit travels in wScan and wVk stays 0, so no keyboard
    // layout is involved; a character outside the basic plane is sent as its two surrogate units.
    inputs.push_back(KeyEvent(0, c, KEYEVENTF_UNICODE));
    inputs.push_back(KeyEvent(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
  return Send(inputs);
}

bool PressKey(WORD virtual_key) {
  std::vector<INPUT> inputs{KeyEvent(virtual_key, 0, 0), KeyEvent(virtual_key, 0, KEYEVENTF_KEYUP)};
  return Send(inputs);
}

}  // namespace tldriver
