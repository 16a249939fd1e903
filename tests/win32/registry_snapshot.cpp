/*
 * Records registry subtrees under a root at construction and rebuilds them at destruction. The
 * constructor runs Save on each listed key, collecting every key reached in pre-order with its
 * values. The destructor first removes each listed key's current tree with DeleteTree. It then
 * recreates the saved keys in that order, so parents exist before children. A listed key that was
 * absent at construction adds nothing to saved_, so it is deleted and not recreated.
 */
#include "registry_snapshot.h"

namespace testing_support {

namespace {

void Save(HKEY root, const std::string& path, std::vector<RegistrySnapshot::Key>& out) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  RegistrySnapshot::Key saved{path, {}};
  for (DWORD i = 0;; ++i) {
    char name[1024];
    DWORD nameSize = sizeof name, type = 0, dataSize = 0;
    // This call passes no data buffer and only learns the value's size in dataSize. The loop ends
    // at the first failure, normally once i passes the last value.
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS) break;
    std::string data(dataSize, '\0');
    // The first call replaced nameSize with the name's length, so it is reset to the buffer size
    // before asking again.
    nameSize = sizeof name;
    RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &dataSize);
    data.resize(dataSize);
    saved.values.push_back({std::string(name, nameSize), type, data});
  }
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    char child[1024];
    if (RegEnumKeyA(key, i, child, sizeof child) != ERROR_SUCCESS) break;
    children.push_back(child);
  }
  RegCloseKey(key);
  out.push_back(saved);
  for (const std::string& child : children) Save(root, path + "\\" + child, out);
}

void DeleteTree(HKEY root, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    char child[1024];
    if (RegEnumKeyA(key, i, child, sizeof child) != ERROR_SUCCESS) break;
    children.push_back(child);
  }
  RegCloseKey(key);
  // Subkeys go first, depth-first, because RegDeleteKeyA does not delete a key that still has
  // subkeys.
  for (const std::string& child : children) DeleteTree(root, path + "\\" + child);
  RegDeleteKeyA(root, path.c_str());
}

}  // namespace

RegistrySnapshot::RegistrySnapshot(HKEY root, std::vector<std::string> keys) : root_(root), keys_(std::move(keys)) {
  for (const std::string& k : keys_) Save(root_, k, saved_);
}

RegistrySnapshot::~RegistrySnapshot() {
  for (const std::string& k : keys_) DeleteTree(root_, k);
  for (const Key& k : saved_) {
    HKEY key;
    if (RegCreateKeyExA(root_, k.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      continue;
    for (const Value& v : k.values) {
      // An empty name writes the key's default value.
      RegSetValueExA(key, v.name.empty() ? nullptr : v.name.c_str(), 0, v.type,
                     reinterpret_cast<const BYTE*>(v.data.data()), static_cast<DWORD>(v.data.size()));
    }
    RegCloseKey(key);
  }
}

}  // namespace testing_support
