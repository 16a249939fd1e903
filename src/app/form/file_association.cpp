// Registration of the player as the shell's handler for ".swf" files, and its removal.
#include <windows.h>

#include <string>

#include "app/play81Unit.h"

namespace {

constexpr char kFileType[] = "duzeredozad";

// Owns one key handle and closes it when it goes out of scope, so an early return or a thrown
// RegistryFailure still releases it.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() { if (key_) RegCloseKey(key_); }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Thrown by WriteDefault on a failed create or write; both callers catch it, skip their remaining
// steps and show a message.
struct RegistryFailure {};

void WriteDefault(const std::string& keyName, const std::string& valueName, const std::string& data) {
  RegKey key;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                      nullptr) != ERROR_SUCCESS)
    throw RegistryFailure{};
  // An empty value name writes the key's default value; the size counts the terminating null.
  if (RegSetValueExA(key.get(), valueName.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1)) !=
      ERROR_SUCCESS)
    throw RegistryFailure{};
}

// Deletes a key with all its subkeys; a key that is not there is no failure.
void DeleteTree(const std::string& keyName) {
  RegKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_ALL_ACCESS, key.out()) != ERROR_SUCCESS) return;
  char child[256];
  // Index 0 is read each time, since deleting a child moves the next one down into its place.
  while (RegEnumKeyA(key.get(), 0, child, sizeof child) == ERROR_SUCCESS) {
    std::string before = child;
    DeleteTree(keyName + "\\" + child);
    char again[256];
    // If the same child is still first after its deletion was tried, the loop stops instead of
    // repeating forever.
    if (RegEnumKeyA(key.get(), 0, again, sizeof again) == ERROR_SUCCESS && before == again) break;
  }
  RegDeleteKeyA(HKEY_CLASSES_ROOT, keyName.c_str());
}

// For example, an exe path of C:\p\a.exe gives C:\p\a.exe "%1".
std::string OpenCommand(const std::string& exePath) { return exePath + " \"%1\""; }

}  // namespace

void TcflashForm::CheckSwfAssociation() {
  // Cleared first, so any failed step leaves the item unchecked; it is checked only when the open
  // command matches exactly.
  flash3->checked = false;
  RegKey key;
  std::string name = std::string(kFileType) + "\\Shell\\Open\\Command";
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_ALL_ACCESS, key.out()) != ERROR_SUCCESS) return;
  char value[2048];
  DWORD size = sizeof value - 1, type = 0;
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
    return;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return;
  value[size] = '\0';
  if (std::string(value) == OpenCommand(exePath)) flash3->checked = true;
}

void TcflashForm::AssociateSwf() {
  try {
    WriteDefault(kFileType, "", "flash影片");
    WriteDefault(std::string(kFileType) + "\\DefaultIcon", "", exePath + ",0");
    WriteDefault(std::string(kFileType) + "\\Shell\\Open\\Command", "", OpenCommand(exePath));
    // The extension is pointed at the file type only after the type's own keys are written.
    WriteDefault(".swf", "", kFileType);
  } catch (const RegistryFailure&) {
    services.ShowMessage(Handle(), "不能自动设置文件关联双击打开flash文件，你没有系统管理员权限。\r\n请手工设置,具体情况参见帮助。",
                         "提示", MB_OK);
    return;
  }
  services.NotifyAssociationsChanged();
}

void TcflashForm::RestoreSwfAssociation() {
  try {
    // The subkeys are deleted before the type's own key.
    DeleteTree(std::string(kFileType) + "\\Shell");
    DeleteTree(std::string(kFileType) + "\\DefaultIcon");
    DeleteTree(kFileType);
    WriteDefault(".swf", "", "ShockwaveFlash.ShockwaveFlash");
    WriteDefault(".swf", "Content Type", "application/x-shockwave-flash");
  } catch (const RegistryFailure&) {
    services.ShowMessage(Handle(), "不能对注册表进行操作，你没有系统管理员权限。", "提示", MB_OK);
    return;
  }
  services.NotifyAssociationsChanged();
}

void TcflashForm::flash3Click() {
  // The check is flipped first, and its new state decides which of the two registry changes runs.
  flash3->checked = !flash3->checked;
  if (flash3->checked) AssociateSwf();
  else RestoreSwfAssociation();
}
