/*
 * Sets up each form test in a fresh temporary folder that stands in for the program folder, with
 * helpers to write, read and check files there. FormTest creates the real main form with fake
 * services and runs its create, show and destroy steps as the program does. It drains the message
 * queue after each step so that posted events run before the test checks anything.
 */
#include "form_fixture.h"

#include <fstream>
#include <sstream>

#include "blank_movie.h"

namespace testing_support {

TempFolder::TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // The counter plus the process id gives a new name on each attempt, and the loop keeps trying
  // until CreateDirectoryA makes a directory.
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
  // PM_REMOVE takes each queued message in turn, and the loop returns once the queue is empty.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::string MakeMovieBytes(int frames) {
  // A 550 x 400 stage at 12 fps on a white background.
  return testsupport::WriteSwf({.frame_count = frames, .background_rgb = 0xFFFFFF});
}

void FormTest::CreateForm(std::vector<std::string> args) {
  // The program path lies inside the temp folder, so files the form keeps beside its executable go
  // there.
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
    // Both timers are stopped before FormDestroy, so later pumping sends no tick to a form that is
    // being torn down.
    form->Timer1.SetEnabled(false);
    form->Timer2.SetEnabled(false);
    form->FormDestroy();
    form.reset();
  }
  // The queue is drained even without a form, so leftover messages do not reach the next form.
  PumpMessages();
}

void FormTest::TearDown() { DestroyForm(); }

}  // namespace testing_support
