#pragma once
// A copy of registry keys taken before a test changes them, put back afterwards: the keys,
// their subkeys and values as they were, and keys that did not exist gone again.
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

class RegistrySnapshot {
 public:
  RegistrySnapshot(HKEY root, std::vector<std::string> keys);
  ~RegistrySnapshot();  // restores
  RegistrySnapshot(const RegistrySnapshot&) = delete;
  RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

  struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
  };

 private:
  HKEY root_;
  std::vector<std::string> keys_;
  std::vector<Key> saved_;  // every key that existed, parents before children
};

}  // namespace testing_support
