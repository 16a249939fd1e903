#pragma once
// Real keyboard input, as a person types: it goes to the window that has the focus in the
// foreground window, whichever process that is.
#include <windows.h>

#include <string>

namespace tldriver {

// Types the text (GBK) character by character; false when the system took not every event.
bool TypeText(const std::string& text);
// Presses and releases one key.
bool PressKey(WORD virtual_key);

}  // namespace tldriver
