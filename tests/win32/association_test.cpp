// The ".swf" association: registration, removal and the check mark.
#include <windows.h>

#include "form_fixture.h"

using namespace testing_support;

namespace {

std::string DefaultValue(const std::string& key, const char* name = nullptr) {
  HKEY h;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<no key>";
  char value[1024] = {};
  DWORD size = sizeof value - 1;
  LONG r = RegQueryValueExA(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(h);
  return r == ERROR_SUCCESS ? std::string(value) : "<no value>";
}

}  // namespace

class Association : public FormTest {
 protected:
  void SetUp() override {
    WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
    CreateForm();
  }
  void TearDown() override {
    form->RestoreSwfAssociation();
    FormTest::TearDown();
  }
};

TEST_F(Association, RegisterCheckAndRestore) {
  const std::string exe = folder.File("tlflash.exe");
  form->AssociateSwf();
  EXPECT_EQ(DefaultValue("duzeredozad"), "flash影片");
  EXPECT_EQ(DefaultValue("duzeredozad\\DefaultIcon"), exe + ",0");
  EXPECT_EQ(DefaultValue("duzeredozad\\Shell\\Open\\Command"), exe + " \"%1\"");
  EXPECT_EQ(DefaultValue(".swf"), "duzeredozad");
  EXPECT_EQ(services.associationNotifications, 1);

  form->CheckSwfAssociation();
  EXPECT_TRUE(form->flash3->checked);

  form->flash3Click();  // checked → unchecked: restore
  EXPECT_FALSE(form->flash3->checked);
  EXPECT_EQ(DefaultValue("duzeredozad"), "<no key>");
  EXPECT_EQ(DefaultValue(".swf"), "ShockwaveFlash.ShockwaveFlash");
  EXPECT_EQ(DefaultValue(".swf", "Content Type"), "application/x-shockwave-flash");
  form->CheckSwfAssociation();
  EXPECT_FALSE(form->flash3->checked);
  EXPECT_TRUE(services.messages.empty());
}

TEST_F(Association, AnotherProgramPathDoesNotCount) {
  form->AssociateSwf();
  TcflashForm moved(services, "C:\\elsewhere\\tlflash.exe", {});
  moved.CheckSwfAssociation();
  EXPECT_FALSE(moved.flash3->checked);
}
