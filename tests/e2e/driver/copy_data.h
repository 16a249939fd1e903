#pragma once
// The hand-off message a second start sends to the running player: WM_COPYDATA with a tag in
// wParam and the text, NUL included, in the record. Sent from the test process it reaches the
// player exactly as a second start's would, without a process start's timing.
#include <windows.h>

#include <string>

namespace tldriver {

inline constexpr WPARAM kPathTag = 5555;
inline constexpr WPARAM kEndMarkerTag = 1234;
inline constexpr char kEndMarker[] = "##";

// Sends the bytes as they are, cbData = size (so 0 sends an empty record).
bool SendCopyData(HWND target, WPARAM tag, const void* data, DWORD size);
// Sends a text with its terminating NUL, as the player's second start does.
bool SendCopyDataText(HWND target, WPARAM tag, const std::string& text);

}  // namespace tldriver
