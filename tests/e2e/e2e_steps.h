#pragma once
// Steps and texts the end-to-end tests share. Narrow literals here are GBK at run time.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "message_box.h"
#include "player.h"
#include "window_search.h"

namespace e2e {

inline constexpr char kSettingsFile[] = "tlflash.ini";
inline constexpr char kPlaylistFile[] = "zarozoz2.ini";

// A settings file that skips the first-run question.
inline constexpr char kNotFirstRun[] = "[run]\r\nfirst=0\r\n";

inline constexpr char kBoxCaption[] = "提示";
inline constexpr char kFirstRunQuestion[] = "这是你第一次运行本程序，是否设置双击flash文件时启动本播放器？";
inline constexpr char kFirstRunNote[] = "稍后你仍然可以通过在播放主窗口中点击右键的菜单中高级选项来设置此项功能。";

// The playlist file as the player writes it: every entry followed by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Compares texts that may be long: a failure names the sizes and shows the neighbourhood
// of the first difference instead of printing 100 KB.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const size_t from = at < 16 ? 0 : at - 16;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at << ": actual "
                                       << ::testing::PrintToString(actual.substr(from, 48)) << ", expected "
                                       << ::testing::PrintToString(expected.substr(from, 48));
}

// The same for lists of entries.
inline ::testing::AssertionResult SameEntries(const std::vector<std::string>& actual,
                                              const std::vector<std::string>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " entries, expected " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (::testing::AssertionResult same = SameBytes(actual[i], expected[i]); !same) {
      return ::testing::AssertionFailure() << "entry " << i << ": " << same.message();
    }
  }
  return ::testing::AssertionSuccess();
}

// A message box of the player's: caption "提示", the given text, an OK button, and a Cancel
// button exactly when the box asks a question.
inline ::testing::AssertionResult IsNotice(HWND box, const std::string& text, bool asks) {
  const tldriver::MessageBoxContent content = tldriver::ReadMessageBox(box);
  if (content.caption != kBoxCaption) return ::testing::AssertionFailure() << "caption " << content.caption;
  if (content.text != text) return ::testing::AssertionFailure() << "text " << content.text;
  if (!tldriver::HasButton(box, IDOK)) return ::testing::AssertionFailure() << "no OK button";
  if (tldriver::HasButton(box, IDCANCEL) != asks)
    return ::testing::AssertionFailure() << (asks ? "no Cancel button" : "a Cancel button");
  return ::testing::AssertionSuccess();
}

// Answers the first-run question with Cancel and the note that follows with OK, waiting for
// each box to go. Declining leaves the registry alone.
inline ::testing::AssertionResult DeclineFirstRunQuestion(DWORD process_id) {
  using namespace tldriver;
  HWND question = WaitForMessageBox(process_id, kMessageBoxTimeoutMs);
  if (!question) return ::testing::AssertionFailure() << "no first-run question";
  if (ReadMessageBox(question).text != kFirstRunQuestion) {
    return ::testing::AssertionFailure() << "unexpected box: " << ReadMessageBox(question).text;
  }
  if (!ClickButton(question, IDCANCEL) || !WaitForWindowGone(question, kCloseTimeoutMs)) {
    return ::testing::AssertionFailure() << "the question did not take Cancel";
  }
  HWND note = WaitForMessageBox(process_id, kMessageBoxTimeoutMs);
  if (!note) return ::testing::AssertionFailure() << "no note after declining";
  if (!ClickButton(note, IDOK) || !WaitForWindowGone(note, kCloseTimeoutMs)) {
    return ::testing::AssertionFailure() << "the note did not take OK";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
