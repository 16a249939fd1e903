#include "form_fixture.h"

#include <fstream>
#include <sstream>

namespace testing_support {

TempFolder::TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  static int counter = 0;
  for (;;) {
    std::string candidate = std::string(base) + "tlflash_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                            std::to_string(++counter);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate + "\\";
      break;
    }
  }
}

TempFolder::~TempFolder() {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path_ + "*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path_ + data.cFileName).c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(path_.c_str());
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::Exists(const std::string& name) const {
  return GetFileAttributesA(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::string MakeMovieBytes(int frames) {
  // Header: FWS, version 6, length, a 550x400 stage (rectangle byte 0x78), 12 fps, frame count.
  std::string body;
  const unsigned char rect[] = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00};
  body.append(reinterpret_cast<const char*>(rect), sizeof rect);
  body += '\x00';
  body += '\x0C';
  body += static_cast<char>(frames & 0xFF);
  body += static_cast<char>((frames >> 8) & 0xFF);
  // SetBackgroundColor (code 9, length 3): white.
  body += '\x43';
  body += '\x02';
  body += "\xFF\xFF\xFF";
  for (int i = 0; i < frames; ++i) body += std::string("\x40\x00", 2);  // ShowFrame
  body += std::string("\x00\x00", 2);                                    // End
  std::string file = "FWS";
  file += '\x06';
  uint32_t length = static_cast<uint32_t>(8 + body.size());
  for (int i = 0; i < 4; ++i) file += static_cast<char>((length >> (8 * i)) & 0xFF);
  return file + body;
}

void FormTest::CreateForm(std::vector<std::string> args) {
  form = std::make_unique<TcflashForm>(services, folder.File("tlflash.exe"), std::move(args));
  form->FormCreate();
  PumpMessages();
}

void FormTest::ShowForm() {
  form->CenterOnScreen();
  form->Show();
  PumpMessages();
}

void FormTest::DestroyForm() {
  if (form) {
    form->Timer1.SetEnabled(false);
    form->Timer2.SetEnabled(false);
    form->FormDestroy();
    form.reset();
  }
  PumpMessages();
}

void FormTest::TearDown() { DestroyForm(); }

}  // namespace testing_support
