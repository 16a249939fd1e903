// The ".swf" association: registration, removal and the check mark.
#include <windows.h>

#include "form_fixture.h"
#include "registry_snapshot.h"

using namespace testing_support;

namespace {

// Reads a string value under HKEY_CLASSES_ROOT, the key's default value when name is null. It
// returns "<no key>" when the key cannot be opened and "<no value>" when the query fails, which
// includes values longer than 1023 bytes. The size passed is one less than the zeroed buffer, so
// the result always ends in a NUL.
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
    // Written before CreateForm, so the setting is already on disk when the form starts.
    WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
    CreateForm();
  }
};

// What the tests change, they put back.
TEST(AssociationRegistry, TheSnapshotPutsKeysBackAsTheyWere) {
  const std::string key = "tlflash.test.snapshot";
  HKEY h;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (key + "\\sub").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                            nullptr),
            ERROR_SUCCESS);
  // The size 7 counts the six letters of "before" and their NUL.
  RegSetValueExA(h, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("before"), 7);
  RegCloseKey(h);
  {
    // Covers one key that exists and one that does not yet. At the end of the scope the first gets
    // its values back and the second is gone again.
    RegistrySnapshot snapshot(HKEY_CLASSES_ROOT, {key, key + ".absent"});
    RegSetValueA(HKEY_CLASSES_ROOT, (key + "\\sub").c_str(), REG_SZ, "changed", 7);
    RegSetValueA(HKEY_CLASSES_ROOT, (key + ".absent").c_str(), REG_SZ, "new", 3);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, (key + "\\sub").c_str(), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    RegSetValueExA(h, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("after"), 6);
    RegCloseKey(h);
  }
  EXPECT_EQ(DefaultValue(key + "\\sub", "v"), "before");
  // The default value of "sub" was created inside the scope, so it must have been removed.
  EXPECT_EQ(DefaultValue(key + "\\sub"), "<no value>");
  EXPECT_EQ(DefaultValue(key + ".absent"), "<no key>");
  // The subkey is deleted first, because RegDeleteKeyA does not remove a key that still has
  // subkeys.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\sub").c_str());
  RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
}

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
  // A second form built with a different program path checks the association written for the
  // fixture's exe.
  TcflashForm moved(services, "C:\\elsewhere\\tlflash.exe", {});
  moved.CheckSwfAssociation();
  EXPECT_FALSE(moved.flash3->checked);
}
