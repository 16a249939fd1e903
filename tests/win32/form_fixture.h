#pragma once
// A real main form in a temporary program folder, with fake services.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/play81Unit.h"
#include "fake_services.h"

namespace testing_support {

// A fresh folder under the temp directory, removed with its files at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }  // ends with a backslash
  std::string File(const std::string& name) const { return path_ + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Handles the messages waiting in the queue (posted ready-state events, paints).
void PumpMessages();

// Bytes of a small valid uncompressed movie of the given frame count.
std::string MakeMovieBytes(int frames);

class FormTest : public ::testing::Test {
 protected:
  // Creates the form as the program does (FormCreate), without showing it.
  void CreateForm(std::vector<std::string> args = {});
  // Shows it: the first-show handler runs.
  void ShowForm();
  // Ends the form as the program does at exit (no close handler), so a test can start another.
  void DestroyForm();
  // A new form in the same folder, as at the next start.
  void Recreate(std::vector<std::string> args = {}) {
    DestroyForm();
    CreateForm(std::move(args));
  }
  void TearDown() override;
  FakeFlash& Flash1() { return static_cast<FakeFlash&>(*form->Flash1); }
  FakeFlash& flash2() { return static_cast<FakeFlash&>(*form->flash2); }
  // The playlist entries.
  std::vector<std::string> Playlist() const { return form->playlist.Entries(); }
  void SetPlaylist(const std::vector<std::string>& items) { form->playlist.Assign(items); }

  TempFolder folder;
  FakeServices services;
  std::unique_ptr<TcflashForm> form;
};

}  // namespace testing_support
